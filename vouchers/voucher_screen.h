#pragma once
// The one screen on which every voucher is entered, altered, duplicated, cancelled and
// deleted. The screen never writes the books itself: it builds a Voucher and hands it to
// Books::save_voucher, cancel_voucher or delete_voucher.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/editor.h"
#include "core/books_stamp.h"
#include "core/master_facts.h"
#include "core/typed_number.h"
#include "core/voucher.h"

// Paise of a line's amount or rate cell, 0 when it is blank (its cell refused any other text).
inline int64_t amount_of(const std::string& text) { return parse_amount(text, nullptr); }

class App;
class Books;
class FormEditor;
struct Ledger;

// A number no other ledger line of this run of the program has: the allocation popups find
// their line by it, wherever the line moved since they opened.
uint64_t new_line_uid();

// How a voucher is entered.
struct VoucherMode {
    static constexpr int single_entry = 0;
    static constexpr int by_to = 1;
    static constexpr int invoice = 2;
    static constexpr int stock_journal = 3;
    static constexpr int physical_stock = 4;
    static constexpr int payroll = 5;
};

// One ledger line as shown on the screen.
struct LedgerLine {
    std::string side;  // "Dr" or "Cr"; empty in single entry and under the items
    std::string ledger;
    std::string amount;
    std::vector<BillAlloc> bills;
    std::vector<CcAlloc> ccs;
    bool manual = false;    // typed or loaded: recalc leaves it
    bool bills_set = false;
    bool auto_ = false;     // added by add_auto_ledgers
    bool side_chosen = false;  // the side was set on this line, not proposed by the layout
    uint64_t uid = new_line_uid();
};

struct PayLine {
    std::string employee;
    std::string pay_head;
    std::string amount;
};

struct ItemColumn {
    std::string key;
    std::string head;
    int32_t x = 0;
    int32_t width = 0;
    char align = 'l';
};

// The sums the footer shows, in the voucher's mode.
struct FooterSums {
    int64_t total = 0;     // an invoice's total; the debit total; a payroll's net pay; production
    int64_t taxable = 0, tax = 0;          // an invoice's
    int64_t debit = 0, credit = 0;         // By/To
    int64_t consumption = 0, production = 0;  // a stock journal's
    double qty = 0;        // an item invoice's quantities
};

// One row of the invoice's taxable value by HSN/SAC and GST rate.
struct HsnRow {
    std::string hsn;
    double rate = 0;
    int64_t taxable = 0;
};

class VoucherScreen : public Editor {
public:
    struct InvLine {
        std::string link_label, item, godown, batch, qty, rate, disc, amount, due_text, irate, order_no, tracking_no;
        int32_t kind = 0;  // 1 consumption, 2 production in a stock journal, else 0
        bool amount_fixed = false;
        std::string descr;
        // The ledger entry that carries the line, when it is not inv_ledger: an invoice made
        // with items on several ledgers keeps them where they were.
        std::string ledger;
    };

    explicit VoucherScreen(App& app);

    // Screen / Editor
    std::string title() override;
    void draw(Painter& p, Rect area) override;
    void layout(std::vector<Cell>& out) override;
    void accept() override;
    bool key(const Key& k) override;
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    std::string config_prefix() override;
    std::vector<ConfigOption> config_options() override;
    bool extra_key(const Key& k) override;
    void draw_header(Painter& p, Rect area) override;
    void draw_footer(Painter& p, Rect area) override;
    // Every name the voucher holds follows its master's rename; a voucher type deleted (the
    // screen's own is followed by its id) leaves the header without a number.
    bool follow_masters(int64_t since) override;

    // What a type switch takes from the old screen to the new one.
    struct Carry {
        std::string base, date_text, narration, party, account, ref_no, ref_date_text;
        int mode = VoucherMode::by_to;
        bool acc_invoice = false;
        std::vector<LedgerLine> lines;
        std::vector<InvLine> items;
        std::string ship_name, ship_addr, ship_state, ship_gstin;
        int64_t party_amount = 0;
    };
    // Page Up (-1) and Page Down (+1): the previous or next voucher of the type.
    void nav(int d);
    // Enters what was typed as a voucher of another type of the base.
    void switch_type(const std::string& base_name);
    void apply_carry(const Carry& c);
    // Ctrl+H: Item Invoice, Accounting Invoice, As Voucher, in turn, on an empty voucher.
    void change_mode();
    // Ctrl+R: the narration of the type's latest other voucher.
    void repeat_narration();
    // Ctrl+P / Alt+P: the print menu of the voucher as it stands.
    void print();

    // The bill-wise split of the party amount (party) or of one line's amount, and the
    // cost-centre split of one line's amount.
    void bill_popup(size_t line, bool party);
    void cc_popup(size_t line);
    // After a line's amount: the bill-wise popup unless its bills were given, then the
    // cost-centre popup.
    void allocation_popups(size_t line);
    // The index of the line with that uid; -1 when it is gone.
    int line_index(uint64_t uid) const;
    // True while this screen is on its App's stack: popups check it before writing back.
    bool on_stack() const;
    std::weak_ptr<char> life() const { return alive_; }

    // The consignee: the "ship" cell's setter, its list, and the address form.
    void set_ship_name(const std::string& text);
    std::vector<Opt> ship_options();
    void ship_popup();

    // The head bands of the line grids and of the item grid.
    struct LineHead {
        int x;
        std::string text;
        char align;
    };
    void draw_line_heads(Painter& p, int y, const std::vector<LineHead>& heads);
    void draw_item_heads(Painter& p, int y, const std::string& title);

    void start_new(const std::string& type_name, int32_t date);
    void load(int64_t id);
    void to_voucher(Voucher& out, bool lenient);
    void save(Voucher v);
    // A new voucher that still shows the automatic number the screen filled in: its save takes
    // the type's next number afresh.
    bool takes_fresh_number(const Voucher& v) const;
    // The voucher takes the number `to` in place of `from`, and its new bills named after the
    // number the names `to` gives them.
    void follow_number(Voucher& v, const std::string& from, const std::string& to);
    void duplicate();
    void set_date(const std::string& text);
    void cancel_voucher();
    void delete_voucher();

    bool option(const std::string& key, bool def);
    int32_t voucher_date();
    int64_t item_total(int kind);
    bool rcm_applies();
    // The company is under composition on the voucher's date: no tax on its sales, and the
    // tax on its purchases is part of their cost.
    bool composition();
    // The date whose GST rates the lines take (gst_rate_date), as the last recalc found it.
    int32_t rate_date();
    // An item line's amount worked out: quantity x rate less the discount, and on a
    // composition company's purchase (not under reverse charge) with the supplier's tax, which
    // is part of the cost.
    int64_t worked_amount(size_t i);
    // What a line costs per rupee of its price: 1, or on such a purchase 1 + the GST rate.
    double cost_factor(size_t i);
    std::string balance_text(int64_t ledger);
    bool shows_ship_to();
    const ItemColumn* column(const std::string& key) const;

    void recalc();
    // What the footer shows, worked out from the lines as they stand.
    FooterSums footer_sums();
    // Every figure the save would write of the voucher as it stands (masters by id), as one
    // text: two states of the screen write the same figures when their texts agree.
    std::string figures_text();
    // What the screen draws from the masters beside those figures (the lines' rates, units and
    // HSN, the tax lines in sight, the taxable value by HSN, the footer's sums), as one text.
    std::string drawn_text();
    // The masters the figures are worked out from, as read now.
    FactSheet facts_sheet();
    // When the books were read again since the screen last looked, works the figures out again
    // and, where a master they depend on changed, says so on the message line ("Widget's GST
    // rate was changed in another window: the total is now 896.00"). What this window did
    // itself (a master made from this screen) is no news.
    struct Moved {
        std::string notice;    // as said; empty: nothing to say
        bool figures = false;  // the figures the save would write were worked out anew
    };
    Moved follow_figures();
    // Takes the figures as they stand as the ones shown.
    void keep_shown();
    // The save's last look, under its write lock: empty when the voucher `v` (as the key that
    // saves it built it) is still what the screen works out from the books now; else the
    // refusal, the figures on the screen worked out again.
    std::string moved_since_shown(const Voucher& v);
    void add_auto_ledgers(bool add_extras);
    bool gst_applies(const LedgerLine& line);
    std::vector<HsnRow> hsn_summary();
    std::string rate_suggestion(const std::string& item_name);
    void item_cells(std::vector<Cell>& out, int kind, const std::string& group);

    App* app = nullptr;
    int64_t vtype_id = 0;
    std::string base;
    // The type's name as last read: the header keeps it once the type is deleted elsewhere.
    std::string type_shown;
    // The refusal while the voucher's type is deleted; empty while it is there.
    std::string type_gone_text() const;
    Voucher voucher;
    // An alteration's voucher as it was opened: it is saved only over that version.
    std::optional<Voucher> opened;
    // The automatic number the screen filled in; a new voucher that still shows it takes the
    // type's next number afresh when it is saved, under the write lock.
    std::string proposed_number;
    int mode = VoucherMode::by_to;
    bool acc_invoice = false;
    bool altering = false;
    std::string date_cell, number, ref_no, ref_date_text, party, inv_ledger, account, narration, addl_pct_text;
    std::string ship_name, ship_addr, ship_state, ship_gstin;
    std::vector<LedgerLine> lines;
    std::vector<InvLine> items;
    std::vector<PayLine> pay_lines;
    std::vector<BillAlloc> party_bills;
    bool party_bills_set = false;
    int32_t laid_out_height = 0;
    bool rcm = false;
    std::string eco_gstin;
    std::vector<ItemColumn> columns;
    // The item grid is set in the small type: its columns could not take their own widths.
    bool grid_small = false;
    int32_t header_rows_y = 52, grid_top_y = 100, consumption_top_y = 0, production_top_y = 0, extra_heads_y = 0,
            extra_top_y = 0, rcm_y = 0, lines_end_y = 0, footer_top_y = 300;
    // Where the reverse-charge note stands beside its cell, and the step between its lines.
    static constexpr int kRcmNoteX = 310, kRcmNoteLineH = 18;
    Voucher preview;
    // The ledgers' balances in the books as last read, while the books' stamp stays the same:
    // drawing reads them every frame, the books only when they change.
    std::map<int64_t, int64_t> posted_balances;
    // Stock on hand by (item, godown, batch, date) as last read, under the same stamp.
    std::map<std::tuple<int64_t, int64_t, std::string, int32_t>, double> posted_stock;
    BooksStamp posted_stamp;
    // Drops the figures read under another stamp of the books.
    void forget_stale_posted();
    // Books::stock_qty, read again only when the books change.
    double stock_on_hand(int64_t item, int64_t godown, const std::string& batch, int32_t date);
    int64_t own_vtype_id = 0;
    std::string own_number;
    // Set by to_voucher when the party's bills no longer add up to the party amount.
    bool party_bills_dropped = false;
    bool ctrl_a = false;

private:
    // What the screen last showed: the reading of the books it was worked out from, its figures
    // and the facts of its masters.
    struct Shown {
        int64_t opening = -1, version = -1, masters = -1;
        std::string figures;  // figures_text()
        std::string drawn;    // drawn_text()
        FactSheet facts;
    };
    std::optional<Shown> shown_;
    // The last notice of figures worked out again, for a save's refusal.
    std::string last_notice_;
    // Back on top: what was done meanwhile is worked out at once.
    void activate() override;
    void refresh() override;
    int32_t rate_date_ = 0;
    // An opened voucher keeps its saved tax and round-off amounts until something they are
    // worked out from changes; from then on every automatic line follows the lines as they
    // stand. The basis is taken at the first recalculation after loading.
    bool keep_loaded_taxes_ = false;
    std::optional<std::string> loaded_tax_basis_;

    // After a load: back to By/To lines when the screen's own mode would not save the loaded
    // entries unchanged.
    void by_to_unless_kept();
    void set_line_ledger(size_t i, const std::string& text);
    void set_line_amount(size_t i, const std::string& text);
    void set_line_side(size_t i, const std::string& side);
    void ledger_cells(std::vector<Cell>& out);
    void payroll_cells(std::vector<Cell>& out);
    void item_grid(std::vector<Cell>& out);
    void lines_under_items(std::vector<Cell>& out);
    void set_item(size_t i, const std::string& text);
    void set_item_amount(size_t i, const std::string& text);
    double item_gst(size_t i);

    void draw_balance_lines(Painter& p, int y0);
    void draw_item_notes(Painter& p, int y0, int bottom);
    void draw_rcm_note(Painter& p, int y0);
    // The reverse-charge note in lines no wider than width; none when the voucher is not under
    // reverse charge.
    std::vector<std::string> rcm_note_lines(Painter& p, int width);
    // The note's lines as last drawn: the layout leaves room for as many.
    std::vector<std::string> rcm_note_;
    void draw_ledger_notes(Painter& p, int y0, int bottom);
    // Where a ledger line's note (its GST, the type's mark and the ledger's balance) stands:
    // beside the ledger's name on the line's row, from x for w pixels, or, where not even the
    // balance fits there, on a line of its own under the row, as the Account's balance has.
    struct NotePlace {
        int x = 0, w = 0;
        bool below = false;
    };
    NotePlace ledger_note_place(Painter& p, const Cell& cell, size_t line, const std::string& balance);
    // The ledger lines (by uid) whose note stands under their row, as last drawn: the layout
    // leaves a line of room under each.
    std::set<uint64_t> notes_below_;
    static constexpr int kNoteLineH = 17;

    int y_ = 0;  // the layout's current row while it runs
    int width_ = 1150;
    // The type badge's width as drawn; the number cell sits after it. Until the first paint
    // measures the shaped name, a width from its length stands in.
    int badge_w_ = 0;
    int badge_width(const std::string& name) const {
        return badge_w_ != 0 ? badge_w_ : 8 * static_cast<int>(name.size()) + 28;
    }
    // Expires with the screen: a popup's callback holds a weak copy.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& type_name, int64_t id);
std::unique_ptr<Screen> make_new_voucher(App& app, const std::string& type_name, int32_t date);
std::unique_ptr<Screen> make_duplicate_voucher(App& app, int64_t id);

// Appends a cell to the layout being built; the caller fills labels, lists and flags.
Cell& add_cell(std::vector<Cell>& cells, const std::string& key, int kind, int x, int y, int width,
               std::function<std::string()> get, std::function<void(const std::string&)> set, char align);

// A ledger id by name: 0 when there is none and lenient or the name is empty; otherwise
// "Ledger not found: " + name.
int64_t voucher_ledger_id(VoucherScreen& screen, bool lenient, const std::string& name);
VoucherScreen::InvLine screen_inv_line(VoucherScreen& screen, const InvLine& line);
// The line names a godown deleted in another window meanwhile. A blank godown or another name
// no godown has (an order's "Any") leaves the line's stock in the first godown.
bool names_lost_godown(Books& books, const VoucherScreen::InvLine& line);
InvLine book_inv_line(VoucherScreen& screen, bool lenient, const Voucher& v, const VoucherScreen::InvLine& line);
// Every cost-centre allocation takes the sign of its entry's amount (saving and printing).
void cc_signs_follow_entries(Voucher& v);
// The refusal of a save whose figures were worked out again after the key that saves them
// showed them: the notice that says which master changed.
std::string figures_moved_refusal(const std::string& notice);
// The one refusal of a voucher date outside the App's current period.
std::string outside_period_text(App& app, int32_t date);
// The sign of the invoice amounts on the screen: -1 for Sales and Debit Note, else +1.
int invoice_sign(const std::string& base);

// The voucher screen's pick lists: ledgers with their GSTIN and closing balance, stock items
// with their HSN, GST rate and stock, e-commerce operators, and the party's pending tracking
// and order lines.
std::vector<Opt> ledger_rows(VoucherScreen& screen, const std::function<bool(const Ledger&)>& admit);
std::vector<Opt> item_rows(VoucherScreen& screen);
std::vector<Opt> eco_rows(VoucherScreen& screen);
std::vector<Opt> link_rows(VoucherScreen& screen);

// Fills an item line from the pending tracking or order line that a link text names
// ("Tracking DN/1 | Widget", "Order SO/5 | Widget"); "Not Applicable" or "" unlinks it.
void apply_link(VoucherScreen& screen, size_t line, const std::string& text);

// The ship-to form's acceptance: a checked GSTIN/UIN, then the three texts onto the screen.
void accept_ship_to(VoucherScreen& screen, FormEditor& form);

// Connects the voucher screen to Home, Go To and the reports.
void install_voucher_screens(App& app);
