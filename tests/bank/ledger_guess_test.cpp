// Ledger guessing over a real company file: a table of narrations and the ledger each one
// gets, remembered rules, rows already in the books, the bank ledger never proposed, and the
// rows posted as vouchers that the books accept.
#include <gtest/gtest.h>

#include "bank/bank_posting.h"
#include "bank/ledger_guess.h"
#include "tests/support/company_fixture.h"

namespace ledger_guess_test {

namespace {

struct Guessing : ::testing::Test {
    CompanyFixture co;
    int64_t bank = 0, cash = 0, sales = 0, rent = 0, ramesh = 0, mohan = 0, sharma = 0;
    BankStatement st;

    void SetUp() override {
        bank = co.ledger("HDFC Current A/c", "Bank Accounts");
        cash = co.books.ledger_by_name("Cash")->id;
        sales = co.books.ledger_by_name("Sales")->id;
        rent = co.ledger("Office Rent Account", "Indirect Expenses");
        Ledger r;
        r.name = "Ramesh Kumar";
        r.grp = co.group("Sundry Creditors");
        r.bank_acno = "50100012345678";
        ramesh = co.books.save_ledger(r);
        Ledger m;
        m.name = "Mohan Traders";
        m.grp = co.group("Sundry Debtors");
        m.upi = "mohan.k@okaxis";
        m.phone = "98290 12345, 9876543210";
        mohan = co.books.save_ledger(m);
        sharma = co.ledger("Sharma Agencies", "Sundry Debtors");
    }
    void line(int32_t date, const std::string& narration, int64_t amount) {
        StatementLine l;
        l.date = date;
        l.narration = narration;
        l.amount = amount;
        st.lines.push_back(l);
    }
    BankBatch guess(const BankOptions& options = {}) {
        return guess_ledgers(co.books, st, bank, 20260401, 20260430, sales, rent, options);
    }
    struct Case {
        const char* narration;
        int64_t amount;
        std::string ledger;
        std::string how;
    };
    // One row a day from the second of April, each checked for its ledger and how it was found.
    BankBatch expect_guesses(const std::vector<Case>& cases) {
        int32_t day = 20260402;
        for (const auto& c : cases) line(day++, c.narration, c.amount);
        BankBatch batch = guess();
        EXPECT_EQ(batch.rows.size(), cases.size());
        for (size_t i = 0; i < batch.rows.size() && i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].narration);
            EXPECT_EQ(co.books.ledger_name(batch.rows[i].ledger), cases[i].ledger);
            EXPECT_EQ(batch.rows[i].how, cases[i].how);
        }
        return batch;
    }
};

}  // namespace

TEST_F(Guessing, NarrationsAndTheLedgersTheyGet) {
    BankBatch batch = expect_guesses({
        {"IMPS/P2A/1234/mohan.k@okaxis", 50000, "Mohan Traders", "UPI mohan.k@okaxis"},
        {"NEFT TO 50100012345678 RENT", -70000, "Ramesh Kumar", "A/c 50100012345678"},
        {"NEFT/N123/HDFC-XXXX345678-R KUMAR", -70000, "Ramesh Kumar", "A/c ...345678"},
        {"MOB 9876543210 PAID", 1000, "Mohan Traders", "phone 9876543210"},
        {"CHQ DEP SHARMA AGENCIES", 250000, "Sharma Agencies", "name"},
        {"ATM WDL 1234 MG ROAD", -200000, "Cash", "cash"},
        {"SMS ALERT CHG QTR", -1500, "Bank Charges", "bank charges"},
        {"SB INT CREDIT", 12000, "Bank Interest", "interest"},
        {"NACH BAJAJ FINANCE EMI", -300000, "Loan Account", "EMI"},
        {"SALARY FROM ACME", 5000000, "Sales", ""},
        {"BILL DESK ELECTRICITY", -90000, "Office Rent Account", ""},
        {"UPI/DR/4123/ABC STORES/SBIN/abcstores@oksbi/Payment", -45000, "Abc Stores", "new ledger"},
        {"UPI/DR/4124/ABC STORES/SBIN/abcstores@oksbi/Tea", -5000, "Abc Stores", "new ledger"},
    });
    ASSERT_EQ(batch.rows.size(), 13u);
    EXPECT_EQ(batch.rows[5].vtype, "Contra");
    EXPECT_EQ(batch.rows[0].vtype, "Receipt");
    EXPECT_EQ(batch.rows[1].vtype, "Payment");
    const Ledger* abc = co.books.ledger_by_name("Abc Stores");
    ASSERT_NE(abc, nullptr);
    EXPECT_TRUE(co.books.ledger_within(abc->id, "Sundry Creditors"));
    EXPECT_EQ(abc->upi, "abcstores");

    // The rows post as vouchers the books accept, the debit line first.
    auto vouchers = post_statement(co.books, batch);
    ASSERT_EQ(vouchers.size(), batch.rows.size());
    EXPECT_EQ(vouchers[0].entries[0].ledger, bank);
    EXPECT_EQ(vouchers[1].entries[0].ledger, ramesh);
    for (auto& v : vouchers) EXPECT_NO_THROW(co.books.save_voucher(v)) << v.narration;
}

// The name step over many ledgers: the longest name or alias in the narration wins, an
// earlier ledger wins a tie, short names of ledgers other than parties are passed over, and a
// ledger made for an earlier row of the same statement is found by name in a later one.
TEST_F(Guessing, LongestNameEarlierLedgerOnATieAndLedgersMadeOnTheWay) {
    {
        Tx tx(co.books.db);
        for (int i = 0; i < 30; ++i) co.ledger("Filler Party " + std::to_string(i), "Sundry Debtors");
        tx.commit();
    }
    co.ledger("Sharma Agencies Delhi", "Sundry Debtors");
    co.ledger("Kapoor Brothers", "Sundry Creditors");
    co.ledger("Khanna Brothers", "Sundry Creditors");
    co.ledger("Postage", "Indirect Expenses");  // seven letters: long enough
    co.ledger("Travel", "Indirect Expenses");   // six: too short for a ledger that is no party
    Ledger aliased;
    aliased.name = "Gupta and Gupta";
    aliased.alias = "GG Wholesale Mart";
    aliased.grp = co.group("Sundry Debtors");
    co.books.save_ledger(aliased);
    expect_guesses({
        {"NEFT SHARMA AGENCIES DELHI BRANCH", 10000, "Sharma Agencies Delhi", "name"},
        {"CHQ SHARMA AGENCIES", 10000, "Sharma Agencies", "name"},
        {"NEFT KHANNA BROTHERS KAPOOR BROTHERS", -10000, "Kapoor Brothers", "name"},
        {"RTGS G G WHOLESALE MART", 10000, "Gupta and Gupta", "name"},
        {"POSTAGE AND TRAVEL", -10000, "Postage", "name"},
        {"TRAVEL DESK", -10000, "Office Rent Account", ""},
        {"FILLER PARTY 29 NEFT", 10000, "Filler Party 29", "name"},
        {"SMS ALERT CHG QTR", -1500, "Bank Charges", "bank charges"},
        {"REVERSAL BANK CHARGES", 1500, "Bank Charges", "name"},
    });
}

TEST_F(Guessing, RememberedRulesAlreadyBookedAndTheBankLedgerItself) {
    line(20260310, "outside the period", 100);
    line(20260405, "UPI/CR/77/GITA DEVI/SBIN/gitadevi@ybl/rent", 80000);
    line(20260406, "UPI/CR/78/GITA DEVI/SBIN/gitadevi@ybl/rent", 80000);
    line(20260407, "TRANSFER FROM OWN ACCOUNT", 10000);
    // A deposit already entered on the bank ledger that day.
    Voucher v;
    v.vtype = co.vtype("Receipt");
    v.date = 20260407;
    v.entries = {CompanyFixture::entry(bank, 10000), CompanyFixture::entry(sharma, -10000)};
    co.books.save_voucher(v);

    BankOptions none;
    none.upi_mode = "none";
    none.analyse = false;
    BankBatch batch = guess(none);
    ASSERT_EQ(batch.rows.size(), 3u);
    EXPECT_FALSE(batch.rows[2].save);
    EXPECT_EQ(batch.rows[2].status, "already in the books");
    EXPECT_EQ(batch.rows[0].how, "");

    set_row_ledger(co.books, batch, 0, sharma, true);
    EXPECT_EQ(batch.rows[1].ledger, sharma);
    EXPECT_EQ(batch.rows[1].how, "same party");
    // The bank ledger itself cannot be chosen for a row; one put there all the same is never
    // learned and never posted.
    EXPECT_THROW(set_row_ledger(co.books, batch, 2, bank, false), BankLedgerRefused);
    EXPECT_NE(batch.rows[2].ledger, bank);
    batch.rows[2].ledger = bank;
    batch.rows[2].how = "chosen";
    batch.rows[2].save = true;
    batch.rows[2].narration = "TRANSFER FROM OWN ACCOUNT 9999";
    save_bank_rules(co.books, batch);
    EXPECT_EQ(co.books.meta("bank_rules"), "gitadevi\tSharma Agencies\n");
    EXPECT_THROW(post_statement(co.books, batch), std::runtime_error);

    batch = guess(none);
    EXPECT_EQ(batch.rows[0].ledger, sharma);
    EXPECT_EQ(batch.rows[0].how, "remembered");

    // A stored rule naming the bank ledger, and default ledgers that are the bank ledger, give
    // no ledger rather than a bank-to-bank voucher.
    co.books.set_meta("bank_rules", "gitadevi\tHDFC Current A/c\n");
    batch = guess_ledgers(co.books, st, bank, 20260401, 20260430, bank, bank, none);
    EXPECT_EQ(batch.rows[0].ledger, 0);
    EXPECT_THROW(post_statement(co.books, batch), std::runtime_error);
}

TEST_F(Guessing, RulesTextKeepsWholeRulesOnly) {
    BankBatch batch;
    batch.bank = bank;
    for (int i = 0; i < 9000; ++i) {
        BankRow r;
        std::string word;  // four letters, a different word for each row
        for (int n = i + 17576, k = 0; k < 4; ++k, n /= 26) word += static_cast<char>('a' + n % 26);
        r.narration = "PARTY " + word;
        r.ledger = sharma;
        r.how = "chosen";
        batch.rows.push_back(r);
    }
    save_bank_rules(co.books, batch);
    std::string text = co.books.meta("bank_rules");
    EXPECT_LE(text.size(), 200000u);
    EXPECT_EQ(text.substr(0, 5), "party");
    for (const auto& [key, name] : load_bank_rules(co.books)) {
        EXPECT_EQ(key.size(), std::string("party abcd").size());
        EXPECT_EQ(name, "Sharma Agencies");
    }
}

TEST_F(Guessing, PartyLedgersAndTheBankLedgerOfAStatement) {
    line(20260405, "CASH PAID TO GOPAL SWEETS", -5000);
    line(20260406, "   ", 5000);
    BankOptions none;
    none.upi_mode = "none";
    BankBatch batch = guess(none);
    int64_t gopal = make_party_ledger(co.books, batch, 0, "");
    EXPECT_EQ(co.books.ledger_name(gopal), "Gopal Sweets");
    EXPECT_TRUE(co.books.ledger_within(gopal, "Sundry Creditors"));
    EXPECT_EQ(batch.rows[0].how, "new ledger");
    EXPECT_THROW(make_party_ledger(co.books, batch, 1, "   "), std::runtime_error);
    EXPECT_EQ(make_party_ledger(co.books, batch, 9, "x"), 0);

    int64_t other = co.ledger("State Bank Savings", "Bank Accounts");
    Ledger l;
    l.name = "Current A/c 5678";
    l.grp = co.group("Bank Accounts");
    int64_t current = co.books.save_ledger(l);
    BankStatement s;
    s.account = "XXXXXX5678";
    s.bank = "State Bank of India";
    EXPECT_EQ(find_bank_ledger(co.books, s), current);
    s.account = "";
    EXPECT_EQ(find_bank_ledger(co.books, s), other);
}

}  // namespace ledger_guess_test
