// The Worker's event protocol, start-up and shutdown, port selection and settings line, the setup section and the processor definition lookup.
#include "TELBO_BRENNIX_PKG/Worker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "KIV_EVENT/SEvent.h"
#include "KIV_SYSTEM/SKompress.h"
#include "WorkflowRig.h"
#include "gui/SApplication.h"
#include "gui/SWindow.h"
#include "xml/SXmlFile.h"

namespace {

std::string text(const SString& value)
{
    return value.getBuffer();
}

// A handler after the Worker and the settings that notes what reaches it.
struct LastHandler : SEventHandler {
    int seen = 0;
    int onEvent(SEvent*) override
    {
        ++seen;
        return 0;
    }
};

class WorkerTest : public testing::Test {
protected:
    void SetUp() override
    {
        useWorkflowResources(readBytes(deliveredProcessorIni()));
        worker.init(0);
    }
    SEvent send(int eventClass, int code, const char* given = "")
    {
        SEvent event;
        event.eventClass = eventClass;
        event.code = code;
        event.text = given;
        event.value2 = worker.sendEvent(&event);
        return event;
    }

    UserConfig file{"[Data]\r\nboard=stk500v2\r\n"};
    Worker worker;
};

TEST_F(WorkerTest, SettingsRequestsPassTheWorkerAndStatusRecordsStopThere)
{
    LastHandler last;
    worker.addHandler(&last);
    SEvent set = send(20000, 10001, "mcu=ATmega328P");
    EXPECT_EQ(set.code, 1);
    EXPECT_EQ(text(worker.config.get("mcu")), "ATmega328P");
    EXPECT_EQ(text(send(20000, 10000, "mcu").text3), "ATmega328P");

    SEvent record = send(10000, 7, "flash|ok|10|10");
    EXPECT_EQ(record.code, 1);
    Drained output(worker.outputManager);
    EXPECT_EQ(output.records, std::vector<std::string>{"flash|ok|10|10"});
    EXPECT_EQ(last.seen, 0);

    // What neither takes reaches the handlers after them.
    send(20000, 4711);
    send(30000, 1);
    EXPECT_EQ(last.seen, 2);
    // The close request without a main window changes nothing and keeps its code.
    EXPECT_EQ(send(20000, 20001).code, 20001);
}

// A main window that refuses to close and counts how often it was asked.
struct MainWindow : SWindow {
    int asked = 0;
    int onClose() override
    {
        ++asked;
        return 0;
    }
    const char* className() const override { return "MainWindow"; }
};

TEST_F(WorkerTest, TheCloseRequestAsksTheMainWindow)
{
    MainWindow window;
    application.mainWindow = &window;
    EXPECT_EQ(send(20000, 20001).code, 20001);
    EXPECT_EQ(window.asked, 1);
    application.mainWindow = nullptr;
}

TEST_F(WorkerTest, StartUpTakesTheStoredSectionOnlyWhenAskedAndShutdownSavesUnlessSwitchedOff)
{
    EXPECT_EQ(text(worker.config.get("board")), "kelvoUsb");
    Worker loading;
    loading.init(1);
    EXPECT_EQ(text(loading.config.get("board")), "stk500v2");
    EXPECT_EQ(text(loading.config.get("mcu")), "");
    EXPECT_GT(loading.options.boards.getCount(), 126);

    loading.config.set("mcu", "ATmega2560");
    loading.exit();
    file.reopen();
    EXPECT_NE(readBytes(file.path).find("mcu=ATmega2560"), std::string::npos);

    SEvent noSave;
    noSave.eventClass = 20000;
    noSave.code = 10004;
    loading.sendEvent(&noSave);
    loading.config.set("mcu", "ATmega8");
    loading.exit();
    file.reopen();
    EXPECT_EQ(readBytes(file.path).find("mcu=ATmega8"), std::string::npos);
}

TEST_F(WorkerTest, EveryBoardFindsItsPortKeyAndThePortFallsBack)
{
    const struct {
        const char* board;
        const char* key;
    } keys[] = {
        {"telboBoard1", "portLpt"},   {"TELBOBOARD1", "portLpt"},   {"stk500v2", "portStk500"},
        {"dragon_isp", "portDragon"}, {"jtag2isp", "portJtagice"},  {"AVRISPMKII", "portAvrIspII"},
        {"kelvoUsb", "portKVU2"},     {"kelvoUsbPro", "portKVU3"},  {"KELVOUSBPRO", "portSonst"},
        {"kelvoUsbMini", "portKVUL"}, {"kelvoControl", "portBoot"}, {"arduino", "portSonst"},
        {"sonst", "portSonst"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(text(worker.getPortKey(k.board)), k.key) << k.board;

    EXPECT_EQ(text(worker.getPort("stk500v2")), "??");
    worker.config.set("portSonst", "ttyS0");
    EXPECT_EQ(text(worker.getPort("stk500v2")), "ttyS0");
    EXPECT_EQ(text(worker.setPort("STK500V2", "ttyACM0")), "ttyACM0");
    EXPECT_EQ(text(worker.config.get("portStk500")), "ttyACM0");
    EXPECT_EQ(text(worker.getPort("stk500v2")), "ttyACM0");
    worker.config.set("priorityPort", "/dev/pts/7");
    EXPECT_EQ(text(worker.getPort("kelvoUsbPro")), "/dev/pts/7");

    // "boardSonst" sends every board to the other programmer's port, but not setPort.
    worker.config.set("priorityPort", "");
    worker.config.set("boardSonst", "TRUE");
    EXPECT_EQ(text(worker.getPortKey("telboBoard1")), "portSonst");
    EXPECT_EQ(text(worker.getPort("stk500v2")), "ttyS0");
    worker.setPort("kelvoUsbMini", "ttyUSB1");
    EXPECT_EQ(text(worker.config.get("portKVUL")), "ttyUSB1");
}

TEST_F(WorkerTest, TheSettingsLineNamesBoardPortAndController)
{
    worker.config.set("board", "arduino");
    worker.config.set("portSonst", "ttyACM<0>");
    worker.config.set("mcu", "ATmega328P");
    EXPECT_EQ(text(worker.getDisplayString(0)),
              "arduino - Arduino for bootloader using STK500 v1 protocol an ttyACM<0> mit ATmega328P");
    EXPECT_EQ(text(worker.getDisplayString(1)),
              "<b>arduino - Arduino for bootloader using STK500 v1 protocol</b> an <b>ttyACM&lt;0&gt;</b> mit<b> "
              "ATmega328P</b>");
    worker.config.set("priorityBoard", "keinBoard");
    EXPECT_EQ(text(worker.getDisplayString(1)), "");
}

TEST_F(WorkerTest, TheSetupSectionTakesThePriorityValues)
{
    TempFolder folder;
    send(20000, 10006, (folder / "setup.ini").c_str());
    worker.config.set("priorityBoard", "stk500v2");
    worker.config.set("portStk500", "ttyACM0");
    worker.config.set("priorityMcu", "ATmega328P");
    worker.config.set("progSonst", "avrisp");
    worker.config.set("boardSonst", "TRUE");
    worker.config.set("portSonst", "ttyS1");
    EXPECT_EQ(send(20000, 20004).code, 1);
    std::string setup = readBytes(folder / "setup.ini");
    EXPECT_EQ(setup.substr(setup.find('[')),
              "[setup]\r\nboard=sonst\r\nprogSonst=avrisp\r\nport=ttyS1\r\nmcu=ATmega328P\r\n"
              "displayString=stk500v2 - Atmel STK500 version 2.x firmware an ttyS1 mit ATmega328P\r\n");
}

TEST_F(WorkerTest, ProcessorDefinitionsComeFromTheToolChainFirst)
{
    TempFolder chain;
    mkdir((chain / "avrdefs").c_str(), 0700);
    mkdir((chain / "winavr").c_str(), 0700);
    mkdir((chain / "winavr/avrdefs").c_str(), 0700);
    writeBytes(chain / "winavr/avrdefs/ATmega8.xml", "<AVRPART name=\"zweiter Ort\"/>");
    writeBytes(resourceFolder() + "ATmega8.xml", "<AVRPART name=\"Ressource\"/>");
    worker.config.set("winavrPath", chain.path.c_str());

    SXmlFile document;
    SString errors = "vorher\r\n";
    ASSERT_EQ(worker.loadProcessorDef(&document, "ATmega8", errors), 1) << errors.getBuffer();
    EXPECT_EQ(text(document.getTag("AVRPART")->getAttribute("name")), "zweiter Ort");
    EXPECT_EQ(text(errors), "vorher\r\n");

    // A file found but broken: the document's own reason.
    writeBytes(chain / "avrdefs/ATmega8.xml", "<AVRPART");
    SXmlFile broken;
    SString brokenErrors;
    EXPECT_EQ(worker.loadProcessorDef(&broken, "ATmega8", brokenErrors), 0);
    EXPECT_FALSE(brokenErrors.isEmpty());

    // The request with the caller's document, through the bus.
    std::remove((chain / "avrdefs/ATmega8.xml").c_str());
    std::remove((chain / "winavr/avrdefs/ATmega8.xml").c_str());
    SXmlFile fromResources;
    SEvent request;
    request.eventClass = 20000;
    request.code = 20003;
    request.value2 = reinterpret_cast<intptr_t>(&fromResources);
    request.text = "ATmega8";
    EXPECT_EQ(worker.sendEvent(&request), 1);
    EXPECT_EQ(request.code, 1);
    EXPECT_EQ(text(fromResources.getTag("AVRPART")->getAttribute("name")), "Ressource");
    std::remove((resourceFolder() + "ATmega8.xml").c_str());

    const struct {
        const char* mcu;
        const char* message;
    } failures[] = {
        {"ATmega8", "Fehler: Die Konfigurationsdatei für den Prozessor 'ATmega8' wurde nicht gefunden.\r\n"},
        {"ATmega9", "Fehler: Die Konfigurationsdatei enthielt keinen Eintrag für den Prozessor 'ATmega9'.\r\n"},
    };
    for (const auto& f : failures) {
        SXmlFile none;
        SString message;
        EXPECT_EQ(worker.loadProcessorDef(&none, f.mcu, message), 0);
        EXPECT_EQ(text(message), f.message);
    }
    useWorkflowResources("");
    SXmlFile none;
    SString message;
    EXPECT_EQ(worker.loadProcessorDef(&none, "ATmega8", message), 0);
    EXPECT_EQ(text(message), "Fehler: Die Konfigurationsdatei für die Prozessoren wurde nicht gefunden.\r\n");
}

}  // namespace
