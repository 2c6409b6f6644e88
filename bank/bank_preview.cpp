/*
 * Builds and drives the bank statement preview. Each statement row becomes a table row showing its
 * date, narration, withdrawal or deposit, balance, ledger and voucher type, above summary tiles
 * and a note on whether the opening balance agrees with the books. show_preview wires the save,
 * Enter, key and masters-read callbacks; each holds the shared Job and a raw pointer to the
 * preview the App owns. The key handlers and the two row forms change rows through set_row_ledger
 * and the party-ledger makers, then call fill_preview, the one place that derives everything shown
 * from the batch. follow_rows runs after the masters are read again: it retypes the rows and
 * reports each deleted ledger only once, tracked in job.said_deleted.
 */
#include "bank/bank_preview.h"

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/table_preview.h"
#include "bank/bank_entries_save.h"
#include "bank/bank_posting.h"
#include "bank/narration.h"
#include "bank/statement_summary.h"
#include "bank/statement_values.h"
#include "core/contact_clean.h"
#include "core/dates.h"
#include "core/master_facts.h"
#include "core/master_references.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "masters/master_options.h"

namespace {

// INT64_MIN has no positive counterpart, so negating it would overflow; it is clamped to INT64_MAX
// instead. For example, -500 gives 500.
int64_t magnitude(int64_t amount) { return amount < 0 ? (amount == INT64_MIN ? INT64_MAX : -amount) : amount; }

// Marks are checked in priority order: 3 for a left-out row, 2 for a row with a note, 1 for a row
// with no match (empty how), 0 otherwise. A left-out row that has a note gets 3, not 2.
int row_mark(const BankRow& r) {
    if (!r.save) return 3;
    if (!r.note.empty()) return 2;
    if (r.how.empty()) return 1;
    return 0;
}

// Cells come in the column order set in show_preview. A negative amount fills Withdrawal with its
// magnitude, a positive one fills Deposit, and zero fills neither. A left-out row shows its status
// in the Ledger column and leaves Type empty.
std::vector<std::string> row_cells(Books& books, const BankRow& r) {
    std::string narration = r.narration;
    if (!r.note.empty()) narration += "   [" + r.note + "]";
    std::string ledger, type;
    if (r.save) {
        // A ledger deleted in another window keeps its name here; the save refuses it by name.
        ledger = master_name_as_read(books, MasterKind::ledger, r.ledger);
        if (ledger.empty()) ledger = "?";
        // Any type other than Receipt or Payment is shown as Contra.
        type = r.vtype == "Receipt" ? "Rcpt" : r.vtype == "Payment" ? "Pymt" : "Contra";
    } else {
        ledger = r.status;
    }
    return {date_text(r.date),
            narration,
            r.amount < 0 ? money_text(magnitude(r.amount), true) : "",
            r.amount > 0 ? money_text(r.amount, true) : "",
            r.has_balance ? statement_balance_text(r.balance) : "",
            ledger,
            type};
}

// A part is added only when its count or sum is non-zero, and only the first three monthly repeats
// are shown. With nothing to report the result is empty, and fill_preview then adds no second line
// to the note.
std::string analysis_line(const BankBatch& batch) {
    const BankSummary s = summarise_rows(batch);
    std::string line;
    if (s.charges_count != 0)
        append_part(line, "Bank charges " + money_text(s.charges, true) + " (" + int_text(s.charges_count) + ")");
    if (s.interest_count != 0) append_part(line, "Interest " + money_text(s.interest, true));
    if (s.emi_count != 0) append_part(line, "EMI / loan " + money_text(s.emi, true) + " (" + int_text(s.emi_count) + ")");
    if (s.loan != 0) append_part(line, "Loan received " + money_text(s.loan, true));
    if (s.cash_in != 0 || s.cash_out != 0)
        append_part(line, "Cash in " + money_text(s.cash_in, true) + " / out " + money_text(s.cash_out, true));
    if (s.upi_count != 0)
        append_part(line, "UPI in " + money_text(s.upi_in, true) + " / out " + money_text(s.upi_out, true));
    if (s.not_known_count != 0)
        append_part(line, int_text(s.not_known_count) + " not known: " + money_text(s.not_known, true) + " (Suspense)");
    for (size_t i = 0; i < s.repeats.size() && i < 3; ++i) append_part(line, "Repeats monthly - " + s.repeats[i]);
    return line;
}

// The cursor stays on the last row. On an empty table nothing moves, because cursor + 1 < 0 is
// false.
void move_down(TablePreview* preview) {
    if (preview->cursor + 1 < static_cast<int>(preview->rows.size())) ++preview->cursor;
}

// Rows of the batch, other than this one, of the same non-empty party key.
int same_party_rows(const BankBatch& batch, size_t index) {
    const std::string key = party_key(batch.rows[index].narration);
    // With an empty key the row is never grouped, so rows that have no party key do not count as
    // one another's party.
    if (key.empty()) return 0;
    int n = 0;
    for (size_t i = 0; i < batch.rows.size(); ++i)
        if (i != index && party_key(batch.rows[i].narration) == key) ++n;
    return n;
}

// Every row form uses the same popup width. Only the title and the column where values start
// differ.
std::unique_ptr<FormEditor> row_form(const std::string& title, int value_x) {
    auto form = std::make_unique<FormEditor>();
    form->title = title;
    form->popup = true;
    form->box_width = 760;
    form->value_x = value_x;
    form->confirm = "";
    return form;
}

Field list_field(const std::string& key, const std::string& label, int width, const std::string& title,
                 std::function<std::vector<Opt>()> options) {
    Field f = form_field(key, label, CellKind::list, width);
    f.list_title = title;
    f.options = std::move(options);
    return f;
}

// Runs when the "Ledger for this row" form is accepted. If the typed name matches no ledger,
// refuse_deleted_elsewhere gets the first chance to report a ledger deleted in another window; if
// it returns, the generic message is thrown. The bank ledger is refused before any row changes.
// "same" is read only if the form has that field, which it has only when other rows share the
// party.
void accept_row_ledger(App& app, Job& job, TablePreview* preview, size_t index, FormEditor& form) {
    Books& books = app.books;
    const Ledger* l = books.ledger_by_name(form.values["ledger"]);
    if (!l) refuse_deleted_elsewhere(books.master_renames, MasterKind::ledger, "Ledger", form.values["ledger"]);
    if (!l) throw std::runtime_error("Select a ledger (Alt+C creates one)");
    if (l->id == job.batch.bank) throw BankLedgerRefused();
    set_row_ledger(books, job.batch, index, l->id, form.values.count("same") != 0 && form.values["same"] == "Yes");
    BankRow& row = job.batch.rows[index];
    // This is set after set_row_ledger, so the form's "Enter this row" choice decides the save
    // flag. Entering clears the status. Leaving out keeps any status already there and otherwise
    // writes "left out".
    row.save = form.values["use"] == "Yes";
    if (row.save) {
        row.status.clear();
    } else if (row.status.empty()) {
        row.status = "left out";
    }
    // The form is popped first, so the rebuilt preview is on top again. The cursor then steps to
    // the next row.
    app.pop();
    fill_preview(app, *preview, job);
    move_down(preview);
}

// Runs when the "New party ledger" form is accepted. A ledger that already has the typed name is
// reused rather than made twice, but it is still refused if it is the bank ledger. Only a new
// ledger needs the group to exist.
void accept_new_party(App& app, Job& job, TablePreview* preview, size_t index, FormEditor& form) {
    app.require("manage_masters");
    Books& books = app.books;
    const std::string name = trim(form.values["name"]);
    if (name.empty()) throw std::runtime_error("Type the name");
    int64_t id = 0;
    if (const Ledger* existing = books.ledger_by_name(name)) {
        id = existing->id;
        if (id == job.batch.bank) throw BankLedgerRefused();
    } else {
        Ledger l;
        l.name = name;
        const Group* g = books.group_by_name(form.values["under"]);
        if (!g) throw std::runtime_error("Select the group");
        l.grp = g->id;
        l.state = books.info.state;
        // Spaces are dropped and ASCII capitals lowered. For example, " AB cd@OkBank" is stored as
        // "abcd@okbank".
        for (char c : form.values["upi"])
            if (c != ' ') l.upi += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // A ledger with a UPI id is marked Consumer, and one without is marked Unregistered.
        l.reg_type = l.upi.empty() ? "Unregistered" : "Consumer";
        l.phone = clean_phones(form.values["phone"]);
        id = books.save_ledger(l);
    }
    // same_party is true, so every row with the same party key goes to the new or reused ledger.
    set_row_ledger(books, job.batch, index, id, true);
    app.pop();
    fill_preview(app, *preview, job);
    app.message("Ledger " + name + " - its rows go to it");
}

// Moves the UPI rows that no party was found for to the common UPI ledger; how many moved.
int upi_rows_to_common(App& app, Job& job) {
    app.require("manage_masters");
    Books& books = app.books;
    const int64_t common = upi_common_ledger(books);
    int moved = 0;
    for (size_t i = 0; i < job.batch.rows.size(); ++i) {
        const BankRow& r = job.batch.rows[i];
        if (classify_narration(r) != "upi") continue;
        const std::string& how = r.how;
        const bool own = how == "remembered" || how == "chosen" || how.rfind("phone ", 0) == 0 ||
                         (how.rfind("UPI ", 0) == 0 && how != "UPI (common)");
        if (own) continue;
        set_row_ledger(books, job.batch, i, common, false);
        // how is written after set_row_ledger, which marks the row "chosen". Writing it here keeps
        // the common rows recognisable on the next run.
        job.batch.rows[i].how = "UPI (common)";
        ++moved;
    }
    return moved;
}

// Runs one action of the preview; its failure becomes an error message and the preview is
// not rebuilt (what the action did before failing stays).
template <typename F>
void preview_action(App& app, F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        app.message(e.what(), true);
    }
}

// "2 row(s) are now Contra entries", "1 row(s) are now Receipts and 2 row(s) Payments".
std::string retyped_rows_text(const std::map<std::string, int64_t>& rows) {
    std::vector<std::string> parts;
    for (const char* type : {"Receipt", "Payment", "Contra"}) {
        const auto n = rows.find(type);
        if (n == rows.end()) continue;
        const std::string what = n->first == "Contra" ? "Contra entries" : n->first + "s";
        parts.push_back(int_text(n->second) + " row(s) " + (parts.empty() ? "are now " : "") + what);
    }
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

}  // namespace

// The text shown when a save is refused after retyping. A second Ctrl+A saves the rows as they now
// stand.
std::string retyped_refusal(const std::string& retyped) {
    return "Nothing was saved - " + retyped + ". Press Ctrl+A again to save the entries as they now stand";
}

void follow_rows(App& app, TablePreview& preview, Job& job) {
    Books& books = app.books;
    BankBatch& batch = job.batch;
    // Masters read again with no other window's commit came with the office's changes.
    const bool other_window = job.seen_opening != books.db.opening || job.seen_version != books.file_seen_version;
    // The values just seen are stored, so the next call compares against this read.
    job.seen_opening = books.db.opening;
    job.seen_version = books.file_seen_version;
    const std::string where = other_window ? " in another window" : " in the office";

    const auto name = [&books](int64_t ledger) { return master_name_as_read(books, MasterKind::ledger, ledger); };
    std::vector<std::string> clauses;
    std::set<int64_t> named;
    std::map<std::string, int64_t> retyped;
    // Only rows to save are reported. Each ledger is named once however many of its rows changed,
    // while the counts are kept per new voucher type.
    for (size_t i : retype_rows(books, batch)) {
        const BankRow& r = batch.rows[i];
        if (!r.save) continue;
        if (named.insert(r.ledger).second) clauses.push_back(possessive(name(r.ledger)) + " group was changed");
        ++retyped[r.vtype];
    }
    job.retyped = clauses.empty() ? std::string() : changed_facts_text(clauses) + where + ": " + retyped_rows_text(retyped);

    std::vector<std::string> notices;
    if (!job.retyped.empty()) notices.push_back(job.retyped);
    // A deleted bank ledger is reported once per job, because said_deleted remembers it.
    if (batch.bank != 0 && !books.ledger_by_id(batch.bank) && job.said_deleted.insert(batch.bank).second)
        notices.push_back("The bank ledger '" + name(batch.bank) + "' was deleted" + where +
                          " - nothing can be saved");
    std::vector<std::string> gone;
    for (const BankRow& r : batch.rows)
        if (r.save && r.ledger != 0 && r.ledger != batch.bank && !books.ledger_by_id(r.ledger) &&
            job.said_deleted.insert(r.ledger).second)
            gone.push_back("ledger '" + name(r.ledger) + "' was deleted");
    if (!gone.empty())
        notices.push_back(changed_facts_text(gone) + where + " - Enter on " + (gone.size() == 1 ? "its" : "their") +
                          " rows chooses another");
    // The preview is rebuilt before the combined notices are shown, joined by "; ", as one
    // warning.
    fill_preview(app, preview, job);
    std::string message;
    for (const std::string& n : notices) message += (message.empty() ? "" : "; ") + n;
    if (!message.empty()) app.message(message, true);
}

// Only rows to save count toward the entries and money totals, while rows in red are counted
// whether saved or not. A saved row with a zero amount counts as money out of 0. The totals use
// add_clamped, so very large sums cannot wrap around.
void fill_preview(App& app, TablePreview& preview, Job& job) {
    Books& books = app.books;
    const BankBatch& batch = job.batch;
    preview.rows.clear();
    int64_t saved = 0, not_matched = 0, in_red = 0, money_in = 0, money_out = 0;
    for (const BankRow& r : batch.rows) {
        preview.rows.push_back(PreviewRow{row_cells(books, r), row_mark(r)});
        if (!r.note.empty()) ++in_red;
        if (!r.save) continue;
        ++saved;
        if (r.amount > 0) {
            money_in = add_clamped(money_in, r.amount);
        } else {
            money_out = add_clamped(money_out, magnitude(r.amount));
        }
        if (r.how.empty()) ++not_matched;
    }
    // The books and the statement agree only on an exact match of their opening balances.
    // Otherwise the note gives both balances and their difference.
    const bool agree = batch.books_opening == batch.statement_opening;
    const std::string difference = money_text(balance_difference(batch.books_opening, batch.statement_opening));
    preview.tiles = {
        {"ENTRIES TO SAVE", int_text(saved) + " of " + int_text(static_cast<int64_t>(batch.rows.size()))},
        {"MONEY IN (RECEIPTS)", money_text(money_in, true)},
        {"MONEY OUT (PAYMENTS)", money_text(money_out, true)},
        {"NOT MATCHED", int_text(not_matched)},
        {"OPENING DIFFERENCE", agree ? "None" : difference},
    };
    std::string note = "Opening balance on " + date_text(batch.from);
    if (agree) {
        note += " agrees with the books (" + books_balance_text(batch.books_opening) + ").";
    } else {
        note += " differs: books " + books_balance_text(batch.books_opening) + ", statement " +
                statement_balance_text(batch.statement_opening) + " - difference " + difference +
                ". Entries before this date may be missing or entered twice.";
    }
    if (in_red != 0) note += "   " + int_text(in_red) + " row(s) in red: check against the PDF.";
    const std::string analysis = analysis_line(batch);
    if (!analysis.empty()) note += "\n" + analysis;
    preview.info = note;
    // The info line shows as a warning when the openings differ or any row carries a note.
    preview.info_warning = !agree || in_red != 0;
    preview.save_label = "save " + int_text(saved) + " entries";
    // The cursor is pulled back inside the rows. For example, with 5 rows a cursor of 7 becomes 4,
    // and with no rows it becomes 0.
    if (preview.cursor >= static_cast<int>(preview.rows.size())) preview.cursor = std::max(0, static_cast<int>(preview.rows.size()) - 1);
}

// Once pushed, the preview is owned by the App. p stays valid for the callbacks while the preview
// is on the stack, and the shared Job keeps the batch alive for all of them.
void show_preview(App& app, const std::shared_ptr<Job>& job) {
    Books& books = app.books;
    auto preview = std::make_unique<TablePreview>();
    TablePreview* p = preview.get();
    preview->title_text = "Bank Statement - Entries";
    // A bank ledger that cannot be found leaves its name empty in the subtitle.
    const Ledger* bank = books.ledger_by_id(job->batch.bank);
    preview->subtitle = (bank ? bank->name : "") + "   " + date_text(job->batch.from) + " to " +
                        date_text(job->batch.to) + "   " + job->file;
    preview->discard_question = "Discard the statement? Nothing will be saved";
    preview->columns = {{"Date", 90, false},     {"Narration", 0, false}, {"Withdrawal", 105, true},
                        {"Deposit", 105, true},  {"Balance", 125, true},  {"Ledger", 200, false},
                        {"Type", 58, false}};
    preview->extra_buttons = {{"Enter", "Change ledger", vk::Enter, false, false, true},
                              {"Space", "Enter / leave out", vk::Space, false, false, true},
                              {"Alt+C", "New party ledger", 'C', false, true, true},
                              {"Alt+L", "Ledger by the name", 'L', false, true, true},
                              {"Alt+N", "Ledgers for all UPI ids", 'N', false, true, true},
                              {"Alt+U", "All UPI to one ledger", 'U', false, true, true}};
    fill_preview(app, *preview, *job);
    App* a = &app;
    preview->on_save = [a, job, p] { save_bank_entries(*a, job, p); };
    preview->on_enter = [a, job, p](int row) { choose_ledger(*a, job, p, row); };
    preview->on_key = [a, job, p](const Key& k, int row) { return preview_key(*a, job, p, k, row); };
    // Recording what was seen at opening lets the first follow_rows tell whether another window
    // made the change.
    job->seen_opening = books.db.opening;
    job->seen_version = books.file_seen_version;
    preview->on_masters_read = [a, job, p] { follow_rows(*a, *p, *job); };
    app.push(std::move(preview));
}

// Returning false lets the preview handle the key itself. This happens for keys not handled here
// and for row keys pressed when no row is selected.
bool preview_key(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, const Key& k, int row) {
    BankBatch& batch = job->batch;
    const bool on_row = row >= 0 && static_cast<size_t>(row) < batch.rows.size();
    const size_t index = static_cast<size_t>(row);
    // Space comes as a typed character from the keyboard and as the key from its button.
    const bool space = (k.ch == u' ' && !k.ctrl && !k.alt) || k.is(vk::Space);
    if (space) {
        if (!on_row) return false;
        BankRow& r = batch.rows[index];
        r.save = !r.save;
        // Unlike the ledger form, Space overwrites any earlier status.
        r.status = r.save ? "" : "left out";
        fill_preview(app, *preview, *job);
        move_down(preview);
        return true;
    }
    // Only Alt with a virtual key and no typed character or Ctrl reaches the letters. Alt+N and
    // Alt+U work on the whole batch and need no row.
    if (k.ch != 0 || !k.alt || k.ctrl) return false;
    switch (k.vk) {
    case 'C':
        if (!on_row) return false;
        new_party(app, job, preview, row);
        return true;
    case 'L':
        if (!on_row) return false;
        preview_action(app, [&] {
            app.require("manage_masters");
            const int64_t id = make_party_ledger(app.books, batch, index, "");
            fill_preview(app, *preview, *job);
            const Ledger* l = app.books.ledger_by_id(id);
            app.message("Ledger " + (l ? l->name : std::string()) + " - its rows go to it");
        });
        return true;
    case 'N':
        preview_action(app, [&] {
            const int made = make_party_ledgers(app.books, batch);
            fill_preview(app, *preview, *job);
            if (made > 0) {
                app.message(int_text(made) + " party ledger(s) made from the UPI ids (names as the bank wrote them)");
            } else {
                app.message("Every row with a UPI id has a ledger already", true);
            }
        });
        return true;
    case 'U':
        preview_action(app, [&] {
            const int moved = upi_rows_to_common(app, *job);
            fill_preview(app, *preview, *job);
            app.message(int_text(moved) + " UPI row(s) to UPI Transaction");
        });
        return true;
    default:
        return false;
    }
}

// A row out of range is ignored. The ledger is shown by its name as read, so a ledger deleted
// elsewhere still shows its name. The "same party" question appears only when other rows share the
// key, and it defaults to Yes.
void choose_ledger(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, int row) {
    BankBatch& batch = job->batch;
    if (row < 0 || static_cast<size_t>(row) >= batch.rows.size()) return;
    const size_t index = static_cast<size_t>(row);
    const BankRow& r = batch.rows[index];
    const int n = same_party_rows(batch, index);
    auto form = row_form("Ledger for this row", 220);
    auto& v = form->values;
    v["row"] = date_text(r.date) + "   " + (r.amount > 0 ? "In " : "Out ") + money_text(magnitude(r.amount), true);
    v["narr"] = r.narration;
    v["ledger"] = master_name_as_read(app.books, MasterKind::ledger, r.ledger);
    if (n > 0) v["same"] = "Yes";
    v["use"] = r.save ? "Yes" : "No";
    App* a = &app;
    form->fields.push_back(form_field("row", "Row", CellKind::read_only, 260));
    form->fields.push_back(form_field("narr", "Narration", CellKind::read_only, 480));
    Field ledger = list_field("ledger", "Ledger", 340, "List of Ledgers", [a] { return master_options(*a, "ledger"); });
    ledger.master = "ledger";
    form->fields.push_back(ledger);
    if (n > 0) form->fields.push_back(form_field("same", "Same party: " + std::to_string(n) + " more row(s)", CellKind::yes_no, 260));
    form->fields.push_back(form_field("use", "Enter this row", CellKind::yes_no, 260));
    // The index is captured by value. The form changes the row the user pressed Enter on, even
    // after the preview is rebuilt.
    form->on_accept = [a, job, preview, index](FormEditor& f) { accept_row_ledger(*a, *job, preview, index, f); };
    app.push(std::move(form));
}

// The form is prefilled from the narration. If there is no UPI id, a party key longer than 3
// characters with no space stands in as the id, and the name falls back to that id. Money in
// defaults to Sundry Debtors and money out, including zero, to Sundry Creditors.
void new_party(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, int row) {
    BankBatch& batch = job->batch;
    if (row < 0 || static_cast<size_t>(row) >= batch.rows.size()) return;
    const size_t index = static_cast<size_t>(row);
    const BankRow& r = batch.rows[index];
    std::string upi = upi_id(r.narration);
    if (upi.empty()) {
        const std::string key = party_key(r.narration);
        if (key.size() > 3 && key.find(' ') == std::string::npos) upi = key;
    }
    std::string name = party_name(r.narration);
    if (name.empty()) name = upi;
    // Without an '@', find returns npos and substr keeps the whole id.
    const std::string handle = upi.substr(0, upi.find('@'));
    auto form = row_form("New party ledger", 200);
    auto& v = form->values;
    v["narr"] = r.narration;
    v["name"] = name;
    v["under"] = r.amount > 0 ? "Sundry Debtors" : "Sundry Creditors";
    v["upi"] = upi;
    // A handle of exactly ten digits prefills the phone. For example, "1234567890@bank" gives the
    // phone 1234567890.
    v["phone"] = handle.size() == 10 && all_digits(handle) ? handle : "";
    App* a = &app;
    form->fields.push_back(form_field("narr", "Narration", CellKind::read_only, 500));
    form->fields.push_back(form_field("name", "Name", CellKind::text, 260));
    form->fields.push_back(list_field("under", "Under", 260, "List of Groups", [a] { return master_options(*a, "group"); }));
    form->fields.back().named = "group";
    form->fields.push_back(form_field("upi", "UPI ID", CellKind::text, 260));
    form->fields.push_back(form_field("phone", "Phone", CellKind::text, 260));
    form->on_accept = [a, job, preview, index](FormEditor& f) { accept_new_party(*a, *job, preview, index, f); };
    FormEditor* f = form.get();
    app.push(std::move(form));
    // Layout and focus are set after the push, with the form already on the stack. The cursor
    // starts in Name.
    f->relayout();
    f->focus("name");
}
