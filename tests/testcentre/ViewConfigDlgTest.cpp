// The view settings dialogs opened from their pages under Xvfb: settings changed with real clicks and keys, stored
// and shown again; bad input in every field; Abbruch and Escape change nothing; the newline code as typed.
#include "PageFixture.h"

#include "gui/SRadioButton.h"
#include "testcentre/DigitConfigDlg.h"
#include "testcentre/OsziConfigDlg.h"
#include "testcentre/TextConfigDlg.h"

namespace {

const char* const textTitle = "Einstellungen der Textanzeige";
const char* const digitTitle = "Einstellungen der Zahlenanzeige";
const char* const osziTitle = "Einstellungen des Oszillators";

std::string textOf(SWindow& control)
{
    return control.getWindowText().getBuffer();
}

using viewinput::inShown;

// Clicks the radio button of the value in the group.
void choose(SRadioGroup& group, int value)
{
    viewinput::click(*group.findButton(value));
}

class ViewConfigDlgTest : public PageFixture {};

}  // namespace

TEST_F(ViewConfigDlgTest, NewlineCodeIsReadAsANumberOrAsACharacter)
{
    const struct {
        const char* typed;
        int code;
    } cases[] = {
        {"A", 65}, {"13", 13}, {"0x0D", 13}, {"\\n", 10}, {"\\r", 13}, {"0", 0}, {"0x00", 0}, {"1", 1},
        {"", 0}, {"300", 44}, {"200", -56}, {"-1", -1}, {"0b1010", 10}, {"abc", 97}, {"ä", -28}, {"0x", 48},
        {"12ab", 49}, {"€", -128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineBreakConfigDlg::readNewlineCode(c.typed), c.code) << c.typed;
    for (int code : {0, 10, 65, 127, -56, -1})
        EXPECT_EQ(LineBreakConfigDlg::readNewlineCode(LineBreakConfigDlg::showNewlineCode(code)), code)
            << "shown and read back";
    EXPECT_EQ(std::string(LineBreakConfigDlg::showNewlineCode(65).getBuffer()), "0x41");
}

TEST_F(ViewConfigDlgTest, TextSettingsAreStoredShownAgainAndGoverTheView)
{
    open();
    DisplayText& view = text.text;
    // "feste Breite" with an empty width: 40 characters.
    ASSERT_TRUE(inDialog(text, textTitle,
                         {inShown<TextConfigDlg>([](TextConfigDlg& d) {
                              EXPECT_EQ(d.modeGroup.getValue(), 0);
                              EXPECT_FALSE(d.widthField.isEnabled());
                              EXPECT_FALSE(d.codeField.isEnabled());
                              EXPECT_EQ(textOf(d.codeField), "0x0A");
                              choose(d.modeGroup, 1);
                              EXPECT_TRUE(d.widthField.isEnabled());
                              EXPECT_FALSE(d.codeField.isEnabled());
                              viewinput::replaceText(d.widthField, "");
                              viewinput::click(d.okButton);
                          })}));
    EXPECT_EQ(view.settings.newlineMode, 1);
    EXPECT_EQ(view.settings.maxLineSize, 40);
    EXPECT_EQ(stored("DisplayText", "newlineMode"), "1");
    EXPECT_EQ(stored("DisplayText", "maxLineSize"), "40");
    EXPECT_EQ(stored("DisplayText", "newlineChar"), "10") << "every key is written";

    // Shown again, then the newline code 200 typed with Enter: stored as -56.
    ASSERT_TRUE(inDialog(text, textTitle,
                         {inShown<TextConfigDlg>([](TextConfigDlg& d) {
                              EXPECT_EQ(d.modeGroup.getValue(), 1);
                              EXPECT_EQ(textOf(d.widthField), "40");
                              choose(d.modeGroup, 2);
                              EXPECT_FALSE(d.widthField.isEnabled());
                              EXPECT_TRUE(d.codeField.isEnabled());
                              viewinput::replaceText(d.codeField, "200");
                              xinput::tap(XK_Return);
                          })}));
    EXPECT_EQ(view.settings.newlineMode, 2);
    EXPECT_EQ(view.settings.newlineChar, -56);
    EXPECT_EQ(view.settings.maxLineSize, 40) << "the width of mode 1 stays";
    EXPECT_EQ(stored("DisplayText", "newlineChar"), "-56");

    // A fresh page reads what the dialog stored.
    TextPanel again;
    again.style = WS_CHILD | WS_VISIBLE;
    again.designedRect.set(0, 0, 300, 200, 0);
    ASSERT_TRUE(again.create(&frame));
    EXPECT_EQ(again.text.settings.newlineMode, 2);
    EXPECT_EQ(again.text.settings.newlineChar, -56);
    EXPECT_EQ(again.text.settings.maxLineSize, 40);
}

TEST_F(ViewConfigDlgTest, BadInputInTheTextFieldsGivesTheDocumentedValues)
{
    open();
    DisplayText& view = text.text;
    const struct {
        int mode;
        const char* width;
        const char* code;
        int maxLineSize;
        int newlineChar;
    } cases[] = {
        {1, "abc", "", 0, 10},       // no number: width 0, lines do not wrap
        {1, "-5", "", -5, 10},       // kept as typed; a width below 1 does not wrap
        {1, "0x20", "", 32, 10},
        {2, "", "abc", 32, 97},      // the first character
        {2, "", "", 32, 0},          // an empty code is 0
        {2, "", "\\r", 32, 13},
        {2, "", "0x", 32, 48},       // "0x" alone is no number: its first character
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(inDialog(text, textTitle,
                             {inShown<TextConfigDlg>([&c](TextConfigDlg& d) {
                                 choose(d.modeGroup, c.mode);
                                 if (c.mode == 1)
                                     viewinput::replaceText(d.widthField, c.width);
                                 else
                                     viewinput::replaceText(d.codeField, c.code);
                                 viewinput::click(d.okButton);
                             })}))
            << c.width << c.code;
        EXPECT_EQ(view.settings.maxLineSize, c.maxLineSize) << c.width;
        EXPECT_EQ(view.settings.newlineChar, c.newlineChar) << c.code;
    }
}

TEST_F(ViewConfigDlgTest, AbbruchAndEscapeChangeNothing)
{
    open();
    const DisplaySettings before = text.text.settings;
    for (bool escape : {false, true}) {
        ASSERT_TRUE(inDialog(text, textTitle,
                             {inShown<TextConfigDlg>([escape](TextConfigDlg& d) {
                                 choose(d.modeGroup, 2);
                                 viewinput::replaceText(d.codeField, "A");
                                 if (escape)
                                     xinput::tap(XK_Escape);
                                 else
                                     viewinput::click(d.cancelButton);
                             })}));
        EXPECT_EQ(text.text.settings.newlineMode, before.newlineMode);
        EXPECT_EQ(text.text.settings.newlineChar, before.newlineChar);
        EXPECT_EQ(stored("DisplayText", "newlineMode"), "-");
    }
    showPage(oszi);
    ASSERT_TRUE(inDialog(oszi, osziTitle, {inShown<OsziConfigDlg>([](OsziConfigDlg& d) {
                                               choose(d.styleGroup, 1);
                                               xinput::tap(XK_Escape);
                                           })}));
    EXPECT_EQ(oszi.plot.settings.paintLines, 0);
    EXPECT_EQ(stored("DisplayOszi", "paintLines"), "-");
}

TEST_F(ViewConfigDlgTest, NumberDialogCountsTheWidthInValuesOfItsFormat)
{
    config().setValue("DisplayDigit", "maxLineSize", "30");
    open();
    showPage(digits);
    DisplayDigit& view = digits.digits;
    // 30 characters in hexadecimal are 10 values; decimal with 10 values stores 40 characters.
    ASSERT_TRUE(inDialog(digits, digitTitle,
                         {inShown<DigitConfigDlg>([](DigitConfigDlg& d) {
                              EXPECT_EQ(d.formatGroup.getValue(), 1);
                              EXPECT_EQ(textOf(d.widthField), "10");
                              choose(d.modeGroup, 1);
                              choose(d.formatGroup, 0);
                              viewinput::click(d.okButton);
                          })}));
    EXPECT_EQ(view.settings.hexFormat, 0);
    EXPECT_EQ(view.settings.maxLineSize, 40);
    EXPECT_EQ(stored("DisplayDigit", "hexFormat"), "0");
    EXPECT_EQ(stored("DisplayDigit", "maxLineSize"), "40");

    // Bad and empty widths, then the newline value 200: the number view breaks at it.
    const struct {
        int mode;
        int hex;
        const char* typed;
        int maxLineSize;
        int newlineChar;
    } cases[] = {
        {1, 1, "", 120, 10},     // 40 values of three characters
        {1, 0, "x7", 0, 10},     // no number
        {2, 1, "200", 0, -56},
        {2, 1, "0X3F", 0, 48},   // no number as SString reads numbers: its first character
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(inDialog(digits, digitTitle,
                             {inShown<DigitConfigDlg>([&c](DigitConfigDlg& d) {
                                 choose(d.formatGroup, c.hex);
                                 choose(d.modeGroup, c.mode);
                                 viewinput::replaceText(c.mode == 1 ? d.widthField : d.codeField, c.typed);
                                 viewinput::click(d.okButton);
                             })}))
            << c.typed;
        EXPECT_EQ(view.settings.maxLineSize, c.maxLineSize) << c.typed;
        EXPECT_EQ(view.settings.newlineChar, c.newlineChar) << c.typed;
    }
    view.settings.newlineChar = -56;
    view.values.removeAll();
    for (int byte : {1, 200, 2})
        view.values.addByte(static_cast<unsigned char>(byte), 0);
    int secondLine = -1;
    view.layout([&](int index, int line, int) {
        if (index == 2)
            secondLine = line;
    });
    EXPECT_EQ(secondLine, 2) << "the value 200 ends the line";
}

TEST_F(ViewConfigDlgTest, TimePlotDialogJoinsThePointsToLines)
{
    feed(std::string("\x10\x80\xF0", 3));
    open();
    showPage(oszi);
    ASSERT_TRUE(inDialog(oszi, osziTitle, {inShown<OsziConfigDlg>([](OsziConfigDlg& d) {
                                               EXPECT_EQ(d.styleGroup.getValue(), 0);
                                               choose(d.styleGroup, 1);
                                               xinput::screenshot(d.handle, "dialog-oszi");
                                               viewinput::click(d.okButton);
                                           })}));
    EXPECT_EQ(oszi.plot.settings.paintLines, 1);
    EXPECT_EQ(stored("DisplayOszi", "paintLines"), "1");
    ASSERT_TRUE(inDialog(oszi, osziTitle, {inShown<OsziConfigDlg>([](OsziConfigDlg& d) {
                                               EXPECT_EQ(d.styleGroup.getValue(), 1) << "shown again";
                                               viewinput::click(d.heading);
                                               xinput::tap(XK_Escape);
                                           })}));
}
