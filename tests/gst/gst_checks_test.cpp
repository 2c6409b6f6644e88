/*
 * Tests the GST correction checks: gst_problems scans a period's vouchers and returns findings
 * carrying a code, a sentence, a hint and the voucher, party and item keys. gst_problem_label,
 * gst_problem_summary and gst_fix_list turn those findings into labels, a counted note and a
 * report table. The ProblemBooks fixture builds books with one voucher per finding plus vouchers
 * that must raise none, and most tests compare its findings in run order. Other tests cover the
 * mark_registered correction going through the permission hook, repeated numbers among thousands
 * of vouchers, and the case-blind GSTIN check digit.
 */
#include "gst/gst_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/text_fold.h"
#include "tests/support/gst_company.h"

namespace gst_checks_test {

namespace {

// Dates are yyyymmdd integers; these bound the April period that most checks run over.
constexpr int32_t kApr1 = 20260401, kApr30 = 20260430;

// One voucher for each of the fourteen findings, and vouchers that must raise none.
struct ProblemBooks : GstCompany {
    // Stock item ids filled by the constructor; they stay 0 until then.
    int64_t shirt = 0, bare = 0, bolt = 0, milk = 0;
    // Party ledger ids, one per party case the findings need.
    int64_t good = 0, cash = 0, dated = 0, nogstin = 0, badhist = 0, unreg = 0, stateless = 0, consumer = 0,
            outside = 0, supplier = 0;
    // Kept so the test can match the bad_gstin finding to its voucher.
    int64_t bad_sale = 0;

    ProblemBooks() {
        // Regular from 1 Apr and Composition from 20 Apr, so only the 25 Apr sale with tax lines
        // gives comp_tax; the earlier ones are checked as Regular.
        company([](CompanyInfo& c) { c.gst_reg_hist = "20260401|Regular;20260420|Composition"; });
        shirt = item("Shirt", 18, "6205");
        // An empty HSN/SAC gives the "not given" text; "12" below gives the "at least 4 digits"
        // text.
        bare = item("Scarf", 18, "");
        bolt = item("Bolt", 18, "12");
        // Milk carries a rate of 0, so the milk-only sale on 15 Apr raises no notax.
        milk = item("Milk", 0, "0401");
        // The helper's result passes gstin_passes, as the check-digit test shows, so good raises
        // nothing about its GSTIN.
        const std::string valid = gstin_with_check("08AAPFU0939F1Z");
        good = party("Jain Stores", "Rajasthan", valid);
        cash = books.ledger_by_name("Cash")->id;
        dated = party("Dated Traders", "Rajasthan", valid, "Sundry Debtors",
                      [](Ledger& l) { l.gst_hist = "20260401|||Regular|"; });
        nogstin = party("Nogstin Traders", "Rajasthan", "", "Sundry Debtors", [](Ledger& l) { l.reg_type = "Regular"; });
        badhist = party("Badhist Traders", "Rajasthan", valid, "Sundry Debtors",
                        [](Ledger& l) { l.gst_hist = "20260401|||Regular|08aapfu0939f1zz"; });
        // No GSTIN: the plain sales to it raise nothing, while its reverse-charge sale gives
        // rcm_nogstin.
        unreg = party("Walk-in", "Rajasthan");
        stateless = party("No State Traders", "");
        consumer = party("Home Buyer", "", "", "Sundry Debtors", [](Ledger& l) { l.reg_type = "Consumer"; });
        // A party outside the company's state, so charging CGST and SGST gives cgst_inter.
        outside = party("Patil Agencies", "Maharashtra");
        supplier = party("Local Supplier", "Rajasthan", "", "Sundry Creditors");
        // Counter Sale is a Sales type whose numbers are set by hand, which is what the nono and
        // dupno cases need.
        manual_type("Counter Sale", "Sales");

        auto sale = [this](int32_t date, int64_t p, std::vector<InvLine> lines, Extras extras = {},
                           const std::string& type = "Sales") { return invoice(type, date, p, lines, extras); };
        // The third Extras slot edits the voucher before it is saved; here it sets the number.
        auto numbered = [](const std::string& n) { return Extras{{}, {}, [n](Voucher& v) { v.number = n; }}; };
        sale(20260402, good, {line(bare, 1, 10000), line(shirt, 1, 10000)});  // nohsn (no code)
        // Party 0 means no party ledger, giving noparty; only the Bolt line raises nohsn here, not
        // the Scarf line after it.
        sale(20260403, 0, {line(bolt, 1, 10000), line(bare, 1, 100)});        // nohsn (bad code), noparty
        sale(20260404, cash, {line(shirt, 1, 10000)});                          // a cash sale: nothing more
        sale(20260405, dated, {line(shirt, 1, 10000)});                         // gstin_dates
        sale(20260406, nogstin, {line(shirt, 1, 10000)});                       // regular_nogstin
        bad_sale = sale(20260407, badhist, {line(shirt, 1, 10000)});            // bad_gstin
        sale(20260408, unreg, {line(shirt, 1, 10000)}, {{}, {}, [](Voucher& v) { v.rcm = true; }});  // rcm_nogstin
        sale(20260409, stateless, {line(shirt, 1, 10000)});                     // nostate
        sale(20260409, consumer, {line(shirt, 1, 10000)});                      // a consumer needs no state
        sale(20260410, unreg, {line(shirt, 1, 10000)}, numbered(""), "Counter Sale");    // nono
        // Three vouchers share C5 and the finding is told once, at index 9.
        for (int i = 0; i < 3; ++i)
            sale(20260411, unreg, {line(shirt, 1, 10000)}, numbered("C5"), "Counter Sale");  // dupno once
        // The second Extras slot holds tax entries in paise: IGST 1800 on a same-state party gives
        // igst_local.
        sale(20260412, good, {line(shirt, 1, 10000)}, {{}, {{igst, 1800}}, {}});            // igst_local
        sale(20260413, outside, {line(shirt, 1, 10000)}, {{}, {{cgst, 900}, {sgst, 900}}, {}});  // cgst_inter
        // With the fourth Extras field set, a taxable shirt sale gives notax; the same on milk
        // does not.
        sale(20260414, good, {line(shirt, 1, 10000)}, {{}, {}, {}, true});                   // notax
        sale(20260415, good, {line(milk, 1, 10000)}, {{}, {}, {}, true});                    // all exempt: fine
        sale(20260425, good, {line(shirt, 1, 10000)}, {{}, {{cgst, 900}, {sgst, 900}}, {}});  // comp_tax
        // Tax charged on a purchase from a creditor without GSTIN gives itc_unreg; the
        // reverse-charge purchase after it raises nothing.
        invoice("Purchase", 20260410, supplier, {line(shirt, 1, 10000)}, {{}, {{cgst, 900}, {sgst, 900}}, {}});  // itc_unreg
        invoice("Purchase", 20260411, supplier, {line(shirt, 1, 10000)},
                {{}, {}, [](Voucher& v) { v.rcm = true; }});  // under reverse charge: fine
    }
};

TEST(GstChecks, EveryProblemCodeInRunOrderWithItsTexts) {
    ProblemBooks b;
    const auto found = gst_problems(b.books, kApr1, kApr30);
    std::vector<std::string> codes;
    for (const GstProblem& p : found) codes.push_back(p.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"nohsn", "nohsn", "noparty", "gstin_dates", "regular_nogstin",
                                               "bad_gstin", "rcm_nogstin", "nostate", "nono", "dupno", "igst_local",
                                               "cgst_inter", "notax", "comp_tax", "itc_unreg"}));
    // Fifteen findings from the fourteen codes, nohsn twice.
    ASSERT_EQ(found.size(), 15u);
    // Over a longer period the vouchers are checked on the reading threads: the same findings.
    std::vector<std::string> quarter;
    // May and June hold no vouchers, so the quarter's codes and texts must equal April's one for
    // one.
    for (const GstProblem& p : gst_problems(b.books, kApr1, 20260630)) quarter.push_back(p.code + " " + p.text);
    std::vector<std::string> month;
    for (const GstProblem& p : found) month.push_back(p.code + " " + p.text);
    EXPECT_EQ(quarter, month);
    EXPECT_EQ(found[0].text, "HSN/SAC not given for item Scarf");
    EXPECT_EQ(found[0].hint, "Enter: alter the stock item and give HSN/SAC");
    // The item and party keys let a row be opened on the offending master.
    EXPECT_EQ(found[0].item, b.bare);
    EXPECT_EQ(found[0].party_name, "Jain Stores");
    EXPECT_EQ(found[1].text, "Item Bolt: HSN/SAC needs at least 4 digits (12)");
    EXPECT_EQ(found[1].hint, "Enter: alter the stock item and correct the HSN/SAC");
    EXPECT_EQ(found[2].party, 0);
    EXPECT_EQ(found[2].text, "No party ledger");
    EXPECT_EQ(found[3].text, "The party's GSTIN (" + gstin_with_check("08AAPFU0939F1Z") + ") is not in force on this date");
    EXPECT_EQ(found[4].text, "Party is Regular but has no GSTIN");
    EXPECT_EQ(found[5].text, "Invalid GSTIN 08aapfu0939f1zz (check digit)");
    EXPECT_EQ(found[5].voucher, b.bad_sale);
    EXPECT_EQ(found[5].party, b.badhist);
    EXPECT_EQ(found[5].vtype, "Sales");
    EXPECT_EQ(found[5].date, 20260407);
    EXPECT_EQ(found[9].text, "Duplicate voucher number C5");
    EXPECT_EQ(found[9].vtype, "Counter Sale");
    EXPECT_EQ(found[13].hint, "Enter: open the voucher and remove the tax lines");
    EXPECT_EQ(found[14].text, "Tax claimed on a purchase from an unregistered supplier");
    for (const GstProblem& p : found) {
        EXPECT_FALSE(p.text.empty());
        // Every code in use has a label of its own; an unknown code falls back to itself.
        EXPECT_NE(gst_problem_label(p.code), p.code) << p.code;
    }
    EXPECT_EQ(gst_problem_label("other"), "other");
}

// The "gstin_dates" correction changes the ledger only through Books, so a user without the
// right to change masters is refused and the finding stays.
TEST(GstChecks, ApplyingTheGstinToAllDatesNeedsTheRightAndClearsTheFinding) {
    GstCompany g;
    const int64_t dated = g.party("Dated Traders", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"), "Sundry Debtors",
                                  [](Ledger& l) { l.gst_hist = "20260401|||Regular|"; });
    g.invoice("Sales", 20260405, dated, {GstCompany::line(g.item("Shirt", 18, "6205"), 1, 10000)});
    auto codes = [&g] {
        std::vector<std::string> out;
        for (const GstProblem& p : gst_problems(g.books, kApr1, kApr30)) out.push_back(p.code);
        return out;
    };
    ASSERT_EQ(codes(), std::vector<std::string>{"gstin_dates"});
    const std::string before = g.books.ledger_by_id(dated)->gst_hist;
    // A hook that throws refuses the right it is asked for.
    g.books.permission_hook = [](const std::string& right) {
        throw std::runtime_error("You cannot " + right);
    };
    // The refusal must leave gst_hist as it was, so the finding is still raised.
    EXPECT_THROW(g.books.mark_registered(dated), std::runtime_error);
    EXPECT_EQ(g.books.ledger_by_id(dated)->gst_hist, before);
    EXPECT_EQ(codes(), std::vector<std::string>{"gstin_dates"});
    g.books.permission_hook = nullptr;
    // With no hook the correction goes through and the period has no findings left.
    g.books.mark_registered(dated);
    EXPECT_TRUE(codes().empty());
}

// Among thousands of numbers, each repeated one is told once, on its second voucher (by date,
// then id), whatever the number of repeats; the same number in another voucher type is no repeat.
TEST(GstChecks, RepeatedNumbersAmongThousandsAreToldOnceOnTheirSecondVoucher) {
    GstCompany g;
    g.manual_type("Counter Sale", "Sales");
    g.manual_type("Shop Sale", "Sales");
    const int64_t party = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    const int64_t shirt = g.item("Shirt", 18, "6205");
    const auto numbered = [](const std::string& n) { return GstCompany::Extras{{}, {}, [n](Voucher& v) { v.number = n; }}; };
    std::vector<int64_t> want;
    {
        // One transaction around the 2600 and more saves.
        Tx tx(g.books.db);
        for (int i = 0; i < 2600; ++i) {
            // Every 997th number comes again 30 days later, every 1999th 31 days later (the first,
            // both); 2424 also as a Shop Sale.
            const int32_t date = add_days(kApr1, i % 60);
            const std::string number = "S" + std::to_string(i);
            const auto sale = [&](int32_t on) {
                return g.invoice("Counter Sale", on, party, {GstCompany::line(shirt, 1, 10000)}, numbered(number));
            };
            sale(date);
            // i = 0, 997 and 1994 repeat 30 days later; that second voucher is the one told.
            if (i % 997 == 0) want.push_back(sale(add_days(date, 30)));
            if (i % 1999 == 0) {
                const int64_t again = sale(add_days(date, 31));
                // For i = 0 the 30-day copy is told already, so its 31-day copy gives nothing
                // more; e.g. i = 1999 falls on 20 Apr and repeats on 21 May, which is told.
                if (i % 997 != 0) want.push_back(again);  // else its third voucher
            }
        }
        // Number 2424 is no multiple of 997 or 1999, so S2424 appears once per type and is no
        // repeat.
        g.invoice("Shop Sale", 20260405, party, {GstCompany::line(shirt, 1, 10000)}, numbered("S2424"));
        tx.commit();
    }
    std::vector<int64_t> told;
    for (const GstProblem& p : gst_problems(g.books, kApr1, 20260630)) {
        ASSERT_EQ(p.code, "dupno") << p.text;
        told.push_back(p.voucher);
    }
    // Findings come by date, then id; want was built in id order, so the told list is sorted to
    // match.
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, want);
}

TEST(GstChecks, AnIntraStateIgstUnderCompositionGivesBothFindings) {
    GstCompany g;
    g.company([](CompanyInfo& c) { c.gst_reg_hist = "20260401|Composition"; });
    const int64_t party = g.party("Jain Stores", "Rajasthan", gstin_with_check("08AAPFU0939F1Z"));
    g.invoice("Sales", 20260410, party, {GstCompany::line(g.item("Shirt", 18, "6205"), 1, 10000)},
              {{}, {{g.igst, 1800}}, {}});
    std::vector<std::string> codes;
    for (const GstProblem& p : gst_problems(g.books, kApr1, kApr30)) codes.push_back(p.code);
    // Both findings on one voucher, igst_local before comp_tax.
    EXPECT_EQ(codes, (std::vector<std::string>{"igst_local", "comp_tax"}));
}

TEST(GstChecks, GstinCheckDigitWithoutRegardToCase) {
    const std::string valid = gstin_with_check("27AAPFU0939F1Z");
    const std::vector<std::pair<std::string, bool>> cases = {
        {valid, true},
        {lower(valid), true},
        {valid.substr(0, 14), false},
        {valid + "1", false},
        {"27AAPFU0939F1*" + valid.substr(14), false},
        {valid.substr(0, 14) + (valid[14] == 'A' ? "B" : "A"), false},
        {"", false},
    };
    for (const auto& [gstin, passes] : cases) EXPECT_EQ(gstin_passes(gstin), passes) << gstin;
}

TEST(GstChecks, SummaryCountsEachCodeInTheOrderOfItsFirstFinding) {
    ProblemBooks b;
    RTable t;
    gst_problem_summary(b.books, kApr1, kApr30, t);
    EXPECT_EQ(t.corrections, 15);
    // The note lists each code's label with its count, joined by two spaces after the comma,
    // starting with nohsn's 2.
    EXPECT_EQ(t.corrections_note.substr(0, 53), "HSN/SAC missing or wrong 2,  no party 1,  GSTIN not i");
    EXPECT_NE(t.corrections_note.find("duplicate voucher no. 1,  IGST in own state 1"), std::string::npos);
    RTable clean;
    // May holds no vouchers: a zero count and an empty note.
    gst_problem_summary(b.books, 20260501, 20260531, clean);
    EXPECT_EQ(clean.corrections, 0);
    EXPECT_EQ(clean.corrections_note, "");
}

TEST(GstChecks, CorrectionListRowsKeysAndFilter) {
    ProblemBooks b;
    RQuery q;
    q.key = "gstfix";
    q.from = kApr1;
    q.to = kApr30;
    RTable t;
    gst_fix_list(t, b.books, q);
    EXPECT_EQ(t.title, "GST - Correction Needed");
    EXPECT_EQ(t.subtitle, "Sharma Traders   1-Apr-26 to 30-Apr-26");
    ASSERT_EQ(t.parts.size(), 1u);
    const RPart& part = t.parts[0];
    EXPECT_EQ(part.heads, (std::vector<std::string>{"Date", "Vch Type", "Vch No.", "Party", "Problem", "How to correct"}));
    ASSERT_EQ(part.rows.size(), 15u);
    EXPECT_EQ(part.rows[0].cells[0], "2-Apr-26");
    // A row key is "gstfix:" followed by voucher, party and item ids and the code.
    EXPECT_EQ(part.rows[0].key, "gstfix:" + std::to_string(gst_problems(b.books, kApr1, kApr30)[0].voucher) + ":" +
                                    std::to_string(b.good) + ":" + std::to_string(b.bare) + ":nohsn");

    // The filter looks at the party's name and the sentence, without regard to case.
    q.arg = "JAIN stores";
    RTable jain;
    gst_fix_list(jain, b.books, q);
    for (const RLine& row : jain.parts[0].rows) EXPECT_EQ(row.cells[3], "Jain Stores");
    // Of Jain Stores' findings, only the Scarf nohsn, igst_local, notax and comp_tax are on its
    // vouchers.
    EXPECT_EQ(jain.parts[0].rows.size(), 4u);  // nohsn, igst_local, notax, comp_tax
    q.arg = "duplicate";
    RTable dup;
    gst_fix_list(dup, b.books, q);
    ASSERT_EQ(dup.parts[0].rows.size(), 1u);
    EXPECT_EQ(dup.parts[0].rows[0].cells[2], "C5");
    q.arg = "nobody at all";
    RTable none;
    gst_fix_list(none, b.books, q);
    ASSERT_EQ(none.parts[0].rows.size(), 1u);
    // With nothing matched, one row says so under Problem and has an empty key, so it opens
    // nothing.
    EXPECT_EQ(none.parts[0].rows[0].cells, (std::vector<std::string>{"", "", "", "", "Nothing to correct", ""}));
    EXPECT_EQ(none.parts[0].rows[0].key, "");
}

}  // namespace

}  // namespace gst_checks_test
