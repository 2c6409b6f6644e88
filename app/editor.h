#pragma once
// The Screen for forms and grids. A subclass lays its content out as a flat list of cells;
// the Editor keeps one focused cell with an edit buffer, draws labels, values, the input box
// with its caret, the pick-list panel and the error line, scrolls the focus into view, moves
// the focus, and turns typed text into stored values by the cell's kind.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cell.h"
#include "app/screen.h"
#include "core/books_stamp.h"

class Painter;

class Editor : public Screen {
public:
    // Screen
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    void refresh() override;
    void activate() override;
    bool is_editing() override { return true; }

    // What a subclass gives.
    virtual void layout(std::vector<Cell>& out) = 0;
    virtual void draw_header(Painter& p, Rect area);
    virtual void accept() = 0;
    // Leaves the screen, asking first when a value was changed.
    virtual void escape();
    // Sees every key first; true when it used the key.
    virtual bool extra_key(const Key& k);
    virtual void draw_footer(Painter& p, Rect area);
    // Called when the masters in memory were read again after reading `since`: an editor that
    // keeps names of masters gives them their names now (core/master_renames.h). True when a
    // value changed.
    virtual bool follow_masters(int64_t since);
    // Follows the masters when they were read again since the last look (each key and
    // drawing looks), the focused value's text too while it is as loaded.
    void look_at_masters();
    // Its first half: the names kept follow the masters read again since the last look; true
    // when one changed. Nothing is laid out again.
    bool follow_names();
    // The focused value's text, while it is as loaded, shows the value as it is now.
    void show_loaded_value();
    // Where what the screen draws ends below its cells (content coordinates, before scrolling):
    // focusing the last field scrolls it into view. 0: nothing follows the cells.
    virtual int content_end();

    // Index of the cell with that key (exact comparison), -1 when none.
    int find_cell(const std::string& key) const;
    Cell* focused();
    // Rebuilds the cells from the data.
    void relayout();
    // Scrolls the cell at that index into view, and at the last field what follows the cells.
    void bring_into_view(int index);
    void focus(const std::string& key);
    void focus_first();
    void move_focus(int step);
    bool focus_has_list();
    // The pick-list rows as shown now: Create, End of List, then the provider's rows in
    // order, or, with typed text, the exact, prefix and containing matches.
    std::vector<Opt> list_rows();
    void draw_cell(Painter& p, const Cell& c, int y);
    // The text being typed in a cell, over its input box: the part around the caret when it is
    // too wide for the box, with "…" where it goes on; the selection when the text is still the
    // loaded value (marked when show_selection), else the caret.
    void draw_typed(Painter& p, const Cell& c, int y, const std::string& text, bool show_selection);
    // Draws the pick-list panel; gives where it stands (empty when nothing was drawn).
    Rect draw_list(Painter& p, Rect area);
    // Where the error line of that height stands: never over the focused field, the footer or
    // the pick list.
    virtual Rect error_band(const Rect& list, int height) const;
    // The band, ended beside the pick list where it would stand over it.
    static Rect beside_list(Rect band, const Rect& list);
    // The error line in its band, wrapped over as many lines as it needs.
    void draw_error(Painter& p, const Rect& list);
    // Where the pick-list panel of that width stands in the last drawn area: where it leaves
    // the focused cell, its row and the fields around them in view.
    virtual Rect list_panel(int width) const;
    // A cell's label and value box on the screen, as last drawn.
    Rect cell_rect(const Cell& c) const;
    // Stores the focused cell's text; false when a check failed, the setter threw or a
    // creation form was opened instead.
    bool commit(bool advance);
    // Opens the creation form of a master kind; done receives the new master's name.
    void create_master(const std::string& kind, std::function<void(const std::string&)> done);

    std::string focus_key;
    std::u16string edit;
    bool fresh = true;        // the buffer still holds the loaded value
    int32_t caret = -1;       // index in edit; -1 = at the end
    int32_t list_sel = 0;
    int32_t list_top = 0;
    std::vector<std::string> list_heads;
    std::vector<int32_t> list_widths;
    bool list_moved = false;  // selection moved with the list keys since the last edit
    int32_t scroll = 0;
    bool dirty = false;
    // The first day of the period this editor's dates belong to (a voucher's, a period box's),
    // read at each typed date: a date typed without its year falls in that period's financial
    // year; null: in the working date's.
    const int32_t* dates_period_from = nullptr;
    // The reading of the masters (Books::masters_reads) that the names this editor keeps belong
    // to; -1 until the first look, which takes the reading then.
    int64_t masters_seen = -1;
    // Names of masters a builder keeps beside the editor's own (a list set aside for the
    // acceptance) follow the renames read after `since` here; true when one changed.
    std::function<bool(int64_t since)> on_masters_read;
    bool in_accept = false;   // accept runs from Ctrl+A
    std::string error;
    std::vector<Cell> cells;
    Rect area;
    int32_t footer_h = 0;
    bool advance_on_refresh = false;

private:
    // What a value too wide for its box shows while it is typed: the part around the caret,
    // with "…" where the text goes on; the caret's byte in that part; whole when it all fits.
    struct TextWindow {
        std::string text;
        size_t caret = 0;
        bool whole = true;
    };
    TextWindow text_window(Painter& p, const std::string& text, size_t caret_at, int width, int font);
    // Where the shown part of the focused value starts (a byte of it); npos: not shown yet.
    size_t shown_from_ = std::string::npos;
    // The letters still to come of "Yes" or "No" after its first letter filled a yes/no cell
    // and moved on: typed next, they finish the word rather than reach the next cell.
    std::u16string yes_no_rest_;
    // The list rows as last worked out, for the field and text they were made for, over the
    // books as they then stood. They serve from the look that made them (a key's handling: the
    // focus, the selection) to the end of the drawing after it: a list of every ledger with its
    // balance is made once for a key and its frame instead of at each look. Each key, focus,
    // layout and drawing after that starts afresh.
    struct ListRows {
        std::string focus;
        std::u16string typed;
        BooksStamp stamp;
        std::shared_ptr<const std::vector<Opt>> rows;
        std::vector<std::string> heads;
        std::vector<int32_t> widths;
        // The columns' widths fitted to their widest figures, in the type that measured
        // `fitted_probe` (a figure's width there; 0: not measured yet).
        std::vector<int32_t> fitted;
        int fitted_probe = 0;
    };
    std::optional<ListRows> list_rows_;
    std::shared_ptr<const std::vector<Opt>> kept_list_rows();
    // The list's column widths, each as wide as its widest figure: measured once for the rows
    // kept, not at every paint.
    std::vector<int32_t> fitted_list_widths(Painter& p, const std::shared_ptr<const std::vector<Opt>>& kept);
    void focus_first_editable();
    void select_first_plain_row();
    void move_list_selection(int step);
    bool type_char(char16_t ch);
    bool table_key(const Key& k);
    bool copy_value();
    bool paste_text();
    void open_named_master();
    bool convert_list(Cell& c, std::string& t);
    // True when another window committed since the books were last followed, now followed.
    bool books_moved();
    void created_from_key(const std::string& key, const std::string& name);
    void created_from_list(const std::string& key, const std::string& name);
};

// What a cell shows while it is not being typed in: its value, a quantity or an amount grouped.
std::string shown_value(const Cell& c);

// Puts the text on the system clipboard as Unicode text (an empty text too).
void set_clipboard_text(App& app, const std::string& text);
