#pragma once
// The one screen that shows every report: it rebuilds its table from the books whenever it
// comes back to the top, and lets the user move, select, hide, copy, drill down, change the
// period and filter, and delete vouchers.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/screen.h"
#include "app/table_columns.h"
#include "core/report_records.h"
#include "reports/list_window.h"

class App;

// A line the user hid, known by what it shows rather than by where it stood, so a rebuild
// after a new voucher or master never hides another line in its place.
struct HiddenLine {
    size_t part = 0;
    std::string identity;
};

class ReportScreen : public Screen {
public:
    ReportScreen(App& app, const RQuery& q);
    ~ReportScreen() override;

    std::string title() override;
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    void refresh() override { rebuild(); }
    std::string config_prefix() override;
    std::vector<ConfigOption> config_options() override;
    void activate() override { rebuild(); }

    void rebuild();

    // Layout operations shared by drawing and keys.
    bool side_by_side();
    bool stacked();
    std::vector<std::pair<int, int>> flat_lines() const;
    int position();
    void move(int delta);
    const RLine* current_line();
    std::pair<int, int> current_pair();
    std::vector<std::pair<int, int>> marked_lines();
    // The serial column is on for this table as it stands.
    bool serial_on();

    // What export and the selected-lines print receive; the vouchers of the marked lines,
    // each voucher once.
    RTable selection();
    std::vector<int64_t> voucher_ids();

    // Opens what a drill key names, above the report.
    static void drill(App& app, const RQuery& parent, const std::string& key);

    RQuery query;
    RTable table;
    int part = 0;
    std::vector<int> cursors;
    std::vector<int> tops;
    bool built = false;
    std::string error;
    std::set<std::pair<int, int>> selected;
    std::vector<HiddenLine> hidden;
    std::vector<uint64_t> hide_groups;
    int flat_cursor = 0;
    bool banner_focus = false;
    int anchor = -1;
    std::set<std::pair<int, int>> anchor_selection;
    // The identity of every row of every part, parallel to the table's rows.
    std::vector<std::vector<std::string>> row_ids;
    // A long list read a window at a time; null when the table holds every row. With one,
    // the table's single part holds the rows from window_first on.
    std::unique_ptr<ListWindow> window;
    int64_t window_first = 0;
    // How many top-level rows of the whole list stand before each row the table holds.
    std::vector<int64_t> window_level0;

    // The rows of a part, and one row (null outside the part), whether the table holds every
    // row or a window of them.
    int row_count(size_t p) const;
    const RLine* row_at(int p, int r);
    // Makes a windowed table hold rows [first, first + n).
    void cover(int64_t first, int n);
    // The top-level rows before row r of the first part (all of them for r at its end).
    int64_t level0_before_row(int r);
    // Reads every row into the table, for what works on many rows at once (selecting, hiding).
    void whole_list();
    // The whole table as shown, for print and export.
    RTable whole_table();
    // A windowed list's rows as shown, read a block at a time from a window of their own (the
    // serial column numbered); null for a table held whole.
    std::shared_ptr<const ReportRows> list_rows();

private:
    void draw_table(Painter& p, int index, const RPart& rp, int x, int y, int w, int h, int cursor, int top,
                    bool active);
    int visible_rows(Painter& p, size_t index, const RPart& rp, int x, int w, int h);
    // Figures worked out from a part's rows once for each table the screen holds rather than on
    // every frame; the rows' place and number count as well (lines hidden since, or rows put
    // in place by hand, are worked out afresh).
    struct PartFigures {
        uint64_t generation = 0;
        const RLine* rows = nullptr;
        size_t size = 0;
        std::vector<int> values;
    };
    // Part `index`'s entry of `kept`, cleared and stamped for the table as it is now unless its
    // figures were already worked out for it (`fresh`).
    PartFigures& part_figures(std::vector<PartFigures>& kept, size_t index, const RPart& rp, bool& fresh);
    // How many top-level rows stand before each row of a part, and (the last entry) in all.
    const std::vector<int>& level0_before(size_t index, const RPart& rp);
    std::vector<PartFigures> level0_counts;
    // What each column of a part holds (its head, widest figure and widest text), measured once
    // for each table the screen holds; a windowed list's as widest over the windows it showed.
    struct PartColumns {
        uint64_t generation = 0;
        const RLine* rows = nullptr;
        size_t size = 0;
        std::vector<ColumnContent> content;
    };
    const std::vector<ColumnContent>& column_content(Painter& p, size_t index, const RPart& rp);
    std::vector<PartColumns> column_content_kept;
    uint64_t table_generation = 0;  // moves with every rebuild
    int64_t masters_seen = 0;       // the reading of the masters the query's names belong to
    bool keep_whole = false;        // the next rebuild reads every row
    size_t most_rows = 0;           // the most rows a table of this screen held
    bool either_key(int code, bool ctrl);
    void shift_period(int n);
    void select_all();
    void range_select(int delta);
    void copy_lines();
    void hide_marked();
    void number_rows_again();
    void open_gst_list();
    void gst_correction(const std::string& key);
    void delete_vouchers();
    void duplicate_voucher();
    void new_voucher();
    void open_register();
    void change_vtype_menu();
    void alter_master();
};

// The serial column of rows read from a window (`level0`: the top-level rows before each), as
// the whole list numbers them: each voucher's own line by its place, its detail lines blank.
void number_window_rows(std::vector<RLine>& rows, const std::vector<int64_t>& level0);
// The report of the request built whole, as the screen shows it (the serial column when on).
RTable whole_report(App& app, const RQuery& q, bool serial);
// Fills a missing period from the App's current one and clears the detailed flag, then makes
// the screen. Checks the right to view reports; a report not in the program yet shows "Not
// available yet" and gives no screen.
std::unique_ptr<Screen> make_report_screen(App& app, RQuery& q);
// The Day Book of one voucher type for the month of its latest voucher in the period.
void open_vtype_register(App& app, const std::string& name);
// Reads "%lld:%lld:%lld:%63s" (voucher, ledger, item, problem code); missing parts stay 0 / "".
void scan_gstfix_key(const std::string& text, int64_t& voucher, int64_t& ledger, int64_t& item, std::string& code);
// The next (n = 1) or previous (n = -1) period of the same length.
std::pair<int32_t, int32_t> shifted_period(int32_t from, int32_t to, int n);
// Sets the App's hooks for the report screen, the registers and the catalogue.
void install_report_screens(App& app);
