#pragma once
// The Export form of a report: the table as an Excel 2003 XML workbook (.xls or .xml), HTML,
// CSV or PDF, and for GSTR-1 and GSTR-3B their return files, into a chosen folder.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/report_records.h"
#include "print/report_documents.h"

class App;
class Books;

// The "File format" choices for the "Export" value: the return files when it begins with
// "As GST" (GSTR-1's three, or GSTR-3B's one), else the five table formats.
std::vector<std::string> export_formats(const std::string& as, bool gstr1);

// The file ending and bytes of a table format ("Excel (.xls)", "XML (Excel 2003)", "HTML",
// anything else CSV with the UTF-8 byte-order mark). Throws "Choose the file format" for an
// empty format and "Not available yet" for the return files and PDFs, which need the books.
std::pair<std::string, std::string> export_table_file(const std::string& format, const RTable& table,
                                                      const std::string& company);
// The file ending and bytes of any format of the form: "PDF" draws the table with the report
// pages, "PDF - GSTR-1 tables" the GSTR-1 tables of the table's period, the others as
// export_table_file with the company's printed name.
std::pair<std::string, std::string> export_file(const std::string& format, const RTable& table, Books& books);

// A GST return file ("JSON - upload on the portal", "PDF - FORM GSTR-3B" ...) whose writer the
// GST returns set at start-up; until then the format answers "Not available yet".
struct ReturnFileWriter {
    std::string ending;  // ".json"
    std::function<std::string(Books&, const RTable&)> bytes;
};
void set_return_file_writer(const std::string& format, ReturnFileWriter writer);

// The document of a table format ("Excel (.xls)", "XML (Excel 2003)", "HTML", "CSV ..."); null for
// any other choice.
std::unique_ptr<TableFormat> export_table_format(const std::string& format, const std::string& company);

// Pushes the form "Export: " + title; accepting writes the file into the chosen folder, which
// becomes the Exports folder for the rest of the run. With `rows` the table is a long list's frame
// and its first part's rows are read from them, a block at a time, as the file is written: the
// form closes and the file is written under a progress box that Esc stops (leaving no file).
void export_report(App& app, const RTable& table, std::shared_ptr<const ReportRows> rows = nullptr);

// Sets the report screen's export hook.
void install_report_export(App& app);
