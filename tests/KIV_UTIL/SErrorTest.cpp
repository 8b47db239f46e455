// Error object: message box texts with error numbers, and the misuse log with its duplicates.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "KIV_UTIL/SError.h"
#include "support/BoxRecorder.h"

namespace {

std::string text(const SString& s)
{
    return std::string(s.getBuffer(), s.getLength());
}

TEST(SError, ShowAddsTheErrorNumberAndItsSystemText)
{
    BoxRecorder recorder;
    SError errors;
    errors.show("Datei fehlt", 0, "Fehler !", MB_ICONERROR);
    EXPECT_EQ(recorder.take(), "Datei fehlt");

    errors.show("Datei fehlt", ENOENT, "Lesen", MB_ICONERROR);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].caption, "Lesen");
    EXPECT_EQ(recorder.boxes[0].text, "Datei fehlt\r\n Fehlernummer: 2\r\n" + std::string(std::strerror(ENOENT)));
}

TEST(SError, ErrorTextIsEmptyForNumbersTheSystemDoesNotKnow)
{
    SError errors;
    EXPECT_EQ(text(errors.getErrorText(EACCES)), std::strerror(EACCES));
    EXPECT_EQ(text(errors.getErrorText(99999)), "");
    EXPECT_EQ(text(errors.getErrorText(-3)), "");
}

TEST(SError, LogKeepsEachTextOnceTrimmedAndIndented)
{
    BoxRecorder recorder;
    SError errors;
    errors.showLog();
    EXPECT_TRUE(recorder.boxes.empty());

    errors.log("  Zeichnen ausserhalb von beginPaint\r\n", 0);
    errors.log("Zeichnen ausserhalb von beginPaint", 0);
    errors.log("ausserhalb", 0);
    errors.log("Zeile eins\r\nZeile zwei", 0);
    errors.log("Thread", EINTR);
    errors.showLog();
    EXPECT_EQ(recorder.take(),
              "Folgende Fehler sind während der Abarbeitung des Programmes protokolliert worden:\r\n"
              "\r\nZeichnen ausserhalb von beginPaint"
              "\r\nZeile eins\r\n\tZeile zwei"
              "\r\nThread\r\n\tFehlernummer: 4\r\n\t" +
                  std::string(std::strerror(EINTR)));

    errors.showLog();
    EXPECT_EQ(recorder.boxes.size(), 1u);
}

}  // namespace
