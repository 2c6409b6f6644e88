// Documents built for upload: references by uid, exact numbers, only valid JSON, the outbox
// read in order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/sync_outbox.h"
#include "online/sync_documents.h"
#include "tests/support/company_fixture.h"

namespace sync_documents_test {

namespace {

// Clearing the outbox in the constructor means each test's batch holds only what that test's own
// edits queue after setup.
struct Docs : ::testing::Test, CompanyFixture {
    Docs() { docsync::clear_outbox(books.db); }

    // Answers an empty string when no row has that id; the table name is pasted into the SQL, so
    // callers pass only literal table names.
    std::string uid(const std::string& table, int64_t id) {
        Stmt s(books.db, ("SELECT uid FROM " + table + " WHERE id=?").c_str());
        s.bind(id);
        return s.step() ? column_text(s.stmt, 0) : "";
    }
    // A fresh IdCache per call, so nothing resolved for one document carries into the next; a
    // false from build_doc records a test failure but the test goes on with whatever out holds.
    Json doc(const std::string& kind, const std::string& doc_uid) {
        docsync::IdCache cache(books.db);
        Json out;
        EXPECT_TRUE(docsync::build_doc(books.db, cache, kind, doc_uid, out));
        return out;
    }
    // Tests compare the exact serialized text, so number formatting and key order are checked as
    // well as values.
    static std::string text(const Json& j) {
        std::string out;
        j.dump(out);
        return out;
    }
    void exec(const std::string& sql) { sql_check(books.db.handle, sql.c_str()); }
};

TEST_F(Docs, EmptyOutboxGivesEmptyBatch) {
    // Starts at 99 to show that an empty outbox resets last to 0 rather than leaving it alone.
    int64_t last = 99;
    EXPECT_TRUE(docsync::take_batch(books.db, 200, last).empty());
    EXPECT_EQ(last, 0);
}

// Six rows are queued: two ledgers, three written by hand and one setting. Four come out: Ravi,
// Mehta, the 'never-here' deletion and gstin. 'gone-meanwhile' is skipped because its row is
// absent and it is not a deletion, and 'widget' is skipped as an unknown kind.
TEST_F(Docs, BatchFollowsOutboxSkippingRowsThatAreGoneAndStopsAtTheLimit) {
    const int64_t a = ledger("Ravi Traders", "Sundry Debtors");
    ledger("Mehta Stores", "Sundry Debtors");
    exec("INSERT INTO sync_outbox(kind,uid,deleted) VALUES('ledger','never-here',1)");
    exec("INSERT INTO sync_outbox(kind,uid,deleted) VALUES('ledger','gone-meanwhile',0)");
    exec("INSERT INTO sync_outbox(kind,uid,deleted) VALUES('widget','x',0)");
    books.set_meta("gstin", "27AAAAA0000A1Z5");

    int64_t last = 0;
    auto batch = docsync::take_batch(books.db, 200, last);
    ASSERT_EQ(batch.size(), 4u);
    EXPECT_EQ(batch[0].uid, uid("ledgers", a));
    EXPECT_EQ(batch[0].data.get("name").text, "Ravi Traders");
    EXPECT_EQ(batch[0].rev, 0);
    // A deletion goes up with an empty object even when no such row was ever here.
    EXPECT_TRUE(batch[2].deleted);
    EXPECT_EQ(text(batch[2].data), "{}");
    EXPECT_EQ(batch[3].kind, "setting");
    EXPECT_EQ(batch[3].uid, "gstin");
    EXPECT_EQ(text(batch[3].data), R"({"value":"27AAAAA0000A1Z5"})");
    // Skipped entries still count, so dropping the sent batch removes them.
    EXPECT_EQ(last, count("SELECT MAX(id) FROM sync_outbox"));
    docsync::drop_sent(books.db, last);
    EXPECT_EQ(docsync::outbox_count(books.db), 0);

    // Three new ledgers against a limit of 2: the batch holds A1 and A2 in outbox order, and A3
    // waits for the next take.
    ledger("A1", "Sundry Debtors");
    ledger("A2", "Sundry Debtors");
    ledger("A3", "Sundry Debtors");
    batch = docsync::take_batch(books.db, 2, last);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1].data.get("name").text, "A2");
}

// Every reference is checked to leave as a uid. A primary group's parent is an empty string rather
// than null, and built-in groups answer uids of the form "sys-g-" plus the lowercased name.
TEST_F(Docs, ReferencesTravelAsUidsNeverAsLocalIds) {
    Group g;
    g.name = "Branch Debtors";
    g.parent = group("Sundry Debtors");
    g.nature = 'A';
    g.id = books.save_group(g);
    const int64_t l = ledger("Ravi Traders", "Branch Debtors");
    Json top = doc("group", uid("groups", group("Capital Account")));
    EXPECT_EQ(top.get("parent").kind, Json::String);
    EXPECT_EQ(top.get("parent").text, "");  // a primary group
    EXPECT_EQ(doc("group", uid("groups", g.id)).get("parent").text, "sys-g-sundry debtors");
    Json led = doc("ledger", uid("ledgers", l));
    EXPECT_EQ(led.get("grp").text, uid("groups", g.id));
    // The local id and the uid come back as Null kind: the document's own uid travels in Doc.uid,
    // not inside the data.
    EXPECT_EQ(led.get("id").kind, Json::Null);
    EXPECT_EQ(led.get("uid").kind, Json::Null);
    EXPECT_EQ(led.get("payhead_payable").text, "");  // owed nowhere
    // A pay head names the ledger its employer's contribution is owed to.
    Ledger head;
    head.name = "Employer PF";
    head.grp = group("Indirect Expenses");
    head.payhead_type = "Employer's Statutory Contributions";
    head.payhead_payable = l;
    const int64_t h = books.save_ledger(head);
    EXPECT_EQ(doc("ledger", uid("ledgers", h)).get("payhead_payable").text, uid("ledgers", l));
}

// Each case writes a raw SQL value and checks the exact JSON text. Reals print in shortest
// round-trip form (5.0 becomes 5, 0.1+0.2 becomes 0.30000000000000004), blobs become {"blob":
// hex], and text that is not valid UTF-8 becomes {"bytes": hex}.
TEST_F(Docs, ValuesKeepTheirStoredTypeAndReadBackExactly) {
    const int64_t l = ledger("Ravi Traders", "Sundry Debtors");
    struct Case {
        const char* column;
        const char* sql_value;
        const char* json;
    } cases[] = {
        {"int_rate", "0.1", "0.1"},
        {"int_rate", "5.0", "5"},
        {"int_rate", "1e20", "1e+20"},
        {"int_rate", "0.1+0.2", "0.30000000000000004"},
        {"opening", "-250", "-250"},
        {"pan", "'007'", "\"007\""},
        {"phone", "NULL", "null"},
        {"address", "x'00ff'", "{\"blob\":\"00ff\"}"},
        {"email", "CAST(x'41ff42' AS TEXT)", "{\"bytes\":\"41ff42\"}"},
        {"state", "'Tamil Nadu \"South\"'", "\"Tamil Nadu \\\"South\\\"\""},
    };
    // The cases run in order on one ledger. int_rate's last case is 0.1+0.2 and no later case
    // touches int_rate, so the check after the loop still reads that sum.
    for (const Case& c : cases) {
        exec(std::string("UPDATE ledgers SET ") + c.column + "=" + c.sql_value + " WHERE id=" + std::to_string(l));
        Json d = doc("ledger", uid("ledgers", l));
        EXPECT_EQ(text(d.get(c.column)), c.json) << c.column << " = " << c.sql_value;
        // The whole document is valid JSON.
        EXPECT_NO_THROW(Json::parse(text(d))) << c.sql_value;
    }
    // Parsing the text back gives the same double as 0.1 + 0.2, so nothing is lost on the round
    // trip.
    EXPECT_EQ(std::stod(doc("ledger", uid("ledgers", l)).get("int_rate").text), 0.1 + 0.2);
}

// take_batch throws while building the document instead of writing a non-finite number into the
// JSON.
TEST_F(Docs, InfinityFailsTheBatchNamingTheDocument) {
    const int64_t l = ledger("Ravi Traders", "Sundry Debtors");
    Stmt s(books.db, "UPDATE ledgers SET int_rate=? WHERE id=?");
    s.bind(std::numeric_limits<double>::infinity()).bind(l);
    s.run();
    int64_t last = 0;
    try {
        docsync::take_batch(books.db, 200, last);
        FAIL() << "infinity was written";
    } catch (const std::runtime_error& e) {
        // Named for the user by its kind and name, never by its uid.
        EXPECT_EQ(std::string(e.what()), "Cannot upload Ledger Ravi Traders: the value of int_rate is not a finite number");
    }
    // Only drop_sent removes outbox rows, so the ledger's row stays queued after the failed take.
    EXPECT_EQ(docsync::outbox_count(books.db), 1);  // reading leaves the outbox alone
}

// The ledger is saved with opening bill OB-1, and the sale adds bill S-1. Only OB-1 appears in the
// document, with its ledger and voucher fields read as Null because the enclosing ledger implies
// them.
TEST_F(Docs, LedgerCarriesOnlyItsOpeningBills) {
    Ledger party;
    party.name = "Ravi Traders";
    party.grp = group("Sundry Debtors");
    party.billwise = true;
    party.opening = 50000;
    std::vector<BillAlloc> bills = {bill("New Ref", "OB-1", 50000, 20260430)};
    const int64_t l = books.save_ledger(party, &bills);
    Voucher v = voucher("Sales", 20260410, {entry(l, 10000), entry(ledger("Local Sales", "Sales Accounts"), -10000)});
    v.party = l;
    v.entries[0].bills = {bill("New Ref", "S-1", 10000)};
    books.save_voucher(v);

    Json d = doc("ledger", uid("ledgers", l));
    const Json& ob = d.get("opening_bills");
    ASSERT_EQ(ob.items.size(), 1u);
    EXPECT_EQ(ob.items[0].get("name").text, "OB-1");
    EXPECT_EQ(ob.items[0].get("ledger").kind, Json::Null);
    EXPECT_EQ(ob.items[0].get("voucher").kind, Json::Null);
    // opening_bills is expected to be the document's last member.
    EXPECT_EQ(d.members.back().first, "opening_bills");
}

// Inventory lines name their entry by zero-based position: the line saved on entries[1] reads "1".
// The hand-inserted line with a NULL entry reads "-1".
TEST_F(Docs, VoucherCarriesEntriesWithBillsAndCentresAndLinesByEntryPosition) {
    const int64_t party = ledger("Ravi Traders", "Sundry Debtors", true);
    const int64_t sales = ledger("Local Sales", "Sales Accounts");
    const int64_t cc = cost_centre("Mumbai");
    const int64_t it = item("Soap");
    Voucher v = voucher("Sales", 20260410, {entry(party, 11800), entry(sales, -11800)});
    v.party = party;
    v.entries[0].bills = {bill("New Ref", "S-1", 11800)};
    v.entries[1].ccs = {CcAlloc{cc, -11800}};
    v.entries[1].inv = {line(it, 2.5, 47.2, 11800)};
    const int64_t id = books.save_voucher(v);
    // A line tied to no entry of the voucher.
    exec("INSERT INTO inv(voucher,entry,seq,item,qty,rate,amount) VALUES(" + std::to_string(id) + ",NULL,9," +
         std::to_string(it) + ",1,0,0)");

    Json d = doc("voucher", uid("vouchers", id));
    EXPECT_EQ(d.get("party").text, uid("ledgers", party));
    // Built-in voucher types travel as "sys-v-" plus the lowercased name.
    EXPECT_EQ(d.get("vtype").text, "sys-v-sales");
    const Json& entries = d.get("entries");
    ASSERT_EQ(entries.items.size(), 2u);
    EXPECT_EQ(entries.items[0].get("ledger").text, uid("ledgers", party));
    EXPECT_EQ(entries.items[0].get("voucher").kind, Json::Null);
    ASSERT_EQ(entries.items[0].get("bills").items.size(), 1u);
    EXPECT_EQ(entries.items[0].get("bills").items[0].get("ledger").text, uid("ledgers", party));
    ASSERT_EQ(entries.items[1].get("ccs").items.size(), 1u);
    EXPECT_EQ(entries.items[1].get("ccs").items[0].get("cc").text, uid("cost_centres", cc));
    const Json& inv = d.get("inv");
    ASSERT_EQ(inv.items.size(), 2u);
    EXPECT_EQ(inv.items[0].get("entry").text, "1");
    EXPECT_EQ(inv.items[0].get("item").text, uid("items", it));
    EXPECT_EQ(inv.items[0].get("qty").text, "2.5");
    EXPECT_EQ(inv.items[1].get("entry").text, "-1");
}

// The ref column holds a local id whose table depends on kind. A 'group' line becomes the group's
// uid and a 'ledger' line becomes the ledger's uid.
TEST_F(Docs, BudgetLineRefersToGroupOrLedgerByItsKind) {
    const int64_t l = ledger("Rent", "Indirect Expenses");
    exec("INSERT INTO budgets(name,from_d,to_d) VALUES('FY 25',20250401,20260331)");
    // count is used here only to read the single id the SELECT returns.
    const int64_t b = count("SELECT id FROM budgets WHERE name='FY 25'");
    exec("INSERT INTO budget_lines(budget,kind,ref,amount) VALUES(" + std::to_string(b) + ",'group'," +
         std::to_string(group("Indirect Expenses")) + ",100)");
    exec("INSERT INTO budget_lines(budget,kind,ref,amount) VALUES(" + std::to_string(b) + ",'ledger'," +
         std::to_string(l) + ",50)");
    const Json d = doc("budget", uid("budgets", b));
    const Json& lines = d.get("lines");
    ASSERT_EQ(lines.items.size(), 2u);
    EXPECT_EQ(lines.items[0].get("ref").text, "sys-g-indirect expenses");
    EXPECT_EQ(lines.items[1].get("ref").text, uid("ledgers", l));
}

// The settings document has strictly ascending keys, since the first key is compared against an
// empty string. Every value is a string. today, sync_* and cfg.* are dropped.
TEST_F(Docs, SettingsAreSortedWithoutLocalKeysAndNameItemsByUid) {
    const int64_t soap = item("Soap");
    books.set_meta("gstin", "27AAAAA0000A1Z5");
    books.set_meta("today", "20250501");
    books.set_meta("sync_rev", "12");
    books.set_meta("cfg.voucher.x", "1");
    books.set_meta("profit_i_" + std::to_string(soap), "12.5");
    books.set_meta("gen_imax_999999", "3");  // an item that is gone
    Json d = doc("meta", "company");
    std::string previous;
    for (const auto& [key, value] : d.members) {
        EXPECT_LT(previous, key);
        previous = key;
        EXPECT_NE(key, "today");
        EXPECT_NE(key.substr(0, 5), "sync_");
        EXPECT_NE(key.substr(0, 4), "cfg.");
        EXPECT_EQ(value.kind, Json::String) << key;
        EXPECT_NE(key, "gen_imax_999999");
        EXPECT_NE(key, "profit_i_" + std::to_string(soap));
    }
    EXPECT_EQ(d.get("gstin").text, "27AAAAA0000A1Z5");
    // Keys that embed an item id are rewritten as profit_i_@ plus the item's uid. A key whose item
    // does not exist, gen_imax_999999, is left out.
    EXPECT_EQ(d.get("profit_i_@" + uid("items", soap)).text, "12.5");
}

}  // namespace

}  // namespace sync_documents_test
