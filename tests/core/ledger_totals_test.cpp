// The month totals the file keeps must always equal what the entries say: after every kind of
// write, the kept table equals one summed afresh, and every balance report equals the one
// worked out from the entries alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/books.h"
#include "core/bulk_delete.h"
#include "core/dates.h"
#include "core/ledger_totals.h"
#include "core/number_text.h"
#include "core/sync_outbox.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/kept_table_writes.h"
#include "tests/support/random_writes.h"

namespace ledger_totals_test {

namespace {

using Rows = std::vector<std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>>;

// Runs one statement and turns each row's first six columns into int64s, so the kept table and the
// recount compare as plain vectors. A query with fewer figures pads itself with constant 0 columns
// to fit this shape, as the grand-totals check below does.
Rows rows_of(Books& b, const char* sql) {
    Rows out;
    Stmt s(b.db, sql);
    while (s.step()) {
        auto c = [&](int i) { return sqlite3_column_int64(s.stmt, i); };
        out.emplace_back(c(0), c(1), c(2), c(3), c(4), c(5));
    }
    return out;
}

Rows kept(Books& b) {
    // The same key order as summed, so EXPECT_EQ can compare the two row by row.
    return rows_of(b, "SELECT ledger,month,day,lines,debit,credit FROM ledger_month_totals ORDER BY 1,2,3");
}

Rows summed(Books& b) {
    // Recounts the kept table from the entries. v.date/100 drops the two day digits to give the
    // month. Day is 0 for an ordinary voucher and the full date for a post-dated one, so
    // post-dated lines get rows of their own. A line of -30'00 adds 0 to debit and 30'00 to
    // credit. Only posting vouchers that are neither optional nor cancelled count.
    return rows_of(b,
                   "SELECT e.ledger, v.date/100, CASE WHEN v.postdated=0 THEN 0 ELSE v.date END, COUNT(*), "
                   "SUM(MAX(e.amount,0)), SUM(MAX(-e.amount,0)) FROM entries e JOIN vouchers v ON v.id=e.voucher "
                   "WHERE v.posting=1 AND v.optional=0 AND v.cancelled=0 GROUP BY 1,2,3 ORDER BY 1,2,3");
}

// Every ledger's balance straight from the entries: one grouped statement over the whole
// period, as the balance report worked before it had totals to read.
std::map<int64_t, LedgerBalance> from_entries(Books& b, int32_t from, int32_t to) {
    // Openings come from the ledger masters first. Movement before the period is then added on top
    // of them.
    std::map<int64_t, LedgerBalance> out;
    const int32_t year_start = b.fy_start(from);
    auto ie = [&](int64_t id) { return b.ledger_nature(id) == 'I' || b.ledger_nature(id) == 'E'; };
    for (const Ledger& l : b.ledgers) out[l.id].opening = !ie(l.id) || b.info.books_from >= year_start ? l.opening : 0;
    // Column 1 is all movement before the period and column 2 only the part inside the same year.
    // Columns 3 and 4 split the period's own lines into debits and credits. ?3 stops everything at
    // the period's last day.
    const std::string sql =
        "SELECT e.ledger, SUM(CASE WHEN v.date<?1 THEN e.amount ELSE 0 END), SUM(CASE WHEN v.date<?1 AND "
        "v.date>=?2 THEN e.amount ELSE 0 END), SUM(CASE WHEN v.date>=?1 AND e.amount>0 THEN e.amount ELSE 0 END), "
        "SUM(CASE WHEN v.date>=?1 AND e.amount<0 THEN -e.amount ELSE 0 END) FROM entries e JOIN vouchers v ON "
        "v.id=e.voucher WHERE v.date<=?3 AND " +
        b.posted_filter("v") + " GROUP BY e.ledger";
    // posted_filter is called afresh on every call, so the counted vouchers follow each change
    // expect_exact makes to b.today.
    Stmt s(b.db, sql.c_str());
    sqlite3_bind_int64(s.stmt, 1, from);
    sqlite3_bind_int64(s.stmt, 2, year_start);
    sqlite3_bind_int64(s.stmt, 3, to);
    while (s.step()) {
        const int64_t id = sqlite3_column_int64(s.stmt, 0);
        // Indexing creates a balance for a ledger that has entries but is absent from b.ledgers,
        // such as the hand-made line on ledger 99999.
        LedgerBalance& lb = out[id];
        lb.opening += sqlite3_column_int64(s.stmt, ie(id) ? 2 : 1);
        lb.debit += sqlite3_column_int64(s.stmt, 3);
        lb.credit += sqlite3_column_int64(s.stmt, 4);
    }
    return out;
}

// Whole years, months cut at either end, a period inside one month, a year start, a year with
// no entries, one across several years, a last day before the first, and the working date
// before and after the post-dated vouchers.
void expect_exact(Books& b, const std::string& after) {
    // The label of the write just made goes into every failure, so a mismatch names the write that
    // broke it.
    EXPECT_EQ(kept(b), summed(b)) << after;
    // The grand totals: every counted debit and credit, and the openings without sign.
    EXPECT_EQ(rows_of(b, "SELECT 0, 0, 0, debit, credit, openings FROM books_totals"),
              rows_of(b,
                      "SELECT 0, 0, 0, (SELECT COALESCE(SUM(MAX(e.amount,0)),0) FROM entries e JOIN vouchers v ON "
                      "v.id=e.voucher WHERE v.posting=1 AND v.optional=0 AND v.cancelled=0), (SELECT "
                      "COALESCE(SUM(MAX(-e.amount,0)),0) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
                      "v.posting=1 AND v.optional=0 AND v.cancelled=0), (SELECT COALESCE(SUM(ABS(opening)),0) FROM "
                      "ledgers)"))
        << after;
    // Saved here and put back at the end, so the next write and check see the working date the
    // test set.
    const int32_t saved_today = b.today;
    const std::pair<int32_t, int32_t> periods[] = {
        {20260401, 20270331}, {20270401, 20280331}, {20260415, 20270320}, {20260501, 20260531},
        {20260410, 20260420}, {20270401, 20270415}, {20260601, 20270228}, {20261231, 20270101},
        {20300401, 20310331}, {20250101, 20300101}, {20260401, 20260331}, {20260610, 20260520},
    };
    // Each period is checked under three working dates, and post-dated vouchers may count
    // differently under each.
    for (int32_t today : {saved_today, 20260601, 20280331}) {
        b.today = today;
        for (const auto& [from, to] : periods) {
            const auto got = b.all_balances(from, to);
            const auto want = from_entries(b, from, to);
            // With equal sizes and every wanted id found, the two maps hold the same ledgers; a
            // missing id makes at() throw instead.
            ASSERT_EQ(got.size(), want.size()) << after << " " << from << "-" << to;
            for (const auto& [id, w] : want) {
                const LedgerBalance& g = got.at(id);
                // All three figures are compared in one check, so one message shows the whole
                // got/want pair.
                EXPECT_TRUE(g.opening == w.opening && g.debit == w.debit && g.credit == w.credit)
                    << after << ": ledger " << id << " " << from << "-" << to << " today " << today << " got "
                    << g.opening << "/" << g.debit << "/" << g.credit << " want " << w.opening << "/" << w.debit
                    << "/" << w.credit;
                // One account's balance, as the ledger account and the voucher screen read it.
                const LedgerBalance one = b.ledger_balance(id, from, to);
                // The single-ledger path must give exactly what the all-ledgers report gives.
                EXPECT_TRUE(one.opening == w.opening && one.debit == w.debit && one.credit == w.credit)
                    << after << ": one ledger " << id << " " << from << "-" << to << " today " << today << " got "
                    << one.opening << "/" << one.debit << "/" << one.credit << " want " << w.opening << "/"
                    << w.debit << "/" << w.credit;
            }
        }
    }
    b.today = saved_today;
}

// Cash already exists in the company the fixture makes; the other four ledgers are created here.
struct Totals : CompanyFixture {
    int64_t cash = 0, bank = 0, rent = 0, sales = 0, mehta = 0;
    Totals() {
        cash = books.ledger_by_name("Cash")->id;
        bank = ledger("HDFC Bank", "Bank Accounts");
        rent = ledger("Rent", "Indirect Expenses");
        sales = ledger("Counter Sales", "Sales Accounts");
        mehta = ledger("Mehta & Sons", "Sundry Debtors", true, 30);
    }
    // Two lines, debiting dr and crediting cr for the same amount, so every voucher balances.
    // Gives the new voucher's id.
    int64_t journal(int32_t date, int64_t dr, int64_t cr, int64_t amount) {
        Voucher v = voucher("Journal", date, {entry(dr, amount), entry(cr, -amount)});
        return books.save_voucher(v);
    }
};

}  // namespace

TEST(LedgerTotals, EqualTheEntriesAfterEveryKindOfWrite) {
    Totals f;
    // These ids are filled by the first write and read by later ones.
    int64_t a = 0, b = 0, c = 0;
    std::vector<int64_t> bulk;
    struct Write {
        const char* name;
        std::function<void()> run;
    };
    // The writes run in this order and each one builds on the state the earlier ones leave. Delete
    // removes b only after it has gone optional and back, and the bulk writes use the ids gathered
    // by the first one.
    const std::vector<Write> writes = {
        {"save", [&] {
             a = f.journal(20260405, f.rent, f.cash, 1'200'00);
             b = f.journal(20260520, f.mehta, f.sales, 5'000'00);
             c = f.journal(20270110, f.bank, f.mehta, 3'000'00);
             // Adding 100 to a yyyymmdd date moves it one month on, so these six fall on the same
             // day in six months in a row. Each amount differs by one paisa.
             for (int i = 0; i < 6; ++i) bulk.push_back(f.journal(20260601 + i * 100, f.rent, f.bank, 100'00 + i));
         }},
        {"save a voucher of several lines on one ledger", [&] {
             // Two lines on Rent in one voucher must count as two lines with a 30'00 debit, not
             // merge into one.
             Voucher v = f.voucher("Journal", 20260612,
                                   {Totals::entry(f.rent, 10'00), Totals::entry(f.rent, 20'00),
                                    Totals::entry(f.cash, -30'00)});
             f.books.save_voucher(v);
         }},
        {"alter amounts and ledger", [&] {
             Voucher v = f.books.load_voucher(a);
             v.entries[0].amount = 1'500'00;
             v.entries[1].amount = -1'500'00;
             // Moving the credit line from Cash to the bank must take the amount out of Cash's
             // totals and put it into the bank's.
             v.entries[1].ledger = f.bank;
             f.books.save_voucher(v);
         }},
        {"alter the date into another month and year", [&] {
             Voucher v = f.books.load_voucher(a);
             v.date = 20270405;
             f.books.save_voucher(v);
         }},
        {"alter to optional", [&] {
             // Going optional must take b's lines out of every total; the next write must put them
             // back.
             Voucher v = f.books.load_voucher(b);
             v.optional = true;
             f.books.save_voucher(v);
         }},
        {"alter back to regular", [&] {
             Voucher v = f.books.load_voucher(b);
             v.optional = false;
             f.books.save_voucher(v);
         }},
        {"save post-dated", [&] {
             Voucher v = f.voucher("Journal", 20270301, {Totals::entry(f.rent, 77'00), Totals::entry(f.cash, -77'00)});
             // A post-dated voucher lands in rows whose day is not 0, which the check at the end
             // of the test relies on.
             v.postdated = true;
             f.books.save_voucher(v);
         }},
        {"cancel", [&] { f.books.cancel_voucher(c); }},
        {"delete", [&] { f.books.delete_voucher(b); }},
        {"renumber", [&] { renumber_with_prefix(f.books, "Journal", "J/"); }},
        {"bulk delete cancelled half way", [&] { bulk_delete_cancelled_half_way(f.books, bulk); }},
        {"bulk delete", [&] { bulk_delete(f.books, {bulk[0], bulk[1], bulk[2]}); }},
        {"import inside an outer savepoint", [&] {
             // The import runs inside an outer transaction, with the importing flag set only
             // around its writes.
             Tx outer(f.books.db);
             f.books.importing = true;
             f.journal(20260701, f.bank, f.sales, 9'999'00);
             f.journal(20260702, f.sales, f.bank, 1'00);
             f.books.importing = false;
             outer.commit();
         }},
        {"an import rolled back whole", [&] {
             // No commit is made here. Whatever the transaction does on leaving scope, the check
             // after it compares against the entries as they then stand.
             Tx outer(f.books.db);
             f.journal(20260703, f.bank, f.sales, 123'00);
             f.books.delete_voucher(bulk[3]);
         }},
        {"applying downloaded documents", [&] {
             // Applying mode is switched off again after the writes, so the writes that follow are
             // ordinary ones.
             docsync::set_applying(f.books.db, true);
             f.journal(20260801, f.cash, f.sales, 450'00);
             Voucher v = f.books.load_voucher(bulk[4]);
             v.entries[0].amount = 1'00;
             v.entries[1].amount = -1'00;
             f.books.save_voucher(v);
             docsync::set_applying(f.books.db, false);
         }},
        {"depreciation journal posted twice", [&] {
             Ledger l;
             l.name = "Machinery";
             l.grp = f.group("Fixed Assets");
             // A nonzero opening also changes the unsigned openings sum in books_totals.
             l.opening = 100'000'00;
             l.dep_on = true;
             l.dep_rate = 15;
             f.books.save_ledger(l);
             // Posting twice with the same arguments must still leave the totals equal to whatever
             // entries result.
             f.books.post_depreciation(20260401, 20270331, 20270331);
             f.books.post_depreciation(20260401, 20270331, 20270331);
         }},
        {"writes made by hand in SQL", [&] {
             // These statements bypass Books, so the kept tables must follow them from inside the
             // database itself.
             sql_check(f.books.db.handle,
                       "UPDATE entries SET amount=amount*2 WHERE voucher IN (SELECT MIN(id) FROM vouchers);"
                       "UPDATE entries SET ledger=(SELECT MIN(id) FROM ledgers) WHERE id=(SELECT MAX(id) FROM entries);"
                       "UPDATE vouchers SET date=20260415 WHERE id=(SELECT MAX(id) FROM vouchers);"
                       "DELETE FROM entries WHERE id=(SELECT MIN(id) FROM entries);");
             // A line of a ledger that is in no list, late in a month: a report to a day
             // before it must not list that ledger at all.
             const int64_t late = f.journal(20270325, f.rent, f.cash, 3'00);
             // Foreign keys are off only for this one insert, which names a ledger that does not
             // exist.
             sql_check(f.books.db.handle, "PRAGMA foreign_keys=OFF");
             Stmt(f.books.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,9,99999,0)").bind(late).run();
             sql_check(f.books.db.handle, "PRAGMA foreign_keys=ON");
         }},
        {"a file from before the totals, opened again", [&] {
             // Both tables and all eight lmt2 triggers go. Reopening must rebuild them and refill
             // them from the entries.
             sql_check(f.books.db.handle,
                       "DROP TABLE ledger_month_totals; DROP TABLE books_totals; DROP TRIGGER lmt2_entries_ai; "
                       "DROP TRIGGER lmt2_entries_ad; DROP TRIGGER lmt2_entries_au; DROP TRIGGER lmt2_vouchers_bd; "
                       "DROP TRIGGER lmt2_vouchers_au; DROP TRIGGER lmt2_ledgers_ai; DROP TRIGGER lmt2_ledgers_au; "
                       "DROP TRIGGER lmt2_ledgers_ad;");
             f.books.open(f.file);
         }},
        {"a file with only part of the triggers, opened again", [&] {
             // One trigger missing and both tables emptied: reopening must notice this and rebuild
             // as well.
             sql_check(f.books.db.handle,
                       "DROP TRIGGER lmt2_entries_ad; DELETE FROM ledger_month_totals; DELETE FROM books_totals;");
             f.books.open(f.file);
         }},
        {"restored from a copy", [&] {
             reopen_as_copy(f);
             f.journal(20260901, f.cash, f.bank, 5'00);
         }},
    };
    for (const Write& w : writes) {
        w.run();
        expect_exact(f.books, w.name);
    }
    // At least one post-dated row must survive all the writes, so the day column was really
    // exercised.
    EXPECT_GT(f.count("SELECT COUNT(*) FROM ledger_month_totals WHERE day<>0"), 0);
}

// The books take amounts up to what every report adds up exactly: 40 vouchers of the largest
// amount, spread over two pairs of ledgers, fill them to 40 paise of the edge.
TEST(LedgerTotals, SavesPastWhatTheBooksAddUpExactlyAreRefusedAndEveryReportStaysExact) {
    Totals f;
    // With 40 of these saved, the unused room under kBooksTotalLimit is exactly 40 paise.
    const int64_t largest = kLargestAmount - 1;
    std::vector<int64_t> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(i % 2 ? f.journal(20260410, f.bank, f.sales, largest)
                            : f.journal(20260410, f.rent, f.cash, largest));
    // __int128 keeps 40 times the largest amount from overflowing while the room is worked out.
    ASSERT_EQ(static_cast<__int128>(kBooksTotalLimit) - 40 * static_cast<__int128>(largest), 40);

    auto refused = [](const char* ledger) { return books_total_too_large(ledger); };
    // Cases run in order and each leaves the books as the next expects. The case that makes this
    // voucher regular reads optional.id after the earlier case has saved it.
    Voucher optional = f.voucher("Journal", 20260411, {f.entry(f.mehta, largest), f.entry(f.cash, -largest)});
    optional.optional = true;
    struct Case {
        const char* what;
        std::function<void()> save;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"the largest amount once more", [&] { f.journal(20260411, f.rent, f.cash, largest); }, refused("Rent")},
        {"one paisa past the edge", [&] { f.journal(20260411, f.cash, f.bank, 41); }, refused("Cash")},
        {"up to the edge", [&] { f.journal(20260411, f.cash, f.bank, 40); }, "(no error)"},
        {"a paisa past it", [&] { f.journal(20260412, f.mehta, f.bank, 1); }, refused("Mehta & Sons")},
        {"an optional voucher, which no total counts", [&] { f.books.save_voucher(optional); }, "(no error)"},
        {"that voucher made regular",
         [&] {
             Voucher v = f.books.load_voucher(optional.id);
             v.optional = false;
             f.books.save_voucher(v);
         },
         refused("Mehta & Sons")},
        {"a voucher altered without adding",
         [&] {
             Voucher v = f.books.load_voucher(ids[0]);
             v.narration = "rent for the year";
             v.entries[1].ledger = f.bank;
             f.books.save_voucher(v);
         },
         "(no error)"},
        {"an opening balance",
         [&] {
             Ledger l = *f.books.ledger_by_id(f.rent);
             // An opening of -1 counts as 1 in the unsigned openings sum, which is enough to pass
             // the limit.
             l.opening = -1;
             f.books.save_ledger(l);
         },
         refused("Rent")},
        {"a deletion makes room again",
         [&] {
             // Deleting one voucher of the largest amount frees exactly the room one more needs.
             f.books.delete_voucher(ids[1]);
             f.journal(20260413, f.mehta, f.cash, largest);
         },
         "(no error)"},
    };
    // error_of gives the thrown message, or "(no error)" when the save goes through.
    for (const Case& c : cases) EXPECT_EQ(error_of(c.save), c.message) << c.what;

    // Every figure is exact, in the kept tables and in the balances of any period.
    expect_exact(f.books, "at the edge");
    // Even at the edge the sums stay integers and never turn REAL.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM ledger_month_totals WHERE typeof(debit)<>'integer' OR "
                      "typeof(credit)<>'integer'"),
              0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM voucher_month_totals WHERE typeof(amount)<>'integer'"), 0);
    // The twenty vouchers with even i debit Rent; neither the altered voucher nor the deletion
    // touches Rent's debit.
    EXPECT_EQ(f.books.ledger_balance(f.rent, 20260401, 20270331).debit, 20 * largest);
    __int128 debits = 0, credits = 0;
    for (const auto& [id, b] : f.books.all_balances(20260401, 20270331)) {
        debits += b.debit;
        credits += b.credit;
    }
    // 40 vouchers less the deleted one, plus the one saved after it, come to 40 times largest; the
    // 40 paise voucher adds the rest.
    EXPECT_TRUE(debits == 40 * static_cast<__int128>(largest) + 40 && debits == credits);

    // A total no int64 holds fails the write that makes it, whatever code path writes.
    const std::string sql = "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(" + std::to_string(ids[2]) +
                            ",9," + std::to_string(f.rent) + "," + std::to_string(largest) + ")";
    std::string failure = "(no error)";
    // Keeps inserting the largest amount by raw SQL, up to 100 times, until a write fails. Only
    // the database's own checks can stop these inserts.
    for (int i = 0; i < 100 && failure == "(no error)"; ++i)
        failure = error_of([&] { sql_check(f.books.db.handle, sql.c_str()); });
    // Integer sums past int64 become REAL in SQLite, and putting one into an INTEGER column is the
    // failure the test expects.
    EXPECT_NE(failure.find("cannot store REAL value in INTEGER column"), std::string::npos) << failure;
}

// A file whose totals went past the edge before they were checked still opens, with its kept
// figures held at the ends of the range, and takes nothing further.
TEST(LedgerTotals, AFileAlreadyPastTheEdgeOpensAndTakesNoMoreAmounts) {
    Totals f;
    const int64_t v = f.journal(20260410, f.rent, f.cash, 1'00);
    // With the kept tables dropped, the raw inserts below change no totals until the file is
    // opened again.
    drop_kept_tables(f.books.db);
    {
        Stmt add(f.books.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
        // 100 debits and 100 credits of the largest amount each, which together exceed the books
        // limit.
        for (int i = 0; i < 200; ++i) {
            add.bind(v).bind(10 + i).bind(i % 2 ? f.cash : f.rent);
            add.bind(i % 2 ? -(kLargestAmount - 1) : kLargestAmount - 1);
            add.run();
        }
    }
    f.books.open(f.file);
    // Reopening must clamp a debit total past range to INT64_MAX rather than fail to open.
    EXPECT_EQ(f.count("SELECT debit FROM books_totals"), INT64_MAX);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM ledger_month_totals WHERE typeof(debit)<>'integer'"), 0);
    EXPECT_EQ(error_of([&] { f.journal(20260411, f.bank, f.sales, 1); }), books_total_too_large("HDFC Bank"));
    // What adds nothing still goes in.
    Voucher memo = f.voucher("Memorandum", 20260411, {f.entry(f.bank, 5'00), f.entry(f.sales, -5'00)});
    EXPECT_EQ(error_of([&] { f.books.save_voucher(memo); }), "(no error)");
}

TEST(LedgerTotals, OpeningACurrentFileWritesNothing) {
    Totals f;
    f.journal(20260405, f.rent, f.cash, 1'00);
    // Installing the totals on a file that already has them must leave the file unchanged.
    expect_writes_nothing(f, [&] { install_ledger_totals(f.books.db); });
}

// A generated year: random vouchers of every kind of flag, altered, cancelled and deleted at
// random, checked against the entries at the end and along the way.
TEST(LedgerTotals, EqualTheEntriesOverAGeneratedYear) {
    Totals f;
    std::vector<int64_t> ledgers{f.cash, f.bank, f.rent, f.sales, f.mehta};
    // Seventeen ledgers in all, matching pick(0, 16) below.
    for (int i = 0; i < 12; ++i)
        ledgers.push_back(f.ledger("Party " + std::to_string(i), i % 2 ? "Sundry Creditors" : "Sundry Debtors"));
    // A fixed seed makes every run generate the same year.
    std::mt19937_64 rng(20260401);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<int64_t> saved;
    // All 600 saves and the random writes share one transaction, which is committed before the
    // check.
    Tx batch(f.books.db);
    for (int n = 0; n < 600; ++n) {
        // add_days keeps every date a real calendar day, spread over 730 days from the start.
        const int32_t date = add_days(20260401, static_cast<int32_t>(pick(0, 729)));
        const int64_t amount = pick(1, 5'000'000);
        const int64_t dr = ledgers[static_cast<size_t>(pick(0, 16))];
        // dr and cr may turn out to be the same ledger; that is allowed.
        int64_t cr = ledgers[static_cast<size_t>(pick(0, 16))];
        Voucher v = f.voucher("Journal", date, {Totals::entry(dr, amount), Totals::entry(cr, -amount)});
        // About one voucher in 20 is optional and one in 10 post-dated.
        v.optional = pick(0, 19) == 0;
        v.postdated = pick(0, 9) == 0;
        saved.push_back(f.books.save_voucher(v));
        random_write(f.books, saved, rng, 20, [&](Voucher& w) {
            w.date = add_days(20260401, static_cast<int32_t>(pick(0, 729)));
            // The +1 on the first line and the appended -1 line cancel out, so the altered voucher
            // still balances.
            w.entries[0].amount += 1;
            for (LedgerEntry& e : w.entries) e.bills.clear();
            w.entries.push_back(Totals::entry(ledgers[static_cast<size_t>(pick(0, 16))], -1));
            // Flipping post-dated moves the voucher's lines between day-0 rows and dated rows.
            w.postdated = !w.postdated;
        });
    }
    batch.commit();
    expect_exact(f.books, "a generated year");
}

}  // namespace ledger_totals_test
