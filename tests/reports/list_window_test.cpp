// A long list read a window at a time must show exactly what the whole list shows: every row,
// in its place and with its running balance, whichever way the window is moved (a page on, a
// page back, a jump), and the same opening, totals and closing lines, over periods of a month,
// a year, an empty year and across years.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/generated_journals.h"
#include "tests/support/generated_trade.h"

namespace list_window_test {

namespace {

std::string text_of(const RLine& l) {
    std::string out = l.key + "|" + std::to_string(l.level) + (l.bold ? "b" : "") + (l.italic ? "i" : "") + "|";
    for (const std::string& c : l.cells) out += c + "\t";
    return out;
}

std::vector<std::string> texts(const std::vector<RLine>& lines) {
    std::vector<std::string> out;
    for (const RLine& l : lines) out.push_back(text_of(l));
    return out;
}

// The rows read the ways a user moves: a page at a time onward and back, and jumps.
void expect_windows_match(Books& books, const RQuery& q, const std::string& what) {
    const RTable whole = build_report(books, q);
    ASSERT_EQ(whole.parts.size(), 1u) << what;
    const std::vector<std::string> want = texts(whole.parts[0].rows);
    const auto n = static_cast<int64_t>(want.size());

    auto fresh = [&] {
        std::unique_ptr<ListWindow> w = list_window(books, q);
        EXPECT_NE(w, nullptr) << what;
        return w;
    };
    std::unique_ptr<ListWindow> w = fresh();
    if (!w) return;
    ASSERT_EQ(w->count(), n) << what;
    const RPart& frame = w->frame().parts.at(0);
    const RPart& full = whole.parts[0];
    EXPECT_EQ(frame.heads, full.heads) << what;
    EXPECT_EQ(texts(frame.head_lines), texts(full.head_lines)) << what;
    EXPECT_EQ(texts(frame.tail_lines), texts(full.tail_lines)) << what;
    EXPECT_EQ(frame.has_total, full.has_total) << what;
    EXPECT_EQ(text_of(frame.total), text_of(full.total)) << what;

    // The top-level rows before each row: what numbers the serial column and the counts
    // under the rows.
    std::vector<int64_t> want_level0;
    int64_t level0 = 0;
    for (const RLine& l : whole.parts[0].rows) {
        want_level0.push_back(level0);
        level0 += l.level == 0;
    }
    EXPECT_EQ(w->level0_count(), level0) << what;

    std::vector<std::string> onward;
    std::vector<int64_t> onward_level0, page_level0;
    for (int64_t i = 0; i < n; i += 7) {
        for (const std::string& t : texts(w->rows(i, 7, &page_level0))) onward.push_back(t);
        onward_level0.insert(onward_level0.end(), page_level0.begin(), page_level0.end());
    }
    EXPECT_EQ(onward, want) << what << ": a page at a time onward";
    EXPECT_EQ(onward_level0, want_level0) << what << ": the top-level rows before each";

    w = fresh();
    std::vector<std::string> back(want.size());
    for (int64_t i = n; i > 0; i -= 5) {
        const int64_t first = std::max<int64_t>(i - 5, 0);
        const std::vector<std::string> page = texts(w->rows(first, i - first));
        ASSERT_EQ(static_cast<int64_t>(page.size()), i - first) << what << " back at " << first;
        for (size_t k = 0; k < page.size(); ++k) back[static_cast<size_t>(first) + k] = page[k];
    }
    EXPECT_EQ(back, want) << what << ": a page at a time back from the end";

    w = fresh();
    const std::pair<int64_t, int64_t> jumps[] = {{n / 2, 3}, {1, 2}, {n - 1, 1}, {n / 3, 10}, {n - 20, 40}, {0, 1}};
    for (const auto& [first, count] : jumps) {
        if (first < 0 || first >= n) continue;
        const std::vector<std::string> page = texts(w->rows(first, count, &page_level0));
        const std::vector<std::string> expected(want.begin() + first, want.begin() + std::min(first + count, n));
        EXPECT_EQ(page, expected) << what << ": a jump to " << first;
        EXPECT_EQ(page_level0, std::vector<int64_t>(want_level0.begin() + first,
                                                     want_level0.begin() + std::min(first + count, n)))
            << what << ": a jump to " << first;
    }
    EXPECT_TRUE(w->rows(n, 5).empty()) << what;
}

}  // namespace

TEST(ListWindow, DayBookAndEveryLedgerAccountReadAWindowAtATimeAsTheWholeList) {
    CompanyFixture f;
    const GeneratedJournals g = generate_journals(f.books, 1400);
    std::vector<int64_t> ledgers = g.ledgers;
    ledgers.push_back(g.rare);

    const std::pair<int32_t, int32_t> periods[] = {
        {20260401, 20270331},  // a year
        {20260501, 20260531},  // a month
        {20300401, 20310331},  // a year with no entries
        {20260615, 20271110},  // across years, cut months at both ends
    };
    for (int32_t today : {20260601, 20280331}) {
        f.books.today = today;
        for (const auto& [from, to] : periods) {
            const std::string when = std::to_string(from) + "-" + std::to_string(to) + " today " + std::to_string(today);
            RQuery day;
            day.key = "daybook";
            day.from = from;
            day.to = to;
            expect_windows_match(f.books, day, "Day Book " + when);
            for (int64_t id : ledgers) {
                for (bool running : {false, true}) {
                    RQuery q;
                    q.key = "ledger";
                    q.id = id;
                    q.from = from;
                    q.to = to;
                    q.running = running;
                    expect_windows_match(f.books, q,
                                         f.books.ledger_name(id) + (running ? " with its balance " : " ") + when);
                }
            }
        }
    }
}

// The Day Book and the registers with every kind of detail line, their one-sided columns, totals
// and running totals: each row, in each place, as the whole list has it.
TEST(ListWindow, DayBookAndRegistersWithTheirDetailsReadAWindowAtATimeAsTheWholeList) {
    CompanyFixture f;
    // Several vouchers a day, so a jump lands among a day's vouchers.
    const GeneratedTrade g = generate_trade(f, 500, 100);
    f.books.today = 20260601;  // some post-dated vouchers still to come

    struct Request {
        const char* name;
        std::string text;
        bool detailed = false, narr = false, invdet = false, running = false, det_hsn = false;
        int det = 0;
    };
    const Request requests[] = {
        {"Day Book", ""},
        {"Day Book detailed", "", true},
        {"Day Book detailed, ledgers only with inventory", "", true, false, true, false, false, 1},
        {"Day Book detailed, ledgers only", "", true, false, false, false, false, 1},
        {"Day Book detailed, inventory only, HSN", "", true, false, false, false, true, 2},
        {"Day Book with narrations", "", false, true},
        {"Day Book with inventory details and narrations", "", false, true, true},
        {"Sales register, both types of the base", "Sales", false, false, false, true},
        {"Sales register detailed", "Sales", true, true, false, true},
        {"one type's register", g.counter_type, false, false, false, true},
        {"Receipts, on both sides", "Receipt", false, false, false, true},
        {"Payments without running total", "Payment", false, true},
        {"Delivery Notes, stock alone", "Delivery Note", false, false, true, true},
        {"Stock Journals", "Stock Journal", true, true, false, true},
        {"a text that names no type", "Nothing Such", false, false, false, true},
    };
    const std::pair<int32_t, int32_t> periods[] = {
        {20260401, 20270331},  // a year
        {20260501, 20260531},  // a month
        {20300401, 20310331},  // a year with no vouchers
        {20260415, 20260620},  // cut months at both ends
    };
    for (const Request& r : requests)
        for (const auto& [from, to] : periods) {
            RQuery q;
            q.key = "daybook";
            q.text = r.text;
            q.from = from;
            q.to = to;
            q.detailed = r.detailed;
            q.narr = r.narr;
            q.invdet = r.invdet;
            q.running = r.running;
            q.det = r.det;
            q.det_hsn = r.det_hsn;
            expect_windows_match(f.books, q, std::string(r.name) + " " + std::to_string(from) + "-" + std::to_string(to));
        }
}

// What an export or a print does: the whole list read onward in blocks, each going on from where
// the last ended. Hundreds of vouchers share each day, so blocks of every size end and begin
// among one day's vouchers (and among one voucher's detail lines), in the Day Book, a register
// whose types stand interleaved with others on those days, and a busy ledger's account.
TEST(ListWindow, BlocksEndingAmongOneDaysVouchersReadOnAsTheWholeList) {
    CompanyFixture f;
    generate_trade(f, 900, 2);
    f.books.today = 20260402;
    struct Request {
        const char* name;
        std::string key, text;
        bool detailed = false, running = false;
    };
    const Request requests[] = {
        {"Day Book", "daybook", ""},
        {"Day Book detailed", "daybook", "", true},
        {"Sales register", "daybook", "Sales", false, true},
        {"one type's register", "daybook", "Counter Sale", false, true},
        {"Cash account", "ledger", "", false, true},
    };
    for (const Request& r : requests) {
        RQuery q;
        q.key = r.key;
        q.text = r.text;
        q.from = 20260401;
        q.to = 20270331;
        q.detailed = r.detailed;
        q.running = r.running;
        if (r.key == "ledger") q.id = f.books.ledger_by_name("Cash")->id;
        const std::vector<std::string> want = texts(build_report(f.books, q).parts.at(0).rows);
        ASSERT_GT(want.size(), 50u) << r.name;
        for (int64_t block : {1, 7, 37, 128, 300, 2000}) {
            std::unique_ptr<ListWindow> w = list_window(f.books, q);
            ASSERT_NE(w, nullptr) << r.name;
            // Copied as a screen reads them, then handed over as an export takes them; the
            // second time through after the first's end, as a PDF's layout goes through twice.
            for (bool take : {false, true, true}) {
                std::vector<std::string> got;
                // A print reads the first row alone before the part it starts.
                if (take) {
                    EXPECT_EQ(texts(w->take_rows(0, 1)), std::vector<std::string>(want.begin(), want.begin() + 1));
                }
                for (int64_t first = 0; first < w->count();) {
                    const std::vector<RLine> rows = take ? w->take_rows(first, block) : w->rows(first, block);
                    if (rows.empty()) break;
                    for (const std::string& t : texts(rows)) got.push_back(t);
                    first += static_cast<int64_t>(rows.size());
                }
                EXPECT_EQ(got, want) << r.name << " in blocks of " << block << (take ? " handed over" : "");
            }
        }
    }
}

// Bills Receivable and Payable, plain and by age, of every party, of some and of one: each row
// made as it comes on screen is the whole list's row in that place.
TEST(ListWindow, OutstandingBillsReadAWindowAtATimeAsTheWholeList) {
    CompanyFixture f;
    const GeneratedTrade g = generate_trade(f, 300, 100);
    const int64_t billed = f.ledger("Billed Traders", "Sundry Debtors", true, 20);
    for (int i = 0; i < 40; ++i) {
        LedgerEntry party = CompanyFixture::entry(billed, (i % 4 == 3 ? -1 : 1) * (1000 + i * 10));
        party.bills = {CompanyFixture::bill(i % 4 == 3 ? "Agst Ref" : "New Ref", "B" + std::to_string(i % 9),
                                            party.amount, i % 2 ? 20260601 : 0)};
        Voucher v = f.voucher(i % 4 == 3 ? "Receipt" : "Sales", 20260401 + (i % 28),
                              {party, CompanyFixture::entry(f.books.ledger_by_name("Cash")->id, -party.amount)});
        f.books.save_voucher(v);
    }
    f.books.today = 20260601;
    for (const char* key : {"receivable", "payable"})
        for (bool detailed : {false, true})
            for (int32_t to : {20260430, 20270331}) {
                RQuery q;
                q.key = key;
                q.from = 20260401;
                q.to = to;
                q.detailed = detailed;
                const std::string what = std::string(key) + (detailed ? " by age" : "") + " at " + std::to_string(to);
                expect_windows_match(f.books, q, what);
                q.arg = "traders";
                expect_windows_match(f.books, q, what + " of the parties named so");
                q.arg.clear();
                q.id = billed;
                expect_windows_match(f.books, q, what + " of one party");
            }
    (void)g;
}

// What needs the whole period is built whole: a filter text, a ledger's vouchers, and every
// report but the long lists.
TEST(ListWindow, OnlyListsKnownFromTheKeptFiguresAreWindowed) {
    CompanyFixture f;
    auto windowed = [&](RQuery q) { return list_window(f.books, q) != nullptr; };
    RQuery day;
    day.key = "daybook";
    day.from = 20260401;
    day.to = 20270331;
    RQuery ledger = day;
    ledger.key = "ledger";
    ledger.id = f.books.ledger_by_name("Cash")->id;
    RQuery reg = day;
    reg.text = "Sales";
    for (RQuery q : {day, reg, ledger}) {
        RQuery a = q, d = q, e = q;
        a.detailed = true;
        d.arg = "Rent";
        e.running = true;
        EXPECT_TRUE(windowed(q)) << q.key << q.text;
        EXPECT_TRUE(windowed(e)) << q.key << q.text;
        EXPECT_FALSE(windowed(d)) << q.key << q.text;
        EXPECT_EQ(windowed(a), q.key == "daybook") << q.key << q.text;
    }
    RQuery of_ledger = day;
    of_ledger.id = ledger.id;
    EXPECT_FALSE(windowed(of_ledger));
    RQuery tb = day;
    tb.key = "tb";
    EXPECT_FALSE(windowed(tb));
}

}  // namespace list_window_test
