/*
 * Tests how Books numbers, checks, saves, alters, cancels, deletes and renumbers vouchers, against
 * a fresh company file that each test builds through the Vouchers fixture. Most tests change a
 * voucher type with raw SQL, save vouchers through Books, then read the tables back with plain
 * queries. The numbering tests also follow the cached highest number per type across other
 * connections, rollbacks, deletions and prefix changes, using number_scans to show when the stored
 * numbers are read again. The remaining tests pin exact error messages, default bills, history
 * lines and the stepwise BulkDelete.
 */
#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/bulk_delete.h"
#include "tests/support/company_fixture.h"
#include "tests/support/number_scans.h"

namespace books_vouchers_test {

namespace {

using Names = std::vector<std::string>;
using E = LedgerEntry;


// Fields are set up in declaration order after CompanyFixture has opened the company, so Cash,
// Sales and Purchase are looked up by name, and the other ledgers, items and cost centre are
// created, before any test body runs.
struct Vouchers : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t purchase = books.ledger_by_name("Purchase")->id;
    // The extra arguments give this debtor a credit period of 30 days, which later shows as a due
    // date 30 days after the voucher date, for example 20260415 to 20260515.
    int64_t mehta = ledger("Mehta & Sons", "Sundry Debtors", true, 30);
    int64_t rent = ledger("Rent", "Indirect Expenses");
    int64_t sbi = ledger("SBI", "Bank Accounts");
    int64_t rice = item("Rice", "Kg");
    // The extra flag makes Oil need a batch, so a line of Oil without one is refused with "Batch
    // is required for Oil".
    int64_t oil = item("Oil", "Ltr", true);
    int64_t north = cost_centre("North");

    // Changes a voucher type by editing its row directly, then reloads so Books sees the new
    // settings. The assignments are spliced into the statement as given, so callers pass ready SQL
    // such as "prefix='S/', width=3".
    void set_type(const std::string& type, const std::string& assignments) {
        sql_check(books.db.handle, ("UPDATE vtypes SET " + assignments + " WHERE name='" + type + "'").c_str());
        books.reload();
    }
    // Inserts bare voucher rows with only type, number and a fixed date, bypassing save_voucher
    // and its checks, so numbering can be tested against numbers that save_voucher would never
    // produce, such as "X9".
    void add_numbers(const std::string& type, const Names& numbers) {
        for (const auto& n : numbers) {
            Stmt s(books.db, "INSERT INTO vouchers(vtype,number,date) VALUES(?,?,20260410)");
            s.bind(vtype(type)).bind(n);
            s.run();
        }
    }
    // Builds a balanced two-line voucher that debits Cash and credits Sales by the same amount,
    // unsaved and with no number, so each save draws the next Sales number.
    Voucher cash_sale(int64_t amount = 10000, int32_t date = 20260415) {
        return voucher("Sales", date, {entry(cash, amount), entry(sales, -amount)});
    }
};

// Each case gives the digits between prefix and suffix, or -1 when there are none. Per the table,
// a number without the prefix or suffix ("9", "S/5") still yields its digits, while leading zeros
// are dropped ("0012" gives 12). A leading space, a stray letter and a value too large for int64_t
// all give -1.
TEST(VoucherNumbers, NumberPart) {
    struct Case {
        const char *number, *prefix, *suffix;
        int64_t expected;
    } cases[] = {
        {"S/007/25", "S/", "/25", 7}, {"S/12/25", "S/", "/25", 12}, {"9", "S/", "/25", 9}, {"X9", "S/", "/25", -1},
        {"S//25", "S/", "/25", -1},   {"/25", "", "/25", -1},       {"", "", "", -1},      {" 12", "", "", -1},
        {"0012", "", "", 12},         {"S/5", "S/", "/25", 5},      {"99999999999999999999", "", "", -1},
    };
    // The number is streamed into the failure message so that a failing row can be identified.
    for (const auto& c : cases) EXPECT_EQ(number_part(c.number, c.prefix, c.suffix), c.expected) << c.number;
}

// The parts of S/007/25, S/12/25, 9 and X9 are 7, 12, 9 and -1. The highest is 12, so the next is
// 13, padded to width 3 and wrapped in the type's prefix and suffix as "S/013/25".
TEST(VoucherNumbers, NextNumberFollowsPrefixSuffixWidthAndStart) {
    Vouchers f;
    f.set_type("Sales", "prefix='S/', suffix='/25', width=3, start=1");
    f.add_numbers("Sales", {"S/007/25", "S/12/25", "9", "X9"});
    EXPECT_EQ(f.books.next_number(f.vtype("Sales")), "S/013/25");

    struct Case {
        int width;
        // With start=100 and no Journal vouchers, the next number is the start. Width 0 or less
        // means no padding, and width 12 still yields only nine characters.
        const char* expected;
    } widths[] = {{0, "100"}, {6, "000100"}, {12, "000000100"}, {-2, "100"}};
    for (const auto& c : widths) {
        f.set_type("Journal", "start=100, width=" + std::to_string(c.width));
        EXPECT_EQ(f.books.next_number(f.vtype("Journal")), c.expected) << c.width;
    }
    f.set_type("Contra", "numbering='None'");
    EXPECT_EQ(f.books.next_number(f.vtype("Contra")), "");
    // An id that matches no voucher type gives an empty number, as does a type with numbering
    // 'None'.
    EXPECT_EQ(f.books.next_number(424242), "");
}

// After the first next_number of each type, the scan counter is taken. Saves of both types, with
// ledger writes in between, must keep advancing from the cached highest numbers without adding a
// scan.
TEST(VoucherNumbers, TwoTypesWrittenAlternatelyKeepTheirNumbersWithoutReadingThemAgain) {
    Vouchers f;
    f.set_type("Purchase", "prefix='P-'");
    EXPECT_EQ(f.books.next_number(f.vtype("Sales")), "1");
    EXPECT_EQ(f.books.next_number(f.vtype("Purchase")), "P-1");
    const int64_t scans = number_scans(f.books);
    Names sales, purchases;
    for (int i = 0; i < 5; ++i) {
        Voucher s = f.cash_sale();
        f.books.save_voucher(s);
        sales.push_back(s.number);
        Voucher p = f.voucher("Purchase", 20260415, {f.entry(f.purchase, 500), f.entry(f.cash, -500)});
        f.books.save_voucher(p);
        purchases.push_back(p.number);
        // Writes to other tables between saves must not make the cache read the voucher numbers
        // again.
        f.ledger("Party " + std::to_string(i), "Sundry Debtors");  // other writes between saves
    }
    EXPECT_EQ(sales, (Names{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(purchases, (Names{"P-1", "P-2", "P-3", "P-4", "P-5"}));
    // A save refused by its checks undoes nothing and keeps the numbers known.
    Voucher refused = f.voucher("Sales", 20260415, {f.entry(f.cash, 100)});
    // The single-entry voucher fails validation before any number is taken, so the Sales counter
    // stays at 5 and the next number is still "6" with no rescan.
    EXPECT_EQ(error_of([&] { f.books.save_voucher(refused); }), "A voucher needs at least two ledger entries");
    EXPECT_EQ(f.books.next_number(f.vtype("Sales")), "6");
    EXPECT_EQ(number_scans(f.books), scans);
}

// A second Books on the same file saves number 40. The first connection must notice that foreign
// write and continue from 41 instead of its cached 2. The other connection then sees 41 and offers
// 42.
TEST(VoucherNumbers, AVoucherSavedByAnotherConnectionIsSeenByTheNextNumber) {
    Vouchers f;
    const int64_t type = f.vtype("Sales");
    Voucher first = f.cash_sale();
    f.books.save_voucher(first);
    EXPECT_EQ(f.books.next_number(type), "2");

    Books other;
    other.open(f.file);
    Voucher theirs = f.cash_sale();
    // A typed number is stored as given, so it becomes the highest Sales number seen by both
    // connections.
    theirs.number = "40";
    other.save_voucher(theirs);

    EXPECT_EQ(f.books.next_number(type), "41");
    Voucher mine = f.cash_sale();
    f.books.save_voucher(mine);
    EXPECT_EQ(mine.number, "41");
    EXPECT_EQ(other.next_number(type), "42");
}

// The highest number is followed down as well as up. With numbers 1, 2 and 3, deleting 3 makes the
// next number 3 again, while deleting 1 leaves it unchanged.
TEST(VoucherNumbers, TheHighestNumberFollowsDeletionRenumberingAndRollback) {
    Vouchers f;
    const int64_t type = f.vtype("Sales");
    std::vector<int64_t> ids;
    for (int i = 0; i < 3; ++i) {
        Voucher v = f.cash_sale();
        ids.push_back(f.books.save_voucher(v));
    }
    EXPECT_EQ(f.books.next_number(type), "4");
    f.books.delete_voucher(ids[2]);
    EXPECT_EQ(f.books.next_number(type), "3");
    f.books.delete_voucher(ids[0]);  // not the highest
    EXPECT_EQ(f.books.next_number(type), "3");

    // A number written by any statement of this connection counts at once.
    sql_check(f.books.db.handle, "UPDATE vouchers SET number='77' WHERE number='2'");
    EXPECT_EQ(f.books.next_number(type), "78");

    // A save undone with the guard around it gives its number back.
    {
        // The outer Tx is never committed, so leaving the block rolls back the save and 78 is
        // offered again.
        Tx outer(f.books.db);
        Voucher v = f.cash_sale();
        f.books.save_voucher(v);
        EXPECT_EQ(v.number, "78");
    }
    EXPECT_EQ(f.books.next_number(type), "78");
    // ... also while a statement of the caller is still running.
    {
        // An open SELECT of the caller is mid-step while the save runs. The save is not inside any
        // caller guard, so it persists, and after the block the next number is 79.
        Stmt running(f.books.db, "SELECT id FROM vouchers");
        ASSERT_TRUE(running.step());
        Voucher v = f.cash_sale();
        f.books.save_voucher(v);
        EXPECT_EQ(v.number, "78");
    }
    EXPECT_EQ(f.books.next_number(type), "79");

    // A new prefix reads the numbers again with it.
    f.set_type("Sales", "prefix='S-'");
    EXPECT_EQ(f.books.next_number(type), "S-79");
    VoucherType t = *f.books.vtype_by_name("Sales");
    t.prefix = "INV-";
    int renumbered = 0;
    // The two live Sales vouchers, "77" and "78", get the new prefix through save_vtype, which
    // reports how many it changed. The rolled-back 78 and the deleted ones are not counted.
    f.books.save_vtype(t, &renumbered);
    EXPECT_EQ(renumbered, 2);
    EXPECT_EQ(f.books.next_number(type), "INV-79");
}

// A new voucher is written with its uid, so its upload is queued once, as one written before it.
TEST(VoucherSave, ANewVoucherComesWithItsUidAndIsQueuedOnce) {
    // Each pass compares the outbox's autoincrement sequence before and after the save. It must
    // grow by exactly one, which shows the voucher was queued once and already carried its uid.
    Vouchers f;
    std::vector<std::string> uids;
    for (int i = 0; i < 2; ++i) {
        const int64_t queued_before = f.count("SELECT COALESCE(MAX(seq),0) FROM sqlite_sequence WHERE name='sync_outbox'");
        Voucher v = f.cash_sale();
        const int64_t id = f.books.save_voucher(v);
        Stmt s(f.books.db, "SELECT uid FROM vouchers WHERE id=?");
        s.bind(id);
        ASSERT_TRUE(s.step());
        const std::string uid = column_text(s.stmt, 0);
        // The uid is checked to be 32 lowercase hexadecimal characters, and the two saved vouchers
        // must get different uids.
        EXPECT_EQ(uid.size(), 32u);
        EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM sync_outbox WHERE kind='voucher' AND deleted=0 AND uid='" + uid + "'"), 1);
        EXPECT_EQ(f.count("SELECT seq FROM sqlite_sequence WHERE name='sync_outbox'"), queued_before + 1);
        uids.push_back(uid);
    }
    EXPECT_NE(uids[0], uids[1]);
}

// The number cache belongs to the open connection. Opening another company must clear it, so that
// company's Sales start again at 1 instead of following 500, and close clears it too.
TEST(VoucherNumbers, CacheDoesNotLeakIntoAnotherCompany) {
    Vouchers a;
    const int64_t type = a.vtype("Sales");
    a.add_numbers("Sales", {"500"});
    EXPECT_EQ(a.books.next_number(type), "501");
    CompanyInfo info;
    info.name = "Other";
    std::string other = Books::create_company(a.dir.file("Data"), info, 0);
    a.books.open(other);  // fresh connection, counters from 0 again
    EXPECT_TRUE(a.books.number_cache.empty());
    EXPECT_EQ(a.books.next_number(a.vtype("Sales")), "1");
    a.books.close();
    EXPECT_TRUE(a.books.number_cache.empty());
}

// A number of only spaces counts as blank and is replaced by the next automatic number.
TEST(VoucherNumbers, BlankAndTypedNumbersAndAlteration) {
    Vouchers f;
    Voucher blank = f.cash_sale();
    blank.number = "   ";
    f.books.save_voucher(blank);
    EXPECT_EQ(blank.number, "1");

    Voucher typed = f.cash_sale();
    typed.number = "  12";
    f.books.save_voucher(typed);
    // A typed number keeps its surrounding spaces in storage, yet "12" and "12\t" are still
    // refused as duplicates of "  12", so the duplicate check ignores surrounding whitespace. The
    // messages echo the number as it was typed.
    EXPECT_EQ(f.books.load_voucher(typed.id).number, "  12");  // stored as typed
    Voucher same = f.cash_sale();
    same.number = "12";
    EXPECT_EQ(error_of([&] { f.books.save_voucher(same); }), "Duplicate voucher number '12' for Sales");
    Voucher trailing = f.cash_sale();
    trailing.number = "12\t";
    EXPECT_EQ(error_of([&] { f.books.save_voucher(trailing); }), "Duplicate voucher number '12\t' for Sales");

    // Altering with the number cleared keeps the stored number under automatic numbering.
    Voucher alter = f.books.load_voucher(blank.id);
    alter.number = "";
    alter.narration = "changed";
    f.books.save_voucher(alter);
    EXPECT_EQ(f.books.load_voucher(blank.id).number, "1");

    // Manual numbering: required when duplicates are prevented, else saved without number.
    f.set_type("Sales", "numbering='Manual'");
    Voucher manual = f.books.load_voucher(blank.id);
    manual.number = "";
    EXPECT_EQ(error_of([&] { f.books.save_voucher(manual); }), "Voucher number is required");
    f.set_type("Sales", "numbering='Manual', prevent_dup=0");
    f.books.save_voucher(manual);
    EXPECT_EQ(f.books.load_voucher(blank.id).number, "");
}

// Calls validate_voucher on each case without saving and compares the exact message, with an empty
// string meaning accepted. Each failing case is built to break one rule. Sales is set to manual
// numbering, so the sale helper supplies the number "S1".
TEST(VoucherChecks, EveryRuleWithItsMessage) {
    Vouchers f;
    f.set_type("Sales", "numbering='Manual'");
    auto sale = [&](std::vector<E> entries) {
        Voucher v = f.voucher("Sales", 20260415, std::move(entries));
        v.number = "S1";
        return v;
    };
    // Stock vouchers start with no ledger entries and take Mehta & Sons as party, so only the
    // inventory rules can fail unless a case clears the party.
    auto stock = [&](const std::string& type, std::vector<InvLine> lines) {
        Voucher v = f.voucher(type, 20260415, {});
        v.inv = std::move(lines);
        v.party = f.mehta;
        return v;
    };
    // src and dst differ only in role, 1 and 2, which the stock journal and manufacturing rules
    // below look at.
    InvLine src = f.line(f.rice, 1, 10, 1000);
    src.role = 1;
    InvLine dst = src;
    dst.role = 2;
    InvLine neg = f.line(f.rice, -1, 10, -1000);
    InvLine nobatch = f.line(f.oil, 1, 10, 1000);
    // Amounts are in hundredths, so the bills 30000 + 10000 = 40000 show as 400.00 against the
    // entry's 500.00.
    E billed = f.entry(f.mehta, 50000);
    billed.bills = {BillAlloc{0, "New Ref", "B1", 0, 30000}, BillAlloc{0, "New Ref", "B2", 0, 10000}};
    E blank_bill = f.entry(f.mehta, 50000);
    blank_bill.bills = {BillAlloc{0, "New Ref", "  ", 0, 50000}};
    E on_account = f.entry(f.mehta, 50000);
    on_account.bills = {BillAlloc{0, "On Account", "", 0, 50000}};
    E cc_bad = f.entry(f.rent, 100);
    cc_bad.ccs = {CcAlloc{999, 100}};
    E cc_short = f.entry(f.rent, 100);
    cc_short.ccs = {CcAlloc{f.north, 60}};
    // The item lines add up to 100000, the absolute value of the credit of -100000, so this entry
    // passes. In items_bad the lines add up to 90000, so it fails.
    E items_ok = f.entry(f.sales, -100000);
    items_ok.inv = {f.line(f.rice, 6, 100, 60000), f.line(f.rice, 4, 100, 40000)};
    E items_bad = f.entry(f.sales, -100000);
    items_bad.inv = {f.line(f.rice, 6, 100, 60000), f.line(f.rice, 3, 100, 30000)};

    struct Case {
        const char* what;
        Voucher v;
        std::string message;
    };
    std::vector<Case> cases;
    {
        Voucher v = sale({f.entry(f.cash, 1), f.entry(f.sales, -1)});
        v.vtype = 9999;
        cases.push_back({"type", v, "Select a voucher type"});
    }
    {
        Voucher v = sale({f.entry(f.cash, 1), f.entry(f.sales, -1)});
        v.date = 20260231;
        cases.push_back({"date", v, "Invalid voucher date"});
    }
    {
        Voucher v = sale({f.entry(f.cash, 1), f.entry(f.sales, -1)});
        // The company's books begin on 1-Apr-26, so 31 March is refused while 15 April passes.
        v.date = 20260331;
        cases.push_back({"books beginning", v, "Date is before books beginning (1-Apr-26)"});
    }
    {
        Voucher v = sale({f.entry(f.cash, 1), f.entry(f.sales, -1)});
        v.ref_date = 20260416;
        cases.push_back({"ref date", v, "Reference date cannot be after voucher date"});
    }
    {
        Voucher v = sale({f.entry(f.cash, 1), f.entry(f.sales, -1)});
        v.number = " ";
        cases.push_back({"manual number", v, "Voucher number is required"});
    }
    // This single entry also names an unknown ledger, yet the entry-count message is the one
    // returned, so that check runs first.
    cases.push_back({"one entry", sale({f.entry(999, 1)}), "A voucher needs at least two ledger entries"});
    cases.push_back({"ledger", sale({f.entry(f.cash, 1), f.entry(999, -1)}), "Ledger not found"});
    cases.push_back({"item total", sale({f.entry(f.cash, 100000), items_bad}),
                     "Item total does not match ledger amount for Sales"});
    cases.push_back({"bills", sale({billed, f.entry(f.sales, -50000)}),
                     "Bill-wise allocation of Mehta & Sons (400.00 Dr) must equal 500.00 Dr"});
    {
        // A credit reads with its side, never "((-)400.00)".
        E credited = f.entry(f.mehta, -30000);
        credited.bills = {BillAlloc{0, "Agst Ref", "B1", 0, -40000}};
        cases.push_back({"credit bills", sale({f.entry(f.cash, 30000), credited}),
                         "Bill-wise allocation of Mehta & Sons (400.00 Cr) must equal 300.00 Cr"});
    }
    cases.push_back({"bill name", sale({blank_bill, f.entry(f.sales, -50000)}), "Bill name is required for Mehta & Sons"});
    cases.push_back({"cost centre", sale({cc_bad, f.entry(f.cash, -100)}), "Cost centre not found"});
    cases.push_back({"cost centre sum", sale({cc_short, f.entry(f.cash, -100)}),
                     "Cost centre allocation of Rent must equal the ledger amount"});
    // 100 debit against 90 credit leaves a difference of 10 hundredths, shown as 0.10.
    cases.push_back({"totals", sale({f.entry(f.cash, 100), f.entry(f.sales, -90)}),
                     "Debit and Credit totals do not match (difference 0.10)"});
    {
        Voucher v = f.voucher("Contra", 20260415, {f.entry(f.cash, 100), f.entry(f.mehta, -100)});
        cases.push_back({"contra", v, "Contra can only use Cash/Bank ledgers (Mehta & Sons is not)"});
    }
    cases.push_back({"no items", stock("Delivery Note", {}), "Enter at least one stock item"});
    cases.push_back({"item", stock("Delivery Note", {f.line(999, 1, 1, 100)}), "Stock item not found"});
    {
        InvLine l = f.line(f.rice, 1, 1, 100);
        l.godown = 999;
        cases.push_back({"godown", stock("Delivery Note", {l}), "Godown not found"});
    }
    // The same negative line gives a different message for Physical Stock than for Delivery Note.
    cases.push_back({"counted", stock("Physical Stock", {neg}), "Counted quantity cannot be negative"});
    cases.push_back({"negative", stock("Delivery Note", {neg}), "Quantity cannot be negative for Rice"});
    cases.push_back({"role", stock("Stock Journal", {f.line(f.rice, 1, 1, 100)}),
                     "Stock journal lines must be source or destination"});
    cases.push_back({"batch", stock("Delivery Note", {nobatch}), "Batch is required for Oil"});
    cases.push_back({"manufacture", stock("Manufacturing Journal", {src}),
                     "Manufacturing needs both components (source) and product (destination)"});
    {
        Voucher v = stock("Delivery Note", {f.line(f.rice, 1, 1, 100)});
        v.party = 0;
        cases.push_back({"party", v, "Party A/c name is required"});
    }
    // And the ones that pass.
    cases.push_back({"item total by absolute value", sale({f.entry(f.cash, 100000), items_ok}), ""});
    cases.push_back({"on account bill without name", sale({on_account, f.entry(f.sales, -50000)}), ""});
    cases.push_back({"stock journal with sources only", stock("Stock Journal", {src}), ""});
    cases.push_back({"order without batch", stock("Sales Order", {nobatch}), ""});
    cases.push_back({"manufacture with both", stock("Manufacturing Journal", {src, dst}), ""});
    {
        Voucher v = sale({f.entry(f.cash, 1), f.entry(f.sales, -1)});
        v.ref_date = 20260415;
        cases.push_back({"ref date equal", v, ""});
    }
    {
        // A group created under Bank Accounts makes HDFC count as a bank ledger for Contra, so the
        // check follows the group parents instead of only the direct group.
        Group sub;
        sub.name = "Current Accounts";
        sub.parent = f.group("Bank Accounts");
        f.books.save_group(sub);
        int64_t hdfc = f.ledger("HDFC", "Current Accounts");
        cases.push_back({"contra via a bank sub-group",
                         f.voucher("Contra", 20260415, {f.entry(f.cash, 100), f.entry(hdfc, -100)}), ""});
    }
    for (const Case& c : cases) EXPECT_EQ(f.books.validate_voucher(c.v), c.message) << c.what;
}

// While importing, the books-beginning date, missing stock lines and a missing party are allowed.
// The totals, ledger and item checks still apply: 100 against -50 gives a difference of 0.50.
TEST(VoucherChecks, ImportingRelaxesTheRules) {
    Vouchers f;
    f.books.importing = true;
    Voucher v = f.voucher("Sales", 20250101, {f.entry(f.cash, 100), f.entry(f.sales, -100)});  // before books
    EXPECT_EQ(f.books.validate_voucher(v), "");
    v.entries[1].amount = -50;
    EXPECT_EQ(f.books.validate_voucher(v), "Debit and Credit totals do not match (difference 0.50)");
    v.entries = {f.entry(999, 0)};
    EXPECT_EQ(f.books.validate_voucher(v), "Ledger not found");
    Voucher s = f.voucher("Delivery Note", 20260415, {});
    EXPECT_EQ(f.books.validate_voucher(s), "");  // no lines, no party: allowed while importing
    s.inv = {f.line(999, 1, 1, 1)};
    EXPECT_EQ(f.books.validate_voucher(s), "Stock item not found");
}

// Saves a voucher that sets nearly every field, reloads it and compares field by field, then
// alters it to check that the lines are replaced, not added.
TEST(VoucherSave, RoundTripKeepsEveryField) {
    Vouchers f;
    Godown back;
    back.name = "Back Store";
    f.books.save_godown(back);

    Voucher v = f.voucher("Sales", 20260420, {});
    v.ref_no = "PO-19";
    v.ref_date = 20260418;
    v.party = f.mehta;
    v.narration = "Sold on credit";
    v.ship_name = "Mehta Godown";
    v.ship_addr = "12 Station Road";
    v.ship_state = "Gujarat";
    v.ship_gstin = "24ABCDE1234F1Z5";
    v.rcm = true;
    // The surrounding spaces are trimmed on save, as the reload expects "07AAACE1234F1ZQ".
    v.eco = "  07AAACE1234F1ZQ ";
    v.addl_pct = 2.5;
    E party = f.entry(f.mehta, 118000);
    party.bills = {BillAlloc{0, "New Ref", "INV-1", 20260520, 100000}, BillAlloc{0, "Agst Ref", "OLD-3", 0, 18000}};
    E sale = f.entry(f.sales, -100000);
    InvLine l1 = f.line(f.rice, 10.5, 40, 42000);
    l1.godown = back.id;
    l1.disc = 5;
    l1.descr = "Basmati";
    InvLine l2 = f.line(f.oil, 4, 140, 58000);
    l2.batch = "B-77";
    l2.mfg = 20260101;
    l2.expiry = 20270101;
    sale.inv = {l1, l2};
    E rent = f.entry(f.rent, -18000);
    rent.ccs = {CcAlloc{f.north, -18000}};
    v.entries = {party, sale, rent};
    // A line attached to the voucher itself, not to an entry, is stored in the same inv table as
    // the entry lines.
    InvLine own = f.line(f.rice, 1, 0, 0);
    own.order_no = "SO-1";
    v.inv = {own};

    f.books.save_voucher(v);
    Voucher r = f.books.load_voucher(v.id);
    EXPECT_EQ(r.id, v.id);
    EXPECT_EQ(r.vtype, v.vtype);
    EXPECT_EQ(r.number, "1");
    EXPECT_EQ(r.date, 20260420);
    EXPECT_EQ(r.ref_no, "PO-19");
    EXPECT_EQ(r.ref_date, 20260418);
    EXPECT_EQ(r.party, f.mehta);
    EXPECT_EQ(r.narration, "Sold on credit");
    EXPECT_FALSE(r.optional || r.postdated || r.cancelled);
    EXPECT_DOUBLE_EQ(r.addl_pct, 2.5);
    EXPECT_EQ(r.ship_name, "Mehta Godown");
    EXPECT_EQ(r.ship_addr, "12 Station Road");
    EXPECT_EQ(r.ship_state, "Gujarat");
    EXPECT_EQ(r.ship_gstin, "24ABCDE1234F1Z5");
    EXPECT_TRUE(r.rcm);
    EXPECT_EQ(r.eco, "07AAACE1234F1ZQ");
    // The created stamp is 19 characters long, and a voucher never altered has an empty altered
    // stamp.
    EXPECT_EQ(r.created.size(), 19u);
    EXPECT_EQ(r.altered, "");
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].ledger, f.mehta);
    ASSERT_EQ(r.entries[0].bills.size(), 2u);
    EXPECT_EQ(r.entries[0].bills[0].kind, "New Ref");
    EXPECT_EQ(r.entries[0].bills[0].name, "INV-1");
    EXPECT_EQ(r.entries[0].bills[0].due, 20260520);
    EXPECT_EQ(r.entries[0].bills[1].amount, 18000);
    ASSERT_EQ(r.entries[1].inv.size(), 2u);
    const InvLine& g1 = r.entries[1].inv[0];
    EXPECT_EQ(g1.item, f.rice);
    EXPECT_EQ(g1.godown, back.id);
    EXPECT_DOUBLE_EQ(g1.qty, 10.5);
    EXPECT_DOUBLE_EQ(g1.rate, 40);
    EXPECT_DOUBLE_EQ(g1.disc, 5);
    EXPECT_EQ(g1.amount, 42000);
    EXPECT_EQ(g1.descr, "Basmati");
    const InvLine& g2 = r.entries[1].inv[1];
    EXPECT_EQ(g2.batch, "B-77");
    EXPECT_EQ(g2.mfg, 20260101);
    EXPECT_EQ(g2.expiry, 20270101);
    ASSERT_EQ(r.entries[2].ccs.size(), 1u);
    EXPECT_EQ(r.entries[2].ccs[0].cc, f.north);
    EXPECT_EQ(r.entries[2].ccs[0].amount, -18000);
    ASSERT_EQ(r.inv.size(), 1u);
    EXPECT_EQ(r.inv[0].order_no, "SO-1");
    // The seq column runs 0, 1, 2 across the two entry lines and the voucher's own line, so
    // inventory lines are numbered per voucher.
    EXPECT_EQ(f.strings("SELECT group_concat(seq) FROM (SELECT seq FROM inv WHERE voucher=" + std::to_string(v.id) +
                        " ORDER BY seq)"),
              Names{"0,1,2"});
    // A Sales voucher is stored with posting set to 1. Delivery notes and memoranda below get 0.
    EXPECT_EQ(f.count("SELECT posting FROM vouchers WHERE id=" + std::to_string(v.id)), 1);

    // Altering replaces the lines and stamps the time.
    r.entries[2].ccs.clear();
    r.narration = "Altered";
    f.books.save_voucher(r);
    Voucher again = f.books.load_voucher(v.id);
    EXPECT_EQ(again.narration, "Altered");
    EXPECT_TRUE(again.entries[2].ccs.empty());
    EXPECT_EQ(again.altered.size(), 19u);
    // Only three entry rows remain after the alteration, so a save of an existing voucher deletes
    // its old lines before writing the new ones.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM entries"), 3);
    EXPECT_EQ(f.strings("SELECT action||'|'||name||'|'||info FROM history WHERE kind='Voucher' ORDER BY id"),
              (Names{"Created|Sales No. 1|20-Apr-26  Mehta & Sons", "Altered|Sales No. 1|20-Apr-26  Mehta & Sons"}));
    EXPECT_EQ(error_of([&] { f.books.load_voucher(99999); }), "Voucher not found");
}

TEST(VoucherSave, DefaultBillsTrackingNumbersAndPosting) {
    Vouchers f;
    // A receipt from a bill-wise party without allocations gets one default "On Account" bill for
    // the credit of -5000, due 30 days after the date by the party's credit period.
    Voucher receipt = f.voucher("Receipt", 20260415, {f.entry(f.cash, 5000), f.entry(f.mehta, -5000)});
    f.books.save_voucher(receipt);
    EXPECT_EQ(f.strings("SELECT kind||'|'||name||'|'||due||'|'||amount FROM bills"), Names{"On Account||20260515|-5000"});

    // For a sale to the party, the default bill is a "New Ref" named after ref_no, dated with the
    // voucher and due 30 days later.
    Voucher sale = f.voucher("Sales", 20260415, {f.entry(f.mehta, 9000), f.entry(f.sales, -9000)});
    sale.ref_no = "INV-7";
    f.books.save_voucher(sale);
    EXPECT_EQ(f.strings("SELECT kind||'|'||name||'|'||date||'|'||due FROM bills WHERE voucher=" +
                        std::to_string(sale.id)),
              Names{"New Ref|INV-7|20260415|20260515"});

    // The Tally import makes no default bills and writes no history.
    const int64_t history = f.count("SELECT COUNT(*) FROM history");
    // importing is switched back off right after the save, so the checks on bills and history
    // below see only what the import left.
    f.books.importing = true;
    Voucher imported = f.voucher("Sales", 20260415, {f.entry(f.mehta, 100), f.entry(f.sales, -100)});
    f.books.save_voucher(imported);
    f.books.importing = false;
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM bills WHERE voucher=" + std::to_string(imported.id)), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM history"), history);

    Voucher dn = f.voucher("Delivery Note", 20260416, {});
    dn.party = f.mehta;
    dn.number = "DN/5";
    InvLine l = f.line(f.rice, 2, 40, 8000);
    // The tracking number typed on the line is overwritten: both lines of the delivery note take
    // the voucher's number, "DN/5".
    l.tracking_no = "something else";
    dn.inv = {l, l};
    f.books.save_voucher(dn);
    EXPECT_EQ(f.strings("SELECT tracking_no FROM inv WHERE voucher=" + std::to_string(dn.id)), (Names{"DN/5", "DN/5"}));
    EXPECT_EQ(f.count("SELECT posting FROM vouchers WHERE id=" + std::to_string(dn.id)), 0);

    Voucher memo = f.voucher("Memorandum", 20260416, {f.entry(f.cash, 1), f.entry(f.rent, -1)});
    f.books.save_voucher(memo);
    EXPECT_EQ(f.count("SELECT posting FROM vouchers WHERE id=" + std::to_string(memo.id)), 0);
    // The caption joins the type, "No." and the number, then the date in d-Mon-yy form, then the
    // party when there is one, with two spaces between parts.
    EXPECT_EQ(f.books.voucher_caption(memo.id), "Memorandum No. 1  16-Apr-26");
    EXPECT_EQ(f.books.voucher_caption(dn.id), "Delivery Note No. DN/5  16-Apr-26  Mehta & Sons");
}

// Neither a refusal by the permission hook nor a database error part-way through the lines may
// leave a voucher, an entry or a history line behind.
TEST(VoucherSave, AFailedSaveWritesNothing) {
    Vouchers f;
    const int64_t before = f.count("SELECT COUNT(*) FROM vouchers");
    // Refused by the permission hook.
    f.books.permission_hook = [](const std::string& right) {
        if (right == "enter_vouchers") throw std::runtime_error("Not allowed to enter vouchers");
    };
    Voucher v = f.cash_sale();
    EXPECT_EQ(error_of([&] { f.books.save_voucher(v); }), "Not allowed to enter vouchers");
    f.books.permission_hook = nullptr;
    // Refused by the database half-way through the lines.
    sql_check(f.books.db.handle, "CREATE TRIGGER no_cc BEFORE INSERT ON cc_allocs BEGIN SELECT RAISE(ABORT,'disk full'); END");
    Voucher w = f.voucher("Journal", 20260415, {f.entry(f.rent, 100), f.entry(f.cash, -100)});
    w.entries[0].ccs = {CcAlloc{f.north, 100}};
    EXPECT_EQ(error_of([&] { f.books.save_voucher(w); }), "step: disk full");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), before);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM entries"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM history WHERE kind='Voucher'"), 0);
    // A damaged history table does not stop a voucher.
    sql_check(f.books.db.handle, "DROP TRIGGER no_cc; DROP TABLE history");
    Voucher ok = f.cash_sale();
    EXPECT_GT(f.books.save_voucher(ok), 0);
}

// Journal v carries a bill and a cost centre allocation, and sale c carries neither, so after v is
// deleted, the bills and cc_allocs tables must both be empty.
TEST(VoucherChanges, DeleteAndCancel) {
    Vouchers f;
    Voucher v = f.voucher("Journal", 20260415, {f.entry(f.rent, 100), f.entry(f.mehta, -100)});
    v.entries[0].ccs = {CcAlloc{f.north, 100}};
    v.entries[1].bills = {BillAlloc{0, "New Ref", "J1", 0, -100}};
    f.books.save_voucher(v);
    Voucher c = f.cash_sale();
    f.books.save_voucher(c);
    EXPECT_EQ(f.books.ledger_voucher_count(f.cash), 1);
    EXPECT_EQ(f.books.ledger_voucher_count(f.mehta), 1);

    // Cancelling marks the voucher and stamps altered, yet its ledgers still count it.
    f.books.cancel_voucher(c.id);
    Voucher cancelled = f.books.load_voucher(c.id);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.altered.size(), 19u);
    EXPECT_EQ(f.books.ledger_voucher_count(f.cash), 1);  // still counted here

    f.books.delete_voucher(v.id);
    EXPECT_EQ(f.count("SELECT (SELECT COUNT(*) FROM entries WHERE voucher=" + std::to_string(v.id) +
                      ")+(SELECT COUNT(*) FROM bills)+(SELECT COUNT(*) FROM cc_allocs)"),
              0);
    EXPECT_EQ(f.books.voucher_caption(v.id), "");
    EXPECT_EQ(f.strings("SELECT action||'|'||name FROM history WHERE kind='Voucher' AND action<>'Created' ORDER BY id"),
              (Names{"Cancelled|Sales No. 1  15-Apr-26", "Deleted|Journal No. 1  15-Apr-26"}));

    // An unknown voucher is reported, and leaves no history line behind.
    const int64_t lines = f.count("SELECT COUNT(*) FROM history");
    // A second delete of the same id, and a cancel of an unknown id, report "Voucher not found"
    // and add no history line.
    EXPECT_EQ(error_of([&] { f.books.delete_voucher(v.id); }), "Voucher not found");
    EXPECT_EQ(error_of([&] { f.books.cancel_voucher(4242); }), "Voucher not found");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM history"), lines);

    f.books.permission_hook = [](const std::string& right) {
        if (right == "delete_vouchers") throw std::runtime_error("Not allowed to delete");
    };
    // The hook refuses the delete of c, so c is the one voucher left.
    EXPECT_EQ(error_of([&] { f.books.delete_voucher(c.id); }), "Not allowed to delete");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 1);
}

TEST(VoucherChanges, BulkDeleteInStepsAndCancel) {
    Vouchers f;
    std::vector<int64_t> ids;
    {
        // The 450 saves share one transaction with quiet set, and quiet is reset before the
        // commit.
        Tx tx(f.books.db);
        f.books.quiet = true;
        for (int i = 0; i < 450; ++i) {
            Voucher v = f.cash_sale(100 + i);
            ids.push_back(f.books.save_voucher(v));
        }
        f.books.quiet = false;
        tx.commit();
    }
    {
        // BulkDelete opens a stepwise write as soon as it is built. cancel after one step of 200
        // rolls everything back and closes the write, so all 450 remain and no deletion is logged.
        BulkDelete run(f.books, ids);
        EXPECT_TRUE(f.books.step_write_open);
        EXPECT_TRUE(run.step(200));
        EXPECT_EQ(run.next, 200u);
        run.cancel();
        EXPECT_FALSE(f.books.step_write_open);
    }
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 450);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM history WHERE action='Deleted'"), 0);
    {
        BulkDelete run(f.books, ids);
        // The steps cover 0–200, 200–400 and 400–450. step returns true while vouchers remain and
        // false once done, and again if called after that. Finishing closes the write and logs one
        // history line for all 450.
        EXPECT_TRUE(run.step(200));
        EXPECT_TRUE(run.step(200));
        EXPECT_FALSE(run.step(200));
        EXPECT_FALSE(run.step(200));
        EXPECT_FALSE(f.books.step_write_open);
    }
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(f.strings("SELECT name||'|'||info FROM history WHERE action='Deleted'"),
              Names{"450 vouchers|selected in a register"});
    {
        Voucher v = f.cash_sale();
        f.books.save_voucher(v);
        // A BulkDelete that goes out of scope before finishing rolls back, so the freshly saved
        // voucher survives.
        BulkDelete run(f.books, {v.id});
    }  // destroyed before its end: rolled back
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 1);
    EXPECT_FALSE(f.books.step_write_open);
}

// Every sale here gets a default "New Ref" bill named after its number, which renumbering must
// rename along with the number.
TEST(VoucherChanges, RenumberKeepsNumericPartsAndTheirBills) {
    Vouchers f;
    f.set_type("Sales", "numbering='Manual'");
    auto sale = [&](const std::string& number, int32_t date) {
        Voucher v = f.voucher("Sales", date, {f.entry(f.mehta, 1000), f.entry(f.sales, -1000)});
        v.number = number;
        f.books.save_voucher(v);  // a default "New Ref" bill named after the number
        return v.id;
    };
    int64_t s7 = sale("S-7", 20260410);
    sale("S-12", 20260411);
    sale("7-old", 20260412);
    int64_t x3 = sale("X-3", 20260413);
    Voucher receipt = f.voucher("Receipt", 20260420, {f.entry(f.cash, 1000), f.entry(f.mehta, -1000)});
    // This receipt settles S-7 against the same party, so its bill is renamed too.
    receipt.entries[1].bills = {BillAlloc{0, "Agst Ref", "S-7", 0, -1000}};
    f.books.save_voucher(receipt);
    // Another voucher that mentions "S-7" as an order and an unrelated bill of that name.
    Voucher other = f.voucher("Purchase", 20260421, {f.entry(f.purchase, 500), f.entry(f.cash, -500)});
    other.entries[0].inv = {f.line(f.rice, 1, 5, 500)};
    other.entries[0].inv[0].order_no = "S-7";
    f.books.save_voucher(other);
    int64_t vendor = f.ledger("Vendor", "Sundry Creditors", true);
    Voucher bill = f.voucher("Journal", 20260422, {f.entry(f.rent, 700), f.entry(vendor, -700)});
    bill.entries[1].bills = {BillAlloc{0, "New Ref", "S-7", 0, -700}};
    f.books.save_voucher(bill);

    f.set_type("Sales", "prefix='INV/', width=3");
    // Only numbers of the form "S-" plus digits are converted: 7 and 12 become "INV/007" and
    // "INV/012" under the type's new prefix and width 3. "7-old" and "X-3" do not match the old
    // prefix and keep their numbers.
    EXPECT_EQ(f.books.renumber(f.vtype("Sales"), "S-", ""), 2);
    EXPECT_EQ(f.strings("SELECT number FROM vouchers WHERE vtype=" + std::to_string(f.vtype("Sales")) + " ORDER BY id"),
              (Names{"INV/007", "INV/012", "7-old", "X-3"}));
    EXPECT_EQ(f.strings("SELECT name FROM bills WHERE voucher=" + std::to_string(s7)), Names{"INV/007"});
    EXPECT_EQ(f.strings("SELECT name FROM bills WHERE voucher=" + std::to_string(receipt.id)), Names{"INV/007"});
    EXPECT_EQ(f.strings("SELECT name FROM bills WHERE voucher=" + std::to_string(bill.id)), Names{"S-7"});
    EXPECT_EQ(f.strings("SELECT order_no FROM inv WHERE voucher=" + std::to_string(other.id)), Names{"S-7"});
    EXPECT_EQ(f.strings("SELECT info FROM history WHERE action='Renumbered'"),
              Names{"2 voucher(s) to prefix 'INV/' suffix ''"});
    EXPECT_EQ(f.books.load_voucher(x3).number, "X-3");

    // When nothing changes, renumber returns 0, yet it still writes a "Renumbered" history line,
    // which makes two in all.
    EXPECT_EQ(f.books.renumber(f.vtype("Sales"), "INV/", ""), 0);  // nothing changes: still a line
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM history WHERE action='Renumbered'"), 2);
}

// With an empty prefix, S-7 would become "7", which another Sales voucher already has. The whole
// renumbering is refused and both numbers stay as they were.
TEST(VoucherChanges, RenumberRefusesToMakeTwoVouchersShareANumber) {
    Vouchers f;
    f.set_type("Sales", "numbering='Manual'");
    for (const char* n : {"S-7", "7"}) {
        Voucher v = f.cash_sale();
        v.number = n;
        f.books.save_voucher(v);
    }
    f.set_type("Sales", "prefix=''");
    EXPECT_EQ(error_of([&] { f.books.renumber(f.vtype("Sales"), "S-", ""); }),
              "Renumbering would give two Sales vouchers the number '7'");
    EXPECT_EQ(f.strings("SELECT number FROM vouchers ORDER BY id"), (Names{"S-7", "7"}));
}

}  // namespace

}  // namespace books_vouchers_test
