#pragma once
// The full-screen preview of rows an import has prepared but not written: the importer fills
// it, the user walks the rows (handing rows to the importer's own keys), then saves them all
// with Ctrl+A or discards them with Esc.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/figure_tiles.h"
#include "app/screen.h"
#include "app/table_columns.h"

// One column of the preview table; width 0 shares the free width with the other 0 columns.
struct PreviewColumn {
    std::string heading;
    int width = 0;
    bool right = false;
};

// One row of the preview table. kind 1 is drawn amber, 2 in the error colour, 3 muted.
struct PreviewRow {
    std::vector<std::string> cells;
    int kind = 0;
};

class TablePreview : public Screen {
public:
    TablePreview() = default;

    std::string title() override { return title_text; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    // Downloaded documents must not be applied while rows wait to be saved.
    bool is_editing() override { return true; }

    std::string title_text;
    std::string subtitle;
    std::string info;  // lines separated by "\n"
    std::string save_label = "Save";
    bool info_warning = false;  // the first info line is a warning
    FigureTiles tiles;
    std::vector<PreviewColumn> columns;
    std::vector<PreviewRow> rows;
    std::function<void()> on_save;
    std::function<void(int row)> on_enter;
    std::function<bool(const Key&, int row)> on_key;  // true when the importer used the key
    std::vector<Button> extra_buttons;
    std::string discard_question = "Discard? Nothing will be saved";
    int cursor = 0;
    int top = 0;
    int page = 20;  // rows per page, worked out again at every drawing
    // What each column holds, widest over the rows shown so far: where the columns would run
    // past a small window they share its width by it.
    std::vector<ColumnContent> measured;
    // Called when the masters in memory were read again (another window renamed one): the
    // importer fills the rows afresh, so a row shows its master's present name.
    std::function<void()> on_masters_read;
    int64_t masters_seen = -1;
    // True while a key is handled whose own look found the masters read again: what that
    // reading changed on the rows was not on the screen when the key was pressed, so a save
    // that the key asks for must not write it.
    bool masters_read_by_key = false;

private:
    // Calls on_masters_read once the masters were read again since the last look; true when
    // it did.
    bool look_at_masters();
};

// The widths of the columns on an area W wide: the 0-width columns share what the fixed ones
// leave, each at least 100.
std::vector<int> preview_column_widths(const std::vector<PreviewColumn>& columns, int W);
