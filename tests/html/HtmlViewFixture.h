// Shared by the HTML view tests: a shown top-level window holding a page control, and the
// fixture pages as file addresses.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/SApplication.h"
#include "gui/SWindow.h"
#include "html/IntHtmView.h"
#include "html/SHtmlElement.h"
#include "html/SIEControl.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/WaitUntil.h"

inline std::string fixtureUrl(const std::string& name)
{
    return std::string("file://") + PENDRIX_FIXTURES + "/" + name;
}

inline std::string str(const SString& text)
{
    return std::string(text.getBuffer(), text.getLength());
}

// Waits until done() holds; the web process may take long, so the deadline is generous.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    return testsupport::waitUntil(done, timeoutMs);
}

// A page that records its browser events; it takes the program's private links.
template <class Base>
class RecordingPage : public Base {
public:
    int onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&,
                          const SString&) override
    {
        navigations.push_back(str(url));
        if (!url.startsWith("kiv"))
            return 0;
        // the page answers synchronous calls while the handler runs
        ++linkDepth;
        deepestLink = std::max(deepestLink, linkDepth);
        SHtmlElement out(this->getDocument()->getElementById("out", 0));
        out.get_innerText(textDuringLink);
        --linkDepth;
        return 1;
    }
    void onDocumentComplete(const SDispatch& frame, const SString& url) override
    {
        (frame.isNull() ? frameCompletes : completes).push_back(str(url));
    }
    int onNavigateError(const SDispatch&, const SString& url, const SString&, int status) override
    {
        errors.emplace_back(str(url), status);
        return 0;
    }
    int onclick(SHtmlEventObj* event) override
    {
        ++eventDepth;
        deepestEvent = std::max(deepestEvent, eventDepth);
        SString type, id;
        event->get_type(type);
        SDispatch source;
        event->get_srcElement(&source);
        SHtmlElement(source).get_id(id);
        clicks.push_back(str(type) + ":" + str(id));
        --eventDepth;
        return 0;
    }
    void onreadystatechange(SHtmlEventObj* event) override
    {
        SString type;
        event->get_type(type);
        readyChanges.push_back(str(type));
    }
    int onContextMenu(SHtmlEventObj* event) override
    {
        Base::onContextMenu(event);
        SVariant answer;
        event->get_returnValue(answer);
        menuAnswers.push_back(answer.toBool() ? 1 : 0);
        return 0;
    }

    std::vector<std::string> navigations, completes, frameCompletes;
    std::vector<std::pair<std::string, int>> errors;
    std::vector<int> menuAnswers;
    std::vector<std::string> clicks, readyChanges;
    SString textDuringLink;
    int linkDepth = 0, deepestLink = 0;
    int eventDepth = 0, deepestEvent = 0;
    DomRegistry* registry() const { return this->getRegistry(); }
};

template <class Page>
class HtmlViewFixture : public testing::Test {
protected:
    static constexpr int loadTimeoutMs = 30000;

    static void SetUpTestSuite() { ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)"; }
    void SetUp() override
    {
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
        top.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        top.designedRect.set(20, 20, 640, 480, 0);
        ASSERT_TRUE(top.create(nullptr));
        page.designedRect.set(0, 0, 620, 440, 0);
        ASSERT_TRUE(page.create(&top));
        // the blank page that creation loads
        ASSERT_TRUE(page.waitForLoads(1, loadTimeoutMs)) << "the web process did not start";
        page.completes.clear();
    }
    void TearDown() override { setMessageBoxPresenter(nullptr); }

    // Loads a fixture page and waits until it has loaded.
    bool load(const std::string& name)
    {
        int loads = page.getFinishedLoads();
        page.navigate(fixtureUrl(name).c_str());
        return page.waitForLoads(loads + 1, loadTimeoutMs);
    }
    SDispatch byId(const char* id, int index = 0) { return page.getDocument()->getElementById(id, index); }

    SWindow top;
    Page page;
    std::vector<std::string> boxes;
};
