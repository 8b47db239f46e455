// The IDE's editor in a real window: files of each language opened, typed into and saved, failed and
// emptied saves, read-only files, plug-ins by extension and the output pane's line links.
#include <gtest/gtest.h>
// gtest before Xlib, whose macros clash with its names
#include "platform/Gdi.h"
#include "support/DialogKeys.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppDesktop.h"
#include "IdeTest.h"
#include "KIV_COLOREDIT/SceLanguageAsm.h"
#include "KIV_COLOREDIT/SceLanguageBas.h"
#include "KIV_COLOREDIT/SceLanguageCPP.h"
#include "KIV_COLOREDIT/ScePrintDok.h"
#include "KIV_COLOREDIT/ScePrintPreviewDlg.h"
#include "app/AvrEditor.h"
#include "gui/SApplication.h"
#include "gui/SResources.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace {

using appdesktop::browserLog;
using appdesktop::readAll;
using appdesktop::writeAll;

std::string str(const SString& s)
{
    return std::string(s.getBuffer(), static_cast<size_t>(s.getLength()));
}

const std::string& sourceFolder = sourceTree();

class Frame : public SWindow {
public:
    const char* className() const override { return "AvrEditorFrame"; }
};

class AvrEditorTest : public IdeTest {
protected:
    void SetUp() override
    {
        IdeTest::SetUp();
        frame.designedRect = SRect(0, 0, 700, 500, 0);
        ASSERT_TRUE(frame.create(nullptr));
        frame.setWindowRect(0, 0, 700, 500, 1);
        frame.show(SW_SHOW);
        editor.createCtrl(&frame, "", 10, 10, 640, 420, 0);
        ASSERT_TRUE(editor.isCreated());
        editor.show(SW_SHOW);
        xinput::focusFollowsPointer();
    }

    void TearDown() override
    {
        IdeTest::TearDown();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }

    std::string path(const char* name) { return folder / name; }

    // Clicks behind the last character of row and types the keys.
    void typeAtEnd(int row, std::initializer_list<KeySym> keys)
    {
        SPoint at = editor.cursor.positionToPoint(row, editor.document.lines.getAt(row).getCharCount(), 'r', 'm');
        xinput::click(editor.handle, at.x + 30, at.y);
        ASSERT_TRUE(xinput::pumpUntil([&] { return editor.hasFocus() != 0; }));
        int before = editor.document.lines.getAt(row).getCharCount();
        for (KeySym key : keys)
            xinput::tap(key);
        ASSERT_TRUE(xinput::pumpUntil([&] {
            return editor.document.lines.getAt(row).getCharCount() == before + static_cast<int>(keys.size());
        }));
    }

    TempFolder folder;
    Frame frame;
    AvrEditor editor;
};

TEST_F(AvrEditorTest, TheExtensionChoosesLanguagePlugInAndSchema)
{
    struct Case {
        const char* path;
        const char* language;
        const char* schema;
    };
    for (Case c : {Case{"<new>c", "c", "avr_c.syn"}, Case{"<new>", "s", "avr_asm.syn"},
                   Case{"<new>bas", "bas", "avr_bas.syn"}}) {
        ASSERT_EQ(editor.openFile(c.path), 1) << c.path;
        EXPECT_EQ(str(editor.getLanguage()), c.language) << c.path;
        EXPECT_EQ(str(editor.getSchemaFile()), c.schema) << c.path;
        EXPECT_EQ(str(frame.getWindowText()).rfind("Telbo Pendrix - unbenannt.", 0), 0u) << str(frame.getWindowText());
    }
    EXPECT_NE(dynamic_cast<SceLanguageBas*>(editor.document.language), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    struct Extension {
        const char* path;
        const char* language;
    };
    for (Extension e : {Extension{"PROG.ASM", "s"}, Extension{"x.H", "c"}, Extension{"a.cpp", "c"},
                        Extension{"b.hex", "hex"}, Extension{"c.inc", ""}, Extension{"noext", ""}})
        EXPECT_EQ(str(AvrEditor::languageOfFile(e.path)), e.language) << e.path;
}

TEST_F(AvrEditorTest, FilesOfEachLanguageKeepUmlautsAndLineEndsThroughTypingAndSaving)
{
    struct Case {
        const char* name;
        std::string text;
        std::string saved;
    };
    const Case cases[] = {
        {"blink.s", "; Größe\r\nldi r16, 1\r\n", "; Größe\r\nldi r16, 1xy\r\n"},
        {"uart.c", "// Grüße\nint x;\n", "// Grüße\nint x;xy\n"},
        {"lauf.bas", "' Übung\nDim A As Byte\n", "' Übung\nDim A As Bytexy\n"},
        // Windows-1252 is read as such and written as UTF-8.
        {"alt.c", "// \xe4\xf6\xfc\nint y;\n", "// äöü\nint y;xy\n"},
        // A stray byte among UTF-8: only that byte is read as Windows-1252.
        {"gemischt.s", "; Gr\xC3\xB6\xC3\x9F" "e 20\xB0" "C\nnop\n", "; Größe 20°C\nnopxy\n"},
    };
    for (const Case& c : cases) {
        writeAll(path(c.name), c.text);
        ASSERT_EQ(editor.openFile(path(c.name).c_str()), 1) << c.name;
        EXPECT_EQ(str(frame.getWindowText()), "Telbo Pendrix - " + path(c.name));
        typeAtEnd(1, {XK_x, XK_y});
        EXPECT_EQ(editor.modified, 1);
        ASSERT_EQ(editor.save(0, 0), 1) << c.name;
        EXPECT_EQ(editor.modified, 0);
        EXPECT_EQ(readAll(path(c.name)), c.saved) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AvrEditorTest, AnEmptiedTextIsWrittenAndAFailedSaveKeepsTextAndFlag)
{
    writeAll(path("leer.s"), "nop");
    ASSERT_EQ(editor.openFile(path("leer.s").c_str()), 1);
    editor.selectAll();
    editor.cursor.extendTo(0, 3);
    editor.deleteSelection(0);
    ASSERT_EQ(editor.save(0, 0), 1);
    EXPECT_EQ(readAll(path("leer.s")), "") << "the emptied text reaches the file";

    std::filesystem::create_directory(folder / "weg");
    std::string lost = folder / "weg/prog.s";
    writeAll(lost, "ret\n");
    ASSERT_EQ(editor.openFile(lost.c_str()), 1);
    editor.insertText("x", 0);
    std::filesystem::remove_all(folder / "weg");
    EXPECT_EQ(editor.save(0, 0), 0);
    EXPECT_EQ(editor.modified, 1);
    EXPECT_EQ(str(editor.document.lines.join("\n")), "xret\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("'" + lost + "'"), std::string::npos) << boxes[0];

    // A file loaded after the failed save starts unmodified.
    ASSERT_EQ(editor.openFile(path("leer.s").c_str()), 1);
    EXPECT_EQ(editor.modified, 0);
}

TEST_F(AvrEditorTest, AReadOnlyFileAsksBeforeSavingAndIsNotWrittenInPlace)
{
    writeAll(path("fest.s"), "nop\n");
    chmod(path("fest.s").c_str(), 0444);
    ASSERT_EQ(editor.openFile(path("fest.s").c_str()), 1);
    EXPECT_EQ(editor.isReadOnly(), 1);
    boxAnswer = IDCANCEL;
    EXPECT_EQ(editor.save(0, 1), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Sollen die Änderungen gespeichert werden?");
    boxAnswer = IDNO;
    EXPECT_EQ(editor.save(0, 1), 1) << "No saves nothing and goes on";
    EXPECT_EQ(readAll(path("fest.s")), "nop\n");
    // Yes asks for a new name; the copy is then the document's writable file.
    boxAnswer = IDYES;
    DialogKeys keys;
    keys.answer("Quellcodedatei speichern unter", {{XK_a, XK_Control_L}}, path("kopie"));
    EXPECT_EQ(editor.save(0, 1), 1);
    EXPECT_EQ(str(editor.getFilePath()), path("kopie.s"));
    EXPECT_EQ(readAll(path("kopie.s")), "nop\n");
    EXPECT_EQ(editor.isReadOnly(), 0);
    EXPECT_EQ(readAll(path("fest.s")), "nop\n");

    // A writable file holding NUL bytes is no text: it is kept as it is like a read-only one.
    const char bytes[] = "\x7f" "ELF\x01\x01\x01\0\0\0main\0\x0c\x94\r\nret\n";
    const std::string image(bytes, sizeof bytes - 1);
    writeAll(path("prog.elf"), image);
    ASSERT_EQ(editor.openFile(path("prog.elf").c_str()), 1);
    EXPECT_EQ(editor.isReadOnly(), 1);
    boxes.clear();
    boxAnswer = IDNO;
    EXPECT_EQ(editor.save(0, 1), 1);
    EXPECT_EQ(boxes.size(), 1u) << "an unchanged binary file still asks";
    EXPECT_EQ(readAll(path("prog.elf")), image);

    // A writable file that is not modified is written without a question.
    writeAll(path("frei.s"), "nop\n");
    ASSERT_EQ(editor.openFile(path("frei.s").c_str()), 1);
    boxes.clear();
    EXPECT_EQ(editor.save(0, 1), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AvrEditorTest, TheOpenDialogOpensTheChosenFile)
{
    writeAll(path("gewaehlt.c"), "int z;\n");
    DialogKeys keys;
    keys.answer("Quellcodedatei öffnen", {{XK_l, XK_Control_L}}, path("gewaehlt.c"));
    ASSERT_EQ(editor.openFile("<dialog>"), 1);
    EXPECT_EQ(str(editor.getFilePath()), path("gewaehlt.c"));
    EXPECT_EQ(str(editor.getLanguage()), "c");
    EXPECT_EQ(str(editor.document.lines.join("\n")), "int z;\n");
    EXPECT_EQ(str(frame.getWindowText()), "Telbo Pendrix - " + path("gewaehlt.c"));
}

TEST_F(AvrEditorTest, SaveAsAddsTheDefaultExtensionOfTheDocumentsKind)
{
    struct Case {
        const char* start;
        const char* typed;
        const char* saved;
        const char* language;
    };
    for (Case c : {Case{"<new>", "prog", "prog.s", "s"}, Case{"<new>c", "haupt", "haupt.cc", "c"},
                   Case{"<new>bas", "lauf", "lauf.bas", "bas"}, Case{"<new>", "umstieg.c", "umstieg.c", "c"}}) {
        ASSERT_EQ(editor.openFile(c.start), 1);
        editor.insertText("nop", 0);
        DialogKeys keys;
        keys.answer("Quellcodedatei speichern unter", {{XK_a, XK_Control_L}}, path(c.typed));
        ASSERT_EQ(editor.save(1, 0), 1) << c.typed;
        EXPECT_EQ(str(editor.getFilePath()), path(c.saved));
        EXPECT_EQ(readAll(path(c.saved)), "nop");
        EXPECT_EQ(editor.modified, 0);
        EXPECT_EQ(str(editor.getLanguage()), c.language) << c.saved;
        EXPECT_EQ(str(frame.getWindowText()), "Telbo Pendrix - " + path(c.saved));
        // The document now has its file: the next save writes without asking.
        editor.cursor.setPosition(0, 0);
        editor.insertText("x", 0);
        ASSERT_EQ(editor.save(0, 0), 1);
        EXPECT_EQ(readAll(path(c.saved)), "xnop");
    }
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(AvrEditorTest, SaveAsAsksBeforeReplacingTheFileTheDefaultExtensionNames)
{
    struct Case {
        int answer;
        int result;
        const char* content;
    };
    for (Case c : {Case{IDNO, 0, "alt"}, Case{IDYES, 1, "neu"}}) {
        writeAll(path("da.s"), "alt");
        ASSERT_EQ(editor.openFile("<new>"), 1);
        editor.insertText("neu", 0);
        boxes.clear();
        boxAnswer = c.answer;
        DialogKeys keys;
        // Refused, the dialog stays open until Escape.
        keys.answer("Quellcodedatei speichern unter", {{XK_a, XK_Control_L}}, path("da"), false);
        keys.pressReturnUntil([this] { return !boxes.empty(); });
        keys.answer("Quellcodedatei speichern unter", {{XK_Escape, 0}}, "", false);
        EXPECT_EQ(editor.save(1, 0), c.result);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Die Datei \"da.s\" ist bereits vorhanden.\nSoll sie ersetzt werden?");
        EXPECT_EQ(readAll(path("da.s")), c.content);
    }
}

TEST_F(AvrEditorTest, CancelledDialogsLeaveDocumentAndFileAsTheyWere)
{
    writeAll(path("bleibt.s"), "nop\n");
    ASSERT_EQ(editor.openFile(path("bleibt.s").c_str()), 1);
    editor.insertText("x", 0);
    DialogKeys keys;
    keys.answer("Quellcodedatei öffnen", {{XK_Escape, 0}}, "", false);
    EXPECT_EQ(editor.openFile(""), 0);
    keys.answer("Quellcodedatei speichern unter", {{XK_Escape, 0}}, "", false);
    EXPECT_EQ(editor.save(1, 0), 0);
    // Save As gave the file up: the next save asks for a name again.
    keys.answer("Quellcodedatei speichern unter", {{XK_Escape, 0}}, "", false);
    EXPECT_EQ(editor.save(0, 0), 0);
    EXPECT_TRUE(keys.done());
    EXPECT_EQ(str(editor.getFilePath()), path("bleibt.s"));
    EXPECT_EQ(str(editor.document.lines.join("\n")), "xnop\n");
    EXPECT_EQ(editor.modified, 1);
    EXPECT_EQ(readAll(path("bleibt.s")), "nop\n");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(AvrEditorTest, AFailedOpenOrSaveLeavesTheDocumentAsItWas)
{
    std::string source;
    for (int i = 0; i < 20000; ++i)
        source += "\tnop\n";
    writeAll(path("gross.s"), source);
    ASSERT_EQ(editor.openFile(path("gross.s").c_str()), 1);
    editor.insertText("x", 0);
    const std::string title = str(frame.getWindowText());
    auto unchanged = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(str(editor.getFilePath()), path("gross.s"));
        EXPECT_EQ(str(frame.getWindowText()), title);
        EXPECT_EQ(editor.modified, 1);
        EXPECT_EQ(str(editor.document.lines.getAt(0)), "x\tnop");
        EXPECT_EQ(editor.document.lines.getCount(), 20001);
        EXPECT_TRUE(readAll(path("gross.s")) == source);
    };

    // The file layer says why the file cannot be read.
    EXPECT_EQ(editor.openFile(path("fehlt.s").c_str()), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("'" + path("fehlt.s") + "'"), std::string::npos) << boxes[0];
    unchanged("open");

    // A full disk: Save and Save As say so, and the document keeps its name.
    const std::string full = "' konnte nicht gespeichert werden.\r\nFehler beim Schreiben: " + std::string(strerror(EFBIG));
    boxes.clear();
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_EQ(editor.save(0, 0), 0);
        DialogKeys keys;
        keys.answer("Quellcodedatei speichern unter", {{XK_a, XK_Control_L}}, path("kopie.s"));
        EXPECT_EQ(editor.save(1, 0), 0);
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Die Datei '" + path("gross.s") + full);
    EXPECT_EQ(boxes[1], "Die Datei '" + path("kopie.s") + full);
    EXPECT_FALSE(std::filesystem::exists(path("kopie.s")));
    unchanged("save");
    EXPECT_EQ(str(editor.getLanguage()), "s");
}

TEST_F(AvrEditorTest, AFileChangedByAnotherProgramIsOverwrittenOnlyWhenTheUserSaysSo)
{
    writeAll(path("geteilt.s"), "nop\n");
    ASSERT_EQ(editor.openFile(path("geteilt.s").c_str()), 1);
    editor.insertText("x", 0);
    writeAll(path("geteilt.s"), "ret\nret\n");
    boxAnswer = IDNO;
    EXPECT_EQ(editor.save(0, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Die Datei '" + path("geteilt.s") +
                            "' wurde seit dem Öffnen von einem anderen Programm geändert.\r\n"
                            "Soll sie trotzdem überschrieben werden?");
    EXPECT_EQ(readAll(path("geteilt.s")), "ret\nret\n");
    EXPECT_EQ(editor.modified, 1);
    boxAnswer = IDYES;
    EXPECT_EQ(editor.save(0, 0), 1);
    EXPECT_EQ(readAll(path("geteilt.s")), "xnop\n");

    // What this editor wrote itself is no change of another program.
    boxes.clear();
    editor.insertText("y", 0);
    EXPECT_EQ(editor.save(0, 0), 1);
    EXPECT_EQ(readAll(path("geteilt.s")), "xynop\n");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(AvrEditorTest, CtrlClickOnAnInstructionOpensItsHelpTopicInTheBrowser)
{
    ASSERT_EQ(editor.openFile("<new>"), 1);
    editor.insertText("\tsei\r\tldi r16, 1", 0);
    auto at = [&](int row, int column) { return editor.cursor.positionToPoint(row, column, 'm', 'm'); };
    ASSERT_TRUE(xinput::pumpUntil([&] {
        std::lock_guard<std::recursive_mutex> guard(editor.document.lines.getMutex());
        return editor.document.lines.getAt(0).rules.getRulAt(2) && editor.document.lines.getAt(1).rules.getRulAt(7);
    }));
    SPoint sei = at(0, 2), r16 = at(1, 7);

    xinput::moveTo(editor.handle, sei.x, sei.y);
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.document.hoverCell.y == 0 && editor.document.hoverCell.x == 2; }));
    EXPECT_STREQ(editor.getToolTipText(), "Interrupts global freigeben\r\n\r\n(Strg+Klick für Hilfe)");

    // A plain click, and a Ctrl+click on a word without a help topic, start nothing.
    xinput::click(editor.handle, sei.x, sei.y);
    xinput::key(XK_Control_L, true);
    xinput::click(editor.handle, r16.x, r16.y);
    xinput::click(editor.handle, sei.x, sei.y);
    xinput::key(XK_Control_L, false);
    ASSERT_TRUE(xinput::pumpUntil([&] { return !readAll(browserLog).empty(); }, 20000));
    EXPECT_EQ(readAll(browserLog), "file://" + sourceFolder + "/resources/avr_asm_hilfe.html#sei\n");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(AvrEditorTest, ThePrintPreviewFootsEachPageWithTheFileNameAndItsNumber)
{
    writeAll(path("main.s"), "nop\n");
    ASSERT_EQ(editor.openFile(path("main.s").c_str()), 1);
    std::string header = "?", footer;
    DialogKeys keys;
    keys.then([&] {
        for (int i = 0; i < application.windows.getCount(); ++i)
            if (auto* dialog = dynamic_cast<ScePrintPreviewDlg*>(static_cast<SWindow*>(application.windows.getAt(i))))
                if (auto* source = dynamic_cast<ScePrintDok*>(dialog->view.document)) {
                    header = str(source->header);
                    footer = str(source->footer);
                    return true;
                }
        return false;
    });
    keys.answer("Druckvorschau", {{XK_Escape, 0}}, "", false);
    editor.printPreview();
    EXPECT_EQ(header, "");
    EXPECT_EQ(footer, "main.s, Seite %a von %s");
}

TEST_F(AvrEditorTest, ALinkOfTheOutputPaneMarksItsLineInThisFileOnly)
{
    writeAll(path("main.s"), "a\nb\nc\nd\n");
    ASSERT_EQ(editor.openFile(path("main.s").c_str()), 1);
    boxes.clear();
    editor.sendMessage(AVR_EDITOR_GO_TO_LINE, 0, reinterpret_cast<LPARAM>("main.s:3"));
    EXPECT_EQ(editor.highlightedLine, 2);
    EXPECT_EQ(editor.cursor.row, 2);
    editor.sendMessage(AVR_EDITOR_GO_TO_LINE, 0, reinterpret_cast<LPARAM>("Main.s:1"));
    EXPECT_EQ(editor.highlightedLine, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Die gesuchte Zeile befindet sich in einer anderen Datei und kann deshalb nicht angezeigt werden.");
}

}  // namespace

namespace {

const std::string templates = sourceFolder + "/resources/templates-pnx.tml";

TEST_F(AvrEditorTest, EachSkeletonFillsANewDocumentOfItsLanguageWithTheCaretAtTheMarker)
{
    struct Case {
        const char* start;
        const char* name;
        const char* path;
        const char* line;  // the line that holds the marker
    };
    for (Case c : {Case{"<new>", "Grundgerüst_m8", "unbenannt.s", "loop:   «"},
                   Case{"<new>c", "Grundgerüst_Cm8", "unbenannt.cc", "\t\t«"},
                   Case{"<new>bas", "Grundgerüst_Basm8", "unbenannt.bas", "   «"},
                   Case{"<new>", "Grundgerüst_Cm8", "unbenannt.cc", "\t\t«"}}) {
        ASSERT_EQ(editor.openFile(c.start), 1);
        editor.insertTemplate(templates.c_str(), c.name);
        EXPECT_EQ(str(editor.getFilePath()), c.path) << c.name;
        const SceLine& line = editor.document.lines.getAt(editor.cursor.row);
        EXPECT_EQ(str(line), c.line) << c.name;
        EXPECT_EQ(line.codeAt(editor.cursor.column), 0xABu) << c.name << ": the caret stands before the marker";
        EXPECT_EQ(editor.document.lines.getAt(editor.document.lines.getCount() - 1).getCharCount(), 0)
            << "the block ends with one empty line more";
    }
    EXPECT_TRUE(boxes.empty()) << boxes[0];

    // Into a document that is not empty a whole-file template asks first.
    boxAnswer = IDNO;
    editor.insertTemplate(templates.c_str(), "Grundgerüst_Cm8");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Diese Vorlage ist als 'ganze Datei' konzipiert", 0), 0u);
}

TEST_F(AvrEditorTest, ATemplateAddsMissingIncludesAndItsEndTextAsOneUndoStep)
{
    writeAll(path("main.c"), "#include <avr/io.h>\n\nint main(void)\n{\n}\n");
    boxAnswer = IDNO;
    ASSERT_EQ(editor.openFile(path("main.c").c_str()), 1);
    editor.cursor.setPosition(4, 0);
    editor.insertTemplate(templates.c_str(), "Blinken_c");
    EXPECT_EQ(str(editor.document.lines.join("\n")).find("#include\t<util/delay.h>\n"), 20u)
        << str(editor.document.lines.join("\n"));
    editor.undo();
    editor.insertTemplate(templates.c_str(), "UART_init_c");
    std::string text = str(editor.document.lines.join("\n"));
    EXPECT_EQ(text.find("#include <avr/io.h>"), text.rfind("#include <avr/io.h>")) << "a present include stays single\n" << text;
    EXPECT_NE(text.find("void uartInit(unsigned long baud);"), std::string::npos) << text;
    EXPECT_NE(text.find("\tuartInit(9600);\n}"), std::string::npos) << text;
    EXPECT_NE(text.find("UCSRB = (1 << RXEN) | (1 << TXEN);"), std::string::npos);
    // The end text is there now: a second insertion leaves it and the declaration out.
    editor.insertTemplate(templates.c_str(), "UART_init_c");
    std::string again = str(editor.document.lines.join("\n"));
    EXPECT_EQ(again.find("void uartInit(unsigned long baud)\n{"), again.rfind("void uartInit(unsigned long baud)\n{"));
    editor.undo();
    EXPECT_EQ(str(editor.document.lines.join("\n")), text);
    editor.undo();
    EXPECT_EQ(str(editor.document.lines.join("\n")), "#include <avr/io.h>\n\nint main(void)\n{\n}\n");
}

}  // namespace
