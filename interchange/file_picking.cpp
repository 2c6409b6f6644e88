#include "interchange/file_picking.h"

#include <cstdlib>

#include "app/app.h"

const std::vector<FileFilter>& excel_file_filter() {
    static const std::vector<FileFilter> filter{{"Excel workbook (*.xlsx)", "*.xlsx"}, {"All files", "*.*"}};
    return filter;
}

const std::vector<FileFilter>& bank_statement_filter() {
    static const std::vector<FileFilter> filter{{"Bank statement (*.pdf)", "*.pdf"}, {"All files", "*.*"}};
    return filter;
}

void pick_file(App& app, const std::vector<FileFilter>& filter, std::function<void(const std::string& path)> chosen) {
    (void)app;
    (void)filter;
    // Taken byte for byte and unchecked: the caller's opening step reports a missing file.
    if (const char* given = std::getenv("SZ_PICK_FILE")) {
        std::string path = given;
        if (!path.empty() && chosen) chosen(path);
        return;
    }
    // No picker screen yet: reads as a cancel.
}
