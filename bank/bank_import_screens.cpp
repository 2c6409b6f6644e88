/*
 * Carries a bank statement import from picking the PDF to its preview. The file is read and parsed
 * on a background step, and the UI thread then shows the password form, a message, or the settings
 * form. A shared Job carries the path, the PDF bytes, the password, the parsed statement and later
 * the guessed batch from one step to the next. The settings form takes its values from the
 * statement and from remembered meta keys, and works the opening balance check out again when the
 * bank ledger or From date changes. Its accept checks the ledgers and dates, guesses a ledger for
 * each row, stores the choices and opens the preview.
 */
#include "bank/bank_import_screens.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/form_editor.h"
#include "bank/bank_posting.h"
#include "bank/bank_preview.h"
#include "bank/ledger_guess.h"
#include "bank/pdf/extract.h"
#include "bank/pdf/security.h"
#include "bank/statement_parse.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/input_file.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "interchange/file_picking.h"
#include "masters/master_options.h"

namespace fs = std::filesystem;

namespace {

// The form shows these three texts, but the meta holds "each", "common" or "none". accept_settings
// maps a shown text back by its opening words, so these texts must keep those openings.
const char* const kUpiEach = "A ledger for each UPI id";
const char* const kUpiCommon = "One common ledger (UPI Transaction)";
const char* const kUpiNone = "As the rows below (Suspense)";

// What the background step found in the file, handed to the UI thread.
struct ReadResult {
    BankStatement statement;
    // Tells a PDF with no text at all (a scanned picture) apart from one whose text held no
    // entries, so each gets its own message.
    bool any_text = false;
    // Set when extraction asks for a password. wrong_password says one was given and failed, which
    // puts the error line on the next password form.
    bool need_password = false;
    bool wrong_password = false;
};

// Shows a masked password field under the file name. Accepting stores the password on the job,
// pops this form and reads the file again, so a wrong password leads back here with wrong set.
void password_form(App& app, const std::shared_ptr<Job>& job, bool wrong) {
    auto form = std::make_unique<FormEditor>();
    form->title = "Password of the statement";
    form->popup = true;
    form->box_width = 600;
    form->value_x = 200;
    form->confirm = "";
    form->values["file"] = job->file;
    form->values["pw"] = "";
    form->fields.push_back(form_field("file", "File", CellKind::read_only, 260));
    Field pw = form_field("pw", "Password", CellKind::text, 260);
    pw.masked = true;
    form->fields.push_back(pw);
    if (wrong) form->error = "The password is not correct - try again";
    App* a = &app;
    form->on_accept = [a, job](FormEditor& f) {
        job->password = f.values["pw"];
        a->pop();
        open_file(*a, job);
    };
    app.push(std::move(form));
}

// Parses the field's text with the books' working date as the default date. The result is 0 when
// the text is no date, which accept_settings refuses.
int32_t form_date(Books& books, FormEditor& form, const std::string& key) {
    const std::string& text = form.values[key];
    return parse_date_text(text.data(), text.size(), books.today);
}

// Any stored mode other than "common" or "none", including an unknown one, shows as a ledger for
// each UPI id.
std::string upi_mode_text(const std::string& mode) {
    if (mode == "common") return kUpiCommon;
    if (mode == "none") return kUpiNone;
    return kUpiEach;
}

// The remembered in or out ledger when it still exists, else the suspense ledger.
std::string proposed_ledger(Books& books, const std::string& meta_key, int64_t suspense) {
    // The meta holds the id that an earlier accept stored. A ledger deleted since then falls back
    // to the suspense ledger, and an empty name leaves the field blank.
    const Ledger* l = books.ledger_by_id(stored_number(books.meta(meta_key, "0")));
    if (!l) l = books.ledger_by_id(suspense);
    return l ? l->name : "";
}

// Every check throws before anything is stored. The UPI mode, analysis and big amount are
// remembered once the rows are guessed, even when no row falls between the dates. The in and out
// ledgers are remembered only when some row does.
void accept_settings(App& app, const std::shared_ptr<Job>& job, FormEditor& form) {
    Books& books = app.books;
    // A ledger the form showed and another window deleted is refused by its name.
    const auto refuse_deleted = [&books](const std::string& name) {
        refuse_deleted_elsewhere(books.master_renames, MasterKind::ledger, "Ledger", name);
    };
    // refuse_deleted first gets the chance to name a ledger that another window deleted. Otherwise
    // the general message below is raised.
    const Ledger* bank = books.ledger_by_name(form.values["bank"]);
    if (!bank) refuse_deleted(form.values["bank"]);
    if (!bank) throw std::runtime_error("Select the bank ledger (Alt+C creates one)");
    const int64_t bank_id = bank->id;
    const int32_t from = form_date(books, form, "from");
    const int32_t to = form_date(books, form, "to");
    // Both dates must parse and be in order. For example, a From date later than the To date is
    // refused here, before the period check.
    if (from == 0 || to == 0 || from > to) throw std::runtime_error("Enter valid dates");
    if (from < app.period_from || to > app.period_to)
        throw std::runtime_error("The dates must be inside the current period (Alt+F2)");
    const Ledger* in = books.ledger_by_name(form.values["in"]);
    const Ledger* out = books.ledger_by_name(form.values["out"]);
    if (!in) refuse_deleted(form.values["in"]);
    if (!out) refuse_deleted(form.values["out"]);
    if (!in || !out) throw std::runtime_error("Select the ledgers for rows no ledger is found for (a Suspense ledger is usual)");
    // A default on the bank ledger would post "Dr bank / Cr bank" for every unmatched row.
    if (in->id == bank_id || out->id == bank_id) throw std::runtime_error("That is the bank ledger itself");
    const int64_t in_id = in->id, out_id = out->id;

    BankOptions options;
    const std::string& upi = form.values["upi"];
    // rfind with position 0 tests only the text's opening, so it works as a prefix test on the
    // shown option.
    options.upi_mode = upi.rfind("One common", 0) == 0 ? "common" : upi.rfind("As the rows", 0) == 0 ? "none" : "each";
    options.analyse = form.values["ana"] == "Yes";
    options.big = typed_big_amount(form.values["big"]);
    // Only "As the rows below" with analysis off skips the manage_masters check. Every other
    // choice requires that right before the guess runs.
    if (options.upi_mode != "none" || options.analyse) app.require("manage_masters");

    // The guess gives each row of the statement between the dates a ledger and how it was found.
    // Rows it cannot match go to the in or out ledger.
    job->batch = guess_ledgers(books, job->statement, bank_id, from, to, in_id, out_id, options);
    books.set_meta("bank_upi_mode", options.upi_mode);
    books.set_meta("bank_analyse", options.analyse ? "1" : "0");
    books.set_meta("bank_big", std::to_string(options.big));
    if (job->batch.rows.empty()) throw std::runtime_error("The statement has no entries between these dates");
    books.set_meta("bank_in_ledger", std::to_string(in_id));
    books.set_meta("bank_out_ledger", std::to_string(out_id));

    // When the bank ledger has no account number yet, the statement's number (and its IFSC when
    // the ledger has none) is saved on a copy. A later find_bank_ledger can then match this ledger
    // by the account's last digits.
    const Ledger* b = books.ledger_by_id(bank_id);
    if (b && b->bank_acno.empty() && !job->statement.account.empty()) {
        Ledger copy = *b;
        copy.bank_acno = job->statement.account;
        if (copy.ifsc.empty() && !job->statement.ifsc.empty()) copy.ifsc = job->statement.ifsc;
        try {
            books.save_ledger(copy);
        } catch (const std::exception&) {
            // The account number is a convenience for the next import; the import goes on.
        }
    }
    // The preview takes over the job, whose batch now holds the guessed rows.
    show_preview(app, job);
}

}  // namespace

void import_bank_statement(App& app) {
    // Does nothing while no company is open, so no picker appears.
    if (!app.company_open) return;
    App* a = &app;
    pick_file(app, bank_statement_filter(), [a](const std::string& path) { import_statement_file(*a, path); });
}

void import_statement_file(App& app, const std::string& path) {
    auto job = std::make_shared<Job>();
    job->path = path;
    job->file = fs::path(path).filename().string();
    open_file(app, job);
}

// The ReadResult is made fresh on every call, while the job lives on across password retries.
void open_file(App& app, const std::shared_ptr<Job>& job) {
    auto result = std::make_shared<ReadResult>();
    App* a = &app;
    // A large or hostile file takes its time on the background step, never on the window's
    // thread; the step touches only the job and the result, never the books.
    app.busy(
        "Reading the bank statement",
        [job, result] {
            // The bytes are read only once. A retry after a password reuses job->pdf, and a file
            // over kMaxStatementBytes is refused with the given message.
            if (job->pdf.empty())
                job->pdf = read_input_file(job->path, kMaxStatementBytes, "This file is too large for a bank statement");
            std::vector<pdf::PageText> pages;
            try {
                pages = pdf::extract(job->pdf, job->password);
            } catch (const pdf::NeedPassword& e) {
                result->need_password = true;
                result->wrong_password = e.wrong_password;
                return;
            }
            result->any_text = std::any_of(pages.begin(), pages.end(), [](const pdf::PageText& p) { return !p.runs.empty(); });
            result->statement = parse_statement(pages);
        },
        [a, job, result] {
            if (result->need_password) {
                password_form(*a, job, result->wrong_password);
                return;
            }
            // No parsed lines means nothing to import. any_text chooses between "not a statement"
            // and "scanned picture".
            if (result->statement.lines.empty()) {
                a->message(result->any_text
                               ? "No entries found in this PDF - is it a bank statement?"
                               : "This PDF has no text (a scanned picture) - download the statement from net banking as PDF",
                           true);
                return;
            }
            // The statement is moved into the job, where the settings form and check_opening read
            // it.
            job->statement = std::move(result->statement);
            settings(*a, job);
        },
        nullptr);
}

// Lists the ledgers under Bank Accounts. A second pass, over Bank OD A/c, runs only when the first
// found none. Each option's detail is the account number, or the ledger's group name when it has
// none.
std::vector<Opt> bank_ledger_options(App& app) {
    Books& books = app.books;
    std::vector<Opt> out;
    const char* group = "Bank Accounts";
    for (int pass = 0; pass < 2 && out.empty(); ++pass, group = "Bank OD A/c") {
        for (const Ledger& l : books.ledgers) {
            if (!books.ledger_within(l.id, group)) continue;
            Opt o;
            o.text = l.name;
            if (!l.bank_acno.empty()) {
                o.detail = "A/c " + l.bank_acno;
            } else if (const Group* g = books.group_by_id(l.grp)) {
                o.detail = g->name;
            }
            out.push_back(std::move(o));
        }
    }
    return out;
}

std::vector<Opt> upi_mode_options() {
    std::vector<Opt> out;
    for (const char* t : {kUpiEach, kUpiCommon, kUpiNone}) {
        Opt o;
        o.text = t;
        out.push_back(std::move(o));
    }
    return out;
}

// Needs both a known bank ledger and a parsed From date; without either the line is left empty.
// The books' side is the ledger's opening balance on that date, and the statement's side is its
// balance before that date.
void check_opening(App& app, Job& job, FormEditor& form) {
    Books& books = app.books;
    const Ledger* bank = books.ledger_by_name(form.values["bank"]);
    const int32_t date = form_date(books, form, "from");
    if (!bank || date == 0) {
        form.values["check"] = "";
        return;
    }
    const auto balances = books.all_balances(date, date);
    const auto it = balances.find(bank->id);
    // A ledger with no entry in the balances counts as 0. For example, books at 0 and a statement
    // at 0 read "they agree".
    const int64_t b = it == balances.end() ? 0 : it->second.opening;
    const int64_t s = job.statement.balance_before(date);
    std::string text = "Books " + books_balance_text(b) + ", statement " + statement_balance_text(s);
    text += b == s ? " - they agree" : " - DIFFERENCE " + money_text(balance_difference(b, s));
    form.values["check"] = text;
}

// The suspense default is the first ledger whose folded name contains "suspense". It is 0 when
// there is none, and proposed_ledger then gives an empty name.
void settings(App& app, const std::shared_ptr<Job>& job) {
    Books& books = app.books;
    const BankStatement& st = job->statement;

    int64_t suspense = 0;
    for (const Ledger& l : books.ledgers)
        if (name_key(l.name).find("suspense") != std::string::npos) {
            suspense = l.id;
            break;
        }
    // The statement's dates are clipped to the current period. For example, a statement from 1 Mar
    // to 15 Apr, in a period starting 1 Apr, proposes 1 Apr to 15 Apr. With no overlap the
    // statement's own dates are shown, and accept will refuse them as outside the period.
    int32_t from = std::max(st.from, app.period_from);
    int32_t to = std::min(st.to, app.period_to);
    if (to < from) {
        from = st.from;
        to = st.to;
    }
    // The proposed bank ledger is matched by account digits, then by the bank's name, then as the
    // first under Bank Accounts.
    const Ledger* bank = books.ledger_by_id(find_bank_ledger(books, st));

    auto form = std::make_unique<FormEditor>();
    form->title = "Bank Statement Import";
    form->popup = true;
    form->box_width = 900;
    form->value_x = 250;
    form->confirm = "";
    auto& v = form->values;
    v["file"] = job->file;
    v["acct"] = statement_account_text(st);
    v["rows"] = statement_rows_text(st);
    v["bal"] = statement_balances_text(st);
    v["bank"] = bank ? bank->name : "";
    v["from"] = date_text(from);
    v["to"] = date_text(to);
    v["check"] = "";
    v["in"] = proposed_ledger(books, "bank_in_ledger", suspense);
    v["out"] = proposed_ledger(books, "bank_out_ledger", suspense);
    // The remembered choices default to a ledger for each UPI id, analysis on, and a stored big
    // amount of 5000000, shown through money_text.
    v["upi"] = upi_mode_text(books.meta("bank_upi_mode", "each"));
    v["ana"] = books.meta("bank_analyse", "1") == "1" ? "Yes" : "No";
    v["big"] = money_text(stored_number(books.meta("bank_big", "5000000")), true);

    App* a = &app;
    // The field helper puts a heading over a field; the From date, the in ledger and the bank
    // ledger each start a section this way.
    auto field = [&](const std::string& key, const std::string& label, int kind, int width, const std::string& heading = "") {
        Field f = form_field(key, label, kind, width);
        f.heading = heading;
        return f;
    };
    auto ledger_list = [&](const std::string& key, const std::string& label, const std::string& heading,
                           const std::string& title, std::function<std::vector<Opt>()> options) {
        Field f = field(key, label, CellKind::list, 340, heading);
        f.master = "ledger";
        f.list_title = title;
        f.options = std::move(options);
        return f;
    };
    // The in and out lists offer every ledger. Only the bank list is limited to bank groups.
    auto all_ledgers = [a] { return master_options(*a, "ledger"); };
    auto& fs_ = form->fields;
    fs_.push_back(field("file", "Statement", CellKind::read_only, 600));
    fs_.push_back(field("acct", "Account", CellKind::read_only, 600));
    fs_.push_back(field("rows", "Entries", CellKind::read_only, 600));
    fs_.push_back(field("bal", "Balance", CellKind::read_only, 600));
    fs_.push_back(ledger_list("bank", "Bank ledger in the books", "Enter into", "List of Bank Ledgers",
                              [a] { return bank_ledger_options(*a); }));
    fs_.push_back(field("from", "From date", CellKind::date, 260, "Dates to enter"));
    fs_.push_back(field("to", "To date", CellKind::date, 260));
    fs_.push_back(field("check", "Opening balance check", CellKind::read_only, 600));
    fs_.push_back(ledger_list("in", "Money in - not matched, goes to", "Rows with no ledger found", "List of Ledgers",
                              all_ledgers));
    fs_.push_back(ledger_list("out", "Money out - not matched, goes to", "", "List of Ledgers", all_ledgers));
    Field upi = field("upi", "UPI rows with no party", CellKind::list, 340);
    upi.list_title = "UPI rows";
    upi.options = [] { return upi_mode_options(); };
    fs_.push_back(upi);
    fs_.push_back(field("ana", "Charges, interest, EMI to ledgers", CellKind::yes_no, 260));
    fs_.push_back(field("big", "Above this, no party found: Suspense", CellKind::amount, 160));

    // Only the bank ledger and From date feed the opening check, so only changes to them work it
    // out again.
    form->on_change = [a, job](FormEditor& f, const std::string& key) {
        if (key == "bank" || key == "from") check_opening(*a, *job, f);
    };
    form->on_accept = [a, job](FormEditor& f) { accept_settings(*a, job, f); };
    // Run once before the form is shown, so the first view already holds the comparison for the
    // proposed ledger and date.
    check_opening(app, *job, *form);
    app.push(std::move(form));
}

void install_bank_import(App& app) { app.hooks.import_bank_statement = import_bank_statement; }
