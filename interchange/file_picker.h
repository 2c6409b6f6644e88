#pragma once
// The keyboard file picker that stands in for the system's file-open dialog: one folder at a
// time, its folders first and then the files of the filter in force, chosen with the arrows
// and Enter or by typing the first letters of a name.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"
#include "interchange/file_picking.h"

// Whether a file name matches a filter pattern ("*.xlsx", "*.*", "*"): '*' stands for any run
// of characters and '?' for one; ASCII letters match without regard to case.
bool file_pattern_match(const std::string& pattern, const std::string& name);

class FilePicker : public Screen {
public:
    struct Entry {
        std::string name;
        bool folder = false;
    };

    FilePicker(std::filesystem::path start, std::vector<FileFilter> filters,
               std::function<void(const std::string& path)> chosen);

    std::string title() override { return "Open"; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    std::vector<Button> hints() override;
    bool is_popup() override { return true; }

    // Reads the folder again under the filter in force; the selection goes to `select` when
    // that name is listed, else to the first entry.
    void list(const std::string& select = "");
    void open_folder(const std::filesystem::path& folder, const std::string& select = "");

    std::filesystem::path folder;
    std::vector<FileFilter> filters;
    size_t filter_index = 0;
    std::vector<Entry> entries;
    int selected = 0;
    int top_row = 0;
    int page = 16;
    std::string typed;  // the type-ahead prefix, cleared by any other key
    std::string problem;  // why the folder could not be read; empty when it was
    std::function<void(const std::string& path)> chosen;
};
