// The HTML settings page's base: its private links turned into commands, its form fields by id, folder choosers.
#pragma once

#include "html/SIEControl.h"

// The page holds no settings: its subclass fills and stores them. Links are decided in the
// engine's callback and run from the message queue (a command may show a dialog or pump).
class SHtmlOptions : public SIEControl {
public:
    SHtmlOptions();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SHtmlOptions"; }
    ~SHtmlOptions() override = default;

    int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                          const SVariant& postData, const SString& headers) override;
    void onPostedLink(const SString& url) override;
    // The page's own close (the window's close() destroys the window).
    virtual void closePage() {}
    virtual void apply() {}
    void onDocumentComplete(const SDispatch& frame, const SString& url) override;
    virtual int onFillOptionPage() { return 0; }
    // A folder chooser for "winavr", "atmelasm" or "bascom"; always 1.
    virtual int onSearch(const SString& what);
    virtual void onSetPort(const SString&) {}
    // The page asks to end the running search.
    virtual void onStopSearch() {}

    // The field's value: a text field's, the checked option's of a radio group named id, the
    // selected option's of a list; "" for any other element or none.
    SString getValue(const SString& id);
    // Sets a text field, checks the radio button of the group with that value, selects the
    // list's option with that value; nothing without such a field.
    void setValue(const SString& id, const SString& value);

    // A completed load posted to the page: it is filled outside the engine's callback.
    static constexpr UINT loadedMessage = 0x44B2;

protected:
    // The value of a script run in the page, as text.
    SString evaluate(const SString& code);
    // A script that runs body with get(id) and set(id, value), the page's side of getValue and
    // setValue.
    static SString withFields(const SString& body);

private:
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
};
