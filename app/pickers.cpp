/*
 * Builds the list cell, the key handling and the drawing of the type-to-search pickers, plus the
 * two builders that push a PickOne. GoTo::layout makes one list cell bound to value, with options
 * from the entries provider; PickOne and TypePick reuse that cell and replace its options source.
 * On Enter each class commits through the Editor, copies what it needs, pops itself off the App
 * stack and only then runs its callback. draw centres the box for the Go To screen or pins it to
 * the right for popups, and scrolls the rows so list_sel stays visible.
 */
#include "app/pickers.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>

#include "app/app.h"
#include "app/painter.h"
#include "app/scroll_marks.h"
#include "app/theme.h"
#include "core/db.h"
#include "core/text_fold.h"
#include "core/utf16.h"

namespace {

// True only for a non-character key with that virtual code and neither Ctrl nor Alt; Shift is not
// checked, so Shift+Enter also counts.
bool plain_key(const Key& k, int code) { return k.ch == 0 && k.vk == code && !k.ctrl && !k.alt; }

// The master kinds a picker may offer to create.
bool creatable_kind(const std::string& kind) {
    // Built once on first call; a kind outside this set never gets c.master in PickOne::layout.
    static const std::set<std::string> kinds = {"ledger", "group",  "item",     "unit", "godown", "sgroup",
                                                "category", "cc", "employee", "vtype", "budget", "payhead"};
    return kinds.count(kind) > 0;
}

int64_t budget_id(Books& books, const std::string& name) {
    // Budgets are found by a direct query on their name; no row gives 0, the same "none" value
    // master_id uses.
    Stmt s(books.db, "SELECT id FROM budgets WHERE name=?");
    s.bind(name);
    return s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
}

// The id of the master of that kind named so, 0 when there is none.
int64_t master_id(Books& books, const std::string& kind, const std::string& name) {
    // Turns a null record into 0, so every branch keeps the rule that 0 means no such master.
    auto id_of = [](const auto* record) -> int64_t { return record ? record->id : 0; };
    // payhead shares the ledger lookup, cc and employee share the cost centre lookup, and unit is
    // matched by its symbol; any other kind falls through to 0.
    if (kind == "ledger" || kind == "payhead") return id_of(books.ledger_by_name(name));
    if (kind == "group") return id_of(books.group_by_name(name));
    if (kind == "item") return id_of(books.item_by_name(name));
    if (kind == "cc" || kind == "employee") return id_of(books.cost_centre_by_name(name));
    if (kind == "unit") return id_of(books.unit_by_symbol(name));
    if (kind == "godown") return id_of(books.godown_by_name(name));
    if (kind == "sgroup") return id_of(books.stock_group_by_name(name));
    if (kind == "vtype") return id_of(books.vtype_by_name(name));
    if (kind == "budget") return budget_id(books, name);
    if (kind == "category") return id_of(books.stock_category_by_name(name));
    return 0;
}

}  // namespace

// --- layout ---

void GoTo::layout(std::vector<Cell>& out) {
    Cell c;
    c.key = "v";
    c.kind = CellKind::list;
    c.label_x = 60;
    c.value_x = 240;
    c.y = 44;
    c.value_w = 300;
    c.align = 'l';
    c.font = 0;
    c.focusable = true;
    // The cell reads and writes value, so after commit the Enter handlers find the chosen text
    // there.
    c.get = [this] { return value; };
    c.set = [this](const std::string& t) { value = t; };
    // A copy of the provider: the cell outlives nothing but the next layout.
    auto rows = entries;
    // An unset entries gives an empty list instead of calling an empty std::function, which would
    // throw.
    c.options = [rows] { return rows ? rows() : std::vector<Opt>{}; };
    out.push_back(std::move(c));
}

void PickOne::layout(std::vector<Cell>& out) {
    GoTo::layout(out);
    // Takes the cell GoTo::layout just pushed and replaces only its options.
    Cell& c = out.back();
    c.options = [this] {
        // Without an App or a master_options hook the list is empty.
        if (!app || !app->hooks.master_options) return std::vector<Opt>{};
        return app->hooks.master_options(app->books, master_kind);
    };
    // Only creatable kinds, and only for a user with the manage_masters right, get c.master set;
    // otherwise it stays as GoTo left it.
    if (creatable_kind(master_kind) && app && app->can("manage_masters")) c.master = master_kind;
}

void TypePick::layout(std::vector<Cell>& out) {
    GoTo::layout(out);
    // Rebuilt from names on every call; each row carries only its text.
    out.back().options = [this] {
        std::vector<Opt> rows;
        rows.reserve(names.size());
        for (const std::string& n : names) {
            Opt o;
            o.text = n;
            rows.push_back(std::move(o));
        }
        return rows;
    };
}

// --- keys ---

bool GoTo::key(const Key& k) {
    // Plain Esc closes the screen without running go.
    if (plain_key(k, vk::Escape)) {
        if (app) app->pop();
        return true;
    }
    // Only Go To and Change Voucher Type with a go set open on Enter; for kind "pick" or no go the
    // key falls to the Editor.
    if (plain_key(k, vk::Enter) && kind != "pick" && go) {
        // A failed commit keeps the screen open and swallows the key.
        if (!commit(false)) return true;
        // Copies: the picker leaves the stack before what it names is opened.
        const std::string what = kind, text = value;
        const auto open = go;
        App* a = app;
        if (!a) return true;
        // Popping may destroy this object, which is why only the copies are used after it; what
        // open pushes takes the picker's place.
        a->pop();
        open(*a, what, text);
        return true;
    }
    return Editor::key(k);
}

bool PickOne::key(const Key& k) {
    // Every key but plain Enter, Esc included, goes through GoTo::key.
    if (!plain_key(k, vk::Enter)) return GoTo::key(k);
    if (!commit(false)) return true;
    App* a = app;
    if (!a) return true;
    const std::string name = value;
    const std::string kind = master_kind;
    const auto picked = on_pick;

    int64_t id = 0;
    // A blank name or no open company leaves id at 0, so the picker just closes without calling
    // on_pick.
    if (!trim(name).empty() && a->company_open) {
        id = master_id(a->books, kind, name);
        // The list also offers category names that only stock items carry: choosing one
        // makes the category.
        if (id == 0 && kind == "category") {
            try {
                StockCategory cat;
                cat.name = trim(name);
                // The new category's id is what on_pick receives; on failure the error is shown
                // and id stays 0.
                id = a->books.save_stock_category(cat);
            } catch (const std::exception& e) {
                a->message(e.what(), true);
                id = 0;
            }
        }
    }
    // Closed first, so anything on_pick pushes lands over the screen that opened the picker.
    a->pop();
    if (id != 0 && picked) picked(id);
    return true;
}

bool TypePick::key(const Key& k) {
    if (plain_key(k, vk::Escape)) {
        if (app) app->pop();
        return true;
    }
    if (plain_key(k, vk::Enter)) {
        // An empty committed value keeps the picker open instead of picking nothing.
        if (!commit(false) || value.empty() || !app) return true;
        const std::string name = value;
        const auto picked = on_pick;
        app->pop();
        if (picked) picked(name);
        return true;
    }
    return Editor::key(k);
}

// --- drawing ---

void GoTo::draw(Painter& p, Rect a) {
    area = a;
    if (cells.empty()) focus_first();

    const bool full = kind == "goto";
    int bw, bx, by, bh;
    if (full) {
        p.fill(a.left, a.top, a.width(), a.height(), Theme::background);
        // For Go To the box is at most 560 wide, 24 px from top and bottom; bx uses a.right alone,
        // so with a.left 0 and width 960 it gives bw 560 and bx 200.
        bw = std::min(a.width() - 40, 560);
        bx = (a.right - bw) / 2;
        by = a.top + 24;
        bh = a.height() - 48;
    } else {
        // Popups are at most 440 wide and stand 8 px in from the right edge.
        bw = std::min(a.width() - 40, 440);
        bx = a.right - 8 - bw;
        by = a.top + 8;
        bh = a.height() - 16;
    }
    const int right = bx + bw;

    p.fill(bx + 3, by + 3, bw, bh, Theme::shadow);
    p.fill(bx, by, bw, bh, Theme::panel);
    p.frame(bx, by, bw, bh, Theme::accent);
    p.fill(bx, by, bw, 30, Theme::accent);
    p.text(bx, by, bw, 30, title(), Theme::text_on_accent, 1, 'c');

    p.text(bx + 18, by + 40, bw - 36, 18, full ? "Type a report, voucher or master name" : "Type to search",
           Theme::label, 2, 'l');

    // The input line with the caret after the text.
    const std::string typed = utf16_to_utf8(edit);
    p.fill(bx + 18, by + 60, bw - 36, 26, Theme::input_background);
    p.hline(bx + 18, right - 18, by + 85, Theme::input_line);
    p.text(bx + 26, by + 60, bw - 52, 26, typed, Theme::text, 0, 'l');
    // The caret's offset is capped at bw - 60, so long text never pushes it past the input's right
    // end.
    p.fill(bx + 27 + std::min(p.text_width(typed, 0), bw - 60), by + 65, 1, 16, Theme::text);

    // The rows, scrolled so the selection stays in view.
    const std::vector<Opt> rows = list_rows();
    const int count = static_cast<int>(rows.size());
    // Rows are 24 px high from 104 px below the box top; e.g. bh 400 fits (400 - 104) / 24 = 12
    // rows, and a box with under 48 px of room still shows one.
    int fit = bh - 104 >= 48 ? (bh - 104) / 24 : 1;
    // A list longer than the box gives its last line to the marks and the position, which
    // would otherwise stand over the last row.
    const bool goes_on = count > fit;
    // With more rows than fit, 12 becomes 11; a single row is kept.
    if (goes_on && fit >= 2) --fit;
    // list_top moves just enough to keep list_sel within the window: fit 11, list_sel 15 and
    // list_top 0 give list_top 5.
    if (list_sel < list_top) list_top = list_sel;
    if (list_sel >= list_top + fit) list_top = list_sel - fit + 1;
    if (list_top < 0) list_top = 0;
    const int first_y = by + 96;
    for (int i = list_top; i < count && i < list_top + fit; ++i) {
        const Opt& row = rows[static_cast<size_t>(i)];
        const int ry = first_y + (i - list_top) * 24;
        const bool sel = i == list_sel;
        // A heading row gets no selection fill, only a change of colour, and a rule from its end
        // to the right margin.
        if (row.heading) {
            p.text(bx + 18, ry + 4, bw - 36, 16, row.text, sel ? Theme::emphasis : Theme::heading, 3, 'l');
            p.hline(bx + 26 + p.text_width(row.text, 3), right - 18, ry + 15, Theme::rule);
            continue;
        }
        if (sel) p.fill(bx + 8, ry + 1, bw - 16, 22, Theme::selection);
        if (row.detail == kListCreateMarker) {
            p.text(bx + 40, ry, bw - 60, 24, "Create  (Alt+C)", sel ? Theme::selection_text : Theme::emphasis, 3, 'l');
            continue;
        }
        const Rgba dim = sel ? Theme::selection_text_secondary : Theme::label;
        // The detail column is its text width plus 8, capped at 180, and 0 when there is no
        // detail; the name's width shrinks by it.
        const int c = row.detail.empty() ? 0 : std::min(p.text_width(row.detail, 2) + 8, 180);
        p.text(bx + 40, ry, bw - 60 - c, 24, row.text, sel ? Theme::selection_text : Theme::text, 0, 'l');
        if (!row.alias.empty()) {
            const int ax = bx + 46 + p.text_width(row.text, 0);
            // The alias is drawn only where at least 60 px remain before the detail column.
            if (ax < right - c - 60) p.text(ax, ry, (right - c) - ax - 30, 24, "(" + row.alias + ")", dim, 2, 'l');
        }
        if (c > 0) p.text(right - c - 18, ry, c, 24, row.detail, dim, 2, 'r');
    }
    if (count == 0) p.text(bx + 40, first_y, bw - 60, 24, "(no match)", Theme::text_faint, 5, 'l');
    if (goes_on) {
        const std::string position = std::to_string(list_sel + 1) + " / " + std::to_string(count);
        const int pw = p.text_width(position, 2) + 8;
        // scroll_marks is given the rows hidden above (list_top) and below; its width leaves room
        // for the position drawn right-aligned on the same line.
        p.text(bx + 18, by + bh - 22, bw - 36 - pw, 18, scroll_marks(list_top, std::max(0, count - (list_top + fit))),
               Theme::emphasis, 3, 'l');
        p.text(bx + 18, by + bh - 22, bw - 36, 18, position, Theme::text_faint, 2, 'r');
    }

    if (!error.empty()) {
        // The full screen puts the error under the box; a popup blanks its hint line and writes
        // the error there.
        if (full) {
            p.text(bx + 18, by + bh + 8, bw - 36, 20, error, Theme::error, 1, 'l');
        } else {
            p.fill(bx + 18, by + 40, bw - 36, 18, Theme::panel);
            p.text(bx + 18, by + 40, bw - 36, 18, error, Theme::error, 3, 'l');
        }
    }
}

// --- builders ---

void pick_one(App& app, const std::string& master_kind, const std::string& prompt,
              std::function<void(long long)> on_pick) {
    auto picker = std::make_unique<PickOne>();
    picker->master_kind = master_kind;
    picker->prompt = prompt;
    picker->on_pick = std::move(on_pick);
    app.push(std::move(picker));
}

void pick_master(App& app, const std::string& master_kind, const std::string& display_name,
                 std::function<void(long long)> on_pick) {
    // The title is "Select " followed by the display name, e.g. "Select Ledger".
    pick_one(app, master_kind, "Select " + display_name, std::move(on_pick));
}
