// The code wizard: its form fields rewritten for the page script, and under Xvfb the road a user
// walks: start from the welcome page, choose the processor and options with real clicks, "senden";
// the produced source lands in the new file and builds with avr-gcc or avra.
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "rig/SimBoard.h"
#include "support/CommandOutput.h"

#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

std::string rewritten(const char* page)
{
    SString text = page;
    PendrixCodeWizard::rewriteFormFields(text);
    return str(text);
}

TEST(CodeWizardFormFields, EveryInputAndSelectGetsTheClickHookAndItsStateAttributes)
{
    const std::string hook = "onclick=\"useOther_onClickOfBase(this);\" ";
    const std::string states = "aktUserState=\"\" oldUserState=\"\" otherUsing=\"\" ";
    struct Case {
        const char* page;
        std::string expected;
    };
    for (const Case& c : {
             Case{"<p><input type=\"text\" id=\"a\"></p>", "<p><input " + hook + states + "type=\"text\" id=\"a\"></p>"},
             // across lines, and a select in the second pass
             Case{"<input\ntype=x><select id=s>", "<input\ntype=x><select " + hook + states + "id=s>"},
             Case{"<input type=\"checkbox\"\n name=\"b\">", "<input " + hook + states + "type=\"checkbox\"\n name=\"b\">"},
             // a handler of its own in double quotes gets the hook at its front, in both spellings
             Case{"<input onClick=\"los();\">", "<input " + states + "onclick=\"useOther_onClickOfBase(this);los();\">"},
             Case{"<select onclick=\"los();\">", "<select " + states + "onclick=\"useOther_onClickOfBase(this);los();\">"},
             // in single quotes or with blanks around "=" it is left alone, and no handler is added
             Case{"<input onclick='los();'>", "<input " + states + "onclick='los();'>"},
             Case{"<input onclick = \"los();\">", "<input " + states + "onclick = \"los();\">"},
             // capitals are found but take only the handler replacement
             Case{"<INPUT onClick=\"los();\"><SELECT id=s>",
                  "<INPUT onclick=\"useOther_onClickOfBase(this);los();\"><SELECT id=s>"},
             // attributes present in any case are kept
             Case{"<input OTHERUSING=\"1\" olduserstate=\"\" AktUserState=\"x\">",
                  "<input " + hook + "OTHERUSING=\"1\" olduserstate=\"\" AktUserState=\"x\">"},
             // two equal tags, each in its own place
             Case{"<input id=z>1<input id=z>2", "<input " + hook + states + "id=z>1<input " + hook + states + "id=z>2"},
         })
        EXPECT_EQ(rewritten(c.page), c.expected) << c.page;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The names avr-libc's <avr/io.h> defines for the processor: registers by their data address,
// bits by their number.
std::map<std::string, int> ioNames(const std::string& mcu)
{
    std::map<std::string, int> names;
    std::istringstream lines(
        commandOutput("echo '#include <avr/io.h>' | avr-gcc -mmcu=" + lowerCase(mcu) + " -E -dM -x c -"));
    std::string line;
    while (std::getline(lines, line)) {
        char name[64];
        int at = 0;
        if (std::sscanf(line.c_str(), "#define %63s %n", name, &at) != 1 || !at)
            continue;
        std::string text;
        for (char c : line.substr(static_cast<size_t>(at)))
            if (c != ' ')
                text += c;
        int offset = 0;
        for (auto [kind, add] : {std::pair{"_SFR_IO8(", 0x20}, std::pair{"_SFR_MEM8(", 0}})
            if (text.rfind(kind, 0) == 0) {
                text = text.substr(std::strlen(kind));
                offset = add;
            }
        if (text[0] == '(')
            text = text.substr(1);
        char* end = nullptr;
        long number = std::strtol(text.c_str(), &end, 0);
        if (end != text.c_str() && (*end == 0 || *end == ')'))
            names[name] = static_cast<int>(number) + offset;
    }
    return names;
}

// Menu windows on the screen: a select element's open list is one.
int menuWindows()
{
    XlibDisplay* display = xinput::display();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    int menus = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // GTK keeps hidden helper windows of its own off the screen.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable && attributes.c_class == InputOutput && attributes.x >= 0 &&
            attributes.y >= 0)
            ++menus;
    }
    XFree(children);
    return menus;
}

class CodeWizardTest : public MainWindowFixture {
protected:
    // A click on the element, scrolled into the page's view first.
    void click(const std::string& selector)
    {
        wizard("document.querySelector(\"" + selector + "\").scrollIntoView({block: 'center'})");
        SPoint at = pagescript::centreOf(w().codeWizard, selector);
        ASSERT_GE(at.x, 0) << selector;
        xinput::moveTo(at.x, at.y);
        xinput::button(1, true);
        xinput::button(1, false);
    }

    std::string wizard(const std::string& code) { return runScript(w().codeWizard, code); }

    // The new-file page, loaded anew.
    void newFilePage()
    {
        int loads = w().welcomePage.getFinishedLoads();
        w().onButtonNew();
        waitForLoad(w().welcomePage, loads);
        ASSERT_NE(pageUrl(w().welcomePage).find("datei_neu.htm"), std::string::npos);
    }

    // The welcome page's link of the language, clicked: the wizard loads over the new file.
    void start(const char* language)
    {
        int loads = w().codeWizard.getFinishedLoads();
        SPoint at = pagescript::centreOf(w().welcomePage,
                                         std::string("a[href='kivopenfile:%3Ccodewizard_") + language + "%3E']");
        ASSERT_GE(at.x, 0) << language;
        xinput::moveTo(at.x, at.y);
        xinput::button(1, true);
        xinput::button(1, false);
        ASSERT_TRUE(loop([&] { return w().codeWizard.getFinishedLoads() > loads; }, 20000));
        ASSERT_EQ(w().getMode(), MainWnd::Mode::codeWizard);
    }

    // A choice of a select element as a user makes it: a click opens its list, keys walk to the entry.
    void choose(const std::string& selector, const std::string& text)
    {
        std::string index = wizard("Array.from(document.querySelector(\"" + selector +
                                   "\").options).findIndex(o => o.text == '" + text + "')");
        ASSERT_NE(index, "-1") << selector << " " << text;
        int steps = std::stoi(index) - std::stoi(wizard("document.querySelector(\"" + selector + "\").selectedIndex"));
        int menus = menuWindows();
        click(selector);
        ASSERT_TRUE(loop([&] { return menuWindows() > menus; })) << selector << ": its list did not open";
        for (int i = 0; i < std::abs(steps); ++i)
            type(steps > 0 ? XK_Down : XK_Up);
        type(XK_Return);
        ASSERT_TRUE(loop([&] { return wizard("document.querySelector(\"" + selector + "\").selectedIndex") == index; }))
            << selector << " " << text;
    }

    // The processor chosen: the page shows itself again for it.
    void chooseProcessor(const std::string& name)
    {
        int loads = w().codeWizard.getFinishedLoads();
        choose("#mcu", name);
        ASSERT_TRUE(loop([&] { return w().codeWizard.getFinishedLoads() > loads; }, 20000)) << name;
        ASSERT_EQ(wizard("document.getElementById('mcu').value"), name);
    }

    std::string code() { return wizard("document.getElementById('toricode').innerText"); }

    // Builds the text as a C file for avr-gcc or an assembler file for avra, into start.hex; the
    // tool's output, empty when it passed.
    std::string build(const std::string& text, const std::string& language, const std::string& mcu)
    {
        bool c = language == "c";
        writeAll(folder.path + (c ? "/start.c" : "/start.asm"), text);
        std::string command = c ? "avr-gcc -mmcu=" + lowerCase(mcu) +
                                      " -Os -Wall -Wextra -Werror -o start.elf start.c"
                                      " && avr-objcopy -O ihex -R .eeprom start.elf start.hex"
                                : "avra -I /usr/share/avra start.asm";
        int status = 0;
        std::string output = commandOutput("cd '" + folder.path + "' && " + command + " 2>&1", &status);
        return status == 0 && output.find("arning") == std::string::npos ? std::string() : output;
    }
};

// The registers the firmware in start.hex left after its start-up code, run on libsimavr; by data address.
std::vector<int> registersAfterStart(const std::string& folder, const std::string& mcu, long clock)
{
    int status = 0;
    std::istringstream bytes(commandOutput(rig::SimBoard::registerReader() + " --mcu " + lowerCase(mcu) + " --freq " +
                                               std::to_string(clock) + " --cycles 20000 '" + folder + "/start.hex'",
                                           &status));
    std::vector<int> registers;
    std::string byte;
    while (bytes >> byte)
        registers.push_back(std::stoi(byte, nullptr, 16));
    return status == 0 ? registers : std::vector<int>();
}

TEST_F(CodeWizardTest, TheCodeSetsInCAndAssemblerTheRegistersTheChoicesMean)
{
    open();
    newFilePage();
    start("c");
    // Choices whose parts share registers: both timers' interrupts (TIMSK of the ATmega8), the
    // external interrupts' control and mask, the UART's and the ADC's registers.
    const std::string timers = "{'#t0teiler': '3', '#t0int': true, '#t1teiler': '5', '#t1modus': 'ctc',"
                               " '#t1int': true, '#int0': '2', '#int1': '3'}";
    const std::string serial = "{\"input[name=ddrB][value='5']\": true, \"input[name=portD][value='2']\": true,"
                               " '#t0teiler': '1', '#t0int': true, '#t1teiler': '2', '#t1int': true, '#uart': true,"
                               " '#baud': '9600', '#uartint': true, '#adc': true, '#adcref': '1', '#adcteiler': '7',"
                               " '#adcint': true}";
    struct Case {
        const char* mcu;
        const std::string& choices;
        // register=bits, "|" joining bit names and numbers; UBRR is the UART's rate at 9600 Bd
        const char* expected;
    };
    const char* timersMega8 = "TCCR0=3 TIMSK=TOIE0|OCIE1A TCCR1A=0 TCCR1B=WGM12|5 OCR1AH=0x3D OCR1AL=0x08 MCUCR=0x0E "
                              "GICR=INT0|INT1 SREG=SREG_I";
    const char* timersMega = "TCCR0B=3 TIMSK0=TOIE0 TIMSK1=OCIE1A TCCR1A=0 TCCR1B=WGM12|5 OCR1AH=0x3D OCR1AL=0x08 "
                             "EICRA=0x0E EIMSK=INT0|INT1 SREG=SREG_I";
    const char* serialMega8 =
        "DDRB=0x20 PORTD=0x04 TCCR0=1 TIMSK=TOIE0|TOIE1 TCCR1B=2 UBRRL=UBRR UCSRB=RXEN|TXEN|RXCIE "
        "UCSRC=URSEL|UCSZ1|UCSZ0 ADMUX=REFS0 ADCSRA=ADEN|ADIE|7 SREG=SREG_I";
    const char* serialMega =
        "DDRB=0x20 PORTD=0x04 TCCR0B=1 TIMSK0=TOIE0 TIMSK1=TOIE1 TCCR1B=2 UBRR0H=0 UBRR0L=UBRR "
        "UCSR0B=RXEN0|TXEN0|RXCIE0 UCSR0C=UCSZ01|UCSZ00 ADMUX=REFS0 ADCSRA=ADEN|ADIE|7 SREG=SREG_I";
    for (const Case& c : {Case{"ATmega8", timers, timersMega8}, Case{"ATmega8", serial, serialMega8},
                          Case{"ATmega88", timers, timersMega}, Case{"ATmega168", serial, serialMega},
                          Case{"ATmega328P", timers, timersMega}, Case{"ATmega328P", serial, serialMega},
                          Case{"ATmega2560", timers, timersMega}, Case{"ATmega2560", serial, serialMega}}) {
        std::map<std::string, int> names = ioNames(c.mcu);
        long clock = std::stol(wizard(std::string("cwProzessoren['") + c.mcu + "'].takt"));
        names["UBRR"] = static_cast<int>((clock + 9600 * 8) / (9600 * 16) - 1);
        std::map<std::string, std::vector<int>> set;  // by language
        for (const char* language : {"c", "asm"}) {
            std::string where = std::string(c.mcu) + " " + language + " " + c.choices;
            int loads = w().codeWizard.getFinishedLoads();
            wizard(std::string("location.href = 'kiv:reload:MCU=") + c.mcu + ";FAMILIE=' + cwProzessoren['" + c.mcu +
                   "'].familie + ';SPRACHE=" + language + "'");
            ASSERT_TRUE(loop([&] { return w().codeWizard.getFinishedLoads() > loads; }, 20000)) << where;
            std::string text = wizard("(function (w) { for (var s in w) { var f = document.querySelector(s);"
                                      " if (f.type == 'checkbox') f.checked = w[s]; else f.value = w[s]; }"
                                      " cwErzeugen(); return document.getElementById('toricode').textContent; })(" +
                                      c.choices + ")");
            ASSERT_EQ(build(text, language, c.mcu), "") << where << "\n" << text;
            set[language] = registersAfterStart(folder.path, c.mcu, clock);
            ASSERT_FALSE(set[language].empty()) << where;
        }
        std::vector<std::string> compared;
        std::istringstream expected(c.expected);
        for (std::string entry; expected >> entry;)
            compared.push_back(entry);
        for (char port : std::string(wizard("cwFamilie.ports")))
            for (const char* kind : {"DDR", "PORT"})
                compared.push_back(kind + std::string(1, port));
        for (const std::string& entry : compared) {
            std::string name = entry.substr(0, entry.find('='));
            ASSERT_TRUE(names.count(name)) << c.mcu << " " << name;
            int address = names[name];
            EXPECT_EQ(set["asm"][address], set["c"][address]) << c.mcu << " " << name << " " << c.choices;
            if (entry.find('=') == std::string::npos)
                continue;
            int bits = 0;
            std::istringstream terms(entry.substr(entry.find('=') + 1));
            for (std::string term; std::getline(terms, term, '|');)
                bits |= std::isdigit(static_cast<unsigned char>(term[0])) ? std::stoi(term, nullptr, 0)
                        : term == "UBRR"                                  ? names[term]
                                                                          : 1 << names.at(term);
            EXPECT_EQ(set["c"][address], bits) << c.mcu << " C " << entry << " " << c.choices;
        }
    }
}

TEST_F(CodeWizardTest, OptionsChosenByClicksGiveSourceThatBuildsForEachProcessor)
{
    open();
    struct Case {
        const char* language;  // as the welcome page's link names it
        const char* mcu;
        std::vector<const char*> checks;  // check boxes clicked
        std::vector<std::pair<const char*, const char*>> choices;  // select and entry
        std::vector<const char*> lines;  // lines the source holds
    };
    const std::vector<const char*> all = {"input[name=ddrB][value='5']", "input[name=portD][value='2']", "#t0int",
                                          "#t1int", "#uart", "#uartint", "#adc", "#adcint"};
    const std::vector<std::pair<const char*, const char*>> timers = {
        {"#t0teiler", "64"}, {"#t1teiler", "1024"}, {"#t1modus", "CTC (Vergleich A)"}, {"#int0", "bei fallender Flanke"}};
    for (const Case& c : {
             Case{"c", "ATmega8", all, timers, {"ISR(USART_RXC_vect)", "    DDRB = 0b00100000;", "    GICR = (1 << INT0);"}},
             Case{"assembler", "ATmega8", all, timers, {".org URXCaddr", "        out     UCSRB, r16", ".include \"m8def.inc\""}},
             Case{"c", "ATmega328P", all, timers, {"ISR(USART_RX_vect)", "    EIMSK = (1 << INT0);"}},
             Case{"assembler", "ATmega168", all, timers, {"        sts     UCSR0B, r16", ".org OC1Aaddr"}},
             Case{"assembler", "ATmega88", {}, {}, {"        out     DDRB, r16", "hauptschleife:"}},
             Case{"c", "ATmega2560", all, {{"#int1", "bei steigender Flanke"}}, {"ISR(USART0_RX_vect)", "    DDRL = 0b00000000;"}},
             Case{"assembler", "ATmega2560", all, {{"#t1teiler", "8"}}, {".org URXC0addr", "        sts     DDRL, r16", ".org OVF1addr"}},
         }) {
        std::string where = std::string(c.language) + " " + c.mcu;
        newFilePage();
        start(c.language);
        // Before a processor is chosen there is nothing to take over.
        EXPECT_EQ(wizard("getComputedStyle(document.getElementById('senden')).display"), "none") << where;
        chooseProcessor(c.mcu);
        for (const char* check : c.checks)
            click(check);
        for (const auto& [select, entry] : c.choices)
            choose(select, entry);
        std::string produced = code();
        for (const char* line : c.lines)
            EXPECT_NE(produced.find(std::string(line) + "\n"), std::string::npos) << where << " " << line << "\n"
                                                                                   << produced;
        if (std::string(c.mcu) == "ATmega2560" && *c.language == 'c')
            xinput::screenshot(w().handle, "code-wizard");
        // Every click reached the page script through the hook the program put into the field.
        if (!c.checks.empty()) {
            EXPECT_EQ(wizard("document.getElementById('uart').getAttribute('aktUserState')"), "1") << where;
        }

        click("#senden");
        ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }, 20000)) << where;
        std::string text = str(w().editor.getWindowText());
        EXPECT_EQ(str(w().editor.getFilePath()), *c.language == 'c' ? "unbenannt.cc" : "unbenannt.s") << where;
        EXPECT_EQ(w().editor.modified, 1) << where;
        EXPECT_EQ(build(text, *c.language == 'c' ? "c" : "asm", c.mcu), "") << where << "\n" << text;
        // The editor keeps the page's text; its line breaks are the editor's own.
        EXPECT_NE(text.find("Prozessor  : " + std::string(c.mcu)), std::string::npos) << where;
        EXPECT_TRUE(loop([&] { return pageUrl(w().codeWizard) == "about:blank"; })) << where;
    }
}

TEST_F(CodeWizardTest, TheAuthorTypedIsKeptForTheNextStart)
{
    open();
    newFilePage();
    start("c");
    chooseProcessor("ATmega328P");
    click("#pautor");
    ASSERT_TRUE(loop([&] { return wizard("document.activeElement.id") == "pautor"; }));
    for (char ch : std::string("Ada King"))
        xinput::typeSymbol(static_cast<KeySym>(ch));
    ASSERT_TRUE(loop([&] { return code().find("// Autor      : Ada King\n") != std::string::npos; })) << code();
    click("#senden");
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }, 20000));
    EXPECT_EQ(str(applicationBasic.userConfig.getValue("CodeWizard", "autor", "")), "Ada King");

    // The next start, and a processor chosen again, offer it.
    newFilePage();
    start("assembler");
    EXPECT_EQ(wizard("document.getElementById('pautor').value"), "Ada King");
    chooseProcessor("ATmega8");
    EXPECT_EQ(wizard("document.getElementById('pautor').value"), "Ada King");
    EXPECT_NE(code().find("; Autor      : Ada King\n"), std::string::npos) << code();
    xinput::screenshot(w().handle, "code-wizard-author");
}

TEST_F(CodeWizardTest, WhatWasTypedBeforeTheProcessorStaysWhateverItHolds)
{
    open();
    // An author stored with ";" and "=" in it: the page keeps every parameter after it.
    applicationBasic.userConfig.setValue("CodeWizard", "autor", "Meier; Technik=GmbH");
    newFilePage();
    start("c");
    EXPECT_EQ(wizard("document.getElementById('pautor').value"), "Meier; Technik=GmbH");
    EXPECT_EQ(wizard("document.getElementById('cwparam').dataset.lang"), "de");
    EXPECT_EQ(wizard("document.baseURI.indexOf('file:///')"), "0") << wizard("document.baseURI");

    // Author and clock stand above the processor choice: typed first, they outlast its reload.
    const std::string author = "A; B=1 & C%3B";
    click("#pautor");
    ASSERT_TRUE(loop([&] { return wizard("document.activeElement.id") == "pautor"; }));
    wizard("document.getElementById('pautor').select()");
    for (char ch : author)
        xinput::typeSymbol(static_cast<KeySym>(ch));
    ASSERT_TRUE(loop([&] { return wizard("document.getElementById('pautor').value") == author; }))
        << wizard("document.getElementById('pautor').value");
    click("#takt");
    ASSERT_TRUE(loop([&] { return wizard("document.activeElement.id") == "takt"; }));
    for (char ch : std::string("8000000"))
        xinput::typeSymbol(static_cast<KeySym>(ch));
    ASSERT_TRUE(loop([&] { return wizard("document.getElementById('takt').value") == "8000000"; }));
    chooseProcessor("ATmega168");
    EXPECT_EQ(wizard("document.getElementById('pautor').value"), author);
    EXPECT_EQ(wizard("document.getElementById('takt').value"), "8000000");
    EXPECT_EQ(wizard("document.baseURI.indexOf('file:///')"), "0") << wizard("document.baseURI");
    EXPECT_EQ(wizard("typeof cwFamilie"), "object") << "the family's script came with the page";
    EXPECT_NE(code().find("// Autor      : " + author + "\n"), std::string::npos) << code();
    EXPECT_NE(code().find("#define F_CPU 8000000UL\n"), std::string::npos) << code();
    // The screen shows the page of the processor once the head of its first group of settings is drawn.
    SPoint head = w().codeWizard.screenToClient(pagescript::centreOf(w().codeWizard, "#teile th"));
    int left = std::stoi(wizard("Math.round(document.querySelector('#teile th').getBoundingClientRect().left)"));
    EXPECT_TRUE(loop([&] { return xinput::pixel(w().codeWizard.handle, left + 2, head.y) == RGB(0xC8, 0xD4, 0xF0); }));
    xinput::screenshot(w().handle, "code-wizard-typed-first");
}

TEST_F(CodeWizardTest, SendenNeverReplacesAFileOpenedMeanwhile)
{
    open();
    newFilePage();
    start("c");
    chooseProcessor("ATmega328P");
    // Another file is opened and changed while the wizard is shown.
    std::string path = folder.path + "/eigen.c";
    writeAll(path, "int x;\n");
    ASSERT_EQ(w().openFileByPath(path.c_str()), 1);
    w().editor.insertText("y", 1);
    ASSERT_EQ(w().getMode(), MainWnd::Mode::codeWizard);

    // Its save question cancelled: the file keeps its text, the wizard stays.
    answer = IDCANCEL;
    boxes.clear();
    click("#senden");
    ASSERT_TRUE(loop([&] { return !boxes.empty(); }));
    loop([] { return false; }, 300);
    EXPECT_EQ(str(w().editor.getWindowText()), "yint x;\r\n");
    EXPECT_EQ(str(w().editor.getFilePath()), path);
    EXPECT_EQ(w().getMode(), MainWnd::Mode::codeWizard);

    // Answered, the source goes into a new file.
    answer = IDNO;
    click("#senden");
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }, 20000));
    EXPECT_EQ(str(w().editor.getFilePath()), "unbenannt.cc");
    EXPECT_NE(str(w().editor.getWindowText()).find("#include <avr/io.h>"), std::string::npos);
    EXPECT_EQ(readAll(path), "int x;\n");
}

TEST_F(CodeWizardTest, LinksOtherThanItsCommandsAreShownOrFollowed)
{
    open();
    newFilePage();
    start("c");
    // Only "kiv:exit" itself leaves; what continues it is shown in a box, as any other "kiv:" link.
    for (const char* link : {"kiv:exit2", "kiv:tuwas"}) {
        boxes.clear();
        wizard(std::string("location.href = '") + link + "'");
        ASSERT_TRUE(loop([&] { return !boxes.empty(); })) << link;
        EXPECT_EQ(boxes.back(), link);
        EXPECT_EQ(w().getMode(), MainWnd::Mode::codeWizard) << link;
    }
    SDispatch frame;
    EXPECT_EQ(w().codeWizard.onBeforeNavigate2(frame, "https://example.org/", "", SVariant(), ""), 0);
    EXPECT_EQ(w().codeWizard.onBeforeNavigate2(frame, "KIV:exit", "", SVariant(), ""), 0);

    // A reload keeps the language of the editor's file and takes the page's pairs, a value with ":" whole.
    int loads = w().codeWizard.getFinishedLoads();
    wizard("location.href = 'kiv:reload:MCU=ATmega8;FAMILIE=cw_atmegaxx;TAKT=1:2'");
    ASSERT_TRUE(loop([&] { return w().codeWizard.getFinishedLoads() > loads; }, 20000));
    EXPECT_EQ(wizard("document.getElementById('cwparam').dataset.sprache"), "c");
    EXPECT_EQ(wizard("document.getElementById('cwparam').dataset.takt"), "1:2");
    EXPECT_EQ(wizard("document.querySelector('h1').innerText"), "Code-Assistent für C");
}

}  // namespace
