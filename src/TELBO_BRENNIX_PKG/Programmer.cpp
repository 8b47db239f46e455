// The drivers' job queue, its worker thread and the operations the drivers leave to the base.
#include "TELBO_BRENNIX_PKG/Programmer.h"

#include "KIV_SYSTEM/SDebug.h"

Programmer::~Programmer()
{
    // The derived driver has stopped its work already; this catches a base used alone.
    endBeforeDestruction();
    clearJobs();
}

int Programmer::todo(const char* operation)
{
    debug.printf("TODO Programmer::%s(..)", operation);
    return 0;
}

int Programmer::config(SMapStringToString&) { return todo("config"); }
int Programmer::connect() { return todo("connect"); }
int Programmer::disconnect() { return todo("disconnect"); }
int Programmer::readData(SMapStringToMem&) { return todo("readData"); }
int Programmer::readEEprom(SMem&) { return todo("readEEprom"); }
int Programmer::readFlash(SMem&) { return todo("readFlash"); }
int Programmer::readSignature() { return todo("readSignature"); }
int Programmer::sendCmd(const SString&, SString*) { return todo("sendCmd"); }
int Programmer::setMode(int) { return todo("setMode"); }
int Programmer::testConnection() { return todo("testConnection"); }
int Programmer::writeData(SMapStringToMem&) { return todo("writeData"); }
int Programmer::writeEeprom(SMem&) { return todo("writeEeprom"); }
int Programmer::writeFile(const SString&) { return todo("writeFile"); }
int Programmer::writeFlash(SMem&) { return todo("writeFlash"); }

void Programmer::addJob(const SString& name, void* data, int argument)
{
    debug.print(SString("Programmer::addJob(..) job=") + name);
    jobNames.add(name);
    jobData.add(data);
    jobArguments.add(argument);
}

void Programmer::clearJobs()
{
    jobNames.removeAll();
    jobData.removeAll();
    jobArguments.removeAll();
}

void Programmer::abort()
{
    debug.print("Programmer::abort(..)");
    abortFlag = 1;
}

int Programmer::runJobs()
{
    abortFlag = 0;
    // Blocks between the messages it dispatches until the job thread has ended.
    if (!startAndWait()) {
        status = statusNoThread;
        return 0;
    }
    // The loop reports an abort it honoured (statusAborted); one that came after the last
    // job finds the work done.
    takeAbort();
    return 1;
}

void Programmer::reportJobDone(int i, int count)
{
    outProgressTotal(int((i + 1) / (count / 100.0)));
    outProgressJob(100);
}

void Programmer::reportAbort()
{
    outError("³³userAbort³³Abbruch durch Nutzer");
    status = statusAborted;
}
