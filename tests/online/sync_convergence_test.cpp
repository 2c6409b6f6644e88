// Two copies of one company, edited apart, exchange their documents through a store that
// numbers them like the office does, until both hold the same masters, vouchers, settings and
// ledger totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/sync_outbox.h"
#include "online/document_apply.h"
#include "online/office_client.h"
#include "online/replaced_changes.h"
#include "online/sync_documents.h"
#include "tests/support/books_picture.h"
#include "tests/support/company_fixture.h"
#include "tests/support/office_stub.h"
#include "tests/support/temp_folder.h"

namespace sync_convergence_test {

namespace {

// Where the copies send their documents and fetch the others'.
struct Exchange {
    virtual ~Exchange() = default;
    // Answers the office's revision after the batch.
    virtual int64_t put(std::vector<docsync::Doc> batch) = 0;
    // The documents after since; rev becomes the highest revision seen.
    virtual std::vector<docsync::Doc> pull(int64_t since, int64_t& rev) = 0;
};

// Keeps the latest version of each document under a rising revision, as the office does.
struct DocumentStore : Exchange {
    int64_t rev = 0;
    std::map<std::pair<std::string, std::string>, docsync::Doc> docs;

    int64_t put(std::vector<docsync::Doc> batch) override {
        for (auto& d : batch) {
            d.rev = ++rev;
            docs[{d.kind, d.uid}] = std::move(d);
        }
        return rev;
    }
    std::vector<docsync::Doc> pull(int64_t from, int64_t& top) override {
        std::vector<docsync::Doc> out;
        top = from;
        for (const auto& [key, d] : docs)
            if (d.rev > from) {
                out.push_back(d);
                top = std::max(top, d.rev);
            }
        return out;
    }
};

// The office stub on 127.0.0.1, reached by one signed-in office client per copy.
struct StubExchange : Exchange {
    OfficeStub& stub;
    std::string company;
    cloud::Client client;
    StubExchange(OfficeStub& office, const std::string& company_id, const std::string& email) : stub(office), company(company_id) {
        stub.connect(client);
        client.sign_in(email, "secret");
    }
    int64_t put(std::vector<docsync::Doc> batch) override {
        return batch.empty() ? 0 : client.put_docs(company, batch, "edit");
    }
    std::vector<docsync::Doc> pull(int64_t since, int64_t& rev) override { return client.pull(company, since, rev, {}); }
};

// The company on the office, shared by its owner and an accountant, each on a copy of it.
std::string shared_company(OfficeStub& stub) {
    stub.add_user("ravi@shop.in", "secret");
    stub.add_user("meena@shop.in", "secret");
    const std::string company = stub.add_company("ravi@shop.in", "Sharma Traders");
    stub.set_role(company, "meena@shop.in", "accountant");
    return company;
}

// A second copy of a company file, as another computer would hold it.
struct SecondCopy {
    TempFolder dir;
    Books books;
    explicit SecondCopy(Books& from) {
        const std::string file = dir.file("books.db");
        Stmt s(from.db, "VACUUM INTO ?");
        s.bind(file);
        s.run();
        books.open(file);
    }
};

struct Side {
    Books& books;
    int64_t since = 0;
    std::vector<std::string> errors;
    int limit = 200;  // documents per upload
    std::vector<std::string> renumbered;
    std::vector<std::string> replaced;
};

// One sync round of one copy as the program runs it: upload a batch, then download and apply
// what is newer.
void round(Side& side, Exchange& office) {
    int64_t last = 0;
    auto batch = docsync::take_batch(side.books.db, side.limit, last);
    docsync::stamp_batch(side.books.db, batch);
    const int64_t top = office.put(batch);
    docsync::drop_sent(side.books.db, last);
    docsync::note_sent(side.books.db, batch, top);
    int64_t rev = 0;
    auto docs = office.pull(side.since, rev);
    const auto r = docsync::apply(side.books.db, std::move(docs), true);
    side.errors.insert(side.errors.end(), r.errors.begin(), r.errors.end());
    side.renumbered.insert(side.renumbered.end(), r.renumbered.begin(), r.renumbered.end());
    side.replaced.insert(side.replaced.end(), r.replaced.begin(), r.replaced.end());
    side.since = docsync::applied_rev(r, rev);
    side.books.set_meta("sync_rev", std::to_string(side.since));
    side.books.reload();
}

// The whole company, as putting it online uploads it.
void upload_all(Books& books, Exchange& office) {
    docsync::queue_all(books.db);
    int64_t last = 0;
    office.put(docsync::take_batch(books.db, 100000, last));
    docsync::clear_outbox(books.db);
}

std::string uid_of(Books& books, int64_t ledger) {
    Stmt s(books.db, "SELECT uid FROM ledgers WHERE id=?");
    s.bind(ledger);
    return s.step() ? column_text(s.stmt, 0) : "";
}

int64_t ledger_on(Books& books, const std::string& name, const std::string& group) {
    Ledger l;
    l.name = name;
    l.grp = books.group_by_name(group)->id;
    return books.save_ledger(l);
}

struct Convergence : ::testing::Test, CompanyFixture {
    int64_t ravi = 0, old_supplier = 0, soap = 0, mumbai = 0, first_sale = 0;

    Convergence() {
        Ledger l;
        l.name = "Ravi Traders";
        l.grp = group("Sundry Debtors");
        l.billwise = true;
        ravi = books.save_ledger(l);
        old_supplier = ledger("Old Supplier", "Sundry Creditors");
        soap = item("Soap");
        mumbai = cost_centre("Mumbai");
        Voucher v = voucher("Sales", 20260410, {entry(ravi, 1000), entry(books.ledger_by_name("Sales")->id, -1000)});
        v.party = ravi;
        v.entries[0].bills = {bill("New Ref", "S-1", 1000)};
        v.entries[1].inv = {line(soap, 10, 100, 1000)};
        first_sale = books.save_voucher(v);
        // Both copies start from the state the office already has.
        docsync::clear_outbox(books.db);
    }

    // Edits both copies apart, runs rounds through the exchanges and checks they end equal.
    void edit_apart_and_converge(Books& b, Exchange& via_a, Exchange& via_b) {
        Books& a = books;
        upload_all(a, via_a);
        Side sa{a, 0, {}, 200, {}, {}}, sb{b, 0, {}, 200, {}, {}};
        round(sa, via_a);
        round(sb, via_b);

        // On the first copy: a group with a ledger under it and opening bills, an item with
        // opening stock, a sale with bills, centres and stock, settings, and a deletion.
        Group g;
        g.name = "Branch Debtors";
        g.parent = a.group_by_name("Sundry Debtors")->id;
        g.nature = 'A';
        a.save_group(g);
        Ledger pune;
        pune.name = "Pune Party";
        pune.grp = a.group_by_name("Branch Debtors")->id;
        pune.billwise = true;
        pune.opening = 25000;
        std::vector<BillAlloc> opening_bills = {bill("New Ref", "OB-7", 25000, 20260430)};
        const int64_t pune_id = a.save_ledger(pune, &opening_bills);
        // The second copy adds an item first, so the same item has another local id on each.
        StockItem ghee;
        ghee.name = "Ghee";
        ghee.unit = b.unit_by_symbol("Nos")->id;
        b.save_item(ghee);
        StockItem oil;
        oil.name = "Oil";
        oil.unit = a.unit_by_symbol("Nos")->id;
        std::vector<ItemOpening> openings(1);
        openings[0].godown = a.godown_by_name("Main Location")->id;
        openings[0].qty = 12.5;
        openings[0].rate = 80.1;
        openings[0].amount = 100125;
        const int64_t oil_id = a.save_item(oil, &openings);
        Voucher sale = voucher("Sales", 20260412, {entry(pune_id, 11800), entry(a.ledger_by_name("Sales")->id, -11800)});
        sale.party = pune_id;
        sale.entries[0].bills = {bill("New Ref", "S-2", 11800, 20260512)};
        sale.entries[1].ccs = {CcAlloc{mumbai, -11800}};
        sale.entries[1].inv = {line(oil_id, 0.1 + 0.2, 39333.333333333336, 11800)};
        a.save_voucher(sale);
        a.set_meta("gstin", "27AAAAA0000A1Z5");
        a.set_meta("profit_i_" + std::to_string(oil_id), "18");
        a.delete_voucher(first_sale);

        // On the second copy: a ledger and a payment with a cost centre, an altered item and
        // ledger, a new godown, and the deletion of an unused ledger.
        const int64_t rent = [&] {
            Ledger r;
            r.name = "Office Rent";
            r.grp = b.group_by_name("Indirect Expenses")->id;
            r.cost_centres = true;
            return b.save_ledger(r);
        }();
        Voucher pay = voucher("Payment", 20260415, {entry(rent, 5000), entry(b.ledger_by_name("Cash")->id, -5000)});
        pay.vtype = b.vtype_by_name("Payment")->id;
        pay.entries[0].ccs = {CcAlloc{mumbai, 5000}};
        pay.narration = "April rent";
        b.save_voucher(pay);
        StockItem soap_b = *b.item_by_id(soap);
        soap_b.std_rate = 42.75;
        b.save_item(soap_b);
        Ledger ravi_b = *b.ledger_by_id(ravi);
        ravi_b.address = "12 MG Road, Pune";
        b.save_ledger(ravi_b);
        Godown w;
        w.name = "Warehouse 2";
        b.save_godown(w);
        b.delete_master("ledger", old_supplier);

        for (int i = 0; i < 3; ++i) {
            round(sa, via_a);
            round(sb, via_b);
        }
        EXPECT_TRUE(sa.errors.empty()) << sa.errors[0];
        EXPECT_TRUE(sb.errors.empty()) << sb.errors[0];
        EXPECT_EQ(docsync::outbox_count(a.db), 0);
        EXPECT_EQ(docsync::outbox_count(b.db), 0);
        expect_same_books(a, b);

        // Spot checks that the pictures compare what matters.
        EXPECT_EQ(b.meta("profit_i_" + std::to_string(b.item_by_name("Oil")->id)), "18");
        EXPECT_NE(b.item_by_name("Oil")->id, oil_id);
        EXPECT_EQ(a.ledger_by_name("Old Supplier"), nullptr);
        // 0.1 + 0.2 kept as the 0.3 it shows, and travelled as that very double.
        EXPECT_EQ(b.load_voucher(b.db.scalar("SELECT id FROM vouchers WHERE narration IS NOT 'April rent' AND date=20260412"))
                      .entries[1]
                      .inv[0]
                      .qty,
                  0.3);
        EXPECT_EQ(a.ledger_balance(a.ledger_by_name("Office Rent")->id, 20260401, 20270331).debit, 5000);
    }
};

TEST_F(Convergence, TwoCopiesEditedApartEndEqual) {
    SecondCopy copy(books);
    DocumentStore store;
    edit_apart_and_converge(copy.books, store, store);
}

TEST_F(Convergence, TwoCopiesEditedApartEndEqualThroughTheOffice) {
    OfficeStub stub;
    const std::string company = shared_company(stub);
    SecondCopy copy(books);
    StubExchange a(stub, company, "ravi@shop.in"), b(stub, company, "meena@shop.in");
    edit_apart_and_converge(copy.books, a, b);
}

// Vouchers numbered apart: each copy made Journal 1 to 3 and Sales 2 (to one party, with its
// bill named by the number), and both hold a Manual journal numbered alike.
TEST_F(Convergence, NumbersGivenOnBothCopiesApartEndAsOneNumberingThroughTheOffice) {
    VoucherType manual;
    manual.name = "Manual Journal";
    manual.base = "Journal";
    manual.numbering = "Manual";
    manual.prevent_dup = false;
    books.save_vtype(manual);
    const int64_t rent = ledger("Rent", "Indirect Expenses"), cash = books.ledger_by_name("Cash")->id;
    const int64_t sales = books.ledger_by_name("Sales")->id;
    docsync::clear_outbox(books.db);
    OfficeStub stub;
    const std::string company = shared_company(stub);
    SecondCopy copy(books);
    Books& a = books;
    Books& b = copy.books;
    StubExchange via_a(stub, company, "ravi@shop.in"), via_b(stub, company, "meena@shop.in");
    upload_all(a, via_a);
    Side sa{a, 0, {}, 200, {}, {}}, sb{b, 0, {}, 200, {}, {}};
    round(sa, via_a);
    round(sb, via_b);

    for (Books* side : {&a, &b}) {
        for (int i = 1; i <= 3; ++i) {
            Voucher j = voucher("Journal", 20260420 + i, {entry(rent, 100 * i), entry(cash, -100 * i)});
            side->save_voucher(j);
        }
        Voucher sale = voucher("Sales", 20260425, {entry(ravi, 500), entry(sales, -500)});
        sale.party = ravi;
        side->save_voucher(sale);
        Voucher m = voucher("Manual Journal", 20260426, {entry(rent, 700), entry(cash, -700)});
        m.number = "M-1";
        side->save_voucher(m);
    }

    auto numbers = [](Books& x) {
        std::vector<std::string> out;
        Stmt s(x.db,
               "SELECT t.name||' '||v.number||' '||v.uid FROM vouchers v JOIN vtypes t ON t.id=v.vtype ORDER BY 1");
        while (s.step()) out.push_back(column_text(s.stmt, 0));
        return out;
    };
    auto of_type = [](Books& x, const char* type) {
        std::vector<std::string> out;
        Stmt s(x.db,
               "SELECT v.number FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name=? ORDER BY "
               "CAST(v.number AS INTEGER), v.number");
        s.bind(type);
        while (s.step()) out.push_back(column_text(s.stmt, 0));
        return out;
    };
    using Texts = std::vector<std::string>;
    for (int i = 0; i < 2; ++i) {
        round(sa, via_a);
        round(sb, via_b);
    }
    EXPECT_TRUE(sa.errors.empty()) << sa.errors[0];
    EXPECT_TRUE(sb.errors.empty()) << sb.errors[0];
    for (Books* side : {&a, &b}) {
        EXPECT_EQ(of_type(*side, "Journal"), (Texts{"1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(of_type(*side, "Sales"), (Texts{"1", "2", "3"}));
        EXPECT_EQ(of_type(*side, "Manual Journal"), (Texts{"M-1", "M-1"}));
        // Each sale's bill carries the sale's number, so the two bills stay apart.
        Texts bills;
        for (const PendingBill& p : side->pending_bills(ravi, 20270331)) bills.push_back(p.name);
        std::sort(bills.begin(), bills.end());
        EXPECT_EQ(bills, (Texts{"2", "3", "S-1"}));
    }
    // The same vouchers carry the same numbers on both copies, and each copy told its user
    // of the same changes.
    EXPECT_EQ(numbers(a), numbers(b));
    EXPECT_EQ(sa.renumbered.size(), 4u);
    EXPECT_EQ(sa.renumbered, sb.renumbered);
    EXPECT_EQ(sa.renumbered.front().rfind("Journal No. ", 0), 0u) << sa.renumbered.front();

    // A third round finds the copies settled: nothing renumbered, nothing left to send.
    const Texts before = numbers(a);
    round(sa, via_a);
    round(sb, via_b);
    EXPECT_EQ(sa.renumbered.size(), 4u);
    EXPECT_EQ(sb.renumbered.size(), 4u);
    EXPECT_EQ(numbers(a), before);
    EXPECT_EQ(numbers(b), before);
    EXPECT_EQ(docsync::outbox_count(a.db), 0);
    EXPECT_EQ(docsync::outbox_count(b.db), 0);
    expect_same_books(a, b);
}

TEST_F(Convergence, SameMasterMadeOnBothCopiesEndsAsOneRowWithOneUid) {
    SecondCopy copy(books);
    Books& a = books;
    Books& b = copy.books;
    DocumentStore store;
    Side sa{a, 0, {}, 200, {}, {}}, sb{b, 0, {}, 200, {}, {}};
    const int64_t on_a = ledger("Common Party", "Sundry Debtors");
    Ledger c;
    c.name = "COMMON PARTY";
    c.grp = b.group_by_name("Sundry Debtors")->id;
    const int64_t on_b = b.save_ledger(c);
    // Each copy uses its own row before they meet.
    Voucher va = voucher("Receipt", 20260420, {entry(a.ledger_by_name("Cash")->id, 300), entry(on_a, -300)});
    a.save_voucher(va);
    Voucher vb = voucher("Receipt", 20260421, {entry(b.ledger_by_name("Cash")->id, 700), entry(on_b, -700)});
    vb.vtype = b.vtype_by_name("Receipt")->id;
    b.save_voucher(vb);

    for (int i = 0; i < 4; ++i) {
        round(sa, store);
        round(sb, store);
    }
    EXPECT_EQ(docsync::outbox_count(a.db), 0);
    EXPECT_EQ(docsync::outbox_count(b.db), 0);
    expect_same_books(a, b);
    EXPECT_EQ(a.db.scalar("SELECT COUNT(*) FROM ledgers WHERE name='Common Party'"), 1);
    EXPECT_EQ(a.ledger_balance(a.ledger_by_name("Common Party")->id, 20260401, 20270331).credit, 1000);
    // Whatever failed on the way was sent again and went in.
    EXPECT_EQ(sa.since, store.rev);
    EXPECT_EQ(sb.since, store.rev);
}

TEST_F(Convergence, VoucherArrivingBeforeItsLedgerWaitsAndGoesInLater) {
    SecondCopy copy(books);
    DocumentStore store;
    Side sa{books, 0, {}, 1, {}, {}}, sb{copy.books, 0, {}, 200, {}, {}};
    const int64_t late = ledger("Late Party", "Sundry Debtors");
    Voucher v = voucher("Receipt", 20260420, {entry(books.ledger_by_name("Cash")->id, 900), entry(late, -900)});
    books.save_voucher(v);
    // Altered after the voucher, the ledger goes up behind it.
    Ledger l = *books.ledger_by_id(late);
    l.address = "Nashik";
    books.save_ledger(l);

    round(sa, store);  // only the voucher goes up
    round(sb, store);
    ASSERT_EQ(sb.errors.size(), 1u);
    EXPECT_EQ(sb.errors[0], "Receipt No. 1: waits for a ledger that has not arrived here yet");
    EXPECT_EQ(copy.books.db.scalar("SELECT COUNT(*) FROM vouchers WHERE date=20260420"), 0);
    EXPECT_EQ(sb.since, 0);  // held below the voucher, so it comes again

    round(sa, store);  // now the ledger
    round(sb, store);
    EXPECT_EQ(sb.errors.size(), 1u);
    EXPECT_EQ(copy.books.db.scalar("SELECT COUNT(*) FROM vouchers WHERE date=20260420"), 1);
    EXPECT_EQ(sb.since, store.rev);
    expect_same_books(books, copy.books);
}

// Both copies online through the office, settled, and then edited apart; each test runs its
// rounds in both orders.
struct TwoCopies : Convergence, ::testing::WithParamInterface<bool> {
    OfficeStub stub;
    std::string company = shared_company(stub);
    SecondCopy copy{books};
    Books& a = books;
    Books& b = copy.books;
    StubExchange via_a{stub, company, "ravi@shop.in"}, via_b{stub, company, "meena@shop.in"};
    Side sa{a, 0, {}, 200, {}, {}}, sb{b, 0, {}, 200, {}, {}};

    TwoCopies() {
        upload_all(a, via_a);
        round(sa, via_a);
        round(sb, via_b);
    }
    // Rounds of both copies, the first copy first unless the parameter turns the order round.
    void rounds(int n) {
        for (int i = 0; i < n; ++i) {
            if (GetParam()) {
                round(sb, via_b);
                round(sa, via_a);
            } else {
                round(sa, via_a);
                round(sb, via_b);
            }
        }
    }
};

INSTANTIATE_TEST_SUITE_P(BothOrders, TwoCopies, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SecondCopyFirst" : "FirstCopyFirst"; });

TEST_P(TwoCopies, SettingsMergeKeyByKeyAndNameMastersByUid) {
    // The second copy makes a ledger first, so the same ledger has another local id on each.
    ledger_on(b, "Staff Welfare", "Indirect Expenses");
    const int64_t suspense = ledger_on(a, "Bank Suspense", "Suspense A/c");
    a.set_meta("gstin", "27AAAAA0000A1Z5");
    a.set_meta("bank_in_ledger", std::to_string(suspense));
    a.set_meta("bank_out_ledger", "0");
    b.set_meta("f_godowns", "1");
    StockCategory premium;
    premium.name = "Premium";
    a.save_stock_category(premium);
    StockCategory gold;
    gold.name = "Gold";
    gold.parent = premium.id;
    a.save_stock_category(gold);
    rounds(3);

    EXPECT_TRUE(sa.errors.empty()) << sa.errors[0];
    EXPECT_TRUE(sb.errors.empty()) << sb.errors[0];
    for (Books* side : {&a, &b}) {
        EXPECT_EQ(side->meta("gstin"), "27AAAAA0000A1Z5");
        EXPECT_EQ(side->meta("f_godowns"), "1");
        EXPECT_EQ(side->meta("bank_in_ledger"), std::to_string(side->ledger_by_name("Bank Suspense")->id));
        EXPECT_EQ(side->meta("bank_out_ledger"), "0");
        ASSERT_NE(side->stock_category_by_name("Gold"), nullptr);
        EXPECT_EQ(side->stock_category_by_name("Gold")->parent, side->stock_category_by_name("Premium")->id);
    }
    EXPECT_NE(a.ledger_by_name("Bank Suspense")->id, b.ledger_by_name("Bank Suspense")->id);
    expect_same_books(a, b);

    // A category deleted on one copy goes from the other.
    a.delete_master("category", a.stock_category_by_name("Gold")->id);
    rounds(2);
    EXPECT_EQ(b.stock_category_by_name("Gold"), nullptr);
    expect_same_books(a, b);
}

// The copy whose change was replaced, and the other, by the order of the rounds: the copy
// whose round runs second uploads last and wins.
struct Outcome {
    Side& loser;
    Side& winner;
};

struct Conflicts : TwoCopies {
    int64_t rent_a = 0, receipt_a = 0;
    std::string receipt_uid;
    Conflicts() {
        rent_a = ledger_on(a, "Rent Received", "Indirect Incomes");
        Voucher v = voucher("Receipt", 20260410, {entry(a.ledger_by_name("Cash")->id, 100000), entry(rent_a, -100000)});
        receipt_a = a.save_voucher(v);
        Stmt u(a.db, "SELECT uid FROM vouchers WHERE id=?");
        u.bind(receipt_a);
        if (u.step()) receipt_uid = column_text(u.stmt, 0);
        round(sa, via_a);
        round(sb, via_b);
    }
    Outcome outcome() { return GetParam() ? Outcome{sb, sa} : Outcome{sa, sb}; }
    int64_t receipt_on(Books& x) {
        return x.db.scalar(("SELECT COALESCE(MAX(id),0) FROM vouchers WHERE uid='" + receipt_uid + "'").c_str());
    }
    void alter(Books& x, int64_t amount) {
        Voucher v = x.load_voucher(receipt_on(x));
        v.entries[0].amount = amount;
        v.entries[1].amount = -amount;
        x.save_voucher(v);
    }
    int64_t receipt_amount(Books& x) {
        return x.db.scalar(("SELECT COALESCE(SUM(amount),-1) FROM entries WHERE amount>0 AND voucher=" +
                            std::to_string(receipt_on(x)))
                               .c_str());
    }
};

INSTANTIATE_TEST_SUITE_P(BothOrders, Conflicts, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SecondCopyFirst" : "FirstCopyFirst"; });

TEST_P(Conflicts, AlteredOnBothTheLastUploadWinsAndTheOtherIsTold) {
    ASSERT_EQ(receipt_amount(b), 100000);
    alter(a, 200000);
    alter(b, 300000);
    rounds(3);
    const Outcome o = outcome();
    const int64_t kept = &o.winner == &sa ? 200000 : 300000;
    const std::string kept_text = kept == 200000 ? "2,000.00" : "3,000.00";
    const std::string lost = kept == 200000 ? "3,000.00" : "2,000.00";
    EXPECT_EQ(receipt_amount(a), kept);
    EXPECT_EQ(receipt_amount(b), kept);
    expect_same_books(a, b);
    EXPECT_TRUE(o.winner.replaced.empty()) << o.winner.replaced[0];
    ASSERT_EQ(o.loser.replaced.size(), 1u);
    EXPECT_EQ(o.loser.replaced[0],
              "Receipt No. 1 now holds " + kept_text + " (yours was " + lost + ")");
    const auto told = history_rows(o.loser.books, "Replaced");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Voucher | Receipt No. 1 | by another computer's version; this computer's version: " +
                           lost + " (10-Apr-26; Cash " + lost + " Dr; Rent Received " + lost + " Cr)");
    EXPECT_TRUE(history_rows(o.winner.books, "Replaced").empty());

    // A later change made after seeing the other's is an ordinary change: nobody is told.
    alter(o.loser.books, 400000);
    rounds(2);
    EXPECT_EQ(receipt_amount(o.winner.books), 400000);
    EXPECT_EQ(o.winner.replaced.size(), 0u);
    EXPECT_EQ(o.loser.replaced.size(), 1u);
}

TEST_P(Conflicts, DeletedOnOneAlteredOnTheOtherEndsAlikeAndTheLoserIsTold) {
    a.delete_voucher(receipt_on(a));
    alter(b, 300000);
    rounds(3);
    expect_same_books(a, b);
    if (GetParam()) {
        // The deletion went up last: the alteration is gone, and its copy keeps it in the history.
        EXPECT_EQ(receipt_on(b), 0);
        ASSERT_EQ(sb.replaced.size(), 1u);
        EXPECT_EQ(sb.replaced[0], "Receipt No. 1 was deleted on another computer (yours held 3,000.00)");
        ASSERT_EQ(history_rows(b, "Replaced").size(), 1u);
        EXPECT_NE(history_rows(b, "Replaced")[0].find("Cash 3,000.00 Dr"), std::string::npos);
        EXPECT_TRUE(sa.replaced.empty());
    } else {
        // The alteration went up last: the voucher comes back where it was deleted.
        EXPECT_EQ(receipt_amount(a), 300000);
        ASSERT_EQ(sa.replaced.size(), 1u);
        EXPECT_EQ(sa.replaced[0], "Receipt No. 1 was deleted here but another computer changed it: it is back and holds "
                                  "3,000.00");
        EXPECT_EQ(history_rows(a, "Replaced"),
                  (std::vector<std::string>{"Voucher | Receipt No. 1 | brought back by another computer's change; it "
                                            "was deleted here"}));
        EXPECT_TRUE(sb.replaced.empty());
    }
}

TEST_P(Conflicts, TheSameSettingChangedOnBothIsToldToo) {
    a.set_meta("gstin", "27AAAAA0000A1Z5");
    b.set_meta("gstin", "29BBBBB1111B1Z5");
    rounds(3);
    const Outcome o = outcome();
    EXPECT_EQ(a.meta("gstin"), b.meta("gstin"));
    ASSERT_EQ(o.loser.replaced.size(), 1u);
    EXPECT_EQ(o.loser.replaced[0].rfind("Setting gstin now holds \"" + a.meta("gstin") + "\" (yours was \"", 0), 0u)
        << o.loser.replaced[0];
    EXPECT_TRUE(o.winner.replaced.empty());
}

TEST_P(Conflicts, ASettingThatNamesALedgerIsToldByTheLedgersName) {
    const int64_t suspense = ledger_on(a, "Bank Suspense", "Suspense A/c");
    rounds(1);
    a.set_meta("bank_in_ledger", std::to_string(suspense));
    b.set_meta("bank_in_ledger", std::to_string(b.ledger_by_name("Rent Received")->id));
    rounds(3);
    const Outcome o = outcome();
    const bool first_lost = &o.loser == &sa;
    EXPECT_EQ(a.ledger_by_id(std::stoll(a.meta("bank_in_ledger")))->name, first_lost ? "Rent Received" : "Bank Suspense");
    expect_same_books(a, b);
    // Never by the ledger's local number, which means nothing to the user nor on another computer.
    ASSERT_EQ(o.loser.replaced.size(), 1u);
    EXPECT_EQ(o.loser.replaced[0], first_lost ? "Setting bank_in_ledger now holds Ledger Rent Received (yours was Ledger "
                                                "Bank Suspense)"
                                              : "Setting bank_in_ledger now holds Ledger Bank Suspense (yours was Ledger "
                                                "Rent Received)");
    EXPECT_TRUE(o.winner.replaced.empty());
}

TEST_P(TwoCopies, SameNameMadeOnBothEndsAsOneAndTheCopyWhoseRowGaveWayIsTold) {
    auto rent_with = [](Books& x, const char* group, int64_t opening) {
        Ledger l;
        l.name = "Rent";
        l.grp = x.group_by_name(group)->id;
        l.opening = opening;
        const int64_t id = x.save_ledger(l);
        Voucher v;
        v.vtype = x.vtype_by_name("Payment")->id;
        v.date = 20260415;
        v.entries = {entry(id, opening * 10), entry(x.ledger_by_name("Cash")->id, -opening * 10)};
        v.narration = group;
        x.save_voucher(v);
        return uid_of(x, id);
    };
    const std::string uid_a = rent_with(a, "Indirect Expenses", 50000);
    const std::string uid_b = rent_with(b, "Direct Expenses", 90000);
    // The row whose uid sorts first stays; the other copy's gives way.
    const bool a_stays = uid_a < uid_b;
    Side& gave_way = a_stays ? sb : sa;
    Side& stayed = a_stays ? sa : sb;

    rounds(2);
    // Both vouchers arrived without a round failing on the ledger the other copy named.
    EXPECT_TRUE(sa.errors.empty()) << sa.errors[0];
    EXPECT_TRUE(sb.errors.empty()) << sb.errors[0];
    for (Books* side : {&a, &b}) {
        EXPECT_EQ(side->db.scalar("SELECT COUNT(*) FROM ledgers WHERE name='Rent'"), 1);
        EXPECT_EQ(side->db.scalar("SELECT COUNT(*) FROM vouchers WHERE date=20260415"), 2);
        EXPECT_EQ(uid_of(*side, side->ledger_by_name("Rent")->id), a_stays ? uid_a : uid_b);
    }
    rounds(1);
    expect_same_books(a, b);
    EXPECT_TRUE(stayed.replaced.empty()) << stayed.replaced[0];
    ASSERT_EQ(gave_way.replaced.size(), 1u);
    EXPECT_EQ(gave_way.replaced[0],
              a_stays ? "Ledger Rent now holds under Indirect Expenses, opening 500.00 Dr (yours was under Direct "
                        "Expenses, opening 900.00 Dr)"
                      : "Ledger Rent now holds under Direct Expenses, opening 900.00 Dr (yours was under Indirect "
                        "Expenses, opening 500.00 Dr)");
    ASSERT_EQ(history_rows(gave_way.books, "Replaced").size(), 1u);
}

// One copy renames "Rent" (600 paid) to "Office Rent" while the other makes a new "Office
// Rent" (700 paid) under the uid given: both end with one "Office Rent" holding both payments.
void rename_meets_new_name(TwoCopies& t, const std::string& new_uid) {
    Books& a = t.a;
    Books& b = t.b;
    auto pay = [](Books& x, const char* ledger, int64_t amount) {
        Voucher v;
        v.vtype = x.vtype_by_name("Payment")->id;
        v.date = 20260416;
        v.entries = {CompanyFixture::entry(x.ledger_by_name(ledger)->id, amount),
                     CompanyFixture::entry(x.ledger_by_name("Cash")->id, -amount)};
        x.save_voucher(v);
    };
    const int64_t rent = ledger_on(a, "Rent", "Indirect Expenses");
    // The renamed ledger's uid sorts between the two the tests give the new one.
    sql_check(a.db.handle, ("UPDATE ledgers SET uid='8rent' WHERE id=" + std::to_string(rent)).c_str());
    pay(a, "Rent", 60000);
    round(t.sa, t.via_a);
    round(t.sb, t.via_b);
    ASSERT_NE(b.ledger_by_name("Rent"), nullptr);

    Ledger renamed = *a.ledger_by_name("Rent");
    renamed.name = "Office Rent";
    a.save_ledger(renamed);
    const int64_t made = ledger_on(b, "Office Rent", "Direct Expenses");
    sql_check(b.db.handle, ("UPDATE ledgers SET uid='" + new_uid + "' WHERE id=" + std::to_string(made)).c_str());
    pay(b, "Office Rent", 70000);
    t.rounds(3);

    EXPECT_TRUE(t.sa.errors.empty()) << t.sa.errors[0];
    EXPECT_TRUE(t.sb.errors.empty()) << t.sb.errors[0];
    for (Books* side : {&a, &b}) {
        EXPECT_EQ(side->ledger_by_name("Rent"), nullptr);
        ASSERT_NE(side->ledger_by_name("Office Rent"), nullptr);
        EXPECT_EQ(uid_of(*side, side->ledger_by_name("Office Rent")->id), std::min<std::string>(new_uid, "8rent"));
        EXPECT_EQ(side->ledger_balance(side->ledger_by_name("Office Rent")->id, 20260401, 20270331).debit, 130000);
    }
    expect_same_books(a, b);
    // The copy that made the new ledger saw its own row joined with the renamed one.
    ASSERT_EQ(t.sb.replaced.size(), 1u);
    EXPECT_NE(t.sb.replaced[0].find("they are one now"), std::string::npos) << t.sb.replaced[0];
    EXPECT_EQ(history_rows(b, "Merged").size(), 1u);
}

TEST_P(TwoCopies, RenameMeetingANewNameWhoseUidSortsFirstEndsAsOneLedger) { rename_meets_new_name(*this, "0new"); }

TEST_P(TwoCopies, RenameMeetingANewNameWhoseUidSortsLastEndsAsOneLedger) { rename_meets_new_name(*this, "fnew"); }

}  // namespace

}  // namespace sync_convergence_test
