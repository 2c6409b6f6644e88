// The plain parties' lines the file keeps for the outstanding reports must always equal what
// the entries and their vouchers say, and the list of parties kept must follow the groups and
// ledgers: after every kind of write, both equal what plain code works out from the rows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/party_lines.h"
#include "tests/support/company_fixture.h"
#include "tests/support/kept_table_writes.h"
#include "tests/support/random_writes.h"

namespace party_lines_test {

namespace {

// One kept or worked-out party line, compared whole through the defaulted equality; the voucher's
// number is the only text field.
struct Line {
    int64_t amount = 0, date = 0, vtype = 0, postdated = 0;
    std::string number;
    bool operator==(const Line&) const = default;
};
using Key = std::tuple<int64_t, int64_t, int64_t>;  // ledger, voucher, entry
using Lines = std::map<Key, Line>;

// Reads every party_lines row into a map keyed by ledger, voucher and entry; column 7 (postdated)
// is read before column 6 (number) to match the order of Line's fields.
Lines kept(Books& b) {
    Lines out;
    Stmt s(b.db, "SELECT ledger, voucher, entry, amount, date, vtype, number, postdated FROM party_lines");
    while (s.step()) {
        auto c = [&](int i) -> int64_t { return sqlite3_column_int64(s.stmt, i); };
        out[{c(0), c(1), c(2)}] = {c(3), c(4), c(5), c(7), column_text(s.stmt, 6)};
    }
    return out;
}

// The ledgers the file currently lists as plain parties, read from party_line_ledgers.
std::set<int64_t> listed(Books& b) {
    std::set<int64_t> out;
    Stmt s(b.db, "SELECT ledger FROM party_line_ledgers");
    while (s.step()) out.insert(sqlite3_column_int64(s.stmt, 0));
    return out;
}

// The plain parties, by the groups the books hold in memory.
std::set<int64_t> wanted(Books& b) {
    // Reloading first makes the in-memory ledgers reflect writes made straight in SQL, such as the
    // raw change of a ledger's group below.
    b.reload();
    std::set<int64_t> out;
    // A ledger counts only when it is not bill-wise and ledger_within places it under Sundry
    // Debtors or Sundry Creditors; the nested Local Suppliers group later tests a party two levels
    // down.
    for (const Ledger& l : b.ledgers)
        if (!l.billwise && (b.ledger_within(l.id, "Sundry Debtors") || b.ledger_within(l.id, "Sundry Creditors")))
            out.insert(l.id);
    return out;
}

// Worked out from the rows: each entry of a listed ledger whose voucher posts and is neither
// optional nor cancelled.
Lines worked_out(Books& b, const std::set<int64_t>& ledgers) {
    Lines out;
    Stmt s(b.db,
           "SELECT e.ledger, e.voucher, e.id, e.amount, v.date, v.vtype, v.number, v.postdated, v.posting, v.optional, "
           "v.cancelled FROM entries e JOIN vouchers v ON v.id=e.voucher");
    while (s.step()) {
        auto c = [&](int i) -> int64_t { return sqlite3_column_int64(s.stmt, i); };
        // A row is skipped unless its ledger is in the list passed in, its voucher's posting is
        // exactly 1, and both optional and cancelled are 0; entries whose voucher row is missing
        // drop out at the join.
        if (!ledgers.count(c(0)) || c(8) != 1 || c(9) != 0 || c(10) != 0) continue;
        out[{c(0), c(1), c(2)}] = {c(3), c(4), c(5), c(7), column_text(s.stmt, 6)};
    }
    return out;
}

// The lines are checked against the list the file actually holds, so a step can skip the
// list-to-groups comparison with list_current and still have its lines checked.
void expect_exact(Books& b, const std::string& after, bool list_current = true) {
    const std::set<int64_t> list = listed(b);
    if (list_current) {
        EXPECT_EQ(list, wanted(b)) << after;
    }
    const Lines got = kept(b), want = worked_out(b, list);
    // The loop below walks only the wanted keys, so this size check is what catches extra kept
    // rows.
    EXPECT_EQ(got.size(), want.size()) << after;
    for (const auto& [key, w] : want) {
        const auto& [ledger, voucher, entry] = key;
        const std::string at = after + ": ledger " + std::to_string(ledger) + ", voucher " + std::to_string(voucher) +
                               ", entry " + std::to_string(entry);
        auto g = got.find(key);
        // A missing row is reported and skipped so that every other line is still compared.
        if (g == got.end()) {
            ADD_FAILURE() << at << " missing";
            continue;
        }
        EXPECT_EQ(g->second, w) << at << ": amount " << g->second.amount << " against " << w.amount << ", date "
                                << g->second.date << " against " << w.date << ", number '" << g->second.number
                                << "' against '" << w.number << "'";
    }
}

// Member initialisers run after CompanyFixture has opened the books, so the ledger lookups and
// creations below can use them; mehta is created with an extra true argument and is later made
// plain by the test.
struct Shop : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t rao = ledger("Rao Traders", "Sundry Debtors");
    int64_t jain = ledger("Jain Stores", "Sundry Debtors");
    int64_t gupta = ledger("Gupta Supplies", "Sundry Creditors");
    int64_t mehta = ledger("Mehta & Sons", "Sundry Debtors", true);

    // Posts amount to the party and its negation to cash, so the voucher balances; a negative
    // amount credits the party.
    int64_t sale(const std::string& type, int32_t date, int64_t party, int64_t amount) {
        Voucher v = voucher(type, date, {entry(party, amount), entry(cash, -amount)});
        return books.save_voucher(v);
    }
    void sql(const std::string& text) { sql_check(books.db.handle, text.c_str()); }
    // Changes a ledger's group through save_ledger, the path the kept list is expected to follow.
    void move(int64_t ledger, int64_t grp) {
        Ledger l = *books.ledger_by_id(ledger);
        l.grp = grp;
        books.save_ledger(l);
    }
};

}  // namespace

// Each step writes in one way and is then checked whole; later steps index saved by the order the
// first step filled it, so the steps must run in this order.
TEST(PartyLines, EqualTheEntriesAfterEveryKindOfWrite) {
    Shop f;
    ASSERT_NE(f.books.ledger_by_name("Sales"), nullptr);
    std::vector<int64_t> saved;
    // Id of the group made in one step and moved in the next.
    int64_t sub = 0;
    struct Write {
        const char* name;
        std::function<void()> run;
        bool list_current = true;
    };
    const std::vector<Write> writes = {
        {"save", [&] {
             // Twelve vouchers: every third (i % 3 == 2) is a Receipt for -(100'00 + i), the rest
             // Sales for 250'00 + i, with the party cycling rao, jain, gupta, mehta; for example i
             // = 2 is a Receipt of -10002 paise for gupta.
             for (int i = 0; i < 12; ++i)
                 saved.push_back(f.sale(i % 3 == 2 ? "Receipt" : "Sales", 20260401 + i,
                                        i % 4 == 0 ? f.rao : i % 4 == 1 ? f.jain : i % 4 == 2 ? f.gupta : f.mehta,
                                        i % 3 == 2 ? -(100'00 + i) : 250'00 + i));
             // Two lines of one party in one voucher.
             Voucher v = f.voucher("Journal", 20260415, {f.entry(f.rao, 40'00), f.entry(f.rao, 10'00),
                                                         f.entry(f.jain, -50'00)});
             // Two rao lines in one voucher give two kept rows that differ only by entry id in the
             // key; this journal is saved[12].
             saved.push_back(f.books.save_voucher(v));
         }},
        {"alter the date, amount and party", [&] {
             Voucher v = f.books.load_voucher(saved[0]);
             v.date = 20260420;
             v.entries[0].amount = 333'00;
             v.entries[1].amount = -333'00;
             f.books.save_voucher(v);
             v = f.books.load_voucher(saved[1]);
             // saved[1]'s party line is moved from jain to gupta, so its key must leave one ledger
             // and appear under another.
             v.entries[0].ledger = f.gupta;
             f.books.save_voucher(v);
         }},
        {"alter to optional, post-dated and back", [&] {
             Voucher v = f.books.load_voucher(saved[3]);
             v.optional = true;
             f.books.save_voucher(v);
             v = f.books.load_voucher(saved[4]);
             v.postdated = true;
             v.date = 20260630;
             f.books.save_voucher(v);
             // saved[3] is loaded again, so clearing optional acts on the voucher as it was stored
             // optional.
             v = f.books.load_voucher(saved[3]);
             v.optional = false;
             f.books.save_voucher(v);
         }},
        {"cancel", [&] { f.books.cancel_voucher(saved[5]); }},
        {"delete", [&] { f.books.delete_voucher(saved[6]); }},
        {"raw writes to the entries", [&] {
             auto n = [](int64_t id) { return std::to_string(id); };
             const std::string v = n(saved[7]);
             // Both lines of saved[7] change, so the kept amounts must follow a write that
             // bypasses save_voucher.
             f.sql("UPDATE entries SET amount=amount+1 WHERE voucher=" + v);
             f.sql("UPDATE entries SET ledger=" + n(f.sales) + " WHERE voucher=" + n(saved[8]) + " AND ledger<>" +
                   n(f.cash));
             // Moving saved[9]'s cash line onto jain must create a new party line.
             f.sql("UPDATE entries SET ledger=" + n(f.jain) + " WHERE voucher=" + n(saved[9]) + " AND ledger=" +
                   n(f.cash));
             // An extra rao line with seq 9 is added to an existing voucher.
             f.sql("INSERT INTO entries(voucher,seq,ledger,amount) VALUES(" + v + ",9," + n(f.rao) + ",7)");
             f.sql("DELETE FROM entries WHERE voucher=" + n(saved[10]) + " AND ledger<>" + n(f.cash));
         }},
        {"raw writes to the vouchers", [&] {
             // With posting set to 0, worked_out drops every line of saved[11], so the kept rows
             // must go too.
             f.sql("UPDATE vouchers SET posting=0 WHERE id=" + std::to_string(saved[11]));
             f.sql("UPDATE vouchers SET date=20260402, number='X9' WHERE id=" + std::to_string(saved[7]));
             f.sql("UPDATE vouchers SET vtype=" + std::to_string(f.vtype("Journal")) + " WHERE id=" +
                   std::to_string(saved[9]));
             // Cancelled and then restored in two statements, so the kept line must be removed and
             // then come back.
             f.sql("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(saved[2]));
             f.sql("UPDATE vouchers SET cancelled=0 WHERE id=" + std::to_string(saved[2]));
         }},
        {"with the foreign keys off", [&] {
             // With foreign keys off, the delete leaves saved[7]'s entries without a voucher; the
             // join in worked_out then yields no lines for them.
             f.sql("PRAGMA foreign_keys=OFF");
             f.sql("DELETE FROM vouchers WHERE id=" + std::to_string(saved[7]));
             // Changing the journal's id moves both of its rao lines to the voucher key 9000.
             f.sql("UPDATE vouchers SET id=9000 WHERE id=" + std::to_string(saved[12]));
             // The entry is written before its voucher exists, so its line can only appear once
             // the voucher row is inserted next.
             f.sql("INSERT INTO entries(voucher,seq,ledger,amount) VALUES(424242,1," + std::to_string(f.rao) + ",61)");
             f.sql("INSERT INTO vouchers(id,vtype,number,date) VALUES(424242," + std::to_string(f.vtype("Sales")) +
                   ",'E1',20260515)");
             // Foreign keys are turned back on for the steps that follow.
             f.sql("PRAGMA foreign_keys=ON");
         }},
        {"renumber", [&] { renumber_with_prefix(f.books, "Sales", "S/"); }},
        {"a party moved out of the debtors", [&] { f.move(f.jain, f.group("Sales Accounts")); }},
        {"a party moved into a new group under the creditors", [&] {
             Group g;
             g.name = "Local Suppliers";
             g.parent = f.group("Sundry Creditors");
             sub = f.books.save_group(g);
             // A party under a new child of Sundry Creditors must be listed again.
             f.move(f.jain, sub);
         }},
        {"a group moved out from under the creditors", [&] {
             // Only the group changes parent; jain's own ledger row is untouched, yet jain must
             // leave the list.
             Group g = *f.books.group_by_id(sub);
             g.parent = f.group("Current Assets");
             f.books.save_group(g);
         }},
        {"a party made bill-wise, and another made plain", [&] {
             // rao must leave the list and mehta join it, taking his existing lines with him.
             Ledger l = *f.books.ledger_by_id(f.rao);
             l.billwise = true;
             f.books.save_ledger(l);
             l = *f.books.ledger_by_id(f.mehta);
             l.billwise = false;
             f.books.save_ledger(l);
         }},
        {"parties saved in a batch", [&] {
             // Both saves are committed together and checked only after the commit.
             MasterBatch batch(f.books);
             Ledger l = *f.books.ledger_by_id(f.rao);
             l.billwise = false;
             f.books.save_ledger(l);
             f.ledger("New Debtor", "Sundry Debtors");
             batch.commit();
         }},
        {"a party moved behind the books' back", [&] {
             // The raw update puts cash under Sundry Debtors without going through the books, so
             // the list is not compared here; the reopening in the next step compares it again,
             // and the final check expects cash to be listed.
             f.sql("UPDATE ledgers SET grp=" + std::to_string(f.group("Sundry Debtors")) + " WHERE id=" +
                   std::to_string(f.cash));
         },
         false},
        {"opened again", [&] { f.books.open(f.file); }},
        {"bulk delete, stopped half way and run through", [&] {
             std::vector<int64_t> ids;
             for (int i = 0; i < 6; ++i) ids.push_back(f.sale("Sales", 20260601 + i, f.mehta, 5'00));
             // Checked in the middle of the step as well, after the bulk delete was stopped part
             // way.
             bulk_delete_cancelled_half_way(f.books, ids);
             expect_exact(f.books, "half way");
             bulk_delete(f.books, {ids[0], ids[3]});
         }},
        {"reopened as a copy", [&] { reopen_as_copy(f); }},
        {"built afresh on opening", [&] {
             // With the kept tables dropped, opening must build them from the rows.
             drop_kept_tables(f.books.db);
             f.books.open(f.file);
         }},
    };
    for (const Write& w : writes) {
        w.run();
        expect_exact(f.books, w.name, w.list_current);
    }
    // Guards against every comparison passing on empty tables, and confirms that cash, moved under
    // the debtors in SQL, ended up listed.
    EXPECT_FALSE(kept(f.books).empty());
    EXPECT_TRUE(listed(f.books).count(f.cash));

    // A generated run over every party, with vouchers deleted, cancelled and altered.
    std::mt19937_64 rng(20261215);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const int64_t parties[] = {f.rao, f.jain, f.gupta, f.mehta};
    std::vector<int64_t> run;
    for (int n = 0; n < 150; ++n) {
        // Thousands from -3 to 5 plus a multiple of 7 up to 21; for example -2 and 3 give -1979, a
        // Receipt, and 0 and 0 give zero, which is skipped.
        const int64_t amount = pick(-3, 5) * 1000 + pick(0, 3) * 7;
        if (amount == 0) continue;
        run.push_back(f.sale(amount > 0 ? "Sales" : "Receipt", add_days(20260401, static_cast<int32_t>(pick(0, 60))),
                             parties[pick(0, 3)], amount));
        // The callback shifts a voucher two days later and moves its first entry to a random
        // party.
        random_write(f.books, run, rng, 8, [&](Voucher& w) {
            w.date = add_days(w.date, 2);
            if (!w.entries.empty()) w.entries[0].ledger = parties[pick(0, 3)];
        });
    }
    expect_exact(f.books, "a generated run");
}

// Installing and syncing on a file that is already current must leave it unchanged.
TEST(PartyLines, OpeningACurrentFileWritesNothing) {
    Shop f;
    f.sale("Sales", 20260405, f.rao, 900'00);
    expect_writes_nothing(f, [&] {
        install_kept_tables(f.books.db, kPartyLines);
        sync_party_line_ledgers(f.books.db);
    });
}

}  // namespace party_lines_test
