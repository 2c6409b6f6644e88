// Feeds arbitrary sheet texts to the Excel import's planning: the input is cut into rows at
// each line feed and into cells at each tab, then planned as ledgers and as stock items
// against a fresh company, and read as the item-wise list of Generate Sales. Planning reads the
// books only; the one failure it may raise is the missing heading row; the list raises none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/books.h"
#include "core/text_fold.h"
#include "fuzz/fuzz_company.h"
#include "interchange/excel_import_plan.h"
#include "tools/item_list_grid.h"

namespace {

Books& company() {
    static FuzzCompany made;
    return made.books;
}

import_xl::SheetRows rows_of(std::string_view input) {
    import_xl::SheetRows rows(1);
    for (char c : input) {
        if (c == '\n') {
            rows.emplace_back();
        } else if (c == '\t') {
            rows.back().emplace_back();
        } else {
            if (rows.back().empty()) rows.back().emplace_back();
            rows.back().back() += c;
        }
    }
    return rows;
}

void check(const import_xl::Plan& plan) {
    for (const import_xl::PlanRow& r : plan.rows) {
        if (r.action != "Create" && r.action != "Alter" && r.action != "Error") std::abort();
        if (!std::isfinite(r.open_qty) || !std::isfinite(r.item.gst_rate) || !std::isfinite(r.item.std_rate)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const import_xl::SheetRows rows = rows_of(std::string_view(reinterpret_cast<const char*>(data), size));
    Books& books = company();
    for (int kind = 0; kind < 2; ++kind) {
        try {
            check(kind == 0 ? import_xl::plan_ledgers(books, rows) : import_xl::plan_items(books, rows));
        } catch (const std::runtime_error& e) {
            if (std::string_view(e.what()) != "No 'Name' column found in the first rows of the sheet") {
                std::fprintf(stderr, "excel import: unexpected failure: %s\n", e.what());
                std::abort();
            }
        }
    }
    std::string missing;
    for (const ItemListRow& r : item_rows_from_sheet(books, rows, &missing))
        if (trim(r.at("what")).empty() || (r.at("vt") != "Taxable" && r.at("vt") != "With tax")) std::abort();
    return 0;
}
