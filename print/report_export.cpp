/*
 * The Export form of a report and the bytes of each export format. export_report pushes a form
 * whose "Export" choice decides the "File format" list through export_formats. On accept, table
 * formats go through export_table_format to a TableFileRun: written in one call when the table is
 * held whole, or block by block under a progress box for a long list. A long list's PDF is drawn
 * through a PdfFileRun, and every other format is built whole by export_file, which tries the
 * writers stored by set_return_file_writer before its own PDF and table formats. A successful
 * export stores its folder in app.exports_path.
 */
#include "print/report_export.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "core/file_name_part.h"
#include "core/text_fold.h"
#include "print/gstr1_tables.h"
#include "print/layout_ops.h"
#include "print/output_files.h"
#include "print/pdf_file.h"
#include "print/report_documents.h"
#include "print/report_pages.h"
#include "print/stepped_pdf.h"
#include "print/table_file_run.h"

namespace {

constexpr const char* kAsGst = "As GST return (to file on the portal)";
constexpr const char* kAsReport = "As report";
// Both the first table format and the format the form falls back to when Export leaves "As GST".
constexpr const char* kExcel = "Excel (.xls)";
// The bytes a file name takes after the title: "-" and the time stamp, and the longest ending
// (".json", ".xlsx", ".html").
constexpr size_t kStampBytes = 16;
constexpr size_t kEndingBytes = 5;

// rfind from position 0 can only match at the start, so this tests for a prefix without scanning
// the rest of the text.
bool begins(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Every return-file choice names GST or JSON, e.g. "PDF - GSTR-1 tables" and "PDF - FORM GSTR-3B",
// while none of the five table formats does.
bool gst_format(const std::string& fmt) {
    return fmt.find("GST") != std::string::npos || fmt.find("JSON") != std::string::npos;
}

// A function-local static, built on first use, so writers can be stored from start-up code in
// other files; keyed by the exact format text, and a second set for a format replaces the first.
std::map<std::string, ReturnFileWriter>& return_writers() {
    static std::map<std::string, ReturnFileWriter> writers;
    return writers;
}

}  // namespace

std::vector<std::string> export_formats(const std::string& as, bool gstr1) {
    if (begins(as, "As GST")) {
        if (gstr1) return {"Spreadsheet - GST offline tool (.xlsx)", "JSON - upload on the portal", "PDF - GSTR-1 tables"};
        return {"PDF - FORM GSTR-3B"};
    }
    return {kExcel, "XML (Excel 2003)", "PDF", "HTML", "CSV (comma separated)"};
}

namespace {

// The file ending of a table format.
std::string table_ending(const std::string& format) {
    // Must agree with export_table_format: Excel and XML give the workbook, "HTML" the page, and
    // anything else, e.g. "CSV (comma separated)", the CSV file.
    if (begins(format, "Excel")) return ".xls";
    if (format.find("XML") != std::string::npos) return ".xml";
    if (format == "HTML") return ".html";
    return ".csv";
}

}  // namespace

// The order matters: formats that need the books return null before the Excel/XML test, and an
// empty format is null too.
std::unique_ptr<TableFormat> export_table_format(const std::string& format, const std::string& company) {
    // The return files and the report PDF need the books.
    if (format.empty() || begins(format, "Spreadsheet") || begins(format, "JSON") || begins(format, "PDF"))
        return nullptr;
    if (begins(format, "Excel") || format.find("XML") != std::string::npos) return spreadsheet_format(company);
    if (format == "HTML") return html_format(company);
    return csv_format();
}

std::pair<std::string, std::string> export_table_file(const std::string& format, const RTable& table,
                                                      const std::string& company) {
    // Tested before the lookup, so an empty choice gets "Choose the file format" rather than "Not
    // available yet".
    if (format.empty()) throw std::runtime_error("Choose the file format");
    const std::unique_ptr<TableFormat> document = export_table_format(format, company);
    if (!document) throw std::runtime_error("Not available yet");
    return {table_ending(format), table_document(*document, table)};
}

void set_return_file_writer(const std::string& format, ReturnFileWriter writer) {
    return_writers()[format] = std::move(writer);
}

std::pair<std::string, std::string> export_file(const std::string& format, const RTable& table, Books& books) {
    const auto writer = return_writers().find(format);
    // A stored writer takes precedence, so it would also replace "PDF" or a table format stored
    // under the same name.
    if (writer != return_writers().end()) return {writer->second.ending, writer->second.bytes(books, table)};
    if (format == "PDF")
        return {".pdf", pdf_bytes([&books, &table](Page& page) { report_pages(page, books, table); })};
    if (format == "PDF - GSTR-1 tables")
        return {".pdf", pdf_bytes([&books, from = table.from, to = table.to](Page& page) {
                    gstr1_tables_pdf(page, books, from, to);
                })};
    // A GST format with no stored writer ends here, and export_table_file throws "Not available
    // yet".
    return export_table_file(format, table, company_print_name(books));
}

namespace {

// Writes the table file under a progress box, a block of rows at a time; the file takes its
// place only when it is whole.
void export_in_steps(App& app, const std::string& title, std::shared_ptr<TableFileRun> run, const std::string& dir,
                     bool open) {
    App* a = &app;
    a->progress(
        "Export: " + title,
        [run](App::StepState& s) {
            // Each call writes one more block of rows; its result says whether the progress box
            // should call again.
            const bool more = run->step(2000);
            // The run counts in 64 bits and StepState in 32, so counts are clamped, e.g.
            // 3,000,000,000 rows shows as 2147483647.
            s.done = static_cast<int32_t>(std::min<int64_t>(run->done(), INT32_MAX));
            s.total = static_cast<int32_t>(std::min<int64_t>(run->total(), INT32_MAX));
            return more;
        },
        [a, run, dir, open] {
            // Only a finished file records its folder; the stop callback leaves exports_path as it
            // was.
            a->exports_path = dir;
            if (open) shell_open(run->path());
            a->message("Exported: " + run->path());
        },
        [a, run] {
            run->discard();
            a->message("Stopped - no file was written", true);
        },
        "Stop the export? No file will be written");
}

}  // namespace

void export_report(App& app, const RTable& table, std::shared_ptr<const ReportRows> rows) {
    const bool gstr1 = table.key == "gstr1";
    const bool gst = gstr1 || table.key == "gstr3b";
    auto form = std::make_unique<FormEditor>();
    form->title = "Export: " + table.title;
    form->popup = true;
    form->box_width = 820;
    form->value_x = 220;
    form->confirm.clear();
    // fmt.options reads the form's current "as" value through this pointer, so the format list
    // follows the Export choice.
    FormEditor* f = form.get();

    Field as = form_field("as", "Export", CellKind::list, 260);
    as.options = [gst] { return option_list(gst ? std::vector<std::string>{kAsGst, kAsReport}
                                                   : std::vector<std::string>{kAsReport}); };
    as.list_title = "Export";
    // Shown only for GSTR-1 and GSTR-3B; every other report keeps kAsReport.
    as.visible = [gst] { return gst; };
    Field fmt = form_field("fmt", "File format", CellKind::list, 260);
    fmt.options = [f, gstr1] { return option_list(export_formats(f->values["as"], gstr1)); };
    fmt.list_title = "Formats";
    form->fields = {as, fmt, form_field("dir", "Folder", CellKind::text, 440),
                    form_field("name", "File name", CellKind::text, 440),
                    form_field("open", "Open the file after export", CellKind::yes_no, 260)};
    // The default name keeps the title short enough that "-", the stamp and the longest ending
    // still fit the byte limit file_name_part applies.
    form->values = {{"as", gst ? kAsGst : kAsReport},
                    {"fmt", gstr1 ? "Spreadsheet - GST offline tool (.xlsx)" : gst ? "PDF - FORM GSTR-3B" : kExcel},
                    {"dir", app.exports_path},
                    {"name", file_name_part(safe_file_name(table.title), kStampBytes + kEndingBytes) + "-" +
                                 file_stamp()},
                    {"open", "Yes"}};
    // A format left over from the other list is dropped. Switching to GST clears it so one must be
    // chosen; switching back resets it, e.g. "JSON - upload on the portal" becomes "Excel (.xls)".
    form->on_change = [](FormEditor& fe, const std::string& key) {
        if (key != "as") return;
        const bool to_gst = begins(fe.values["as"], "As GST");
        const std::string current = fe.values["fmt"];
        if (to_gst && !gst_format(current)) fe.values["fmt"] = "";
        else if (!to_gst && gst_format(current)) fe.values["fmt"] = kExcel;
    };
    // A long list's frame: its rows come from `rows` as the file is written.
    RTable frame = table;
    // With a long list, the first part's held rows are dropped; the runs read them from rows
    // instead.
    if (rows && !frame.parts.empty()) frame.parts[0].rows.clear();
    form->on_accept = [&app, copy = std::move(frame), rows](FormEditor& fe) {
        const std::string format = fe.values["fmt"];
        std::string stem = trim(fe.values["name"]);
        // A blank name falls back to the title, with room left only for the ending and no stamp.
        if (stem.empty()) stem = file_name_part(safe_file_name(copy.title), kEndingBytes);
        const std::string dir = trim(fe.values["dir"]);
        // A blank folder would silently write into the program's current folder and make
        // every later export and PDF go there too.
        if (dir.empty()) throw std::runtime_error("Enter the folder to export to");
        // The folder is checked before the format, so both blanks report the folder first.
        if (format.empty()) throw std::runtime_error("Choose the file format");
        const bool open = fe.is_yes("open");
        if (std::unique_ptr<TableFormat> document = export_table_format(format, company_print_name(app.books))) {
            const std::string path = (std::filesystem::path(dir) / (stem + table_ending(format))).string();
            auto run = std::make_shared<TableFileRun>(std::move(document), copy, rows, path);
            if (!rows) {
                // A table held whole is written at once, as the form closes.
                run->step(INT64_MAX);
                app.exports_path = dir;
                app.pop();
                if (open) shell_open(path);
                app.message("Exported: " + path);
                return;
            }
            App& a = app;
            const std::string title = copy.title;
            a.pop();
            export_in_steps(a, title, std::move(run), dir, open);
            return;
        }
        // Without rows, "PDF" falls through to export_file and is drawn from the held table.
        if (format == "PDF" && rows) {
            // A long list's PDF is drawn into its file as its rows are read.
            const std::string path = (std::filesystem::path(dir) / (stem + ".pdf")).string();
            auto run = std::make_shared<PdfFileRun>(list_report_pages(&app.books, copy, rows), path);
            App* a = &app;
            const std::string title = "Export: " + copy.title;
            a->pop();
            pdf_in_steps(*a, title, std::move(run), 3 * rows->count, [a, dir, open](PdfFileRun& r) {
                a->exports_path = dir;
                if (open) shell_open(r.path());
                a->message("Exported: " + r.path());
            });
            return;
        }
        // Return files, GSTR-1 tables and a held table's PDF are built whole in memory and then
        // written.
        const auto [ending, bytes] = export_file(format, copy, app.books);
        const std::string path = (std::filesystem::path(dir) / (stem + ending)).string();
        write_file(path, bytes);
        app.exports_path = dir;
        app.pop();
        if (open) shell_open(path);
        app.message("Exported: " + path);
    };
    app.push(std::move(form));
}

void install_report_export(App& app) {
    app.hooks.export_report = [](App& a, const RTable& t, std::shared_ptr<const ReportRows> rows) {
        export_report(a, t, std::move(rows));
    };
}
