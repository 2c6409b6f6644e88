// Applying downloaded documents: kind order and held passes, adoption by natural key,
// replacement of child rows, deletions, settings, and what fails (and is kept) instead of
// being written wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sync_outbox.h"
#include "online/document_apply.h"
#include "tests/support/company_fixture.h"

namespace document_apply_test {

namespace {

// Builds one downloaded document whose data is parsed from the given JSON text; rev defaults to 1
// and deleted to false, so most tests give only kind, uid and data.
docsync::Doc make(const std::string& kind, const std::string& uid, const std::string& data, int64_t rev = 1,
                  bool deleted = false) {
    docsync::Doc d;
    d.kind = kind;
    d.uid = uid;
    d.data = Json::parse(data);
    d.rev = rev;
    d.deleted = deleted;
    return d;
}

// A deletion document: its data is the empty object and only kind, uid and rev matter.
docsync::Doc gone(const std::string& kind, const std::string& uid, int64_t rev = 1) {
    return make(kind, uid, "{}", rev, true);
}

// The constructor empties the outbox, so rows the fixture saved during setup never show up in a
// later outbox count or listing.
struct Apply : ::testing::Test, CompanyFixture {
    Apply() { docsync::clear_outbox(books.db); }

    // With skip_local true, a document whose uid still has a change waiting in the outbox is left
    // alone; ListRulesLastOfAUidLocalChangesAndUnknownKinds shows both settings.
    docsync::ApplyResult apply(std::vector<docsync::Doc> docs, bool skip_local = true) {
        return docsync::apply(books.db, std::move(docs), skip_local);
    }
    // Returns the empty string when no row has that id.
    std::string uid(const std::string& table, int64_t id) {
        Stmt s(books.db, ("SELECT uid FROM " + table + " WHERE id=?").c_str());
        s.bind(id);
        return s.step() ? column_text(s.stmt, 0) : "";
    }
    // Returns 0 when no row has that uid, so a missing row compares as id 0.
    int64_t id_of(const std::string& table, const std::string& u) {
        Stmt s(books.db, ("SELECT id FROM " + table + " WHERE uid=?").c_str());
        s.bind(u);
        return s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
    }
    std::string one(const std::string& sql) {
        auto v = strings(sql);
        return v.empty() ? "<none>" : v[0];
    }
    // The smallest ledger document: grp names the group by uid, so ledger_doc("Fine",
    // "sys-g-sundry debtors") gives {"name":"Fine","grp":"sys-g-sundry debtors"}.
    static std::string ledger_doc(const std::string& name, const std::string& grp_uid) {
        return R"({"name":")" + name + R"(","grp":")" + grp_uid + R"("})";
    }
};

// The list runs backwards: the ledger comes before its group G2, and G2 before its parent G1. All
// three must still apply, so a document whose reference is not yet here is held and tried again
// after later ones in the same call.
TEST_F(Apply, HeldDocumentsWaitForTheirParentsInTheSameList) {
    auto r = apply({
        make("ledger", "L1", ledger_doc("Branch Party", "G2"), 1),
        make("group", "G2", R"({"name":"Branch Debtors","parent":"G1","nature":"A"})", 2),
        make("group", "G1", R"({"name":"Branches","parent":"sys-g-sundry debtors","nature":"A"})", 3),
    });
    // The streamed message is only built when the expectation fails, that is when errors is not
    // empty, so reading errors[0] there is in range.
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.applied, 3);
    // References arrive as uids but are stored as local integer ids, so the comparison goes
    // through id_of and text.
    EXPECT_EQ(one("SELECT parent FROM groups WHERE uid='G2'"), std::to_string(id_of("groups", "G1")));
    EXPECT_EQ(one("SELECT grp FROM ledgers WHERE uid='L1'"), std::to_string(id_of("groups", "G2")));
    // Nothing applied is queued for upload again.
    EXPECT_EQ(docsync::outbox_count(books.db), 0);
}

// A pay head names the ledger its employer's contribution is owed to by that ledger's uid; it
// waits for the ledger like any other reference.
TEST_F(Apply, PayHeadWaitsForTheLedgerItsContributionIsOwedTo) {
    // The pay head H1 comes before P1, the ledger its payhead_payable names, so it is held exactly
    // as a ledger waiting for its group would be.
    auto r = apply({
        make("ledger", "H1",
             R"({"name":"Employer PF","grp":"sys-g-indirect expenses","payhead_type":"Employer's Statutory )"
             R"(Contributions","payhead_payable":"P1"})",
             1),
        make("ledger", "P1", ledger_doc("PF Payable", "sys-g-current liabilities"), 2),
    });
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.applied, 2);
    EXPECT_EQ(one("SELECT payhead_payable FROM ledgers WHERE uid='H1'"), std::to_string(id_of("ledgers", "P1")));
}

TEST_F(Apply, MissingReferenceFailsTheDocumentInsteadOfStoringZero) {
    // L1 (rev 7) names a group that appears nowhere in the list, while L2 (rev 9) is valid and
    // applies on its own.
    auto r = apply({make("ledger", "L1", ledger_doc("Orphan", "no-such-group"), 7),
                    make("ledger", "L2", ledger_doc("Fine", "sys-g-sundry debtors"), 9)});
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "Ledger Orphan: waits for a group that has not arrived here yet");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Orphan'"), 0);
    EXPECT_EQ(r.applied, 1);
    // The failed document is kept, and no revision at or past it is recorded as applied.
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].uid, "L1");
    // With L1 failed at rev 7, the revision recorded for a pull that reached 12 drops to 6, one
    // below the failed one, so the next pull fetches L1 again. With no failures the given 12 comes
    // back unchanged.
    EXPECT_EQ(docsync::applied_rev(r, 12), 6);
    EXPECT_EQ(docsync::applied_rev(docsync::ApplyResult{}, 12), 12);

    // Once its group arrives, the kept document goes in.
    std::vector<docsync::Doc> again = r.failed;
    again.push_back(make("group", "no-such-group", R"({"name":"Late Group","parent":"","nature":"A"})", 13));
    r = apply(again);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(one("SELECT grp FROM ledgers WHERE name='Orphan'"), std::to_string(id_of("groups", "no-such-group")));
}

// An empty vtype leaves the voucher without a type; the test checks that neither the voucher row
// nor any entry row is written.
TEST_F(Apply, VoucherWithoutItsTypeIsReportedAndNothingOfItWritten) {
    const std::string cash = "sys-l-cash";
    auto r = apply({make("voucher", "V1",
                         R"({"vtype":"","number":"1","date":20260410,"entries":[{"ledger":")" + cash +
                             R"(","amount":100,"bills":[],"ccs":[]}]})")});
    ASSERT_EQ(r.errors.size(), 1u);
    // rfind from position 0 only matches at the start, so this is a prefix check on the error
    // text.
    EXPECT_EQ(r.errors[0].rfind("A voucher No. 1: step: ", 0), 0u) << r.errors[0];
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries"), 0);
}

// The names differ only in case ("Ravi Traders" and "Ravi traders"), so matching by name ignores
// case, and the group in the document differs too.
TEST_F(Apply, NamesakeLocalMasterIsAdoptedNotDuplicated) {
    const int64_t local = ledger("Ravi Traders", "Sundry Debtors");
    const int64_t cash = books.ledger_by_name("Cash")->id;
    Voucher v = voucher("Receipt", 20260410, {entry(cash, 100), entry(local, -100)});
    const int64_t receipt = books.save_voucher(v);
    // The outbox is emptied after the receipt is saved, so the only row left at the end is the one
    // that the adoption queues again.
    docsync::clear_outbox(books.db);
    const std::string mine = uid("ledgers", local);

    // A larger uid than ours: the same master made twice; every copy keeps the smaller uid,
    // so ours stays and the document changes nothing.
    auto r = apply({make("ledger", "zzzz-office", R"({"name":"Ravi traders","grp":"sys-g-sundry creditors"})")});
    // Keeping our smaller uid counts as nothing applied.
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.applied, 0);
    EXPECT_EQ(uid("ledgers", local), mine);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Ravi Traders'"), 1);

    // A smaller one: our row takes it over with the document's values, and what went up
    // naming our old uid is queued to go up again.
    r = apply({make("ledger", "0000-office",
                    R"({"name":"RAVI TRADERS","grp":"sys-g-sundry creditors","address":"Pune"})")});
    // The smaller uid wins: our row keeps its local id but takes the document's uid, address and
    // group.
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.applied, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Ravi Traders' COLLATE NOCASE"), 1);
    EXPECT_EQ(uid("ledgers", local), "0000-office");
    EXPECT_EQ(one("SELECT address FROM ledgers WHERE id=" + std::to_string(local)), "Pune");
    EXPECT_EQ(one("SELECT grp FROM ledgers WHERE id=" + std::to_string(local)),
              std::to_string(group("Sundry Creditors")));
    // The receipt was uploaded naming the ledger's old uid, so it goes into the outbox again to
    // carry the new one.
    EXPECT_EQ(strings("SELECT kind||' '||uid FROM sync_outbox"),
              std::vector<std::string>{"voucher " + uid("vouchers", receipt)});
}

// Every child row of the voucher (entries, bills, cost-centre allocations, inventory lines) is
// replaced by what the document lists, with nothing merged into the old rows.
TEST_F(Apply, VoucherReplacesAllItsChildRows) {
    const int64_t party = ledger("Ravi Traders", "Sundry Debtors", true);
    const int64_t sales = ledger("Local Sales", "Sales Accounts");
    const int64_t cc = cost_centre("Mumbai");
    const int64_t soap = item("Soap");
    const int64_t oil = item("Oil");
    Voucher v = voucher("Sales", 20260410, {entry(party, 500), entry(sales, -500)});
    v.entries[0].bills = {bill("New Ref", "S-1", 500)};
    v.entries[1].ccs = {CcAlloc{cc, -500}};
    v.entries[1].inv = {line(soap, 5, 100, 500)};
    const int64_t id = books.save_voucher(v);
    docsync::clear_outbox(books.db);
    // The uids are read before applying, because the document names ledgers, the cost centre and
    // the item only by uid.
    const std::string P = uid("ledgers", party), S = uid("ledgers", sales), C = uid("cost_centres", cc),
                      O = uid("items", oil);
    auto r = apply({make("voucher", uid("vouchers", id),
                         R"({"vtype":"sys-v-sales","number":"1","date":20260411,"party":")" + P +
                             R"(","entries":[{"seq":0,"ledger":")" + S + R"(","amount":-700,"bills":[],"ccs":[{"cc":")" +
                             C + R"(","amount":-700}]},{"seq":1,"ledger":")" + P +
                             R"(","amount":700,"bills":[{"ledger":")" + P + R"(","kind":"New Ref","name":"S-9","amount":700}],"ccs":[]}],)"
                             R"("inv":[{"item":")" + O + R"(","qty":7,"rate":100,"amount":700,"entry":0},)"
                             R"({"item":")" + O + R"(","qty":1,"rate":0,"amount":0,"entry":-1},)"
                             R"({"item":")" + O + R"(","qty":2,"rate":0,"amount":0,"entry":5},)"
                             R"({"item":")" + O + R"(","qty":3,"rate":0,"amount":0}]})")});
    ASSERT_TRUE(r.errors.empty()) << r.errors[0];
    const std::string vid = std::to_string(id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 1);
    // count reads the first integer column, so here it returns the stored date instead of counting
    // rows.
    EXPECT_EQ(count("SELECT date FROM vouchers WHERE id=" + vid), 20260411);
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries WHERE voucher=" + vid), 2);
    EXPECT_EQ(strings("SELECT name FROM bills WHERE voucher=" + vid), std::vector<std::string>{"S-9"});
    // The bill must point at the entry with seq 1, the party entry that lists it, and not at the
    // entry id it had before the replacement.
    EXPECT_EQ(one("SELECT b.entry=e.id FROM bills b JOIN entries e ON e.voucher=b.voucher AND e.seq=1 WHERE b.voucher=" + vid), "1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cc_allocs c JOIN entries e ON e.id=c.entry WHERE e.voucher=" + vid), 1);
    // Soap appears nowhere in the document, so its old inventory line is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE item=" + std::to_string(soap)), 0);
    // By quantity: tied to entry 0, to none (-1 and past the end), and to the first when absent.
    EXPECT_EQ(strings("SELECT CAST(qty AS INTEGER)||':'||COALESCE((SELECT seq FROM entries WHERE id=inv.entry),'none') "
                      "FROM inv WHERE voucher=" + vid + " ORDER BY qty"),
              (std::vector<std::string>{"1:none", "2:none", "3:0", "7:0"}));
}

// Three deletions: a uid never seen here, an unused ledger that has an opening bill, and a ledger
// a receipt still uses.
TEST_F(Apply, DeletionsRemoveWhatIsHereAndRefuseWhatIsStillUsed) {
    Ledger l;
    l.name = "Old Party";
    l.grp = group("Sundry Debtors");
    l.billwise = true;
    l.opening = 100;
    std::vector<BillAlloc> bills = {bill("New Ref", "OB", 100)};
    const int64_t old_party = books.save_ledger(l, &bills);
    const int64_t used = ledger("Used Party", "Sundry Debtors");
    const int64_t cash = books.ledger_by_name("Cash")->id;
    Voucher receipt = voucher("Receipt", 20260410, {entry(cash, 100), entry(used, -100)});
    books.save_voucher(receipt);
    docsync::clear_outbox(books.db);
    const std::string U = uid("ledgers", used);

    // Only Old Party is counted. The unknown uid is skipped without an error, and the used ledger
    // is refused.
    auto r = apply({gone("ledger", "never-here"), gone("ledger", uid("ledgers", old_party)), gone("ledger", U)});
    EXPECT_EQ(r.deleted, 1);
    // The opening bill goes along with its ledger.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(old_party)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE id=" + std::to_string(old_party)), 0);
    // The used ledger stays and goes up again, saying what uses it, so the office gets it back
    // and the copy that deleted it is told; here nothing failed.
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_TRUE(r.failed.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE id=" + std::to_string(used)), 1);
    EXPECT_EQ(strings("SELECT kind||' '||uid||' '||deleted FROM sync_outbox"),
              std::vector<std::string>{"ledger " + U + " 0"});
    EXPECT_EQ(strings("SELECT kind||' '||uid||' '||kept_for FROM sync_notes"),
              std::vector<std::string>{"ledger " + U + " voucher"});
}

// A group that still holds a ledger stays, and a sync note records that it was kept for a ledger.
TEST_F(Apply, GroupStillHoldingLedgersIsNotDeleted) {
    Group g;
    g.name = "Branch Debtors";
    g.parent = group("Sundry Debtors");
    const int64_t gid = books.save_group(g);
    ledger("Branch Party", "Branch Debtors");
    docsync::clear_outbox(books.db);
    auto r = apply({gone("group", uid("groups", gid))});
    EXPECT_EQ(r.deleted, 0);
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(count("SELECT COUNT(*) FROM groups WHERE id=" + std::to_string(gid)), 1);
    EXPECT_EQ(strings("SELECT kind||' '||kept_for FROM sync_notes"), std::vector<std::string>{"group ledger"});

    // A parent whose only user is a child group deleted in the same call goes too, whatever
    // the order of the two.
    Group child;
    child.name = "Branch Sub";
    child.parent = gid;
    const int64_t cid = books.save_group(child);
    // With Branch Party removed, the child group is the parent's only remaining user.
    books.delete_master("ledger", books.ledger_by_name("Branch Party")->id);
    docsync::clear_outbox(books.db);
    // The parent is listed before its child here, and both are still deleted in the one call.
    r = apply({gone("group", uid("groups", gid), 1), gone("group", uid("groups", cid), 2)});
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.deleted, 2);
}

// The ledger's deletion comes first, even though the voucher deleted after it is what uses it;
// both deletions count.
TEST_F(Apply, VoucherAndTheLedgerItUsedGoInOneCall) {
    const int64_t party = ledger("Passing Party", "Sundry Debtors");
    const int64_t cash = books.ledger_by_name("Cash")->id;
    Voucher v = voucher("Receipt", 20260410, {entry(cash, 100), entry(party, -100)});
    const int64_t vid = books.save_voucher(v);
    docsync::clear_outbox(books.db);
    auto r = apply({gone("ledger", uid("ledgers", party), 5), gone("voucher", uid("vouchers", vid), 6)});
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    EXPECT_EQ(r.deleted, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
}

// Mine is saved after the fixture cleared the outbox, so its change is still waiting there.
TEST_F(Apply, ListRulesLastOfAUidLocalChangesAndUnknownKinds) {
    const int64_t mine = ledger("Mine", "Sundry Debtors");  // waits in the outbox
    books.set_meta("gstin", "LOCAL");
    // Of the five documents only the second L1 counts as applied. The earlier L1 is replaced by
    // the later one with the same uid, Mine has a local change waiting, the gstin setting loses to
    // the local value, and the unknown widget kind is skipped without an error.
    auto r = apply({
        make("ledger", "L1", ledger_doc("First Name", "sys-g-sundry debtors")),
        make("ledger", "L1", ledger_doc("Second Name", "sys-g-sundry debtors")),
        make("ledger", uid("ledgers", mine), ledger_doc("Theirs", "sys-g-sundry debtors")),
        make("setting", "gstin", R"({"value":"THEIRS"})"),
        make("widget", "W1", "{}"),
    });
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.applied, 1);
    EXPECT_EQ(one("SELECT name FROM ledgers WHERE uid='L1'"), "Second Name");
    EXPECT_EQ(one("SELECT name FROM ledgers WHERE id=" + std::to_string(mine)), "Mine");
    EXPECT_EQ(books.meta("gstin"), "LOCAL");

    // With skip_local false, the waiting local change no longer protects the row, and the document
    // overwrites it.
    r = apply({make("ledger", uid("ledgers", mine), ledger_doc("Theirs", "sys-g-sundry debtors"))}, false);
    EXPECT_EQ(one("SELECT name FROM ledgers WHERE id=" + std::to_string(mine)), "Theirs");
}

TEST_F(Apply, SettingsWriteOnlyCompanyKeysAndNameItemsByUid) {
    const int64_t soap = item("Soap");
    books.set_meta("today", "20260501");
    docsync::clear_outbox(books.db);
    // The keys test different rules. today, sync_rev and cfg.data_ver are never written. null is
    // stored as the empty string and true as "true". profit_i_@ followed by a uid becomes
    // profit_i_ followed by the local id, while profit_i_17, a bare id, is dropped.
    auto r = apply({make("meta", "company",
                         R"({"today":"20990101","sync_rev":"99","cfg.data_ver":"1","gstin":"27AAAAA0000A1Z5",)"
                         R"("f_tds":true,"bank_name":null,"profit_i_@)" + uid("items", soap) +
                             R"(":"12.5","profit_i_17":"3"})")});
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.applied, 1);
    EXPECT_EQ(books.meta("today"), "20260501");
    EXPECT_EQ(books.meta("sync_rev", "<none>"), "<none>");
    EXPECT_EQ(books.meta("gstin"), "27AAAAA0000A1Z5");
    EXPECT_EQ(books.meta("f_tds"), "true");
    EXPECT_EQ(books.meta("bank_name", "<none>"), "");
    EXPECT_EQ(books.meta("profit_i_" + std::to_string(soap)), "12.5");
    // Another copy's local id names nothing here.
    EXPECT_EQ(books.meta("profit_i_17", "<none>"), "<none>");
    EXPECT_EQ(docsync::outbox_count(books.db), 0);

    // A setting of an item that comes in the same list waits for it; one that never comes fails.
    r = apply({make("meta", "company", R"({"profit_i_@NEW":"4","gen_imax_@NOWHERE":"1"})", 3),
               make("item", "NEW", R"({"name":"New Item","unit":"sys-u-nos"})", 4)});
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "The company's settings: waits for a stock item that has not arrived here yet");
    EXPECT_EQ(books.meta("profit_i_" + std::to_string(id_of("items", "NEW")), "<none>"), "<none>");
    // Sent again alone once the item is here, the key resolves to the new item's local id.
    r = apply({make("meta", "company", R"({"profit_i_@NEW":"4"})", 5)});
    EXPECT_EQ(books.meta("profit_i_" + std::to_string(id_of("items", "NEW"))), "4");
}

TEST_F(Apply, ValuesOutsideTheSchemaOrRangeNeverGoInWrong) {
    // L1 carries an unknown column, which is ignored, and a rate that is not exact in decimal. L2
    // overflows, L3 is infinite and L4 gives a local integer for grp, and these three fail. L5
    // sends byte objects for text columns.
    auto r = apply({
        make("ledger", "L1", R"({"name":"Newer","grp":"sys-g-sundry debtors","future_column":5,"int_rate":0.30000000000000004})"),
        make("ledger", "L2", R"({"name":"Huge","grp":"sys-g-sundry debtors","opening":99999999999999999999})"),
        make("ledger", "L3", R"({"name":"Inf","grp":"sys-g-sundry debtors","int_rate":1e400})"),
        make("ledger", "L4", R"({"name":"Local Id","grp":12})"),
        make("ledger", "L5", R"({"name":"Bytes","grp":"sys-g-sundry debtors","address":{"blob":"00ff"},"email":{"bytes":"41ff42"}})"),
    });
    EXPECT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name IN ('Huge','Inf','Local Id')"), 0);
    Stmt s(books.db, "SELECT int_rate FROM ledgers WHERE uid='L1'");
    ASSERT_TRUE(s.step());
    // Exact equality shows the double is stored bit for bit, with no rounding through decimal
    // text.
    EXPECT_EQ(sqlite3_column_double(s.stmt, 0), 0.1 + 0.2);
    // An object with a blob key is stored as a blob, and one with a bytes key as text, each
    // holding the bytes given in hex.
    EXPECT_EQ(one("SELECT typeof(address)||hex(address)||typeof(email)||hex(email) FROM ledgers WHERE uid='L5'"),
              "blob00FFtext41FF42");
}

TEST_F(Apply, FailedRowIsForgottenSoLaterDocumentsDoNotPointAtIt) {
    // The ledger row is written, then its opening bill fails: the whole document rolls back,
    // and the voucher that names it must not find the rolled-back id.
    auto r = apply({
        make("ledger", "L1",
             R"({"name":"Broken","grp":"sys-g-sundry debtors","opening_bills":[{"name":"x","amount":1e400}]})"),
        make("voucher", "V1",
             R"({"vtype":"sys-v-receipt","date":20260410,"party":"L1","entries":[{"ledger":"sys-l-cash","amount":1},{"ledger":"L1","amount":-1}]})"),
    });
    // The ledger fails on its infinite bill amount, and the voucher fails because L1's rolled-back
    // row is no longer known; both are kept for another try.
    EXPECT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Broken'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(r.failed.size(), 2u);
}

}  // namespace

}  // namespace document_apply_test
