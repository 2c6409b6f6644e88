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

    std::vector<std::string> onward;
    for (int64_t i = 0; i < n; i += 7)
        for (const std::string& t : texts(w->rows(i, 7))) onward.push_back(t);
    EXPECT_EQ(onward, want) << what << ": a page at a time onward";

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
        const std::vector<std::string> page = texts(w->rows(first, count));
        const std::vector<std::string> expected(want.begin() + first, want.begin() + std::min(first + count, n));
        EXPECT_EQ(page, expected) << what << ": a jump to " << first;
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

// What needs the whole period is built whole.
TEST(ListWindow, OnlyPlainListsAreWindowed) {
    CompanyFixture f;
    auto windowed = [&](RQuery q) { return list_window(f.books, q) != nullptr; };
    RQuery day;
    day.key = "daybook";
    day.from = 20260401;
    day.to = 20270331;
    EXPECT_TRUE(windowed(day));
    RQuery ledger = day;
    ledger.key = "ledger";
    ledger.id = f.books.ledger_by_name("Cash")->id;
    EXPECT_TRUE(windowed(ledger));
    for (RQuery q : {day, ledger}) {
        RQuery a = q, b = q, c = q, d = q, e = q;
        a.detailed = true;
        b.narr = true;
        c.invdet = true;
        d.arg = "Rent";
        e.running = true;
        EXPECT_FALSE(windowed(a) || windowed(b) || windowed(c) || windowed(d)) << q.key;
        EXPECT_TRUE(windowed(e)) << q.key;  // the Day Book has no running balance to need
    }
    RQuery reg = day;
    reg.text = "Sales";
    EXPECT_FALSE(windowed(reg));
    RQuery tb = day;
    tb.key = "tb";
    EXPECT_FALSE(windowed(tb));
}

}  // namespace list_window_test
