// Every template of the resource template file, inserted as the user does into a new file started with its
// processor's skeleton, then built: C with avr-gcc, assembler with avra, BASCOM checked by what is inserted.
#include <gtest/gtest.h>
// gtest before Xlib, whose macros clash with its names
#include "platform/Gdi.h"
#include "support/XInput.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IdeTest.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "app/AvrEditor.h"
#include "gui/SResources.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"

namespace {

const std::string& source = sourceTree();
const std::string templates = source + "/resources/templates-pnx.tml";

std::string str(const SString& s)
{
    return std::string(s.getBuffer(), static_cast<size_t>(s.getLength()));
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// One line of the [index]: the fields the assistant pane and the welcome page read.
struct Entry {
    std::string group, name, language;
    std::vector<std::string> processors;
};

std::vector<Entry> readIndex()
{
    SFileIni ini;
    EXPECT_TRUE(ini.open(templates.c_str(), 0, 1));
    std::string body = str(ini.getSection("index"));
    std::vector<Entry> entries;
    std::vector<std::string> lines = split(body, '\n');
    for (size_t i = 2; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> fields = split(line, '|');
        EXPECT_EQ(fields.size(), 9u) << line;
        if (fields.size() != 9)
            continue;
        size_t dash = fields[3].find(" - ");
        entries.push_back({fields[0], fields[3].substr(dash + 3), fields[4], split(fields[5], ',')});
    }
    return entries;
}

// Runs a shell command in folder; its output, and whether it exited with 0.
bool run(const std::string& folder, const std::string& command, std::string& output)
{
    int status;
    output = commandOutput("cd '" + folder + "' && " + command + " 2>&1", &status);
    return status == 0;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class Frame : public SWindow {
public:
    const char* className() const override { return "TemplateFrame"; }
};

class TemplateBuildTest : public IdeTest {
protected:
    void SetUp() override
    {
        IdeTest::SetUp();
        boxAnswer = IDNO;
        frame.designedRect = SRect(0, 0, 700, 500, 0);
        ASSERT_TRUE(frame.create(nullptr));
        frame.show(SW_SHOW);
        editor.createCtrl(&frame, "", 10, 10, 640, 420, 0);
        ASSERT_TRUE(editor.isCreated());
    }

    // A new file of the language with the processor's skeleton and, unless it is one, the template.
    std::string compose(const Entry& skeleton, const Entry& entry)
    {
        editor.openFile(entry.language == "C" ? "<new>c" : entry.language == "BASCOM" ? "<new>bas" : "<new>");
        editor.insertTemplate(templates.c_str(), skeleton.name.c_str());
        if (&skeleton != &entry)
            editor.insertTemplate(templates.c_str(), entry.name.c_str());
        std::string text = str(editor.document.lines.join("\n"));
        // The skeleton's cursor marker stays in the text until the user types over it.
        for (size_t at; (at = text.find("\xc2\xab")) != std::string::npos;)
            text.erase(at, 2);
        return text;
    }

    TempFolder folder;
    Frame frame;
    AvrEditor editor;
};

TEST_F(TemplateBuildTest, EveryTemplateBuildsForEachOfItsProcessorsInItsSkeleton)
{
    std::vector<Entry> entries = readIndex();
    ASSERT_FALSE(entries.empty());
    std::string output;
    ASSERT_TRUE(run(folder.path, "avr-gcc --version && avra --version", output)) << output;
    for (const char* language : {"Assembler", "C", "BASCOM"}) {
        bool found = false;
        for (const Entry& entry : entries)
            found = found || (entry.language == language && entry.group.rfind("1.", 0) != 0);
        EXPECT_TRUE(found) << "building blocks in " << language;
    }
    for (const Entry& entry : entries) {
        for (const std::string& processor : entry.processors) {
            const Entry* skeleton = nullptr;
            for (const Entry& candidate : entries) {
                if (candidate.group.rfind("1.", 0) == 0 && candidate.language == entry.language &&
                    std::find(candidate.processors.begin(), candidate.processors.end(), processor) !=
                        candidate.processors.end())
                    skeleton = &candidate;
            }
            ASSERT_NE(skeleton, nullptr) << "no " << entry.language << " skeleton for " << processor;
            std::string where = entry.name + " on " + processor;
            std::string text = compose(*skeleton, entry);
            EXPECT_TRUE(boxes.empty()) << where << ": " << boxes.front();
            boxes.clear();
            std::string mcu = lower(processor);
            if (entry.language == "C") {
                std::ofstream(folder.path + "/prog.c") << text;
                EXPECT_TRUE(run(folder.path, "avr-gcc -mmcu=" + mcu + " -Os -Wall -Wextra -Werror -o prog.elf prog.c",
                                output))
                    << where << "\n" << output << "\n" << text;
            } else if (entry.language == "Assembler") {
                std::ofstream(folder.path + "/prog.asm") << text;
                // avra reports overlapping code as an error but still exits with 0.
                bool built = run(folder.path, "avra prog.asm", output);
                EXPECT_TRUE(built && output.find("Assembly complete with no errors") != std::string::npos &&
                            output.find("Overlap") == std::string::npos && output.find("Warning") == std::string::npos)
                    << where << "\n" << output << "\n" << text;
                EXPECT_NE(text.find(".include \"m" + processor.substr(6) + "def.inc\""), std::string::npos)
                    << where;
            } else {
                ASSERT_EQ(entry.language, "BASCOM") << entry.name;
                EXPECT_EQ(str(editor.getFilePath()), "unbenannt.bas") << where;
                EXPECT_NE(text.find("$regfile = \"m" + lower(processor.substr(6)) + "def.dat\""),
                          std::string::npos)
                    << where << "\n" << text;
                SFileIni ini;
                ASSERT_TRUE(ini.open(templates.c_str(), 0, 1));
                std::string inserted = str(ini.getSection(SString("insertAtCursor - ") + entry.name.c_str()));
                inserted.erase(inserted.find_last_not_of("\r\n") + 1);
                for (size_t at; (at = inserted.find("\r\n")) != std::string::npos;)
                    inserted.replace(at, 2, "\n");
                for (size_t at; (at = inserted.find("\xc2\xab")) != std::string::npos;)
                    inserted.erase(at, 2);
                EXPECT_NE(text.find(inserted), std::string::npos) << where << "\n" << text;
            }
        }
    }
}

}  // namespace
