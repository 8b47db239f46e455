// The drivers' job base: the job loop's order, failures, abort and output without a manager; the board record's copies.
#include "TELBO_BRENNIX_PKG/Programmer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_SYSTEM/SMem.h"
#include "ProgrammerRig.h"
#include "TELBO_BRENNIX_PKG/PossibleBoard.h"

namespace {

// The job named failing fails; "abort" asks for an abort and succeeds; others succeed.
class Recorder : public Programmer {
public:
    std::vector<std::string> ran;
    int left = 0;
    std::string failing;

protected:
    int runJob(const SString& name, const JobData&, int& known) override
    {
        if (name == "unbekannt") {
            known = 0;
            return 0;
        }
        ran.emplace_back(name.getBuffer());
        if (name == "abort")
            abort();
        return failing != name.getBuffer();
    }
    int leaveProgrammingMode() override { return ++left; }
};

std::vector<std::string> run(Recorder& r, std::vector<const char*> jobs, const char* failing = "")
{
    r.ran.clear();
    r.failing = failing;
    for (const char* job : jobs)
        r.addJob(job);
    r.runJobs();
    r.clearJobs();
    return r.ran;
}

TEST(Programmer, JobLoop)
{
    OutputManager manager;
    Recorder r;
    r.manager = &manager;
    EXPECT_EQ(r.runJobs(), 1);
    EXPECT_EQ(r.getStatus(), 0);
    EXPECT_EQ(run(r, {"enterPM", "a", "a", "leavePM"}), (std::vector<std::string>{"enterPM", "a", "a", "leavePM"}));
    EXPECT_EQ(r.left, 0);
    // A failed enterPM shows its own line only and leaves nothing to undo.
    EXPECT_EQ(run(r, {"enterPM", "a", "leavePM"}, "enterPM"), (std::vector<std::string>{"enterPM"}));
    EXPECT_EQ(r.getStatus(), Programmer::statusTimeout);
    EXPECT_EQ(r.getJobCount(), 0);
    // A failure inside programming mode leaves it.
    run(r, {"enterPM", "writeFlash", "leavePM"}, "writeFlash");
    EXPECT_EQ(r.left, 1);
    // An unknown job stops the list without a line.
    EXPECT_EQ(run(r, {"a", "unbekannt", "b"}), (std::vector<std::string>{"a"}));
    EXPECT_EQ(r.getStatus(), Programmer::statusTimeout);
    // An abort is reported as one, not as success.
    EXPECT_EQ(run(r, {"enterPM", "abort", "b", "leavePM"}), (std::vector<std::string>{"enterPM", "abort"}));
    EXPECT_EQ(r.getStatus(), Programmer::statusAborted);
    EXPECT_EQ(r.left, 2);
    Output out(manager);
    EXPECT_EQ(out.lines, (std::vector<std::string>{"Fehler: Timeout beim Starten des Programmiermodus.",
                                                   "Fehler: Timeout beim Schreiben des Flash.",
                                                   "Fehler: Abbruch durch Nutzer"}));
}

TEST(Programmer, WithoutManagerAndBaseOperations)
{
    Recorder r;
    EXPECT_EQ(run(r, {"writeFlash"}, "writeFlash").size(), 1u);
    EXPECT_EQ(r.getStatus(), Programmer::statusTimeout);
    SMem block(0);
    EXPECT_EQ(r.readEEprom(block), 0);
    EXPECT_EQ(r.connect(), 0);
    EXPECT_EQ(r.sendCmd("x", nullptr), 0);
}

TEST(PossibleBoard, CopiesAreIndependent)
{
    PossibleBoard board;
    board.id = "usbprog";
    board.text = "USB-Programmer";
    PossibleBoard copy(board);
    copy.text = "anders";
    EXPECT_EQ(board.text, SString("USB-Programmer"));
    board = board;
    EXPECT_EQ(board.id, SString("usbprog"));
    PossibleBoard assigned;
    assigned = copy;
    EXPECT_EQ(assigned.text, SString("anders"));
}

}  // namespace
