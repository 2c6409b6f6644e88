// The entries preview over a fixture statement: what it shows, its keys as a table of cases
// (Space, Enter with the row-ledger form, Alt+C with the new-party form, Alt+L, Alt+N, Alt+U,
// Esc), and the bank ledger refused on every road that sets a row's ledger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bank/bank_posting.h"
#include "bank/bank_preview.h"
#include "bank/narration.h"
#include "core/dates.h"
#include "tests/support/bank_app.h"
#include "tests/support/pdf_file.h"

namespace bank_preview_test {

namespace {

// A receipt of row 0's amount on its date, so the guessing marks row 0 "already in the books";
// and a party ledger to choose.
void books_with_row0_entered(Books& b) {
    // The party ledger that the Enter case chooses by name for the rows of this party.
    Ledger party;
    party.name = "Sharma Agencies";
    party.grp = b.group_by_name("Sundry Debtors")->id;
    b.save_ledger(party);
    Voucher v;
    // 114729 paise is 1,147.29, the deposit of row 0 dated 1 April. The bank is debited (positive)
    // and Suspense credited by the same amount, so the two entries sum to zero and the guessing
    // finds a match for that row.
    v.vtype = b.vtype_by_name("Receipt")->id;
    v.date = 20260401;
    LedgerEntry bank, other;
    bank.ledger = b.ledger_by_name("SBI Current")->id;
    bank.amount = 114729;
    other.ledger = b.ledger_by_name("Suspense")->id;
    other.amount = -114729;
    v.entries = {other, bank};
    b.save_voucher(v);
}

// Starts on the entries preview. The constructor imports the fixture statement and accepts the
// settings form with its proposed values. If the import or the form fails, it returns early and
// p() gives nullptr, which every user asserts on before going further.
struct Preview : BankApp {
    // The default seeding enters row 0 and adds Sharma Agencies. A test that passes its own
    // prepare function gets neither.
    explicit Preview(const std::function<void(Books&)>& prepare = books_with_row0_entered) : BankApp(prepare) {
        if (!import(bank_fixture("slashed.pdf")) || !form()) return;
        accept();
    }
    // Gives nullptr while a form or question stands over the preview, so callers must re-fetch it
    // after each key rather than keep the pointer.
    TablePreview* p() { return dynamic_cast<TablePreview*>(app.top()); }
    // Cell columns follow the headings checked below: 1 is the narration, 5 the ledger or status,
    // 6 the voucher type.
    const std::vector<std::string>& cells(int row) { return p()->rows[static_cast<size_t>(row)].cells; }
    // In these tests, kind 0 is a row on a found ledger, 1 a row on the no-ledger default or an
    // unknown ledger, and 3 a row left out.
    int mark(int row) { return p()->rows[static_cast<size_t>(row)].kind; }
    // rfind(prefix, 0) == 0 is a prefix test on the narration. The scan starts at from, so a
    // second row of the same party can be found past the first. It returns -1 when no row matches.
    int row_of(const std::string& narration_start, int from = 0) {
        for (size_t i = static_cast<size_t>(from); i < p()->rows.size(); ++i)
            if (p()->rows[i].cells[1].rfind(narration_start, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    // Sets the cursor directly, without any key handling.
    void on_row(int row) { p()->cursor = row; }
};

}  // namespace

TEST(BankPreview, ShowsEveryRowWithItsLedgerMarksAndSummary) {
    Preview f;
    TablePreview* p = f.p();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    EXPECT_EQ(p->title_text, "Bank Statement - Entries");
    EXPECT_EQ(p->subtitle, "SBI Current   " + date_text(20260401) + " to " + date_text(20260505) + "   slashed.pdf");
    EXPECT_EQ(p->discard_question, "Discard the statement? Nothing will be saved");
    std::vector<std::string> headings;
    std::vector<int> widths;
    for (const PreviewColumn& c : p->columns) {
        headings.push_back(c.heading);
        widths.push_back(c.width);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Date", "Narration", "Withdrawal", "Deposit", "Balance", "Ledger", "Type"}));
    // Narration is the only column with width 0, beside fixed widths for the others.
    EXPECT_EQ(widths, (std::vector<int>{90, 0, 105, 105, 125, 200, 58}));
    std::vector<std::string> buttons;
    for (const Button& b : p->buttons()) buttons.push_back(b.key_text + " " + b.label);
    // 69 of the 70 rows are counted because row 0 is already in the books and is not saved.
    EXPECT_EQ(buttons, (std::vector<std::string>{"Ctrl+A save 69 entries", "Esc Discard", "Enter Change ledger",
                                                 "Space Enter / leave out", "Alt+C New party ledger",
                                                 "Alt+L Ledger by the name", "Alt+N Ledgers for all UPI ids",
                                                 "Alt+U All UPI to one ledger"}));
    ASSERT_EQ(p->rows.size(), 70u);
    // Row 0 is in the books already; row 1 is a cash withdrawal.
    EXPECT_EQ(f.cells(0), (std::vector<std::string>{date_text(20260401), "NEFT/N12345/HDFC-XXXX1234-RAMESH KUMAR", "",
                                                    "1,147.29", "26,157.29 Cr", "already in the books", ""}));
    EXPECT_EQ(f.mark(0), 3);
    EXPECT_EQ(f.cells(1), (std::vector<std::string>{date_text(20260401), "ATM WDL MG ROAD", "1,226.48", "", "24,930.81 Cr",
                                                    "Cash", "Contra"}));
    EXPECT_EQ(f.mark(1), 0);
    const int salary = f.row_of("SALARY CREDIT");
    ASSERT_GE(salary, 0);
    EXPECT_EQ(f.cells(salary)[5], "Suspense");  // no ledger found: the money-in default
    EXPECT_EQ(f.cells(salary)[6], "Rcpt");
    EXPECT_EQ(f.mark(salary), 1);
    ASSERT_EQ(p->tiles.size(), 5u);
    EXPECT_EQ(p->tiles[0], (std::pair<std::string, std::string>{"ENTRIES TO SAVE", "69 of 70"}));
    EXPECT_EQ(p->tiles[3].first, "NOT MATCHED");
    // The books open at 0.00 while the statement opens at 25,010.00 Cr, so the whole opening is
    // the difference.
    EXPECT_EQ(p->tiles[4], (std::pair<std::string, std::string>{"OPENING DIFFERENCE", "25,010.00"}));
    EXPECT_EQ(p->info.substr(0, p->info.find('\n')),
              "Opening balance on " + date_text(20260401) +
                  " differs: books 0.00 Dr, statement 25,010.00 Cr - difference 25,010.00. Entries before this date may "
                  "be missing or entered twice.");
    EXPECT_TRUE(p->info_warning);
    // The info text goes on after its first line. Only the bank charges line is looked for here.
    EXPECT_NE(p->info.find("\nBank charges "), std::string::npos) << p->info;
    EXPECT_EQ(p->save_label, "save 69 entries");
    // Drawn over the settings form, with its title and the first row.
    EXPECT_TRUE(f.master.drawn("Bank Statement - Entries  (not saved yet)"));
    EXPECT_TRUE(f.master.drawn("ATM WDL MG ROAD"));
}

// Each case gets a fresh Preview (see the loop below), so no case sees another's changes.
TEST(BankPreview, KeysChangeTheRowsAsTheUserAsks) {
    struct Case {
        const char* name;
        std::function<void(Preview&)> run;
    };
    const std::vector<Case> cases = {
        {"Space takes in a row that is in the books, and leaves it out again as left out",
         [](Preview& f) {
             // Space on row 0 takes in a row that was in the books. It moves to the Suspense
             // default, the count rises to 70, and the cursor steps to row 1. A second Space
             // leaves it out again, now with the status "left out" instead of "already in the
             // books".
             f.on_row(0);
             f.type(u' ');
             EXPECT_EQ(f.cells(0)[5], "Suspense");
             EXPECT_EQ(f.mark(0), 1);
             EXPECT_EQ(f.p()->cursor, 1);
             EXPECT_EQ(f.p()->save_label, "save 70 entries");
             f.on_row(0);
             f.key(vk::Space);  // the button's key does the same
             EXPECT_EQ(f.cells(0)[5], "left out");
             EXPECT_EQ(f.mark(0), 3);
         }},
        {"Space on the last row keeps the cursor there; a typed letter is no key of the preview",
         [](Preview& f) {
             // 69 is the last of the 70 rows, so there is no next row for the cursor to move to.
             f.on_row(69);
             f.type(u' ');
             EXPECT_EQ(f.p()->cursor, 69);
             EXPECT_EQ(f.cells(69)[5], "left out");
             f.type(u'x');
             EXPECT_EQ(f.cells(69)[5], "left out");
         }},
        {"Enter chooses a ledger for the row and every row of its party",
         [](Preview& f) {
             // Starting the search at 1 skips row 0, which carries the same narration prefix but
             // is in the books.
             const int row = f.row_of("NEFT/N12345", 1);  // row 0 of this party is in the books
             f.on_row(row);
             f.key(vk::Enter);
             FormEditor* form = f.form();
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->title, "Ledger for this row");
             EXPECT_EQ(form->box_width, 760);
             EXPECT_EQ(form->value_x, 220);
             ASSERT_EQ(form->fields.size(), 5u);
             // The label counts the other rows of this party. After the accept, the chosen row and
             // the rows that are taken in show the new ledger, while row 0 keeps its status.
             EXPECT_EQ(form->fields[3].label, "Same party: 6 more row(s)");
             EXPECT_EQ(form->values["row"], date_text(20260406) + "   In 1,939.19");
             EXPECT_EQ(form->values["same"], "Yes");
             EXPECT_EQ(form->values["use"], "Yes");
             // The refusals come in this order: an unknown name first, then the bank ledger
             // matched without regard to case.
             form->values["ledger"] = "Nobody";
             f.accept();
             EXPECT_EQ(form->error, "Select a ledger (Alt+C creates one)");
             form->values["ledger"] = "sbi current";
             f.accept();
             EXPECT_EQ(form->error, "That is the bank ledger itself");
             form->values["ledger"] = "Sharma Agencies";
             f.accept();
             ASSERT_NE(f.p(), nullptr);
             // A good accept closes the form and moves the cursor to the next row.
             EXPECT_EQ(f.p()->cursor, row + 1);
             int on_it = 0;
             for (const PreviewRow& r : f.p()->rows) on_it += r.cells[5] == "Sharma Agencies" && r.cells[1].rfind("NEFT", 0) == 0;
             EXPECT_EQ(on_it, 6);  // and row 0, left out, shows its status
             EXPECT_EQ(f.cells(0)[5], "already in the books");
             EXPECT_EQ(f.mark(row), 0);
         }},
        {"Enter with the row left out keeps an earlier status",
         [](Preview& f) {
             // Row 0 is left out, so the form proposes use "No". Choosing a ledger with use still
             // "No" keeps the earlier status. Row 1 is in use, and setting use "No" gives it plain
             // "left out".
             f.on_row(0);
             f.key(vk::Enter);
             FormEditor* form = f.form();
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->values["use"], "No");
             form->values["ledger"] = "Sharma Agencies";
             form->values["same"] = "No";
             f.accept();
             EXPECT_EQ(f.cells(0)[5], "already in the books");
             f.on_row(1);
             f.key(vk::Enter);
             f.form()->values["use"] = "No";
             f.accept();
             EXPECT_EQ(f.cells(1)[5], "left out");
         }},
        {"Alt+C makes a party ledger from the form; its rows go to it",
         [](Preview& f) {
             // In these cases key() with the last flag true is used for the Alt+ keys.
             const int row = f.row_of("UPI/DR/41230001/ABC STORES");
             f.on_row(row);
             f.key('C', false, true);
             FormEditor* form = f.form();
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->title, "New party ledger");
             EXPECT_EQ(form->focus_key, "name");
             EXPECT_EQ(form->values["under"], "Sundry Creditors");
             // The form is filled from the row: the money-out row proposes Sundry Creditors, and
             // the UPI key comes from the reader.
             EXPECT_EQ(form->values["upi"], "abcstores");  // the party key the UPI reader gives
             EXPECT_EQ(form->values["phone"], "");
             // The checks run in this order: a name of spaces only, the bank ledger's name in any
             // case, then an unknown group.
             form->values["name"] = "  ";
             f.accept();
             EXPECT_EQ(form->error, "Type the name");
             form->values["name"] = "SBI CURRENT";
             f.accept();
             EXPECT_EQ(form->error, "That is the bank ledger itself");
             form->values["name"] = "Abc Stores Pune";
             form->values["under"] = "Nowhere";
             f.accept();
             EXPECT_EQ(form->error, "Select the group");
             form->values["under"] = "Sundry Creditors";
             // On save the UPI id is trimmed and lowercased, and the spaces are dropped from the
             // phone number.
             form->values["upi"] = " AbcStores@OKSBI ";
             form->values["phone"] = "98290 12345";
             f.accept();
             ASSERT_NE(f.p(), nullptr) << form->error;
             EXPECT_EQ(f.app.message_text, "Ledger Abc Stores Pune - its rows go to it");
             const Ledger* l = f.books().ledger_by_name("Abc Stores Pune");
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->upi, "abcstores@oksbi");
             EXPECT_EQ(l->reg_type, "Consumer");
             EXPECT_EQ(l->phone, "9829012345");
             EXPECT_EQ(f.cells(row)[5], "Abc Stores Pune");
             // A later row of the same party also moves to the new ledger, not only the row under
             // the cursor.
             EXPECT_EQ(f.cells(f.row_of("UPI/DR/41230001/ABC STORES", row + 1))[5], "Abc Stores Pune");
         }},
        {"Alt+L makes the ledger from the row's name at once",
         [](Preview& f) {
             const int row = f.row_of("IMPS/P2A/998877/MOHAN");
             f.on_row(row);
             f.key('L', false, true);
             EXPECT_FALSE(f.app.message_error) << f.app.message_text;
             // The ledger name is read back from the row rather than spelled out here.
             const std::string name = f.cells(row)[5];
             EXPECT_EQ(f.app.message_text, "Ledger " + name + " - its rows go to it");
             const Ledger* l = f.books().ledger_by_name(name);
             ASSERT_NE(l, nullptr);
             EXPECT_TRUE(f.books().ledger_within(l->id, "Sundry Creditors"));
         }},
        {"Alt+N makes ledgers for the rows with a party, then has nothing left to make",
         [](Preview& f) {
             // The first press makes the ledgers. The second finds no row with a UPI id that lacks
             // a ledger and reports it as an error.
             f.key('N', false, true);
             EXPECT_FALSE(f.app.message_error) << f.app.message_text;
             EXPECT_NE(f.app.message_text.find(" party ledger(s) made from the UPI ids (names as the bank wrote them)"),
                       std::string::npos);
             f.key('N', false, true);
             EXPECT_EQ(f.app.message_text, "Every row with a UPI id has a ledger already");
             EXPECT_TRUE(f.app.message_error);
         }},
        {"Alt+U sends the UPI rows to the common ledger",
         [](Preview& f) {
             f.key('U', false, true);
             // Seven rows of the fixture are UPI rows.
             EXPECT_EQ(f.app.message_text, "7 UPI row(s) to UPI Transaction");
             EXPECT_EQ(f.cells(f.row_of("UPI/DR/41230001/ABC STORES"))[5], "UPI Transaction");
         }},
        {"Esc asks, and Yes discards the preview back to the settings with nothing saved",
         [](Preview& f) {
             // Esc asks the discard question, and 'y' answers Yes. The only voucher left is the
             // receipt seeded by books_with_row0_entered.
             f.key(vk::Escape);
             ASSERT_NE(f.question(), nullptr);
             EXPECT_EQ(f.question()->question, "Discard the statement? Nothing will be saved");
             f.type(u'y');
             ASSERT_NE(f.form(), nullptr);
             EXPECT_EQ(f.form()->title, "Bank Statement Import");
             EXPECT_EQ(f.app.message_text, "Discarded - nothing was saved");
             EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 1);
         }},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the failing case in the messages of every check inside run.
        SCOPED_TRACE(c.name);
        Preview f;
        ASSERT_NE(f.p(), nullptr) << f.app.message_text;
        c.run(f);
    }
}

TEST(BankPreview, TheBankLedgerIsRefusedOnEveryRoad) {
    // The bank ledger is named as a party of the statement: no road may put a row on it.
    Preview f([](Books& b) {
        Ledger l = *b.ledger_by_name("SBI Current");
        l.name = "MOHAN TRADERS";
        b.save_ledger(l);
    });
    ASSERT_NE(f.p(), nullptr) << f.app.message_text;
    const int row = f.row_of("IMPS/P2A/998877/MOHAN");
    // The bank ledger is not proposed for any row.
    for (const PreviewRow& r : f.p()->rows) EXPECT_NE(r.cells[5], "MOHAN TRADERS") << r.cells[1];
    f.on_row(row);
    const std::string before = f.cells(row)[5];
    // Alt+L on that row would make or pick MOHAN TRADERS, which is the bank. It is refused with an
    // error, and the row keeps its ledger.
    f.key('L', false, true);
    EXPECT_EQ(f.app.message_text, "That is the bank ledger itself");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_EQ(f.cells(row)[5], before);
    // Alt+N also leaves the bank ledger off every row and gives it no UPI id.
    f.key('N', false, true);
    for (const PreviewRow& r : f.p()->rows) EXPECT_NE(r.cells[5], "MOHAN TRADERS") << r.cells[1];
    EXPECT_EQ(f.books().ledger_by_name("MOHAN TRADERS")->upi, "");
}

// Builds a BankBatch by hand and calls fill_preview directly, with no PDF and no keys.
TEST(BankPreview, ContentOfABatchWithEveryKindOfRow) {
    BankApp f;
    Job job;
    BankBatch& b = job.batch;
    b.bank = f.bank;
    b.from = 20260401;
    b.to = 20260430;
    // Both openings are the same number, so the check agrees. The books show it as 500.00 Cr and
    // the statement as 500.00 Dr, because the two sides sign a balance oppositely.
    b.books_opening = -50000;      // 500.00 Cr in the books: an overdraft
    b.statement_opening = -50000;  // shown by the bank as 500.00 Dr
    // A row is a Receipt only for a positive amount, so a zero row is a Payment ("Pymt"). The
    // returned pointer is used before the next row is pushed.
    auto row = [&](int64_t amount, int64_t ledger, const std::string& how, const std::string& narration) {
        BankRow r;
        r.date = 20260401;
        r.narration = narration;
        r.amount = amount;
        r.ledger = ledger;
        r.how = how;
        r.vtype = amount > 0 ? "Receipt" : "Payment";
        b.rows.push_back(r);
        return &b.rows.back();
    };
    // A zero amount leaves both the Withdrawal and Deposit cells blank, and the balance cell is
    // blank too.
    row(0, f.suspense, "chosen", "ZERO ROW");
    // The note is shown in brackets after the narration, the amount -2500 shows as withdrawal
    // 25.00, and the status takes the ledger column.
    BankRow* left = row(-2500, f.suspense, "chosen", "LEFT OUT ROW");
    left->save = false;
    left->status = "left out";
    left->note = "balance does not follow";
    // The ledger id is not in the books and how is empty, so the row shows "?" and counts as NOT
    // MATCHED.
    row(10000, 987654, "", "NO LEDGER ROW");
    // Four parties paid the same each month in January and February: three repeat texts shown.
    for (const char* party : {"ALPHA", "BRAVO", "CHARLIE", "DELTA"})
        for (int32_t date : {20260110, 20260210}) row(-70000, f.suspense, "chosen", std::string("NEFT/N1/") + party + " TRADERS")->date = date;

    TablePreview p;
    fill_preview(f.app, p, job);
    // Eleven rows: three single rows plus four parties times two months.
    ASSERT_EQ(p.rows.size(), 11u);
    EXPECT_EQ(p.rows[0].cells, (std::vector<std::string>{date_text(20260401), "ZERO ROW", "", "", "", "Suspense", "Pymt"}));
    EXPECT_EQ(p.rows[0].kind, 0);
    EXPECT_EQ(p.rows[1].cells, (std::vector<std::string>{date_text(20260401), "LEFT OUT ROW   [balance does not follow]",
                                                        "25.00", "", "", "left out", ""}));
    EXPECT_EQ(p.rows[1].kind, 3);
    EXPECT_EQ(p.rows[2].cells[5], "?");
    EXPECT_EQ(p.rows[2].cells[6], "Rcpt");
    EXPECT_EQ(p.rows[2].kind, 1);
    // Left-out rows are kept out of the totals. Money in is the 100.00 row only, money out is
    // eight payments of 700.00, and the left-out 25.00 is not counted.
    EXPECT_EQ(p.tiles, (std::vector<std::pair<std::string, std::string>>{{"ENTRIES TO SAVE", "10 of 11"},
                                                                        {"MONEY IN (RECEIPTS)", "100.00"},
                                                                        {"MONEY OUT (PAYMENTS)", "5,600.00"},
                                                                        {"NOT MATCHED", "1"},
                                                                        {"OPENING DIFFERENCE", "None"}}));
    const std::string first = p.info.substr(0, p.info.find('\n'));
    EXPECT_EQ(first, "Opening balance on " + date_text(20260401) +
                         " agrees with the books (500.00 Cr).   1 row(s) in red: check against the PDF.");
    // The row in red alone sets the warning, left out or not.
    EXPECT_TRUE(p.info_warning);
    size_t repeats = 0;
    // Each search starts one past the last hit, which counts every occurrence in the info text.
    for (size_t at = p.info.find("Repeats monthly - "); at != std::string::npos; at = p.info.find("Repeats monthly - ", at + 1))
        ++repeats;
    EXPECT_EQ(repeats, 3u) << p.info;
    EXPECT_EQ(p.save_label, "save 10 entries");

    // Balances of zero agree; without rows in red nothing is a warning.
    b.rows.erase(b.rows.begin() + 1);
    b.books_opening = b.statement_opening = 0;
    fill_preview(f.app, p, job);
    EXPECT_EQ(p.info.substr(0, p.info.find('\n')),
              "Opening balance on " + date_text(20260401) + " agrees with the books (0.00 Dr).");
    EXPECT_FALSE(p.info_warning);
    EXPECT_EQ(p.rows.size(), 10u);
}

namespace {

// A statement as another bank prints it: one amount column marked (Cr) or (Dr), a balance
// column, and the opening balance on a line of its own with no date. Each cell is drawn apart
// in Helvetica; qpdf then packs the objects into object streams, as producers do.
std::string marked_column_statement(TempFolder& dir) {
    struct Cell {
        double x, y;
        std::string text;
    };
    std::vector<Cell> cells = {
        {40, 800, "Statement of account"},
        {40, 786, "Account No: 30123456789   IFSC: SBIN0004321"},
        {40, 760, "Date"}, {120, 760, "Narration"}, {330, 760, "Amount"}, {450, 760, "Balance"},
        {120, 746, "Opening Balance"}, {450, 746, "98,765.43"},
    };
    // Balances run 98,765.43 + 92,306.51 = 1,91,071.94, then -1,000.00 = 1,90,071.94. The third
    // row is marked Cr, yet its balance falls by 500.00, and the fourth rises by 2,500.00 from
    // that lower balance.
    const char* rows[][4] = {
        {"01/04/2026", "NEFT from Mehta Traders", "92,306.51(Cr)", "1,91,071.94"},
        {"02/04/2026", "NEFT to Gupta Agencies", "1,000.00(Dr)", "1,90,071.94"},
        {"03/04/2026", "Refund reversal", "500.00(Cr)", "1,89,571.94"},  // the balance went down
        {"04/04/2026", "Cheque deposit Gupta", "2,500.00(Cr)", "1,92,071.94"},
    };
    // Rows start below the headings and the opening line, 14 points apart.
    double y = 732;
    for (const auto& r : rows) {
        cells.push_back({40, y, r[0]});
        cells.push_back({120, y, r[1]});
        cells.push_back({330, y, r[2]});
        cells.push_back({450, y, r[3]});
        y -= 14;
    }
    std::string content;
    for (const Cell& c : cells)
        content += "BT /F1 9 Tf " + std::to_string(c.x) + " " + std::to_string(c.y) + " Td (" + c.text + ") Tj ET\n";
    // The objects are numbered in list order: the page refers to the contents as object 4 and the
    // font as object 5.
    const std::string plain = pdf_file({
        "<</Type /Catalog /Pages 2 0 R>>",
        "<</Type /Pages /Kids [3 0 R] /Count 1>>",
        "<</Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources <</Font <</F1 5 0 R>>>> /Contents 4 0 R>>",
        pdf_stream(content),
        "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>",
    });
    const std::string in = dir.file("plain.pdf"), out = dir.file("marked.pdf");
    write_file_bytes(in, plain);
    // qpdf writes the packed copy to out, and 2>&1 folds its messages into the command's output.
    const std::string cmd = "qpdf --object-streams=generate --compress-streams=y '" + in + "' '" + out + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
}

}  // namespace

TEST(BankPreview, AMarkedAmountColumnReadsRightAndADoubtfulRowWaitsForTheUser) {
    // Fails the test early when qpdf cannot be run, instead of failing inside the helper.
    ASSERT_EQ(std::system("qpdf --version > /dev/null 2>&1"), 0) << "qpdf is needed (scripts/install-deps)";
    BankApp f;
    ASSERT_TRUE(f.import(marked_column_statement(f.dir)));
    FormEditor* form = f.form();
    ASSERT_NE(form, nullptr) << f.app.message_text;
    // The printed opening, not one worked back from a deposit read as a payment.
    EXPECT_EQ(form->values["bal"], "Opening 98,765.43 Cr   Closing 1,92,071.94 Cr   (1 row(s) do not agree with the balance)");
    // The books hold no opening, so the whole printed opening is the difference.
    EXPECT_EQ(form->values["check"], "Books 0.00 Dr, statement 98,765.43 Cr - DIFFERENCE 98,765.43");
    f.accept();
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    ASSERT_EQ(p->rows.size(), 4u);
    const auto& rows = p->rows;
    EXPECT_EQ(rows[0].cells[1], "NEFT from Mehta Traders");
    EXPECT_EQ(rows[0].cells[2], "");
    EXPECT_EQ(rows[0].cells[3], "92,306.51");
    EXPECT_EQ(rows[0].cells[6], "Rcpt");
    EXPECT_EQ(rows[1].cells[2], "1,000.00");
    EXPECT_EQ(rows[1].cells[6], "Pymt");
    // The row whose balance contradicts its mark is shown as marked, left out until the user
    // takes it in.
    EXPECT_EQ(rows[2].cells[1], "Refund reversal   [marked Cr but the balance went down - check it]");
    EXPECT_EQ(rows[2].cells[3], "500.00");
    // The doubtful row is left out with the status "check in or out", so only three rows are
    // counted for saving.
    EXPECT_EQ(rows[2].cells[5], "check in or out");
    EXPECT_EQ(rows[2].kind, 3);
    EXPECT_EQ(p->save_label, "save 3 entries");
    EXPECT_TRUE(p->info_warning);
    // Space takes it in as read; Space again leaves it out.
    p->cursor = 2;
    f.type(u' ');
    // Taking it in keeps it as read, a deposit, on the money-in default ledger.
    EXPECT_EQ(p->rows[2].cells[5], "Suspense");
    EXPECT_EQ(p->save_label, "save 4 entries");
    p->cursor = 2;
    f.type(u' ');
    EXPECT_EQ(p->save_label, "save 3 entries");

    f.accept();
    // The save is advanced by the progress timer, and one firing finishes these three entries.
    f.window.fire(App::kProgressTimer);
    EXPECT_EQ(f.app.message_text, "3 bank entries saved");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 3);
    // The left-out row of 3 April gets no voucher and so no bank entry.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=" +
                      std::to_string(f.bank) + " AND v.date=20260403"),
              0);
    // The bank is debited for receipts and credited for payments: 92,306.51 - 1,000.00 + 2,500.00
    // = 93,806.51, that is 9380651 paise.
    EXPECT_EQ(f.count("SELECT SUM(amount) FROM entries WHERE ledger=" + std::to_string(f.bank)), 9230651 - 100000 + 250000);
}

}  // namespace bank_preview_test
