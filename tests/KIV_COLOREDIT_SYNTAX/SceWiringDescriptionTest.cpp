// Wiring descriptions: given directly, named in an ini file, or gathered from a source's head comments.
#include <gtest/gtest.h>

#include "ColouringHelpers.h"
#include "KIV_COLOREDIT_SYNTAX/SceWiringDescription.h"
#include "gui/SResources.h"
#include "support/BoxRecorder.h"
#include "support/TempFolder.h"

namespace {

const char* const keys = "pb\\d|led\\d|tür";

std::string describe(const std::vector<std::string>& text, const char* config, const char* pattern = keys)
{
    SceLineList lines;
    setLines(lines, text);
    SString errors;
    SString result = SceWiringDescription::getWiringDescription(lines, config, "", pattern, errors);
    EXPECT_TRUE(errors.isEmpty());
    return result.getBuffer();
}

}  // namespace

TEST(SceWiringDescription, FromTheConfigurationItself)
{
    EXPECT_EQ(describe({}, "wires=a=b,c=d"), "a=b,c=d");
    EXPECT_EQ(describe({}, "WIRES=x"), "x");
    EXPECT_EQ(describe({";schaltung: a=b"}, "bas"), "");
}

TEST(SceWiringDescription, FromTheHeadComments)
{
    struct Case {
        std::vector<std::string> text;
        const char* config;
        const char* expected;
    };
    const Case cases[] = {
        {{";schaltung: PB0=LED1", ";PB1=LED2", "ldi r16, 1"}, "s", "pb0=led1,pb1=led2"},
        {{".include \"m8def.inc\"", "", "  ; Schaltung: PB0=LED1 |", ".def x = r1", "; | PB1 = LED2 |"}, "asm",
         "pb0=led1,pb1=led2"},
        // A description with nothing after the colon gathers no key lines.
        {{";schaltung:", ";PB1=LED2"}, "s", ""},
        // The first comment line that is no key line ends the walk, and so does code.
        {{";schaltung: PB0=LED1", ";Autor: X", ";PB1=LED2"}, "s", "pb0=led1"},
        {{";schaltung: PB0=LED1", "ldi r16, 1", ";PB1=LED2"}, "s", "pb0=led1"},
        // A later description replaces the earlier one.
        {{";schaltung: PB0=LED1", ";schaltung: PB2=LED3"}, "s", "pb2=led3"},
        {{"#include <avr/io.h>", "// Schaltung: Tür=PB0 ß", "// PB1=LED2"}, "c", "tür=pb0,pb1=led2"},
        {{"int main(void);", "// Schaltung: PB0=LED1"}, "c", ""},
        {{"// Schaltung: PB0=LED1"}, "s", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.text, c.config), c.expected) << c.text[0];
}

TEST(SceWiringDescription, FromAnIniFileOfTheResources)
{
    // Resources come from the "KIV-Resourcen" folder of a program directory made for this run.
    TempFolder program;
    resourceArchiveMarker[10] = '0';
    globalResources.setProgramDirectory(program.path.c_str());
    globalResources.init();
    resourceArchiveMarker[10] = '1';
    writeBytes(program / "KIV-Resourcen/wiring.ini", "[Files]\r\nboard1=pb0=led1,pb1=led2\r\n");
    SceLineList lines;
    SString errors;
    EXPECT_STREQ(SceWiringDescription::getWiringDescription(lines, "File=board1", "wiring.ini", keys, errors),
                 "pb0=led1,pb1=led2");
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(SceWiringDescription::getWiringDescription(lines, "file=board2", "wiring.ini", keys, errors).isEmpty());
    EXPECT_TRUE(SceWiringDescription::getWiringDescription(lines, "file=board1", "none.ini", keys, errors).isEmpty());
    // The folder goes before the global object saves its records at exit.
    globalResources.resourceIni.open((program / "KIV-Resourcen/resource.ini").c_str(), 0, 1);
    EXPECT_STREQ(errors,
                 "Es wurde keine Schaltung für 'board2' hinterlegt.\r\nEs wurde keine Schaltung für 'board1' hinterlegt.\r\n");
}

TEST(SceWiringDescription, AKeyPatternThatDoesNotCompileMatchesNothing)
{
    BoxRecorder boxes;
    EXPECT_EQ(describe({";schaltung: PB0=LED1", ";PB1=LED2"}, "s", "[pb"), "pb0=led1");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler !");
}
