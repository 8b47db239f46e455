// The programming settings: defaults and the priority overlay, the settings requests, the check before a burn, and the section "Data".
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "KIV_EVENT/SEvent.h"
#include "WorkflowRig.h"

namespace {

std::string text(const SString& value)
{
    return value.getBuffer();
}

// Sends one request of class 20000; the event as the settings left it.
SEvent request(BrennixConfig& config, int code, const char* given = "")
{
    SEvent event;
    event.eventClass = 20000;
    event.code = code;
    event.text = given;
    EXPECT_EQ(config.onEvent(&event), 1);
    return event;
}

TEST(BrennixConfigTest, DefaultsAndThePriorityOverlay)
{
    BrennixConfig config;
    config.set("board", "stk500v2");
    config.set("eigen", "bleibt");
    config.setDefaults();
    EXPECT_EQ(text(config.get("board")), "kelvoUsb");
    EXPECT_EQ(text(config.get("mcu")), "ATmega8");
    EXPECT_EQ(text(config.get("chkFuseDontAsk")), "FALSE");
    EXPECT_EQ(text(config.get("eigen")), "bleibt");
    EXPECT_EQ(text(config.get("fehlt")), "");

    EXPECT_EQ(text(config.getPriority("board")), "kelvoUsb");
    config.set("priorityBoard", "");
    EXPECT_EQ(text(config.getPriority("board")), "kelvoUsb");
    config.set("priorityBoard", "stk500v2");
    config.set("priorityMcu", "ATmega328P");
    EXPECT_EQ(text(config.getPriority("board")), "stk500v2");
    EXPECT_EQ(text(request(config, 10000, "mcu").text3), "ATmega328P");
    EXPECT_EQ(text(config.get("board")), "kelvoUsb");

    // Clearing empties every priority value; the pairs stay readable as empty.
    SEvent cleared = request(config, 10002);
    EXPECT_EQ(cleared.code, 1);
    EXPECT_EQ(text(config.getPriority("board")), "kelvoUsb");
    EXPECT_EQ(text(config.getPriority("mcu")), "ATmega8");
}

TEST(BrennixConfigTest, SetRequestsTakeKeyAndValueAndRefuseLineBreaks)
{
    const struct {
        const char* given;
        const char* key;
        const char* value;  // null: refused
    } cases[] = {
        {"port=ttyUSB0", "port", "ttyUSB0"},
        {"a=b=c", "a", "b=c"},
        {"nurSchluessel", "nurSchluessel", ""},
        {"leer=", "leer", ""},
        {"dateiFlash=/tmp/x.hex\r\n[Data]\r\nboard=evil", "dateiFlash", nullptr},
        {"bo\nard=x", "bo\nard", nullptr},
        {"[Data]=x", "[Data]", nullptr},
        {"=ohneSchluessel", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        BrennixConfig config;
        SEvent event = request(config, 10001, c.given);
        if (c.value) {
            EXPECT_EQ(event.code, 1);
            EXPECT_EQ(text(event.text), c.value);
            EXPECT_EQ(text(config.get(c.key)), c.value);
            EXPECT_NE(config.toString("=", ";").find(c.key), -1);
        } else {
            EXPECT_EQ(event.code, 0);
            EXPECT_NE(text(event.text3).find("wurde nicht gespeichert"), std::string::npos);
            EXPECT_EQ(text(config.toString("=", ";")), "");
        }
    }

    // Other classes and codes pass on untouched.
    BrennixConfig config;
    SEvent other;
    other.eventClass = 10000;
    other.code = 10001;
    other.text = "x=y";
    EXPECT_EQ(config.onEvent(&other), 0);
    other.eventClass = 20000;
    other.code = 20000;
    EXPECT_EQ(config.onEvent(&other), 0);
    EXPECT_EQ(text(config.get("x")), "");
}

TEST(BrennixConfigTest, TheCheckNamesEveryFaultyInput)
{
    TempFolder folder;
    writeBytes(folder / "da.hex", ":00000001FF\r\n");
    const struct {
        const char* settings;
        const char* messages;
    } cases[] = {
        {"chkFlash=TRUE;dateiFlash=DA", ""},
        {"chkFlash=TRUE;dateiFlash=/kein/<b>.hex", "Flash-Datei nicht gefunden: '/kein/&lt;b&gt;.hex'\r\n"},
        {"chkEEprom=TRUE;dateiEEprom=/kein/e.eep", "EEPROM-Datei nicht gefunden: '/kein/e.eep'\r\n"},
        {"chkFuse=TRUE;chkFuseLow=TRUE;fuseLow=e1;chkLock=TRUE;lock=E1", ""},
        {"chkFuse=FALSE;chkFuseLow=TRUE;fuseLow=0xE1", ""},
        {"chkFuse=TRUE;chkFuseLow=TRUE;fuseLow=0xE1;chkFuseHigh=TRUE;fuseHigh=d;chkFuseExt=TRUE;chkLock=TRUE;lock=3f "
         "",
         "Low-Fuse hat ein ungültiges Format, bitte zwei Stellen 0-9/A-F verwenden.\r\n"
         "High-Fuse hat ein ungültiges Format, bitte zwei Stellen 0-9/A-F verwenden.\r\n"
         "Extended-Fuse hat ein ungültiges Format, bitte zwei Stellen 0-9/A-F verwenden.\r\n"
         "Lockbits hat ein ungültiges Format, bitte zwei Stellen 0-9/A-F verwenden.\r\n"},
        {"board=;mcu=",
         "Es wurde kein Board eingestellt. Bitte stellen Sie das korrekte Board ein.\r\n"
         "Es wurde kein Controller eingestellt. Bitte stellen Sie den korrekten Controller ein.\r\n"},
        {"board=;priorityBoard=stk500v2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        BrennixConfig config;
        config.setDefaults();
        SMapStringToString given;
        std::string settings = c.settings;
        size_t at;
        while ((at = settings.find("DA")) != std::string::npos)
            settings.replace(at, 2, folder / "da.hex");
        given.parse(settings.c_str(), ";", "=", 1);
        for (int i = 0; i < given.getCount(); ++i)
            config.set(given.getKeyAt(i), given.getValueAt(i));
        EXPECT_EQ(text(config.check()), c.messages);
    }
}

TEST(BrennixConfigTest, SectionDataIsSavedWithoutEmptyValuesAndLoadedInsteadOfTheDefaults)
{
    useWorkflowResources("");
    UserConfig file("[Andere]\r\nbleibt=1\r\n");
    {
        BrennixConfig config;
        config.setDefaults();
        config.set("board", "stk500v2");
        config.set("portStk500", "/dev/ttyACM0");
        config.set("priorityBoard", "");
        EXPECT_EQ(config.save(), 1);
    }
    std::string saved = readBytes(file.path);
    EXPECT_NE(saved.find("[Data]\r\nchkFlash=FALSE\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("board=stk500v2\r\nmcu=ATmega8\r\nportStk500=/dev/ttyACM0\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("dateiFlash"), std::string::npos);
    EXPECT_EQ(saved.find("priorityBoard"), std::string::npos);
    EXPECT_NE(saved.find("[Andere]\r\nbleibt=1"), std::string::npos);

    file.reopen();
    BrennixConfig loaded;
    loaded.setDefaults();
    loaded.set("nurImSpeicher", "x");
    EXPECT_EQ(loaded.load(), 1);
    EXPECT_EQ(text(loaded.get("board")), "stk500v2");
    EXPECT_EQ(text(loaded.get("portStk500")), "/dev/ttyACM0");
    EXPECT_EQ(text(loaded.get("nurImSpeicher")), "");
    EXPECT_EQ(text(loaded.get("dudePath")), "/usr/bin");

    // Without a section only dudePath is left, and the check misses board and controller.
    UserConfig empty;
    BrennixConfig bare;
    bare.setDefaults();
    bare.load();
    EXPECT_EQ(text(bare.toString("=", ";")), "dudePath=/usr/bin");
    EXPECT_NE(text(bare.check()).find("Es wurde kein Board eingestellt."), std::string::npos);

    // With saving switched off the file stays as it was.
    std::string before = readBytes(empty.path);
    request(bare, 10004);
    bare.set("board", "neu");
    bare.save();
    empty.reopen();
    EXPECT_EQ(readBytes(empty.path), before);
}

}  // namespace
