// Default handlers of the browser events.
#include "html/SWebBrowserEvents2.h"

#include "KIV_SYSTEM/SDebug.h"

int SWebBrowserEvents2::onBeforeNavigate2(const SDispatch&, const SString&, const SString&, const SVariant&,
                                          const SString&)
{
    debug.print("SWebBrowserEvents2::onBeforeNavigate2(..)");
    return 0;
}
