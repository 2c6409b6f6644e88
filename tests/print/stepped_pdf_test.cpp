// A document made into a PDF file a piece at a time: stopped part way, it leaves no file and no
// temporary file, and what the path held stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "print/stepped_pdf.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace stepped_pdf_test {

namespace {

// Each page index i from 0 is first reported to pace, then drawn as one page reading "Page i+1",
// so pages_of(5) calls pace with 0 to 4 and draws five pages.
PacedDocument pages_of(int pages) {
    return [pages](Page& page, const std::function<void(int64_t)>& pace) {
        for (int i = 0; i < pages; ++i) {
            pace(i);
            page.begin_page();
            page.text(40, 100, "Page " + std::to_string(i + 1), false, 10, false);
            page.end_page();
        }
    };
}

// Reads the whole file in binary mode so the old text can be compared byte for byte.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PdfFileRun, WritesPageByPageAndAStopLeavesNothing) {
    TempFolder dir;
    const std::string path = dir.file("list.pdf");
    {
        // The run lives in its own block, so it has ended before qpdf looks at the path and the
        // checks see the file as the run left it.
        PdfFileRun run(pages_of(5), path);
        int steps = 0;
        while (run.step()) ++steps;
        // With one pace call per page, five pages are expected to give at least five true steps
        // before step returns false.
        EXPECT_GE(steps, 5);
        EXPECT_EQ(run.path(), path);
    }
    // Here run names the shell helper again, because the PdfFileRun called run ended with its
    // block.
    EXPECT_EQ(run("qpdf --check '" + path + "'").status, 0);
    EXPECT_NE(run("qpdf --show-npages '" + path + "'").out.find("5"), std::string::npos);

    // A file already stands at the target so the stopped run can be shown to leave its old text in
    // place.
    std::ofstream(dir.file("kept.pdf")) << "what was there";
    {
        PdfFileRun stopped(pages_of(5), dir.file("kept.pdf"));
        EXPECT_TRUE(stopped.step());
        EXPECT_TRUE(stopped.step());
        stopped.discard();
    }
    EXPECT_EQ(contents(dir.file("kept.pdf")), "what was there");
    // rfind with position 0 matches only at the start of a name, so this flags any entry whose
    // name begins with ".bexla-part".
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".bexla-part", 0), std::string::npos) << entry.path();
}

}  // namespace stepped_pdf_test
