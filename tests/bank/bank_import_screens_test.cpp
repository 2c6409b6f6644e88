// The front of the bank statement import as the user drives it: the file read on a background
// step, the settings form with what the statement holds and what is proposed, the password
// form, the files that give no statement, the checks of the settings, and what the accept
// remembers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/import_job.h"
#include "core/dates.h"
#include "tests/support/bank_app.h"
#include "tests/support/pdf_file.h"
#include "tests/support/shell_run.h"

namespace bank_import_screens_test {

namespace {

std::vector<std::string> field_keys(FormEditor* f) {
    std::vector<std::string> keys;
    for (const Field& field : f->fields) keys.push_back(field.key);
    return keys;
}

}  // namespace

TEST(BankImportScreens, TheFileIsReadInTheBackgroundAndTheSettingsShowTheStatement) {
    BankApp f;
    setenv("SZ_PICK_FILE", bank_fixture("slashed.pdf").c_str(), 1);
    f.app.hooks.import_bank_statement(f.app);
    // The reading runs on its own thread: the window has only the wait box until it ends.
    EXPECT_NE(dynamic_cast<WaitScreen*>(f.app.top()), nullptr);
    ASSERT_TRUE(f.settle());
    FormEditor* form = f.form();
    ASSERT_NE(form, nullptr) << f.app.message_text;
    EXPECT_EQ(form->title, "Bank Statement Import");
    EXPECT_TRUE(form->popup);
    EXPECT_EQ(form->box_width, 900);
    EXPECT_EQ(form->value_x, 250);
    EXPECT_EQ(form->confirm, "");
    EXPECT_EQ(field_keys(form), (std::vector<std::string>{"file", "acct", "rows", "bal", "bank", "from", "to", "check",
                                                          "in", "out", "upi", "ana", "big"}));
    auto& v = form->values;
    EXPECT_EQ(v["file"], "slashed.pdf");
    EXPECT_EQ(v["acct"], "State Bank of India   A/c 30123456789   IFSC SBIN0004321");
    EXPECT_EQ(v["rows"].rfind("70 entries from " + date_text(20260401) + " to " + date_text(20260505) + "   (in 35: ", 0), 0u)
        << v["rows"];
    EXPECT_EQ(v["bal"].rfind("Opening 25,010.00 Cr   Closing ", 0), 0u) << v["bal"];
    EXPECT_EQ(v["bank"], "SBI Current");
    EXPECT_EQ(v["from"], date_text(20260401));
    EXPECT_EQ(v["to"], date_text(20260505));
    EXPECT_EQ(v["check"], "Books 0.00 Dr, statement 25,010.00 Cr - DIFFERENCE 25,010.00");
    EXPECT_EQ(v["in"], "Suspense");
    EXPECT_EQ(v["out"], "Suspense");
    EXPECT_EQ(v["upi"], "A ledger for each UPI id");
    EXPECT_EQ(v["ana"], "Yes");
    EXPECT_EQ(v["big"], "50,000.00");
    EXPECT_TRUE(f.master.drawn("Bank ledger in the books"));
    EXPECT_TRUE(f.master.drawn("Rows with no ledger found"));
    // Nothing is written before the accept.
    EXPECT_EQ(f.books().meta("bank_upi_mode", "none"), "none");

    // A new From date checks the opening again: the balance after the rows of 1 and 2 April.
    ASSERT_TRUE(f.set("from", "3-4-2026"));
    EXPECT_EQ(form->values["check"], "Books 0.00 Dr, statement 24,851.62 Cr - DIFFERENCE 24,851.62");
}

TEST(BankImportScreens, OpeningCheckAgreesWithTheBankLedgersBalance) {
    BankApp f([](Books& b) {
        Ledger l = *b.ledger_by_name("SBI Current");
        l.opening = 2501000;  // 25,010.00 Dr in the books: money in the bank
        b.save_ledger(l);
    });
    ASSERT_TRUE(f.import(bank_fixture("slashed.pdf")));
    ASSERT_NE(f.form(), nullptr) << f.app.message_text;
    EXPECT_EQ(f.form()->values["check"], "Books 25,010.00 Dr, statement 25,010.00 Cr - they agree");
    // No bank ledger: no check.
    f.form()->values["bank"] = "";
    check_opening(f.app, *std::make_shared<Job>(), *f.form());
    EXPECT_EQ(f.form()->values["check"], "");
}

TEST(BankImportScreens, ALockedStatementAsksForItsPasswordUntilItOpens) {
    BankApp f;
    ASSERT_TRUE(f.import(bank_fixture("slashed_aes256.pdf")));
    FormEditor* pw = f.form();
    ASSERT_NE(pw, nullptr) << f.app.message_text;
    EXPECT_EQ(pw->title, "Password of the statement");
    EXPECT_EQ(pw->box_width, 600);
    EXPECT_EQ(pw->value_x, 200);
    EXPECT_EQ(pw->error, "");
    EXPECT_EQ(pw->values["file"], "slashed_aes256.pdf");
    ASSERT_EQ(field_keys(pw), (std::vector<std::string>{"file", "pw"}));
    EXPECT_TRUE(pw->fields[1].masked);

    ASSERT_TRUE(f.set("pw", "ledger8"));
    f.accept();
    ASSERT_TRUE(f.settle());
    ASSERT_NE(f.form(), nullptr);
    EXPECT_EQ(f.form()->title, "Password of the statement");
    EXPECT_EQ(f.form()->error, "The password is not correct - try again");

    ASSERT_TRUE(f.set("pw", "ledger7"));
    f.accept();
    ASSERT_TRUE(f.settle());
    ASSERT_NE(f.form(), nullptr) << f.app.message_text;
    EXPECT_EQ(f.form()->title, "Bank Statement Import");
    EXPECT_EQ(f.form()->values["rows"].rfind("70 entries", 0), 0u);
    // Only the settings form stands over Home: each password form went when it was answered.
    EXPECT_EQ(f.app.screens.size(), 2u);
}

TEST(BankImportScreens, FilesThatGiveNoStatementEndTheImportWithTheirReason) {
    BankApp f;
    const std::string font = "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>";
    auto text_page = [&](const std::string& text) {
        return pdf_file({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                         "<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources <</Font <</F1 4 0 R>>>> "
                         "/Contents 5 0 R>>",
                         font, pdf_stream("BT /F1 12 Tf 72 720 Td (" + text + ") Tj ET")});
    };
    const std::string missing = f.dir.file("gone.pdf");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {missing, "Cannot open " + missing},
        {saved(f.dir, "scan.pdf", pdf_with_pages({""})),
         "This PDF has no text (a scanned picture) - download the statement from net banking as PDF"},
        {saved(f.dir, "letter.pdf", text_page("Dear customer, your card is on its way")),
         "No entries found in this PDF - is it a bank statement?"},
        {saved(f.dir, "big.pdf", std::string(kMaxStatementBytes + 1, ' ')), "This file is too large for a bank statement"},
    };
    for (const Case& c : cases) {
        f.app.message_text.clear();
        ASSERT_TRUE(f.import(c.path));
        EXPECT_EQ(f.app.message_text, c.message) << c.path;
        EXPECT_TRUE(f.app.message_error);
        EXPECT_EQ(f.form(), nullptr) << c.path;
    }
    // Something that is no PDF at all: the reader's own reason, and nothing pushed.
    f.app.message_text.clear();
    ASSERT_TRUE(f.import(saved(f.dir, "notes.pdf", "just some words")));
    EXPECT_NE(f.app.message_text, "");
    EXPECT_EQ(f.form(), nullptr);
}

TEST(BankImportScreens, SettingsChecksRunInOrderAndWriteNothingUntilTheyPass) {
    BankApp f;
    ASSERT_TRUE(f.import(bank_fixture("slashed.pdf")));
    FormEditor* form = f.form();
    ASSERT_NE(form, nullptr) << f.app.message_text;
    const auto good = form->values;
    struct Case {
        const char* key;
        const char* value;
        const char* error;
    };
    const Case cases[] = {
        {"bank", "", "Select the bank ledger (Alt+C creates one)"},
        {"bank", "Nobody", "Select the bank ledger (Alt+C creates one)"},
        {"from", "31-2-2026", "Enter valid dates"},
        {"from", "6-5-2026", "Enter valid dates"},  // after To
        {"from", "1-3-2026", "The dates must be inside the current period (Alt+F2)"},
        {"to", "1-4-2027", "The dates must be inside the current period (Alt+F2)"},
        {"in", "", "Select the ledgers for rows no ledger is found for (a Suspense ledger is usual)"},
        {"out", "Nobody", "Select the ledgers for rows no ledger is found for (a Suspense ledger is usual)"},
        {"in", "SBI Current", "That is the bank ledger itself"},
        {"out", "sbi current", "That is the bank ledger itself"},
    };
    for (const Case& c : cases) {
        form->values = good;
        form->values[c.key] = c.value;
        form->error.clear();
        f.accept();
        EXPECT_EQ(form->error, c.error) << c.key << "=" << c.value;
        EXPECT_EQ(f.form(), form);
    }
    EXPECT_EQ(f.books().meta("bank_upi_mode", "unset"), "unset");

    // No rows between the dates: the three options are kept, the in and out ledgers are not.
    form->values = good;
    form->values["from"] = "6-5-2026";
    form->values["to"] = "31-5-2026";
    form->values["upi"] = "As the rows below (Suspense)";
    form->values["ana"] = "No";
    form->values["big"] = "1,00,000";
    f.accept();
    EXPECT_EQ(form->error, "The statement has no entries between these dates");
    EXPECT_EQ(f.books().meta("bank_upi_mode"), "none");
    EXPECT_EQ(f.books().meta("bank_analyse"), "0");
    EXPECT_EQ(f.books().meta("bank_big"), "10000000");
    EXPECT_EQ(f.books().meta("bank_in_ledger", "unset"), "unset");

    // A good accept remembers the ledgers, gives the bank ledger the statement's account and
    // IFSC, and opens the preview over the form.
    form->values = good;
    f.accept();
    ASSERT_NE(f.preview(), nullptr) << form->error;
    EXPECT_EQ(f.books().meta("bank_in_ledger"), std::to_string(f.suspense));
    EXPECT_EQ(f.books().meta("bank_out_ledger"), std::to_string(f.suspense));
    EXPECT_EQ(f.books().meta("bank_upi_mode"), "each");
    EXPECT_EQ(f.books().meta("bank_big"), "5000000");
    const Ledger* bank = f.books().ledger_by_id(f.bank);
    EXPECT_EQ(bank->bank_acno, "30123456789");
    EXPECT_EQ(bank->ifsc, "SBIN0004321");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 0);
}

// A ledger the settings show, deleted in another window before the accept, is refused by its
// name, where the form asked to select one as if none had been chosen.
TEST(BankImportScreens, ALedgerOfTheSettingsDeletedInAnotherWindowIsRefusedByName) {
    for (const char* key : {"bank", "in", "out"}) {
        SCOPED_TRACE(key);
        BankApp f([](Books& b) {
            Ledger l;
            l.name = "Unknown Receipts";
            l.grp = b.group_by_name("Suspense A/c")->id;
            b.save_ledger(l);
        });
        ASSERT_TRUE(f.import(bank_fixture("slashed.pdf")));
        FormEditor* form = f.form();
        ASSERT_NE(form, nullptr) << f.app.message_text;
        if (std::string(key) != "bank") form->values[key] = "Unknown Receipts";
        const std::string name = form->values[key];
        {
            Books other;
            other.open(f.master.co.file);
            other.delete_master("ledger", other.ledger_by_name(name)->id);
        }
        f.accept();
        EXPECT_EQ(form->error, "Ledger '" + name + "' was deleted in another window - choose another ledger");
        EXPECT_EQ(f.form(), form);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 0);
    }
}

TEST(BankImportScreens, RememberedSettingsAndDamagedOnes) {
    BankApp f([](Books& b) {
        b.set_meta("bank_in_ledger", "12abc");  // damaged: reads as none, not as a failure
        b.set_meta("bank_out_ledger", "987654");  // a ledger deleted since
        b.set_meta("bank_upi_mode", "common");
        b.set_meta("bank_analyse", "0");
        b.set_meta("bank_big", "-50000");
        Ledger l = *b.ledger_by_name("SBI Current");
        l.bank_acno = "11112222";
        b.save_ledger(l);
    });
    ASSERT_TRUE(f.import(bank_fixture("slashed.pdf")));
    FormEditor* form = f.form();
    ASSERT_NE(form, nullptr) << f.app.message_text;
    EXPECT_EQ(form->values["in"], "Suspense");
    EXPECT_EQ(form->values["out"], "Suspense");
    EXPECT_EQ(form->values["upi"], "One common ledger (UPI Transaction)");
    EXPECT_EQ(form->values["ana"], "No");
    EXPECT_EQ(form->values["big"], "(-)500.00");
    f.accept();
    ASSERT_NE(f.preview(), nullptr) << form->error;
    // A bank ledger with an account number keeps it.
    EXPECT_EQ(f.books().ledger_by_id(f.bank)->bank_acno, "11112222");
}

TEST(BankImportJob, TextsAndReadersOfTheSettings) {
    EXPECT_EQ(statement_balance_text(0), "0.00 Cr");
    EXPECT_EQ(statement_balance_text(-50000), "500.00 Dr");
    EXPECT_EQ(statement_balance_text(123456), "1,234.56 Cr");
    EXPECT_EQ(books_balance_text(0), "0.00 Dr");
    EXPECT_EQ(books_balance_text(-50000), "500.00 Cr");
    EXPECT_EQ(books_balance_text(INT64_MIN).substr(0, 3), "92,");
    std::string line;
    append_part(line, "a");
    append_part(line, "b");
    EXPECT_EQ(line, "a   |   b");

    // Read as every typed amount, to the paisa from its digits: no trip through a double.
    const std::pair<const char*, int64_t> big[] = {
        {"1,00,000", 10000000}, {"(-)500", -50000}, {"12.345", 1235}, {"-12.345", -1235},
        {"", 0},                {"5 000", 500000},  {" 750 ", 75000}, {"99,99,99,99,99,99,999.99", 99999999999999999},
    };
    for (const auto& [text, paise] : big) EXPECT_EQ(typed_big_amount(text), paise) << text;
    for (const char* refused : {"abc", "50x", "1e30"}) {
        try {
            typed_big_amount(refused);
            ADD_FAILURE() << refused;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Above this, no party found: Suspense: '") + refused +
                                                 "' is not a number");
        }
    }

    const std::pair<const char*, int64_t> ids[] = {{"42", 42}, {"", 0}, {"12abc", 0}, {" 7", 0}, {"99999999999999999999", 0}};
    for (const auto& [text, id] : ids) EXPECT_EQ(stored_number(text), id) << text;
}

}  // namespace bank_import_screens_test
