#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/printers.h"

namespace printers_test {

namespace {

// The CUPS printers against a server address where nothing answers: no queues, and a job is
// refused with a reason instead of being reported as sent. (No test reaches a real queue.)
TEST(CupsPrinters, AServerThatDoesNotAnswerRefusesTheJob) {
    setenv("CUPS_SERVER", "127.0.0.1:9", 1);
    setenv("HOME", "/nonexistent", 1);  // no personal lpoptions either
    Printers& cups = printers();
    EXPECT_TRUE(cups.names().empty());
    PrintJob job;
    job.printer = "Office_Laser";
    job.title = "Invoice 7";
    job.media = "A4";
    job.pdf = "%PDF-1.4\n";
    EXPECT_FALSE(cups.print(job).empty());
}

TEST(Printers, AStandInTakesThePlaceOfCupsUntilRemoved) {
    struct One : Printers {
        std::vector<std::string> names() override { return {"Stand-in"}; }
        std::string print(const PrintJob&) override { return {}; }
    } one;
    Printers& before = printers();
    set_printers(&one);
    EXPECT_EQ(printers().names(), std::vector<std::string>{"Stand-in"});
    set_printers(nullptr);
    EXPECT_EQ(&printers(), &before);
}

}  // namespace

}  // namespace printers_test
