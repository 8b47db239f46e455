// Output operations of the USB programmer drivers, forwarded to the attached output manager.
#include "TELBO_BRENNIX_PKG/OutputSender.h"

#include "KIV_SYSTEM/SDebug.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"

void OutputSender::outFailure(const SString& text)
{
    if (manager)
        manager->outError(text);
}

void OutputSender::outText(const SString& text)
{
    if (manager)
        manager->outText(text);
}

void OutputSender::outProgressTotal(int percent)
{
    if (manager)
        manager->outProgressTotal(percent);
}

void OutputSender::outProgressJob(int percent)
{
    if (manager)
        manager->outProgressJob(percent);
}

void OutputSender::outRaw(const SString& text)
{
    if (manager)
        manager->outRaw(text);
}

void OutputSender::outStatus(const SString& record)
{
    if (manager)
        manager->outStatus(record);
}

void OutputSender::outError(const SString& text)
{
    if (!manager)
        return;
    debug.print(SString("OutputSender::outError(..) FEHLER:") + text);
    manager->outError(text);
}
