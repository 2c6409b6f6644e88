#include "interchange/file_picking.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/app.h"
#include "interchange/file_picker.h"

const std::vector<FileFilter>& excel_file_filter() {
    static const std::vector<FileFilter> filter{{"Excel workbook (*.xlsx)", "*.xlsx"}, {"All files", "*.*"}};
    return filter;
}

const std::vector<FileFilter>& bank_statement_filter() {
    static const std::vector<FileFilter> filter{{"Bank statement (*.pdf)", "*.pdf"}, {"All files", "*.*"}};
    return filter;
}

void pick_file(App& app, const std::vector<FileFilter>& filter, std::function<void(const std::string& path)> chosen) {
    // Taken byte for byte and unchecked: the caller's opening step reports a missing file.
    if (const char* given = std::getenv("SZ_PICK_FILE")) {
        std::string path = given;
        if (!path.empty() && chosen) chosen(path);
        return;
    }
    // The user's home folder, else the folder the program was started in.
    std::filesystem::path start;
    std::error_code ec;
    if (const char* home = std::getenv("HOME"); home && *home && std::filesystem::is_directory(home, ec)) {
        start = home;
    } else {
        start = std::filesystem::current_path(ec);
    }
    app.push(std::make_unique<FilePicker>(start, filter, std::move(chosen)));
}
