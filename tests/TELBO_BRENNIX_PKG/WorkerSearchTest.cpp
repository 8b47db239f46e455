// The programmer search through the Worker: every type's peer found behind a CP210x bridge of a fake sysfs tree, the driver checks, and the German lines of ports that do not answer as expected.
#include "TELBO_BRENNIX_PKG/Worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_EVENT/SEvent.h"
#include "UsbRig.h"
#include "WorkflowRig.h"

namespace {

class WorkerSearchTest : public testing::Test {
protected:
    void SetUp() override
    {
        useWorkflowResources(readBytes(deliveredProcessorIni()));
        worker.init(0);
        worker.outputManager.addHandler(&status);
        // The target holds an ATmega328P: each search offers to take it over.
        worker.config.set("mcu", "ATmega8");
    }

    UserConfig file;
    Worker worker;
    StatusEvents status;
};

}  // namespace

TEST_F(WorkerSearchTest, EachTypeFindsItsProgrammerBehindItsBridge)
{
    const struct {
        const char* type;
        const char* product;
        rig::SimBoard::Config peer;
        std::vector<std::string> lines;
    } cases[] = {
        {"kelvoUsbMini", "kelvoUsbMini", programmer("mini", "avr910"),
         {"<nobr>Firmware-Version: 2.05</nobr>", "<nobr>Firmware-Typ: AVR911 kompatibel</nobr>",
          "<nobr>Stromversorgung beim Brennen aktiv</nobr>",
          "<nobr>&nbsp;&nbsp;&nbsp;&nbsp;schalten auf <a "
          "href=\"javascript:void(document.location.href='kiv:cmd:kvuCmd:kelvoUsbMini:w');\">inactive</a>",
          "<nobr>Spannung: 5 V</nobr>", "Stromversorgung&nbsp;<a "}},
        {"kelvoUsbMini", "kelvoUsbMini", programmer("mini", "stk500v2"),
         {"<nobr>Firmware-Typ: STK500 kompatibel</nobr>", "<nobr>Spannung: 5 V</nobr>"}},
        {"kelvoUsbPro", "kelvoUsb3 Pro", programmer("pro"),
         {"<nobr>Geräte-ID: kelvoUsb3 Pro</nobr>", "<nobr>Firmware: 1.07</nobr>",
          "<nobr>Parallel-Speed: 1000000 <a href=\"javascript:scanParSpeedPro();\"",
          "<nobr>ISP-Speed: 250000 b/s <a href=\"javascript:scanIspSpeedPro();\""}},
        {"kelvoUsb2", "kelvoUsb2 Duo", programmer("kvu2"),
         {"<nobr>Geräte-ID: kelvoUsb2 Duo</nobr>", "<nobr>Firmware: V2.14</nobr>"}},
        {"kelvoControl", "telboModule", programmer("boot"),
         {"<nobr>Geräte-ID: telboModule</nobr>", "<nobr>Firmware: V1.10</nobr>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.peer.peer[4]);
        rig::SimBoard board(c.peer);
        ASSERT_TRUE(board.start()) << board.error();
        UsbBridges bridges;
        const std::string port = bridges.addSilentBridge("CP2102 USB to UART Bridge Controller");
        const std::string own = bridges.add(c.product, board);
        status.seen.clear();

        ASSERT_EQ(worker.suche(c.type, own.c_str(), ""), 1) << Drained(worker.outputManager).all() << board.log();
        Drained output(worker.outputManager);
        EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 1}));
        EXPECT_EQ(output.lines.at(0), "<b>Info:</b><hr>");
        EXPECT_TRUE(output.has("<nobr>USB-Treiber: ")) << output.all();
        EXPECT_TRUE(output.has("<nobr>Port: " + own + "</nobr>\r\n")) << output.all();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(output.has(line)) << line << "\n" << output.all();
        EXPECT_TRUE(output.has("<nobr>Controller: <a href=\"kiv:cmd:setMcu:ATmega328P\">ATmega328P</a></nobr>"))
            << output.all();
        EXPECT_FALSE(output.has(port)) << "the silent bridge is not offered";
    }
}

TEST_F(WorkerSearchTest, PortsThatDoNotAnswerAsExpectedGiveTheirLines)
{
    rig::SimBoard wrongType(programmer("mini", "avr910", {"--mini-type", "x"}));
    ASSERT_TRUE(wrongType.start()) << wrongType.error();
    UsbBridges bridges;
    const std::string silentMini = bridges.addSilentBridge("kelvoUsbMini");
    const std::string oddMini = bridges.add("kelvoUsbMini <b>&", wrongType);
    const std::string silentPro = bridges.addSilentBridge("kelvoUsb3");
    const std::string silentDuo = bridges.addSilentBridge("kelvoUsb2");
    const std::string other = bridges.addSilentBridge("CP2102");
    const std::string offered = "<nobr><a href=\"kiv:cmd:setPort:" + oddMini + "\">" + oddMini +
                                " - kelvoUsbMini &lt;b&gt;&amp;</a></nobr>";
    const struct {
        const char* type;
        std::string port;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    } cases[] = {
        // No answer to 'v': the supply and voltage are not known, and both Minis are offered.
        {"kelvoUsbMini", silentMini,
         {"<nobr>Port: " + silentMini + "</nobr>", "<nobr>Stromversorgung beim Brennen nicht erkannt</nobr>",
          "<nobr>Versorgungsspannung: nicht erkannt</nobr>",
          "<hr><nobr>Mehrere mögliche Ports gefunden. Bitte auswählen:</nobr>", offered},
         {"Firmware-Version", "Keinen kelvoUSB Mini gefunden."}},
        {"kelvoUsbMini", oddMini,
         {"<nobr>Firmware-Version: 2.05</nobr>", "<nobr>Firmware-Typ: nicht erkannt</nobr>",
          "<nobr>Stromversorgung beim Brennen nicht erkannt</nobr>", offered},
         {"Stromversorgung&nbsp;", "Controller"}},
        // A port the map does not hold: no test, the Pro that is there is offered.
        {"kelvoUsbPro", "ttyUSB9",
         {"<nobr>Möglicher Port: <a href=\"kiv:cmd:setPort:" + silentPro + "\">" + silentPro + "</a></nobr>"},
         {"Keinen kelvoUSB Pro gefunden.", "Es konnte keine Verbindung"}},
        {"kelvoUsbPro", silentPro,
         {"<nobr>Es konnte keine Verbindung zum Programmer hergestellt werden.</nobr>",
          "<nobr>Möglicher Port: <a href=\"kiv:cmd:setPort:" + silentPro + "\">" + silentPro + "</a></nobr>"},
         {"Keinen kelvoUSB Pro gefunden."}},
        // The Duo that does not answer is still offered by its device text.
        {"kelvoUsb2", silentDuo,
         {"<nobr>Möglicher Port: <a href=\"kiv:cmd:setPort:" + silentDuo + "\">" + silentDuo + "</a></nobr>"},
         {"Geräte-ID", "Keinen kelvoUSB Duo gefunden."}},
        {"kelvoUsb2", other, {"<nobr>Möglicher Port: "}, {"Geräte-ID"}},
        {"kelvoControl", other,
         {"FEHLER: BootLoader hat nicht geantwortet", "<hr><nobr>Mehrere mögliche Ports gefunden."}, {"Geräte-ID"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at " + c.port);
        status.seen.clear();
        EXPECT_EQ(worker.suche(c.type, c.port.c_str(), "ATmega328P"), 0);
        EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 0}));
        Drained output(worker.outputManager);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(output.has(line)) << line << "\n" << output.all();
        for (const std::string& piece : c.absent)
            EXPECT_FALSE(output.has(piece)) << piece << "\n" << output.all();
        EXPECT_FALSE(output.has("<b>&")) << "device texts reach the page escaped";
    }
    // Nothing was asked of the target behind the odd Mini.
    wrongType.stop();
    EXPECT_EQ(wrongType.log().find("enter"), std::string::npos) << wrongType.log();

    // Without a bridge of its kind a search says it found none.
    UsbBridges empty;
    EXPECT_EQ(worker.suche("kelvoUsbPro", "", ""), 0);
    EXPECT_TRUE(Drained(worker.outputManager).has("<nobr>Keinen kelvoUSB Pro gefunden.</nobr>"));
}

TEST_F(WorkerSearchTest, TheDriverChecksComeFirstAndUnknownTypesHaveNoSearch)
{
    worker.config.set("usbDriverUrl", "https://treiber.example/cp210x?a=1&b=2");
    worker.config.set("usbDriverSite", "treiber.example");
    const std::string hint =
        "Die aktuelle Version finden Sie unter <a href=\"https://treiber.example/cp210x?a=1&amp;b=2\">"
        "treiber.example</a>.";
    const struct {
        rig::FakeUsb::Driver driver;
        const char* version;
        const char* type;
        std::vector<intptr_t> statuses;
        std::vector<std::string> lines;
    } cases[] = {
        {rig::FakeUsb::Driver::Missing, "", "kelvoUsbMini", {2, 0},
         {"<b>Achtung</b>",
          "Der benötigte <nobr>USB-Treiber</nobr> für die <nobr>Telbo-Produkte</nobr> ist nicht installiert.", hint}},
        {rig::FakeUsb::Driver::Loaded, "", "kelvoUsbPro", {2, 0},
         {"<b>Achtung</b>", "Zur Zeit ist kein <nobr>Telbo-Produkt</nobr> angeschlossen.",
          "Stellen Sie eine Verbindung her und versuchen Sie es erneut."}},
        {rig::FakeUsb::Driver::Running, "5.2.9", "kelvoUsb2", {2, 0},
         {"Der von Ihnen verwendete <nobr>USB-Treiber</nobr> ist veraltet.", hint}},
        // The parallel-port board is searched without the driver.
        {rig::FakeUsb::Driver::Missing, "", "telboBoard1", {2, 0},
         {"Der Parallelport-Programmer sp12 wird von avrdude nicht unterstützt."}},
        // Not the libusb road: written in capitals, the type reaches the driver checks.
        {rig::FakeUsb::Driver::Running, "5.3", "LIBUSB", {2, 3, 0},
         {"<b>Info:</b><hr>", "<nobr>USB-Treiber: 5.3</nobr>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        UsbBridges bridges;
        bridges.setDriver(c.driver, c.version);
        status.seen.clear();
        EXPECT_EQ(worker.suche(c.type, "", ""), 0);
        EXPECT_EQ(status.seen, c.statuses);
        Drained output(worker.outputManager);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(output.has(line)) << line << "\n" << output.all();
    }

    // Without an address the hint is left out.
    worker.config.set("usbDriverUrl", "");
    UsbBridges bridges;
    bridges.setDriver(rig::FakeUsb::Driver::Missing);
    worker.suche("kelvoUsbMini", "", "");
    EXPECT_FALSE(Drained(worker.outputManager).has("finden Sie unter"));
}

TEST_F(WorkerSearchTest, TheBootloaderSearchSwitchesTheProgrammersIntoTheirBootloader)
{
    for (const char* kind : {"mini", "pro"}) {
        SCOPED_TRACE(kind);
        rig::SimBoard board(programmer(kind));
        ASSERT_TRUE(board.start()) << board.error();
        UsbBridges bridges;
        const std::string port = bridges.add(std::string(kind) == "mini" ? "kelvoUsbMini" : "kelvoUsb3 Pro", board);
        // The stored port and the configured processor stand in for empty arguments (event 20002).
        worker.config.set("portBoot", port.c_str());
        worker.config.set("mcu", "ATmega328P");
        SEvent search;
        search.eventClass = 20000;
        search.code = 20002;
        search.text = "kelvoControl";
        worker.sendEvent(&search);
        EXPECT_EQ(search.code, 1) << Drained(worker.outputManager).all() << board.log();
        Drained output(worker.outputManager);
        EXPECT_TRUE(output.has("<nobr>Port: " + port + "</nobr>\r\n<nobr>Firmware: V1.10</nobr>\r\n"
                               "<nobr>Controller: ATmega328P</nobr>"))
            << output.all();
        board.stop();
        EXPECT_NE(board.log().find("bootloader\nidentified"), std::string::npos) << board.log();
    }
}

TEST_F(WorkerSearchTest, CommandsAndSpeedsReachTheProgrammers)
{
    rig::SimBoard mini(programmer("mini"));
    rig::SimBoard pro(programmer("pro"));
    ASSERT_TRUE(mini.start()) << mini.error();
    ASSERT_TRUE(pro.start()) << pro.error();
    worker.config.set("portKVUL", mini.port().c_str());
    worker.config.set("portKVU3", pro.port().c_str());

    EXPECT_EQ(worker.kvuCmd("kelvoUsbPro", 'w'), 0);
    EXPECT_EQ(worker.kvuCmd("kelvoUsbMini", 'w'), 1);
    EXPECT_EQ(worker.kvuCmd("kelvoUsbMini", 'x'), 0);
    EXPECT_EQ(worker.setzeIspSpeedPro(125000), 1);
    EXPECT_TRUE(Drained(worker.outputManager).has("Die neue ISP-Geschwindigkeit ist 125000 Baud."));
    status.seen.clear();
    EXPECT_EQ(worker.testeParSpeedPro(), 1);
    EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 1}));
    Drained scan(worker.outputManager);
    EXPECT_TRUE(scan.has("Es werden einige mögliche Geschwindigkeiten getestet.")) << scan.all();
    EXPECT_TRUE(scan.has("Die aktuelle Parallel-Geschwindigkeit ist 125000 Baud.")) << scan.all();

    // The supply setting the Mini got shows in its next search.
    UsbBridges bridges;
    const std::string port = bridges.add("kelvoUsbMini", mini);
    EXPECT_EQ(worker.suche("kelvoUsbMini", port.c_str(), "ATmega328P"), 1);
    Drained found(worker.outputManager);
    EXPECT_TRUE(found.has("<nobr>Stromversorgung beim Brennen inaktiv</nobr>")) << found.all();
    EXPECT_TRUE(found.has("<nobr>Controller: ATmega328P</nobr>")) << found.all();
}
