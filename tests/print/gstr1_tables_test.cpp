/*
 * Checks two things. add_gstr1_section appends a section's parts under a title taken from the
 * section's own title. gstr1_tables queries the builder once for the summary and then once for
 * each of nine section codes over the same dates. Their parts are concatenated into one document,
 * and a builder's exception passes straight to the caller.
 */
#include "print/gstr1_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/books.h"
#include "tests/support/company_fixture.h"
#include "tests/support/recording_page.h"

namespace gstr1_tables_test {

namespace {

// Every part gets the title "own title" and one row named after its head, so a test can tell
// whether a section replaced it.
RTable titled(const std::string& title, std::vector<std::string> part_heads) {
    RTable t;
    t.title = title;
    for (const std::string& head : part_heads) {
        RPart p({head, "Value"}, {3, 1}, "lr");
        p.title = "own title";
        p.rows.push_back(RLine({head + " row", "1.00"}));
        t.parts.push_back(p);
    }
    return t;
}

TEST(Gstr1Tables, SectionPartsAreTitledWithTheTableName) {
    struct Case {
        std::string title, part_title;
    };
    // A leading "GSTR-1:" is dropped with or without a following space; later colons stay, and a
    // title without it is kept whole.
    for (const Case& c : std::vector<Case>{{"GSTR-1: B2B Invoices - 4A, 4B", "B2B Invoices - 4A, 4B"},
                                           {"GSTR-1:HSN Summary", "HSN Summary"},
                                           {"GSTR-1: Docs: issued", "Docs: issued"},
                                           {"Documents", "Documents"}}) {
        RTable doc;
        add_gstr1_section(doc, titled(c.title, {"A", "B"}));
        ASSERT_EQ(doc.parts.size(), 2u) << c.title;
        for (const RPart& p : doc.parts) EXPECT_EQ(p.title, c.part_title) << c.title;
        EXPECT_EQ(doc.parts[1].rows[0].cells[0], "B row");
    }
}

TEST(Gstr1Tables, SummaryThenNineSectionsFromTheSameQuery) {
    CompanyFixture co;
    std::vector<RQuery> asked;
    auto build = [&](Books&, const RQuery& q) {
        asked.push_back(q);
        if (q.key == "gstr1") {
            RTable t = titled("GSTR-1", {"Particulars"});
            t.subtitle = "Sharma Traders  1-Apr-2026 to 30-Apr-2026";
            t.notes = {"3 corrections pending"};
            return t;
        }
        // An empty period still gives each section its (empty) parts.
        RTable s = titled("GSTR-1: " + q.text, {});
        s.parts.push_back(RPart({"Invoice", "Value"}, {3, 1}, "lr"));
        return s;
    };
    // Dates are passed as yyyymmdd numbers and reach every query unchanged.
    const RTable doc = gstr1_tables(co.books, 20260401, 20260430, build);
    ASSERT_EQ(asked.size(), 10u);
    const std::vector<std::string> sections = {"b2b",   "b2cl",   "b2cs",   "cdnr", "cdnur",
                                               "exemp", "hsnb2b", "hsnb2c", "docs"};
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].from, 20260401);
        EXPECT_EQ(asked[i].to, 20260430);
        // The first query asks for the summary; each later query carries a section code in its
        // text.
        EXPECT_EQ(asked[i].key, i == 0 ? "gstr1" : "gstr1sec");
        if (i > 0) {
            EXPECT_EQ(asked[i].text, sections[i - 1]);
        }
    }
    // The summary's notes do not reach the document, though its subtitle does.
    EXPECT_TRUE(doc.notes.empty());
    ASSERT_EQ(doc.parts.size(), 10u);
    EXPECT_EQ(doc.parts[0].title, "own title");  // the summary keeps its own part
    // One summary part plus one part per section makes ten; the last takes the title "docs" from
    // "GSTR-1: docs".
    EXPECT_EQ(doc.parts[9].title, "docs");
    EXPECT_EQ(doc.subtitle, "Sharma Traders  1-Apr-2026 to 30-Apr-2026");

    // The builders' failure reaches the caller with nothing drawn by the tables themselves.
    auto failing = [](Books&, const RQuery&) -> RTable { throw std::runtime_error("No GST data"); };
    EXPECT_THROW(gstr1_tables(co.books, 20260401, 20260430, failing), std::runtime_error);
}

}  // namespace

}  // namespace gstr1_tables_test
