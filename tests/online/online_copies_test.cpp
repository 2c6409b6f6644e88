// Two copies of one online company, each a program of its own running its rounds as the
// program does, edited apart through the office stand-in: what each ends with, and what the
// copy whose change gave way is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form_editor.h"
#include "company/company_form.h"
#include "company/features_form.h"
#include "core/books.h"
#include "tests/support/books_picture.h"
#include "tests/support/online_copy.h"

namespace online_copies_test {

namespace {

void press_ctrl_a(App& app) { app.key(Key{'A', 0, true, false, false}); }

// Every uid of the copy's masters and vouchers.
std::vector<std::string> uids(Books& books) {
    std::vector<std::string> out;
    for (const docsync::DocKind& k : docsync::doc_kinds()) {
        Stmt s(books.db, (std::string("SELECT uid FROM ") + k.table + " WHERE uid IS NOT NULL").c_str());
        while (s.step()) out.push_back(column_text(s.stmt, 0));
    }
    return out;
}

// The owner and a second member, each on a computer of their own with the company open; each
// test runs its rounds in both orders (the first copy's round first, or the second's).
struct Copies : ::testing::TestWithParam<bool> {
    ShopOffice office;
    OnlineCopy a{office.stub};
    OnlineCopy b{office.stub};
    Books& books_a = a.app.books;
    Books& books_b = b.app.books;
    // What either copy's user was shown or kept as the round's trouble, round by round.
    std::vector<std::string> shown;

    Copies() {
        // Both may alter the company.
        office.stub.set_role(office.company, "meena@shop.in", "admin");
        EXPECT_TRUE(a.join("ravi@shop.in", "secret", office.company)) << a.app.message_text;
        EXPECT_TRUE(b.join("meena@shop.in", "pass2", office.company)) << b.app.message_text;
    }

    void one_round(OnlineCopy& c) {
        ASSERT_TRUE(c.round());
        shown.push_back(c.app.message_text);
        shown.push_back(c.app.last_sync_error);
    }
    void rounds(int n) {
        for (int i = 0; i < n; ++i) {
            if (GetParam()) {
                one_round(b);
                one_round(a);
            } else {
                one_round(a);
                one_round(b);
            }
        }
    }
    // Both copies hold the same books, nothing waits, and no word shown on the way carried a
    // uid.
    void expect_settled() {
        EXPECT_EQ(a.outbox(), 0);
        EXPECT_EQ(b.outbox(), 0);
        expect_same_books(books_a, books_b);
        for (const std::string& uid : uids(books_a))
            for (const std::string& text : shown)
                EXPECT_EQ(text.find(uid), std::string::npos) << "\"" << text << "\" shows the uid " << uid;
        EXPECT_FALSE(a.app.sync_error) << a.app.last_sync_error;
        EXPECT_FALSE(b.app.sync_error) << b.app.last_sync_error;
    }
    // Nothing of this copy's gave way, so it was told nothing.
    static void expect_untold(OnlineCopy& c) {
        EXPECT_EQ(c.app.message_text.find("another computer"), std::string::npos) << c.app.message_text;
        EXPECT_TRUE(history_rows(c.app.books, "Replaced").empty()) << history_rows(c.app.books, "Replaced")[0];
        EXPECT_TRUE(history_rows(c.app.books, "Came back").empty());
    }
};

INSTANTIATE_TEST_SUITE_P(BothOrders, Copies, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SecondCopyFirst" : "FirstCopyFirst"; });

int64_t receipt_amount(Books& books) {
    return books.db.scalar("SELECT COALESCE(SUM(amount),0) FROM entries WHERE amount>0");
}

void alter_receipt(Books& books, int64_t amount) {
    Voucher v = books.load_voucher(books.db.scalar("SELECT id FROM vouchers"));
    v.entries[0].amount = amount;
    v.entries[1].amount = -amount;
    books.save_voucher(v);
}

// The second copy's alteration waits behind more changes than a round sends: the first
// copy's version reaches it while its own still waits, and must not count as seen.
TEST_P(Copies, AChangeReplacedBehindALongQueueIsToldToTheCopyThatLost) {
    Ledger rent;
    rent.name = "Rent Received";
    rent.grp = books_a.group_by_name("Indirect Incomes")->id;
    const int64_t rent_id = books_a.save_ledger(rent);
    Voucher v;
    v.vtype = books_a.vtype_by_name("Receipt")->id;
    v.date = 20260410;
    v.entries.resize(2);
    v.entries[0].ledger = books_a.ledger_by_name("Cash")->id;
    v.entries[0].amount = 100000;
    v.entries[1].ledger = rent_id;
    v.entries[1].amount = -100000;
    books_a.save_voucher(v);
    one_round(a);
    one_round(b);
    ASSERT_EQ(receipt_amount(books_b), 100000);

    alter_receipt(books_a, 200000);
    for (int i = 1; i <= kSyncBatch + 50; ++i) b.ledger("Party " + std::to_string(i));
    alter_receipt(books_b, 300000);
    rounds(4);

    expect_settled();
    // The second copy's alteration went up last, whichever copy's rounds ran first.
    EXPECT_EQ(receipt_amount(books_a), 300000);
    EXPECT_EQ(receipt_amount(books_b), 300000);
    EXPECT_EQ(books_a.db.scalar("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Party %'"), kSyncBatch + 50);
    EXPECT_EQ(a.app.message_text, "Changed on another computer: Receipt No. 1 now holds 3,000.00 (yours was 2,000.00)");
    EXPECT_TRUE(a.app.message_error);
    EXPECT_EQ(history_rows(books_a, "Replaced"),
              std::vector<std::string>{"Voucher | Receipt No. 1 | by another computer's version; this computer's "
                                       "version: 2,000.00 (10-Apr-26; Cash 2,000.00 Dr; Rent Received 2,000.00 Cr)"});
    expect_untold(b);
}

// A master the first copy deletes while the second saves a voucher that uses it.
struct DeletedWhileUsed {
    const char* kind;
    const char* told;  // the master as its copy is told of it
    int32_t date;      // of the voucher that uses it
};

class DeletionUndone : public Copies {
protected:
    // Makes the master on the first copy and lets both copies have it; its local id there.
    int64_t make_master(const std::string& kind) {
        int64_t id = 0;
        if (kind == "ledger") {
            Ledger l;
            l.name = "MledgerA";
            l.grp = books_a.group_by_name("Sundry Debtors")->id;
            id = books_a.save_ledger(l);
        } else {
            StockItem it;
            it.name = "Widget";
            it.unit = books_a.unit_by_symbol("Nos")->id;
            id = books_a.save_item(it);
        }
        one_round(a);
        one_round(b);
        return id;
    }
    // The second copy's voucher that uses the master: a receipt from the ledger, or a sale of
    // the item.
    void use_on_second(const std::string& kind, int32_t date) {
        Voucher v;
        v.date = date;
        v.entries.resize(2);
        v.entries[0].ledger = books_b.ledger_by_name("Cash")->id;
        v.entries[0].amount = 70000;
        v.entries[1].amount = -70000;
        if (kind == "ledger") {
            v.vtype = books_b.vtype_by_name("Receipt")->id;
            v.entries[1].ledger = books_b.ledger_by_name("MledgerA")->id;
        } else {
            v.vtype = books_b.vtype_by_name("Sales")->id;
            v.entries[1].ledger = books_b.ledger_by_name("Sales")->id;
            InvLine line;
            line.item = books_b.item_by_name("Widget")->id;
            line.godown = books_b.godown_by_name("Main Location")->id;
            line.qty = 7;
            line.rate = 100;
            line.amount = 70000;
            v.entries[1].inv = {line};
        }
        books_b.save_voucher(v);
    }
    static bool holds(Books& books, const std::string& kind) {
        return kind == "ledger" ? books.ledger_by_name("MledgerA") != nullptr : books.item_by_name("Widget") != nullptr;
    }
};

TEST_P(DeletionUndone, TheCopyWhoseDeletionIsUndoneIsToldWhichMasterCameBackAndWhy) {
    const DeletedWhileUsed cases[] = {
        {"ledger", "Ledger MledgerA", 20260412},
        {"item", "Stock Item Widget", 20260413},
    };
    for (const DeletedWhileUsed& c : cases) {
        SCOPED_TRACE(c.kind);
        const int64_t id = make_master(c.kind);
        books_a.delete_master(c.kind, id);
        use_on_second(c.kind, c.date);
        rounds(4);

        expect_settled();
        for (Books* books : {&books_a, &books_b}) {
            EXPECT_TRUE(holds(*books, c.kind));
            EXPECT_EQ(books->db.scalar(("SELECT COUNT(*) FROM vouchers WHERE date=" + std::to_string(c.date)).c_str()), 1);
        }
        const std::string told = std::string(c.told) + " came back: a voucher of another copy uses it";
        EXPECT_EQ(a.app.message_text, "Changed on another computer: " + told);
        EXPECT_TRUE(a.app.message_error);
        // Beside its own deletion, the history says why the master is there again.
        const std::string name = std::string(c.told).substr(std::string(c.told).rfind(' ') + 1);
        EXPECT_EQ(books_a.db.scalar(("SELECT COUNT(*) FROM history WHERE action='Deleted' AND name='" + name + "'").c_str()),
                  1);
        EXPECT_EQ(history_rows(books_a, "Came back"),
                  std::vector<std::string>{std::string(c.told).substr(0, std::string(c.told).rfind(' ')) + " | " +
                                           c.told + " | a voucher of another copy uses it; it was deleted here"});
        expect_untold(b);
        // The next master starts from quiet copies.
        sql_check(books_a.db.handle, "DELETE FROM history WHERE action='Came back'");
        a.app.message_text.clear();
        shown.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(BothOrders, DeletionUndone, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SecondCopyFirst" : "FirstCopyFirst"; });

// The company's details changed on each copy through its own form: the Alter Company form or
// the features form (F11), as the user would.
void alter_in_form(OnlineCopy& c, const std::string& key, const std::string& value) {
    c.app.push(make_company_form(c.app, true));
    auto* form = dynamic_cast<FormEditor*>(c.app.top());
    ASSERT_NE(form, nullptr);
    form->values[key] = value;
    press_ctrl_a(c.app);
    ASSERT_EQ(c.app.message_text, "Company altered") << form->error;
}

void change_in_features(OnlineCopy& c, const std::string& key, const std::string& value) {
    c.app.push(make_features(c.app));
    auto* form = dynamic_cast<FeatForm*>(c.app.top());
    ASSERT_NE(form, nullptr);
    form->values[key] = value;
    press_ctrl_a(c.app);
    ASSERT_EQ(c.app.message_text, "Features saved") << form->error;
}

TEST_P(Copies, CompanyDetailsChangedApartTravelFieldByField) {
    alter_in_form(a, "address", "12 MG Road, Pune");
    alter_in_form(b, "phone", "9876543210");
    change_in_features(b, "godowns", "Yes");
    // Only what changed waits to go up.
    EXPECT_EQ(a.outbox(), 1);
    EXPECT_EQ(b.outbox(), 2);
    rounds(2);

    expect_settled();
    for (OnlineCopy* c : {&a, &b}) {
        Books& books = c->app.books;
        EXPECT_EQ(books.meta("address"), "12 MG Road, Pune");
        EXPECT_EQ(books.meta("phone"), "9876543210");
        EXPECT_EQ(books.meta("f_godowns"), "1");
        // What the screens start from is what the books hold.
        EXPECT_EQ(books.info.address, "12 MG Road, Pune");
        EXPECT_EQ(books.info.phone, "9876543210");
        expect_untold(*c);
    }

    // A form opened after the other copy's change starts from it, so a later alteration of
    // another field sends that field alone.
    alter_in_form(b, "pin", "411001");
    change_in_features(a, "batches", "Yes");
    rounds(2);
    expect_settled();
    for (OnlineCopy* c : {&a, &b}) {
        EXPECT_EQ(c->app.books.meta("address"), "12 MG Road, Pune");
        EXPECT_EQ(c->app.books.meta("pin"), "411001");
        EXPECT_EQ(c->app.books.meta("f_batches"), "1");
        expect_untold(*c);
    }
}

TEST_P(Copies, TheSameDetailChangedOnBothIsToldToTheCopyThatLost) {
    // Through the company form, then through the features form.
    struct Change {
        void (*change)(OnlineCopy&, const std::string&, const std::string&);
        const char* key;
        const char* first;
        const char* second;
    };
    const Change changes[] = {
        {alter_in_form, "phone", "9000000001", "9000000002"},
        {change_in_features, "pan", "ABCDE1234F", "PQRST6789K"},
    };
    for (const Change& ch : changes) {
        SCOPED_TRACE(ch.key);
        ch.change(a, ch.key, ch.first);
        ch.change(b, ch.key, ch.second);
        rounds(2);

        expect_settled();
        // The copy whose round runs second uploads last and wins.
        OnlineCopy& loser = GetParam() ? b : a;
        OnlineCopy& winner = GetParam() ? a : b;
        const std::string kept = GetParam() ? ch.first : ch.second;
        const std::string lost = GetParam() ? ch.second : ch.first;
        EXPECT_EQ(books_a.meta(ch.key), kept);
        EXPECT_EQ(books_b.meta(ch.key), kept);
        // The screens start from what the books now hold.
        EXPECT_EQ(loser.app.books.info.phone, books_a.meta("phone", ""));
        EXPECT_EQ(loser.app.books.info.pan, books_a.meta("pan", ""));
        EXPECT_EQ(loser.app.message_text, "Changed on another computer: Setting " + std::string(ch.key) +
                                              " now holds \"" + kept + "\" (yours was \"" + lost + "\")");
        EXPECT_EQ(history_rows(loser.app.books, "Replaced"),
                  std::vector<std::string>{"Setting | Setting " + std::string(ch.key) +
                                           " | by another computer's version; this computer's version: \"" + lost +
                                           "\""});
        expect_untold(winner);
        sql_check(loser.app.books.db.handle, "DELETE FROM history WHERE action='Replaced'");
        loser.app.message_text.clear();
    }
}

}  // namespace

}  // namespace online_copies_test
