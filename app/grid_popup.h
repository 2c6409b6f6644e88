#pragma once
// The popup grid editor: a titled box over the screen below, holding a table whose columns a
// builder defines and whose rows are text maps, edited cell by cell with the Editor's typing,
// pick lists and commit. The last row is always a blank row for a new entry; on acceptance the
// rows whose first column is empty are dropped and the builder's callback gets the grid.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/cell.h"
#include "app/editor.h"
#include "app/form_editor.h"

// One column of a grid, filled in by the builder.
struct GridColumn {
    std::string key;      // key of the column's text in each row map
    std::string heading;
    int32_t kind = CellKind::text;
    int32_t width = 120;  // width of the column's cells
    char align = 'l';
    // The pick list of the column's cell in a row; empty for columns without a list.
    std::function<std::vector<Opt>(int row)> options;
    std::string master;      // master kind the column's list may create; empty for none
    std::string list_title;
    // Typed text -> "" when acceptable, else the message shown; the cell then keeps its value.
    std::function<std::string(const std::string&)> validator;
    bool quantity = false;  // the column's cells are quantities (Cell::quantity)
};

class GridPopup : public Editor {
public:
    using Row = std::map<std::string, std::string>;

    // Screen
    std::string title() override { return own_title; }
    void draw(Painter& p, Rect area) override;
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    bool is_popup() override { return true; }

    // Editor
    void layout(std::vector<Cell>& out) override;
    void draw_header(Painter& p, Rect area) override;
    Rect error_band(const Rect& list, int height) const override;
    // Each cell of a column whose list creates a master (`master`) follows its renames.
    bool follow_masters(int64_t since) override;
    // Every row's cell `key`, a name of the master kind `word` ("item" ...), follows the renames
    // read after `since`; true when one changed. For columns that name a master they do not create.
    bool follow_column(int64_t since, const std::string& key, const std::string& word);
    // Drops the rows without a first column, hands the grid to on_accept and closes; a
    // refusal from on_accept keeps the grid open, every row as it was, with the refusal shown.
    void accept() override;
    // A changed grid asks "Quit without saving?" (Yes leaves it without accepting); an
    // unchanged one is accepted.
    void escape() override;
    bool extra_key(const Key& k) override;

    // Width of the box as built: 40 + each column's width + 16.
    int grid_width() const;

    std::string own_title;
    std::vector<GridColumn> columns;  // the first column is the row's main entry
    std::vector<Row> rows;
    // Called on acceptance with the grid (rows already cleaned); may throw to refuse.
    std::function<void(GridPopup&)> on_accept;
    // Called after a cell's text was stored.
    std::function<void(GridPopup&, int row, const std::string& key)> on_change;
    // A line drawn under the rows; empty for none.
    std::function<std::string()> footer;
    // True when that cell is neither shown nor edited; empty for none.
    std::function<bool(int row, const std::string& key)> skip;
    std::vector<KeyAction> keys;  // the grid's own keys, shown in the button bar

protected:
    // One cell at the row's y: the focused one on the input colour with the text being typed.
    void draw_grid_cell(Painter& p, const Cell& c, int y);
    // Where the box and the columns stand in the window the grid has: the box as built where it
    // fits, else as wide as the window lets it be, its columns narrowed to fit it, the columns
    // of names and other text first (down to a least width), then the figures' too.
    struct Placed {
        int box_x = 40, box_w = 0;
        std::vector<int> x, w;  // each column's
        bool operator==(const Placed&) const = default;
    };
    // Where the first column starts and where the last must end, in the window the grid has.
    virtual std::pair<int, int> column_span();
    Placed placed_columns();
    // The columns as the cells were last laid out.
    Placed placed;
    // The pick list stands where it hides neither the column heads, the row being typed in,
    // nor the line under the rows: beside the box, under it, or between them.
    Rect list_panel(int width) const override;

private:
    // The box's height: its title, heads and footer and a line a row.
    int box_height() const;
    // The row a cell of this layout stands in ("3:amt" is row 3), -1 for another key.
    static int row_of(const std::string& cell_key);
};
