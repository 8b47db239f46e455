// The code wizard page.
#include "app/PendrixCodeWizard.h"

#include "app/MainWnd.h"

PendrixCodeWizard::PendrixCodeWizard()
{
    windowClassName = "PendrixCodeWizard";
}

int PendrixCodeWizard::onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&,
                                         const SString&)
{
    if (url != "kiv:exit")
        return 0;
    postLink(url);
    return 1;
}

void PendrixCodeWizard::onPostedLink(const SString&)
{
    shown = 0;
    if (owner)
        owner->onButtonNew();
}
