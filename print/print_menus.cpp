/*
 * Builds the print forms for reports and vouchers and turns the chosen options into a drawing
 * callback for the printer or a saved PDF. print_report offers what to print, a format for a
 * ledger's account, the destination and a settings switch, and its accept handler picks the path.
 * Long lists go through paced documents that read rows in blocks and report progress. Each
 * callback keeps what it draws in shared pointers or copies, because it runs after the form has
 * closed.
 */
#include "print/print_menus.h"

#include <memory>
#include <set>
#include <stdexcept>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "core/books.h"
#include "core/report_records.h"
#include "core/voucher.h"
#include "print/ledger_account.h"
#include "print/invoice_page.h"
#include "print/output_files.h"
#include "print/print_settings_form.h"
#include "print/printer_output.h"
#include "print/report_pages.h"
#include "print/stepped_pdf.h"

namespace {

const char* const kPdfChoice = "PDF (preview, save or print from it)";

Field pick_field(const std::string& key, const std::string& label, const std::vector<std::string>& choices) {
    Field f;
    f.key = key;
    f.label = label;
    f.kind = CellKind::list;
    f.list_title = label;
    // The choices are copied into the lambda, so the options outlive the caller's vector.
    f.options = [choices] { return option_list(choices); };
    return f;
}

Field print_to_field() { return pick_field("to", "Print to", {"Printer", kPdfChoice}); }

// rfind from position 0 can only match at the start, so "All vouchers" starts with "All".
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void voucher_pages(Page& page, Books& books, const std::vector<int64_t>& ids) {
    for (int64_t id : ids) invoice_copies(page, books, books.load_voucher(id));
}

void print_output(App& app, const std::string& to, const std::string& job, const PageCallback& document, bool report) {
    // Any std::exception from printing or saving, the document's own included, becomes an app
    // message instead of leaving the form's handler.
    try {
        if (to == "Printer")
            print_to_printer(app, job, document, report);
        else
            save_pdf(app, job, document);
    } catch (const std::exception& e) {
        app.message(e.what(), true);
    }
}

namespace {

// A long list's rows, a block at a time, each block paced by how many rows were read.
void paced_blocks(const ReportRows& rows, const std::function<void(int64_t done)>& pace,
                  const std::function<void(const std::vector<RLine>&)>& take) {
    // Reads 500 rows at a time, and pace receives the count read so far before each read. A read
    // that returns nothing ends the loop even if count is not reached.
    for (int64_t first = 0; first < rows.count;) {
        pace(first);
        const std::vector<RLine> block = rows.read(first, 500);
        if (block.empty()) break;
        take(block);
        first += static_cast<int64_t>(block.size());
    }
}

// Every voucher of a long list, printed as it is read: the voucher print of each "voucher:"
// line in the list's order.
PacedDocument list_voucher_pages(Books* books, std::shared_ptr<const ReportRows> rows) {
    // Captures the shared rows, so they live as long as the document.
    return [books, rows](Page& page, const std::function<void(int64_t)>& pace) {
        paced_blocks(*rows, pace, [&](const std::vector<RLine>& block) {
            for (const RLine& l : block)
                if (starts_with(l.key, "voucher:"))
                    invoice_copies(page, *books, books->load_voucher(std::strtoll(l.key.c_str() + 8, nullptr, 10)));
        });
    };
}

void print_output_in_steps(App& app, const std::string& to, const std::string& job, PacedDocument document,
                           int64_t total, bool report) {
    try {
        if (to == "Printer")
            print_in_steps(app, job, std::move(document), total, report);
        else
            save_pdf_in_steps(app, job, std::move(document), total);
    } catch (const std::exception& e) {
        app.message(e.what(), true);
    }
}

}  // namespace

void print_report(App& app, const ReportPrint& request) {
    App* a = &app;
    auto form = std::make_unique<FormEditor>();
    form->title = std::string(request.selected_first ? "Print selected: " : "Print: ") + request.table.title;
    form->popup = true;
    form->box_width = 760;
    form->confirm = "";
    std::vector<std::string> what = {"Report as shown"};
    // Options appear only when there is something for them. Selected vouchers need a selection and
    // voucher ids; the current line's voucher is offered only with no selection.
    if (request.has_selection) what.push_back("Selected lines (as a list)");
    if (request.has_selection && !request.voucher_ids.empty())
        what.push_back("Selected vouchers (invoice / voucher print)");
    if (!request.has_selection && !request.voucher_ids.empty())
        what.push_back("Voucher on the current line (invoice print)");
    if (!request.all_voucher_ids.empty() || request.whole_has_vouchers)
        what.push_back("All vouchers in the report (invoice print)");
    form->fields.push_back(pick_field("what", "What to print", what));
    form->values["what"] =
        request.selected_first && request.has_selection ? "Selected lines (as a list)" : "Report as shown";
    // A ledger table whose id is 0 gets no account format.
    const bool ledger_report = request.table.key == "ledger" && request.table.id != 0;
    if (ledger_report) {
        form->fields.push_back(pick_field("fmt", "Format", {"Ledger Account", "Table"}));
        form->values["fmt"] = "Ledger Account";
    }
    form->fields.push_back(print_to_field());
    form->values["to"] = "Printer";
    Field cfg;
    cfg.key = "cfg";
    cfg.label = "Change print settings first";
    cfg.kind = CellKind::yes_no;
    form->fields.push_back(cfg);
    form->values["cfg"] = "No";
    form->notes = {"Alt+P prints what is on the screen; Ctrl+P prints the selected lines (Space selects, Ctrl+Space all).",
                   "Vouchers print one per page as invoices, all in one PDF / print job. PDF: saved in the Exports "
                   "folder and opened."};
    form->show_notes = true;
    form->on_accept = [a, request, ledger_report](FormEditor& f) {
        const std::string what_text = f.values["what"], to = f.values["to"];
        const bool account = ledger_report && f.values["fmt"] == "Ledger Account";
        const bool settings = f.values["cfg"] == "Yes";
        // Refused on this form's error line, before the form closes.
        if (settings) a->require("alter_company");
        a->pop();
        if (settings) {
            print_settings(*a);
            return;
        }
        Books* books = &a->books;
        // Matches the voucher options by their text: "ouchers" covers the selected and all
        // options, "Voucher" the current-line one. These tests must stay in step with the labels
        // above.
        if (what_text.find("ouchers") != std::string::npos || starts_with(what_text, "Voucher")) {
            // All vouchers of a report with rows is streamed, paced by the row count.
            if (starts_with(what_text, "All") && request.rows) {
                print_output_in_steps(*a, to, "All vouchers of " + request.table.title,
                                      list_voucher_pages(books, request.rows), request.rows->count, false);
                return;
            }
            std::vector<int64_t> ids = request.voucher_ids;
            if (starts_with(what_text, "All")) ids = request.all_voucher_ids;
            // One id gives "Voucher", three give "3 vouchers".
            const std::string job = ids.size() == 1 ? "Voucher" : std::to_string(ids.size()) + " vouchers";
            print_output(*a, to, job, [books, ids](Page& page) { voucher_pages(page, *books, ids); }, false);
            return;
        }
        if (account) {
            const RTable& t = request.table;
            const Ledger* l = books->ledger_by_id(t.id);
            // only stays null for the whole period. For selected lines it holds the selected
            // voucher ids, shared with the callback.
            std::shared_ptr<std::set<int64_t>> only;
            if (starts_with(what_text, "Selected lines"))
                only = std::make_shared<std::set<int64_t>>(request.voucher_ids.begin(), request.voucher_ids.end());
            print_output(*a, to, "Ledger " + (l ? l->name : std::string()),
                         [books, id = t.id, from = t.from, to_date = t.to, only](Page& page) {
                             ledger_account_print(page, *books, id, from, to_date, only.get());
                         },
                         false);
            return;
        }
        // The report as shown is streamed when rows exist, with a pace total of three times the
        // row count.
        if (!starts_with(what_text, "Selected lines") && request.rows) {
            print_output_in_steps(*a, to, request.table.title, list_report_pages(books, request.table, request.rows),
                                  3 * request.rows->count, true);
            return;
        }
        // The chosen table is copied once into a shared pointer that every run of the callback
        // reads.
        auto table = std::make_shared<RTable>(starts_with(what_text, "Selected lines") ? request.selection
                                                                                        : request.table);
        print_output(*a, to, request.table.title, [books, table](Page& page) { report_pages(page, *books, *table); },
                     true);
    };
    app.push(std::move(form));
}

namespace {

// The one-field form of a voucher job: "Print: " + job, "Print to"; accepting closes it and
// hands the document to the printer or a PDF.
void push_voucher_job_form(App& app, const std::string& job, PageCallback document) {
    App* a = &app;
    auto form = std::make_unique<FormEditor>();
    form->title = "Print: " + job;
    form->popup = true;
    form->box_width = 720;
    form->confirm = "";
    form->fields.push_back(print_to_field());
    form->values["to"] = "Printer";
    // The document moves into the handler, which runs it after closing the form.
    form->on_accept = [a, job, document = std::move(document)](FormEditor& f) {
        const std::string to = f.values["to"];
        a->pop();
        print_output(*a, to, job, document, false);
    };
    app.push(std::move(form));
}

}  // namespace

void print_voucher_obj(App& app, const Voucher& voucher) {
    const VoucherType* type = app.books.vtype_by_id(voucher.vtype);
    const std::string job = (type ? type->name : std::string("Voucher")) + " " + voucher.number;
    Books* books = &app.books;
    // The voucher is copied so each run of the callback draws the same voucher without the
    // caller's object.
    auto kept = std::make_shared<Voucher>(voucher);
    push_voucher_job_form(app, job, [books, kept](Page& page) { invoice_copies(page, *books, *kept); });
}

void print_vouchers(App& app, const std::vector<int64_t>& ids) {
    if (ids.empty()) {
        app.message("Select vouchers first (Space on a line, Ctrl+Space for all)", true);
        return;
    }
    // A single id takes the named-voucher path, so the job shows its type and number.
    if (ids.size() == 1) {
        print_voucher_id(app, ids[0]);
        return;
    }
    Books* books = &app.books;
    push_voucher_job_form(app, std::to_string(ids.size()) + " vouchers",
                          [books, ids](Page& page) { voucher_pages(page, *books, ids); });
}

void print_voucher_id(App& app, int64_t id) { print_voucher_obj(app, app.books.load_voucher(id)); }
