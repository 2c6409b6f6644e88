// The day figures the file keeps for the Day Book and the registers must always equal what the
// lists read: after every kind of write, the kept rows equal ones worked out afresh from the
// register's rows and the vouchers loaded whole.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/books.h"
#include "core/register_day_totals.h"
#include "core/sync_outbox.h"
#include "tests/support/company_fixture.h"
#include "tests/support/generated_trade.h"
#include "tests/support/kept_table_writes.h"

namespace register_day_totals_test {

namespace {

using Key = std::pair<int32_t, int64_t>;  // date, voucher type
using Figures = std::map<Key, std::vector<int64_t>>;

// Rows with no vouchers are skipped, so keys emptied by deletes do not count against worked_out,
// which never creates them; the ten figures from column 2 on keep the table's column order.
Figures kept(Books& b) {
    Figures out;
    Stmt s(b.db,
           "SELECT date, vtype, vouchers, counted, debit_rows, credit_rows, debit, credit, entries, entry_lines, lines, "
           "narrated FROM register_day_totals WHERE vouchers<>0");
    while (s.step()) {
        std::vector<int64_t> f;
        for (int i = 2; i < 12; ++i) f.push_back(sqlite3_column_int64(s.stmt, i));
        out[{static_cast<int32_t>(sqlite3_column_int64(s.stmt, 0)), sqlite3_column_int64(s.stmt, 1)}] = f;
    }
    return out;
}

// From the rows the Day Book lists, each voucher loaded for its lines.
Figures worked_out(Books& b) {
    Figures out;
    for (const RegisterRow& r : b.voucher_register(19010101, 29991231, "", 0, 0, false)) {
        // A new date and type key starts with ten zeros, one per kept figure.
        std::vector<int64_t>& f = out.try_emplace({r.date, b.vtype_by_name(r.type)->id}, 10, 0).first->second;
        // Optional and cancelled vouchers still count as rows but add nothing to counted, debit or
        // credit.
        const bool counted = !r.optional && !r.cancelled;
        const Voucher v = b.load_voucher(r.id);
        int64_t entry_lines = 0;
        for (const LedgerEntry& e : v.entries) entry_lines += static_cast<int64_t>(e.inv.size());
        // In kept column order: vouchers, counted, debit_rows, credit_rows, debit, credit,
        // entries, entry_lines, lines, narrated; a voucher with two entries holding three
        // inventory lines plus one voucher-level line adds 2, 3 and 4 to the last-but-one three
        // figures.
        const int64_t add[] = {1,
                               counted,
                               r.debit != 0,
                               r.credit != 0,
                               counted ? r.debit : 0,
                               counted ? r.credit : 0,
                               static_cast<int64_t>(v.entries.size()),
                               entry_lines,
                               entry_lines + static_cast<int64_t>(v.inv.size()),
                               !v.narration.empty()};
        for (size_t i = 0; i < f.size(); ++i) f[i] += add[i];
    }
    return out;
}

void expect_exact(Books& b, const std::string& after) {
    const Figures got = kept(b), want = worked_out(b);
    // The loop only walks the worked-out keys, so this size check catches extra kept rows.
    EXPECT_EQ(got.size(), want.size()) << after;
    for (const auto& [key, w] : want) {
        const std::string at = after + ": " + std::to_string(key.first) + " type " + std::to_string(key.second);
        auto g = got.find(key);
        if (g == got.end()) {
            ADD_FAILURE() << at << " missing";
            continue;
        }
        EXPECT_EQ(g->second, w) << at;
    }
}

}  // namespace

TEST(RegisterDayTotals, EqualTheListsAfterEveryKindOfWrite) {
    CompanyFixture f;
    GeneratedTrade g = generate_trade(f, 120, 60);
    // A reference, so vouchers pushed in the steps below land in the generated list.
    std::vector<int64_t>& saved = g.saved;
    expect_exact(f.books, "a generated stretch of trade");

    const int64_t cash = f.books.ledger_by_name("Cash")->id;
    const int64_t rent = f.books.ledger_by_name("Rent")->id;
    // The lowest voucher id whose type has the given base, read through the fixture's scalar
    // query.
    auto first_of = [&](const std::string& base) {
        return f.count("SELECT MIN(v.id) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='" + base + "'");
    };
    struct Write {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Write> writes = {
        {"alter a sale's lines, party, date and narration", [&] {
             Voucher v = f.books.load_voucher(first_of("Sales"));
             v.date = 20260520;
             v.narration = "Moved";
             v.party = 0;
             // Cut to a single inventory line with 100 more, and the two ledger amounts set to
             // match, so the voucher stays balanced.
             LedgerEntry& goods = v.entries[1];
             goods.inv.resize(1);
             goods.inv[0].amount += 100;
             v.entries[0].amount = goods.inv[0].amount;
             goods.amount = -goods.inv[0].amount;
             for (LedgerEntry& e : v.entries) e.bills.clear();
             f.books.save_voucher(v);
         }},
        {"alter to optional and back", [&] {
             const int64_t id = first_of("Receipt");
             Voucher v = f.books.load_voucher(id);
             v.optional = true;
             f.books.save_voucher(v);
             v = f.books.load_voucher(id);
             v.optional = false;
             f.books.save_voucher(v);
         }},
        {"a payment without a party", [&] {
             Voucher v = f.voucher("Payment", 20260515, {CompanyFixture::entry(rent, 90'00), CompanyFixture::entry(cash, -90'00)});
             v.narration = "Rent for May";
             saved.push_back(f.books.save_voucher(v));
         }},
        {"a receipt whose party's line comes after the cash, then a second line of the party", [&] {
             const int64_t party = f.books.ledger_by_name("Mehta & Sons")->id;
             Voucher v = f.voucher("Receipt", 20260516,
                                   {CompanyFixture::entry(cash, 70'00), CompanyFixture::entry(party, -70'00)});
             v.party = party;
             const int64_t id = f.books.save_voucher(v);
             saved.push_back(id);
             // A second party line with seq 5 is added in SQL, so entries for this voucher must
             // rise to three.
             sql_check(f.books.db.handle, ("INSERT INTO entries(voucher,seq,ledger,amount) VALUES(" + std::to_string(id) +
                                           ",5," + std::to_string(party) + ",-1);").c_str());
         }},
        {"cancel", [&] {
             f.books.cancel_voucher(first_of("Delivery Note"));
             f.books.cancel_voucher(first_of("Purchase"));
         }},
        {"delete", [&] {
             f.books.delete_voucher(first_of("Stock Journal"));
             std::erase(saved, first_of("Stock Journal"));
         }},
        {"renumber", [&] { renumber_with_prefix(f.books, "Sales", "S/"); }},
        {"bulk delete cancelled half way", [&] { bulk_delete_cancelled_half_way(f.books, {saved[0], saved[1], saved[2]}); }},
        {"bulk delete", [&] { bulk_delete(f.books, {saved[3], saved[4]}); }},
        {"an import rolled back whole", [&] {
             // The Tx goes out of scope without a commit, and the kept figures must still match
             // the lists afterwards.
             Tx outer(f.books.db);
             f.books.delete_voucher(saved[5]);
         }},
        {"applying downloaded documents", [&] {
             // The flag is cleared after the save, so only this one save runs with it set.
             docsync::set_applying(f.books.db, true);
             Voucher v = f.voucher("Receipt", 20260601, {CompanyFixture::entry(cash, 12'00), CompanyFixture::entry(rent, -12'00)});
             f.books.save_voucher(v);
             docsync::set_applying(f.books.db, false);
         }},
        {"writes made by hand in SQL", [&] {
             // Each statement hits a different figure: moving an inventory line off its entry
             // lowers entry_lines but not lines, and a narration given or set to NULL changes
             // narrated.
             sql_check(f.books.db.handle,
                       "UPDATE inv SET amount=amount+1 WHERE id=(SELECT MIN(id) FROM inv WHERE entry IS NULL);"
                       "UPDATE inv SET entry=NULL WHERE id=(SELECT MAX(id) FROM inv WHERE entry IS NOT NULL);"
                       "UPDATE entries SET amount=amount*2 WHERE voucher=(SELECT MAX(id) FROM vouchers);"
                       "UPDATE vouchers SET date=20260415, party=NULL, narration='' WHERE id=(SELECT MIN(id) FROM "
                       "vouchers);"
                       "DELETE FROM entries WHERE id=(SELECT MIN(entry) FROM inv);"
                       "UPDATE inv SET voucher=(SELECT MAX(id) FROM vouchers) WHERE id=(SELECT MAX(id) FROM inv);"
                       // What a journal made, turned into what it consumed.
                       "UPDATE inv SET role=1 WHERE id=(SELECT MAX(id) FROM inv WHERE role=2);"
                       // A narration alone, given and taken.
                       "UPDATE vouchers SET narration='Typed' WHERE id=(SELECT MAX(id) FROM vouchers WHERE "
                       "COALESCE(narration,'')='');"
                       "UPDATE vouchers SET narration=NULL WHERE id=(SELECT MAX(id) FROM vouchers WHERE narration<>'' "
                       "AND narration<>'Typed');");
         }},
        {"a voucher type's base changed", [&] {
             // Only the type's base changes, with no voucher row touched.
             sql_check(f.books.db.handle, "UPDATE vtypes SET base='Receipt Note' WHERE name='Delivery Note'");
         }},
        {"a file from before the figures, opened again", [&] {
             // Dropping the table and one trigger makes the file look older, so opening must
             // rebuild both.
             sql_check(f.books.db.handle, "DROP TABLE register_day_totals; DROP TRIGGER rdt5_inv_ai;");
             f.books.open(f.file);
         }},
        {"a file with only part of the triggers, opened again", [&] {
             sql_check(f.books.db.handle, "DROP TRIGGER rdt5_entries_ad; DELETE FROM register_day_parts;");
             f.books.open(f.file);
         }},
        {"restored from a copy", [&] {
             // A save after the copy is reopened checks that the copy's figures keep following
             // writes.
             reopen_as_copy(f);
             Voucher v = f.voucher("Payment", 20260602, {CompanyFixture::entry(rent, 5'00), CompanyFixture::entry(cash, -5'00)});
             f.books.save_voucher(v);
         }},
    };
    // Steps run in order because later ones use the ids that earlier ones saved or removed.
    for (const Write& w : writes) {
        w.run();
        expect_exact(f.books, w.name);
    }
}

// Derived rows are nobody's document: building them afresh, as opening an older file does,
// queues nothing for the other computers, and opening a current file writes nothing.
TEST(RegisterDayTotals, RebuildingQueuesNothingAndACurrentFileIsLeftAlone) {
    CompanyFixture f;
    generate_trade(f, 20, 10);
    // Clearing the outbox first means any row found afterwards comes from the rebuild.
    docsync::clear_outbox(f.books.db);
    // Dropping register_day_parts makes opening rebuild the figures.
    sql_check(f.books.db.handle, "DROP TABLE register_day_parts");
    f.books.open(f.file);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM sync_outbox"), 0);
    expect_exact(f.books, "rebuilt");
    // Installing again on the now-current file must write nothing.
    expect_writes_nothing(f, [&] { install_register_day_totals(f.books.db); });
}

}  // namespace register_day_totals_test
