// The output manager's queue and events, and the avrdude output filter on real avrdude 7.1 output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventHandler.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "platform/UiThread.h"

namespace {

std::string fixture(const std::string& name)
{
    return std::string(PENDRIX_FIXTURES) + "/" + name;
}

class EventRecorder : public SEventHandler {
public:
    int onEvent(SEvent* event) override
    {
        events.push_back(std::to_string(event->eventClass) + "/" + std::to_string(event->code) + "/" +
                         std::to_string(event->value2));
        return 1;
    }
    std::vector<std::string> events;
};

// Every entry of the queue but the status records, in order, as "kind:text".
std::vector<std::string> drain(OutputManager& manager)
{
    std::vector<std::string> entries;
    for (;;) {
        SString text;
        if (!manager.getNext(text, 0))
            return entries;
        entries.emplace_back(text.getBuffer());
    }
}

class OutputManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        // From now on blank lines are removed, as they are once one text line has been queued.
        OutputManager::filterDudeOutput("\r\n");
    }
};

TEST_F(OutputManagerTest, PopsByKindAndKeepsStatusRecordsForTheirOwnPop)
{
    OutputManager manager;
    manager.outStatus("flash|write|1|2");
    manager.outRaw("roh");
    manager.outError("kaputt");
    manager.outText("Zeile");

    SString text = "vorne:";
    ASSERT_EQ(manager.getNext(text, 2), 1);
    EXPECT_STREQ(text, "vorne:Zeile\r\n");
    ASSERT_EQ(manager.getNext(text, 0), 1);
    EXPECT_STREQ(text, "vorne:Zeile\r\nroh");
    text = "";
    ASSERT_EQ(manager.getNext(text, 0), 1);
    EXPECT_STREQ(text, "Fehler: kaputt");
    EXPECT_EQ(manager.getNext(text, 0), 0);
    EXPECT_STREQ(text, "Fehler: kaputt");
    ASSERT_EQ(manager.getNext(text, 4), 1);
    EXPECT_STREQ(text, "flash|write|1|2");
    EXPECT_EQ(manager.getNextStatus(text), 0);
}

TEST_F(OutputManagerTest, FilteredAwayTextsQueueNoRawEntryButATextLine)
{
    OutputManager manager;
    manager.outRaw("avrdude done.  Thank you.\n");
    manager.outText("avrdude: device signature = 0x1e950f (probably m328p)");
    manager.outError("³³timeOutReadSig³³Timeout beim Lesen der Signatur.");
    EXPECT_EQ(drain(manager), (std::vector<std::string>{"", "Fehler: Timeout beim Lesen der Signatur."}));
    manager.outProgressTotal(150);
    manager.outProgressJob(-3);
    EXPECT_TRUE(drain(manager).empty());
}

TEST_F(OutputManagerTest, ClearAndStatusAnnounceThemselves)
{
    OutputManager manager;
    EventRecorder recorder;
    manager.addHandler(&recorder);
    manager.outText("weg");
    manager.clear();
    manager.clear();
    manager.setStatus(3);
    manager.setStatus(0);
    EXPECT_TRUE(drain(manager).empty());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"20000/30001/0", "20000/30001/0", "20000/30002/3",
                                                         "20000/30002/0"}));
}

TEST_F(OutputManagerTest, ChildOutputArrivesEscapedAndInOrder)
{
    OutputManager manager;
    ASSERT_EQ(manager.runAndWait("/bin/sh", "-c \"for i in 1 2 3 4 5 6 7 8 9 10; do echo Zeile $i; done; "
                                            "echo '<b>A & \\\"B\\\"</b>'\"",
                                 ""),
              1);
    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i)
        expected.push_back("Zeile " + std::to_string(i) + "\r\n");
    expected.push_back("&lt;b&gt;A &amp; &quot;B&quot;&lt;/b&gt;\r\n");
    EXPECT_EQ(drain(manager), expected);
}

// A burn of avrdude 7.1 on a simulated board, its lines as the runner hands them over.
TEST_F(OutputManagerTest, RealAvrdudeOutputBecomesShortGermanHtml)
{
    OutputManager manager;
    ASSERT_EQ(manager.runAndWait("/bin/cat", ("\"" + fixture("avrdude-write.txt") + "\"").c_str(), ""), 1);
    std::string shown;
    for (const std::string& entry : drain(manager))
        shown += entry;
    EXPECT_EQ(shown,
              "Systemfehler: ioctl(&quot;TIOCMGET&quot;): Inappropriate ioctl for device\r\n"
              "Systemfehler: ioctl(&quot;TIOCMGET&quot;): Inappropriate ioctl for device\r\n"
              "Der Chip wird gelöscht\r\n"
              "Die Datei /tmp/Blink &amp; Co &lt;1&gt;.hex wird für flash gelesen\r\n"
              "186 Bytes flash werden geschrieben\r\n"
              "Schreiben: 100 % in 0.04 s\r\n"
              "186 Bytes flash geschrieben\r\n"
              "flash wird mit /tmp/Blink &amp; Co &lt;1&gt;.hex verglichen\r\n"
              "Lesen: 100 % in 0.03 s\r\n"
              "186 Bytes flash überprüft\r\n"
              "Systemfehler: ioctl(&quot;TIOCMGET&quot;): Inappropriate ioctl for device\r\n");

    ASSERT_EQ(manager.runAndWait("/bin/cat", ("\"" + fixture("avrdude-wrong-part.txt") + "\"").c_str(), ""), 1);
    shown.clear();
    for (const std::string& entry : drain(manager))
        if (entry.rfind("Systemfehler", 0) != 0)
            shown += entry;
    EXPECT_EQ(shown, "Der gefundene Prozessor ist kein ATmega8.\r\n");

    // avrdude -v with a USB programmer that is not there: the banner goes.
    ASSERT_EQ(manager.runAndWait("/bin/cat", ("\"" + fixture("avrdude-usb-missing.txt") + "\"").c_str(), ""), 1);
    shown.clear();
    for (const std::string& entry : drain(manager))
        shown += entry;
    EXPECT_EQ(shown, "Port                    : usb\r\n"
                     "Programmer              : avrisp2\r\n"
                     "Fehler: unable to open programmer avrisp2 on port usb\r\n");
}

TEST_F(OutputManagerTest, FilterRows)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"avrdude: usbdev_open(): found AVRISP mkII, serno: 000200120a1b\r\n",
         "gefunden: <b>AVRISP mkII</b> an <b>usb:0a:1b</b>&nbsp;<a "
         "href=\"kiv:cmd:setPort:usb:0a:1b\">&uuml;bernehmen</a>"
         "\r\n"},
        // The next text is not blanked.
        {"avrdude: reading flash memory ...\r\n", "flash wird gelesen\r\n"},
        // Two found lines, the second right behind the first: both rewritten, the line end between goes.
        {"avrdude: usbdev_open(): Found A, serno: 001234\r\navrdude: usbdev_open(): Found B, serno: 005678\r\n",
         "gefunden: <b>A</b> an <b>usb:12:34</b>&nbsp;<a href=\"kiv:cmd:setPort:usb:12:34\">&uuml;bernehmen</a>"
         "gefunden: <b>B</b> an <b>usb:56:78</b>&nbsp;<a href=\"kiv:cmd:setPort:usb:56:78\">&uuml;bernehmen</a>\r\n"},
        {"avrdude error: expected signature for ATmega8 is 1E 93 07\r\n",
         "Der gefundene Prozessor ist kein ATmega8.\r\n"},
        {"        double check chip or use -F to override this check\r\n", ""},
        {"AVRDUDE: AVR device initialized and ready to accept instructions\r\n", ""},
        // These rows take the rest of the line, not its end.
        {"avrdude error: initialization failed, rc=-1\r\n", "Initialisierung fehlgeschlagen.\r\n"},
        {"        - double check the connections and try again\r\n",
         "Bitte überprüfen Sie den Anschluss und ihre Einstellungen genau.\r\n"},
        {"        - use -F to override this check\r\n", ""},
        {"avrdude warning: attempt 1 of 10: not in sync: resp=0x00\r\n",
         "Warnung: attempt 1 of 10: not in sync: resp=0x00\r\n"},
        {"Writing | ##########-------------------------------------- | 20% 1.50s\r\n", "Schreiben: 20 % in 1.50 s\r\n"},
        {"ISP-Speed: 250 ok", "ISP-Speed: <a&nbsp;href=\"kiv:cmd:setIspSpeed:250\">250</a> ok"},
        {"Programmer at usb:??:??", "Programmer at <i>unbekannt</i>"},
        {" \r\n \n", ""},
        // The banner goes; the same words inside a file name stay, and so does the line end.
        {"avrdude: Version 7.1\r\n", ""},
        {"         Copyright the AVRDUDE authors;\r\n", ""},
        {"avrdude: reading input file Projekt Version 2/main.hex for flash\r\n",
         "Die Datei Projekt Version 2/main.hex wird für flash gelesen\r\n"},
        {"avrdude: writing output file Copyright (c) 2024.hex\r\n",
         "Die Datei Copyright (c) 2024.hex wird geschrieben\r\n"},
        {"Hallo Welt\r\n", "Hallo Welt\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OutputManager::filterDudeOutput(c.in), c.out) << c.in;
}

// avrdude prints each phrase at a line's start: the same words further into a line (here in the
// file named by a line that stays) leave that line whole, its end included; and a line removed
// whole never takes the line end in front of it.
TEST_F(OutputManagerTest, FilterRowsMatchOnlyWhereAvrdudePrintsThem)
{
    const char* phrases[] = {"expected signature for ATmega8 is 1E 93 07",
                             "double check chip or use -F to override this check",
                             "avrdude: usbdev_open():",
                             "using ",
                             "avrdude:",
                             "Double check connections and try again, or use -F to override",
                             "- double check the connections and try again",
                             "this check",
                             "AVR device not responding",
                             "initialization failed",
                             "found 2 busses",
                             "System wide configuration file is x",
                             "User configuration file is x",
                             "USB Device: did not find any USB device &quot;usb&quot;",
                             "Device code: 0x76 = ATmega8",
                             "Programmer supports the following devices:",
                             "AVR device initialized and ready to accept instructions",
                             "device signature = 0x1e9307 (probably m8)",
                             "avrdude done.  Thank you.",
                             "verification error, first mismatch at byte 0x0000",
                             "Note: flash memory has been specified, an erase cycle will be performed.",
                             "To disable this feature, specify the -D option.",
                             "with 186 bytes in 1 section within [0, 0xb9]",
                             "using 2 pages and 70 pad bytes",
                             "186 bytes of flash written",
                             "erasing chip",
                             "avrdude error: x",
                             "avrdude OS error: x",
                             "avrdude warning: x"};
    for (const char* phrase : phrases) {
        std::string file = std::string("/home/anna/") + phrase + "/blink.hex";
        EXPECT_EQ(
            std::string(OutputManager::filterDudeOutput(("avrdude: writing output file " + file + "\r\n").c_str())),
            "Die Datei " + file + " wird geschrieben\r\n")
            << phrase;
        EXPECT_EQ(std::string(OutputManager::filterDudeOutput(("Controller: " + file + "\r\n").c_str())),
                  "Controller: " + file + "\r\n")
            << phrase;
    }

    // avrdude's lines as one text: the lines that go take their own ends, the others keep theirs.
    const struct {
        const char* in;
        const char* out;
    } texts[] = {
        {"avrdude error: expected signature for ATmega8 is 1E 93 07\r\n"
         "        double check chip or use -F to override this check\r\n"
         "avrdude OS error: ioctl(&quot;TIOCMGET&quot;): Inappropriate ioctl for device\r\n",
         "Der gefundene Prozessor ist kein ATmega8.\r\n"
         "Systemfehler: ioctl(&quot;TIOCMGET&quot;): Inappropriate ioctl for device\r\n"},
        {"avrdude: 186 bytes of flash written\r\n"
         "avrdude: verifying flash memory against /tmp/blink.hex\r\n"
         "avrdude: device signature = 0x1e950f (probably m328p)\r\n"
         "avrdude error: initialization failed, rc=-1\r\n"
         "        - double check the connections and try again\r\n"
         "        - use -F to override this check\r\n"
         "\r\n"
         "avrdude done.  Thank you.\r\n",
         "186 Bytes flash geschrieben\r\n"
         "flash wird mit /tmp/blink.hex verglichen\r\n"
         "Initialisierung fehlgeschlagen.\r\n"
         "Bitte überprüfen Sie den Anschluss und ihre Einstellungen genau.\r\n"
         "\r\n"},
    };
    for (const auto& t : texts)
        EXPECT_STREQ(OutputManager::filterDudeOutput(t.in), t.out) << t.in;
}

// avrdude -v -v verifying flash through an AVR910 programmer (the rig's peer): the banner, the
// device list and the signature go; what stays keeps its line end.
TEST_F(OutputManagerTest, RealVerboseAvrdudeOutputKeepsTheLinesItShows)
{
    OutputManager manager;
    ASSERT_EQ(manager.runAndWait("/bin/cat", ("\"" + fixture("avrdude-avr910-verify.txt") + "\"").c_str(), ""), 1);
    std::string shown;
    for (const std::string& entry : drain(manager)) {
        EXPECT_TRUE(entry.empty() || (entry.size() >= 2 && entry.compare(entry.size() - 2, 2, "\r\n") == 0)) << entry;
        shown += entry;
    }
    for (const char* gone : {"Version", "Copyright", "configuration file", "Using", "Programmer supports",
                             "Device code", "initialized", "device signature", "Thank you", "avrdude:"})
        EXPECT_EQ(shown.find(gone), std::string::npos) << gone << " in\n" << shown;
    for (const char* kept :
         {"Port                    : /dev/ttyUSB0\r\n", "Programmer id    = AVR ISP; type = S\r\n",
          " avr910_devcode selected: 0x76\r\n", "flash wird mit /home/anna/Projekt/blink.hex verglichen\r\n",
          "Lesen: 100 % in 0.00 s\r\n", "Warnung: verification mismatch\r\n",
          "        device 0xff != input 0x0c at addr 0x0000 (error)\r\n", "Fehler: verification mismatch\r\n"})
        EXPECT_NE(shown.find(kept), std::string::npos) << kept << " not in\n" << shown;
}

TEST_F(OutputManagerTest, WritersOnSeveralThreadsLoseNothing)
{
    OutputManager manager;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&manager] {
            for (int i = 0; i < 200; ++i)
                manager.outText("avrdude: 186 bytes of flash written");
        });
    int popped = 0;
    while (popped < 800) {
        SString text;
        if (manager.getNext(text, 0)) {
            EXPECT_STREQ(text, "186 Bytes flash geschrieben\r\n");
            ++popped;
        }
    }
    for (std::thread& writer : writers)
        writer.join();
    SString rest;
    EXPECT_EQ(manager.getNext(rest, 0), 0);
}

// In a process of its own: the filter's state is fresh there.
TEST(OutputFilterDeathTest, BlankTextsStayUntilOneTextKeptItsLineEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = OutputManager::filterDudeOutput(" \n ") == " \n " &&
                      OutputManager::filterDudeOutput("Zeile\r\n") == "Zeile\r\n" &&
                      OutputManager::filterDudeOutput(" \n ") == "";
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
