// The schemas that come with the program colour small sources as their golden files show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ColouringHelpers.h"
#include "KIV_COLOREDIT_SYNTAX/SceTip.h"
#include "KIV_COLOREDIT_SYNTAX/SceTipList.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "support/TempFolder.h"

namespace {

const std::string fixtures = PENDRIX_FIXTURES;
const std::string resources = fixtures + "/../../../resources";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A legend of the styles ("a=text b=comment ..."), then each source line followed by one
// letter per character: the letter of its rule's style, '.' for none.
std::string colouredText(const std::string& schemaName, const std::string& source)
{
    SceLineList lines;
    RecordingWatcher watcher;
    SceSyntaxTread colouring;
    colouring.setParts(&lines, &watcher);
    std::vector<std::string> texts = linesOf(readBytes(fixtures + "/" + source));
    setLines(lines, texts);
    SFileIni ini;
    EXPECT_EQ(colouring.loadSchema((resources + "/" + schemaName).c_str(), ini), 1);
    EXPECT_TRUE(colouring.getErrorText().isEmpty()) << colouring.getErrorText().getBuffer();
    EXPECT_TRUE(waitUntilIdle(colouring));
    std::string out = "#";
    for (int i = 0; i < colouring.styles.getCount(); ++i)
        out += std::string(" ") + static_cast<char>('a' + i) + "=" + colouring.styles.getKeyAt(i).getBuffer();
    out += "\n";
    std::lock_guard<std::recursive_mutex> guard(lines.getMutex());
    for (int row = 0; row < lines.getCount(); ++row) {
        SceLine& line = lines.getAt(row);
        out += texts[static_cast<size_t>(row)] + "\n";
        for (int column = 0; column < line.getCharCount(); ++column) {
            SceRul* rule = line.rules.getRulAt(column);
            out += rule ? static_cast<char>('a' + colouring.styles.find(rule->styleName)) : '.';
        }
        out += "\n";
    }
    return out;
}

}  // namespace

TEST(SchemaGolden, EachLanguageColoursItsFixture)
{
    struct Case {
        const char* schema;
        const char* source;
    };
    const Case cases[] = {
        {"avr_asm.syn", "blink_avra.asm"}, {"avr_asm.syn", "blink_gnu.S"}, {"avr_c.syn", "uart.c"},
        {"avr_bas.syn", "lauflicht.bas"},  {"unknown.syn", "notiz.txt"},
    };
    for (const Case& c : cases) {
        std::string golden = fixtures + "/" + c.source + ".golden";
        std::string actual = colouredText(c.schema, c.source);
        // PENDRIX_UPDATE_GOLDEN=1 rewrites the golden files after a deliberate change of a schema.
        if (std::getenv("PENDRIX_UPDATE_GOLDEN"))
            writeBytes(golden, actual);
        EXPECT_EQ(actual, readBytes(golden)) << c.source;
    }
}

TEST(SchemaGolden, InstructionTipsComeWithTheAssemblerSchema)
{
    SFileIni ini;
    ASSERT_EQ(ini.open((resources + "/avr_asm.syn").c_str(), 0, 1), 1);
    SceRulList rules;
    rules.load(ini);
    SceRul* instructions = nullptr;
    for (int i = 0; i < rules.getCount(); ++i)
        if (rules.getAt(i).tips)
            instructions = &rules.getAt(i);
    ASSERT_NE(instructions, nullptr);
    EXPECT_GT(instructions->words.getCount(), 100);
    SceTip tip = instructions->findTip("LDI");
    EXPECT_STREQ(tip.title, "LDI Rd, K");
    EXPECT_STREQ(tip.text, "Konstante laden (Rd = r16..r31)");
    EXPECT_NE(std::string(instructions->findTip("adc").text).find("\r\n"), std::string::npos);
    // Every tip's help topic is an anchor of the help page.
    std::string page = readBytes(resources + "/" + std::string(instructions->helpFile));
    ASSERT_FALSE(page.empty()) << instructions->helpFile;
    for (int i = 0; i < instructions->tips->getCount(); ++i) {
        const SceTip& each = instructions->tips->getAt(i);
        EXPECT_FALSE(each.help.isEmpty()) << each.word;
        EXPECT_NE(page.find("id=\"" + std::string(each.help) + "\""), std::string::npos) << each.word;
    }
}
