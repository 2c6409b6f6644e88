// The voucher screen's keys: previous and next voucher, type switching, the optional and
// post-dated marks, the invoice mode, and the button bar and hints that name them.
#include <cstdlib>
#include <exception>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/typed_date.h"
#include "company/goto_entries.h"
#include "company/master_menus.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "vouchers/voucher_screen.h"

namespace {

// Key codes matched by Key::is in extra_key. Each Button in buttons() carries the same code its
// key is tested with. The Alt+F8 and Alt+F9 buttons reuse the F8 and F9 codes and differ from
// those buttons only by their alt flag.
constexpr int32_t kPgUp = 0x21, kPgDn = 0x22, kKey2 = 0x32, kKeyB = 0x42, kKeyD = 0x44, kKeyH = 0x48,
                  kKeyL = 0x4C, kKeyS = 0x53, kKeyT = 0x54, kKeyX = 0x58, kF2 = 0x71, kF4 = 0x73, kF5 = 0x74,
                  kF6 = 0x75, kF7 = 0x76, kF8 = 0x77, kF9 = 0x78, kF10 = 0x79, kF12 = 0x7B, kKeyA = 0x41,
                  kKeyR = 0x52, kKeyP = 0x50;

// The id bound in place of a new voucher's id, so that Page Up finds every voucher of its date.
constexpr int64_t kNewVoucherId = 0x7FFFFFFFFFFF;

// True when the named ledger exists and lies within at least one of the groups, which are tried in
// order until one matches. A name that finds no ledger gives false, whatever the groups.
bool within_any(Books& b, const std::string& ledger, std::initializer_list<const char*> groups) {
    const Ledger* l = b.ledger_by_name(ledger);
    if (!l) return false;
    for (const char* g : groups)
        if (b.ledger_within(l->id, g)) return true;
    return false;
}

// The test apply_carry uses to keep a Contra's lines to cash and bank accounts, and to find the
// single cash or bank line of a By/To voucher.
bool is_cash_or_bank(Books& b, const std::string& ledger) {
    return within_any(b, ledger, {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"});
}

}  // namespace

// ctrl_a marks the save key only while that key is being handled, and it is cleared on both ways
// out, so it never outlives the key that set it.
bool VoucherScreen::key(const Key& k) {
    ctrl_a = k.is(kKeyA, true, false);
    // What this key's reading of the books changed is worked out and said before the key acts;
    // a save in the same key would write figures nobody saw, so it writes nothing.
    const Moved moved = follow_figures();
    // Only a save is refused. When the figures moved under any other key, that key still goes on
    // to Editor::key. The refusal is returned as handled, with its text left in error.
    if (moved.figures && !moved.notice.empty() && ctrl_a) {
        ctrl_a = false;
        error = figures_moved_refusal(moved.notice);
        return true;
    }
    const bool handled = Editor::key(k);
    ctrl_a = false;
    if (on_stack()) keep_shown();
    return handled;
}

// Settings are kept under the voucher type's own name, falling back to the base name when vtype_id
// finds no type; a type named Sales gives "voucher.Sales".
std::string VoucherScreen::config_prefix() {
    const VoucherType* t = app->books.vtype_by_id(vtype_id);
    return "voucher." + (t ? t->name : base);
}

std::vector<Button> VoucherScreen::hints() {
    return {{"Q", "Quit", 'Q', true, false}, {"A", "Accept (save now)", 'A', true, false},
            {"Alt+C", "Create Master", 'C', false, true}};
}

// The Ctrl+L and Ctrl+T labels name the state the key would switch to, so they are worked out from
// the voucher's current marks each time the bar is built.
std::vector<Button> VoucherScreen::buttons() {
    std::vector<Button> b = {{"F2", "Date", kF2},
                             {"F4", "Contra", kF4},
                             {"F5", "Payment", kF5},
                             {"F6", "Receipt", kF6},
                             {"F7", "Journal", kF7},
                             {"F8", "Sales", kF8},
                             {"F9", "Purchase", kF9},
                             {"Alt+F8", "Credit Note", kF8, false, true},
                             {"Alt+F9", "Debit Note", kF9, false, true},
                             {"F10", "Other Vouchers", kF10},
                             {},
                             {"Ctrl+L", voucher.optional ? "Regular" : "Optional", kKeyL, true},
                             {"Ctrl+T", voucher.postdated ? "Not Post-Dated" : "Post-Dated", kKeyT, true},
                             {"F12", "Configure", kF12}};
    // The same test guards Ctrl+H in extra_key, so the mode button is listed only where the key
    // acts. Its label names the current mode: By/To shows As Voucher, and an invoice with
    // acc_invoice set shows Acc. Invoice.
    const bool party = is_party_base(base) && !is_stock_only_base(base);
    if (party) {
        const std::string m =
            mode == VoucherMode::by_to ? "As Voucher" : acc_invoice ? "Acc. Invoice" : "Item Invoice";
        b.push_back({"Ctrl+H", "Mode: " + m, kKeyH, true});
    }
    b.push_back({"Ctrl+R", "Repeat Narration", kKeyR, true});
    b.push_back({"PgUp/PgDn", "Previous / Next Vch", kPgUp});
    b.push_back({"Alt+P", "Print", kKeyP, false, true});
    // The conditions on Alt+B, Alt+S and the buttons shown only while altering repeat those in
    // extra_key, so no button is shown for a key that would do nothing.
    if (mode == VoucherMode::invoice && !is_stock_only_base(base))
        b.push_back({"Alt+B", "Bill-wise (party)", kKeyB, false, true});
    if (shows_ship_to()) b.push_back({"Alt+S", "Ship To details", kKeyS, false, true});
    if (altering) {
        b.push_back({});
        b.push_back({"Alt+2", "Duplicate", kKey2, false, true});
        b.push_back({"Alt+X", "Cancel Vch", kKeyX, false, true});
        b.push_back({"Alt+D", "Delete", kKeyD, false, true});
    }
    return b;
}

// Keys are tried in order, and the first that matches handles the key and returns true. A key that
// none of them take goes to voucher_type_for_key with the base; an empty name from it means the
// key is not handled here.
bool VoucherScreen::extra_key(const Key& k) {
    // The comma operator runs nav and then returns true, the same shape the later one-line
    // branches use.
    if (k.is(kPgUp)) return nav(-1), true;
    if (k.is(kPgDn)) return nav(+1), true;
    if (k.is(kKeyL, true)) {
        // The message is picked from the mark before it flips, so it tells what the key just did;
        // the Ctrl+T branch below works the same way.
        app->message(voucher.optional ? "Optional removed" : "Marked Optional - will not affect books");
        voucher.optional = !voucher.optional;
        return true;
    }
    if (k.is(kKeyT, true)) {
        app->message(voucher.postdated ? "Post-dated removed" : "Marked Post-dated");
        voucher.postdated = !voucher.postdated;
        return true;
    }
    if (k.is(kF2)) {
        // read_typed_date gives 0 for text it cannot read. A readable date is offered in its
        // normal form; otherwise the popup starts from the raw cell text, so nothing typed is
        // lost. The accepted text goes through set_date.
        const bool parses = read_typed_date(*app, date_cell, app->books.today, app->period_from) != 0;
        const std::string text = parses ? date_text(voucher_date()) : date_cell;
        auto input = make_input(*app, "Change Voucher Date", "Date", text, [this](const std::string& t) { set_date(t); });
        input->dates_period_from = &app->period_from;
        app->push(std::move(input));
        return true;
    }
    if (k.is(kKeyR, true)) return repeat_narration(), true;
    // Both Ctrl+P and Alt+P print, though the bar lists only Alt+P.
    if (k.is(kKeyP, true) || k.is(kKeyP, false, true)) return print(), true;
    if (k.is(kKeyB, false, true) && mode == VoucherMode::invoice && !is_stock_only_base(base))
        return bill_popup(0, true), true;
    if (k.is(kKeyS, false, true) && shows_ship_to()) {
        // A name of only spaces counts as empty, so the details popup opens only once a consignee
        // is named.
        if (trim(ship_name).empty())
            app->message("Type the consignee in 'Ship to' first", true);
        else
            ship_popup();
        return true;
    }
    if (k.is(kKeyH, true) && is_party_base(base) && !is_stock_only_base(base)) return change_mode(), true;
    if (k.is(kKeyD, false, true) && altering) {
        // Delete and cancel act only after a confirmation; duplicate below runs at once.
        app->confirm("Delete this voucher?", [this] { delete_voucher(); });
        return true;
    }
    if (k.is(kKeyX, false, true) && altering) {
        app->confirm("Cancel this voucher?", [this] { cancel_voucher(); });
        return true;
    }
    if (k.is(kKey2, false, true) && altering) return duplicate(), true;
    if (k.is(kF10)) {
        app->push(make_goto(*app, "voucher"));
        return true;
    }
    // Any other key may switch the screen to another voucher type, carrying over what is typed.
    const std::string to = voucher_type_for_key(k, base);
    if (to.empty()) return false;
    switch_type(to);
    return true;
}

// Each option is a Yes/No setting whose default is def. The keys match the option() calls of the
// layout with the same defaults: shipto defaults to Yes for Sales, Delivery Note, Sales Order and
// Quotation and to No elsewhere, as shows_ship_to reads it.
std::vector<ConfigOption> VoucherScreen::config_options() {
    const bool invoice = mode == VoucherMode::invoice;
    const bool stock_only = is_stock_only_base(base);
    const bool item_invoice = invoice && !acc_invoice;
    auto is_one_of = [this](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (base == n) return true;
        return false;
    };
    std::vector<ConfigOption> out;
    auto add = [&out](const std::string& key, const std::string& label, bool def) {
        out.push_back(ConfigOption{key, label, def ? "Yes" : "No", {}});
    };
    // Purchase and Debit Note ask for the supplier's invoice, as the label of the reference row in
    // the layout does.
    if (invoice &&
        is_one_of({"Sales", "Purchase", "Credit Note", "Debit Note", "Receipt Note", "Delivery Note"}))
        add("ref",
            base == "Purchase" || base == "Debit Note" ? "Provide supplier invoice no. and date"
                                                       : "Provide reference no. and date",
            true);
    if (item_invoice && !stock_only) {
        add("disc", "Use separate discount column", true);
        add("inclrate", "Allow entry of rate inclusive of tax for stock items", true);
    }
    if (invoice && is_one_of({"Sales", "Purchase", "Credit Note", "Debit Note", "Delivery Note", "Quotation",
                              "Sales Order"}))
        add("shipto", "Show Bill To / Ship To (consignee)",
            is_one_of({"Sales", "Delivery Note", "Sales Order", "Quotation"}));
    if (item_invoice) add("descr", "Allow description lines under items (printed on the invoice)", false);
    if (item_invoice && !stock_only) add("hsnrows", "Show HSN-wise GST amounts under IGST / CGST / SGST", true);
    // Bill-wise settings apply only where bill-wise details are on and the voucher posts to
    // ledgers, so never to stock journals, physical stock or stock-only bases.
    const bool bills = mode != VoucherMode::stock_journal && mode != VoucherMode::physical_stock && !stock_only &&
                       feature_on(app->books, "billwise");
    if (bills) add("billdef", "Use defaults for bill allocations (no bill-wise popup)", false);
    if (bills && invoice) add("vchref", "Use voucher no. as bill reference", true);
    add("narr", "Show narration", true);
    add("bal", "Show current balances", true);
    if (invoice || mode == VoucherMode::stock_journal) add("negwarn", "Warn on negative stock balance", true);
    if (mode == VoucherMode::single_entry || mode == VoucherMode::by_to)
        add("negcash", "Warn on negative cash balance", true);
    add("skipdate", "Skip date field in new vouchers", false);
    return out;
}

// Takes the narration of the latest voucher, by id, of the same type that has one, leaving out the
// voucher on screen. COALESCE makes a NULL narration count as empty, so such a voucher is skipped.
void VoucherScreen::repeat_narration() {
    Books& b = app->books;
    Stmt s(b.db,
           "SELECT COALESCE(narration,'') FROM vouchers WHERE vtype=? AND COALESCE(narration,'')<>'' AND id<>? "
           "ORDER BY id DESC LIMIT 1");
    s.bind(vtype_id).bind(voucher.id);
    if (!s.step()) {
        const VoucherType* t = b.vtype_by_id(vtype_id);
        return app->message("No earlier narration for " + (t ? t->name : base));
    }
    // Marks the voucher dirty, so leaving asks first. When the narration cell has focus, the
    // screen is laid out again and the cell refocused so it shows the new text.
    narration = column_text(s.stmt, 0);
    dirty = true;
    if (focus_key == "narr") {
        relayout();
        focus("narr");
    }
    app->message("Narration repeated");
}

// Prints what is typed, not what was saved: the voucher is built from the screen and the saved id
// is set on it. A build that throws reports its reason; a missing print hook is checked only once
// the build has succeeded.
void VoucherScreen::print() {
    try {
        Voucher v;
        to_voucher(v, false);
        v.id = voucher.id;
        cc_signs_follow_entries(v);
        if (!app->hooks.print_voucher) return app->message("Not available yet", true);
        app->hooks.print_voucher(*app, v);
    } catch (const std::exception& e) {
        app->message(std::string("Cannot print yet: ") + e.what(), true);
    }
}

// d is -1 for Page Up and +1 for Page Down. Vouchers of this type are ordered by date and then id.
// The date comes from the date cell, or is today when the cell cannot be read.
void VoucherScreen::nav(int d) {
    Books& b = app->books;
    int32_t day = read_typed_date(*app, date_cell, b.today, app->period_from);
    if (!day) day = b.today;
    const VoucherType* t = b.vtype_by_id(vtype_id);
    const std::string type_name = t ? t->name : base;
    // A new voucher has nothing after it, so Page Down on one is refused before any query.
    if (!altering && d > 0) return app->message("This is a new voucher - Page Up opens the earlier ones");
    const char* sql = d < 0 ? "SELECT id FROM vouchers WHERE vtype=? AND (date<? OR (date=? AND id<?)) "
                              "ORDER BY date DESC, id DESC LIMIT 1"
                            : "SELECT id FROM vouchers WHERE vtype=? AND (date>? OR (date=? AND id>?)) "
                              "ORDER BY date, id LIMIT 1";
    int64_t found = 0;
    {
        Stmt s(b.db, sql);
        // The binds follow the placeholders: type, date twice, id. For voucher 57 dated D, Page Up
        // finds the highest (date, id) below (D, 57) and Page Down the lowest above it; when Page
        // Down finds none, a new voucher dated D opens.
        s.bind(vtype_id).bind(day).bind(day).bind(altering ? voucher.id : kNewVoucherId);
        if (s.step()) found = sqlite3_column_int64(s.stmt, 0);
    }
    // Past the last voucher Page Down opens a new one, but before the first voucher Page Up only
    // says so.
    if (!found && d < 0) return app->message("No earlier " + type_name + " voucher");
    App* a = app;
    Screen* self = this;
    // The lambda holds copies of the app, this screen's address and the values found, rather than
    // reading members. It may run later from the leave confirmation, and it pops this screen
    // before pushing the next.
    auto go = [a, self, found, type_name, day] {
        // Build the next screen before this one goes, so a failure leaves the typed voucher.
        std::unique_ptr<Screen> next = found ? make_voucher_screen(*a, type_name, found)
                                             : make_new_voucher(*a, type_name, day);
        // Also returns when no screen was built, since dynamic_cast of a null pointer gives null.
        if (!dynamic_cast<VoucherScreen*>(next.get())) return;
        // This screen is popped only if it is still on top.
        if (a->top() == self) a->pop();
        a->push(std::move(next));
        if (!found) a->message("Last voucher passed - new voucher");
    };
    // Unsaved changes are confirmed before leaving; a clean voucher moves at once.
    if (dirty)
        app->confirm_leave("Leave this voucher without saving?", go);
    else
        go();
}

// Refused once any item or typed ledger line has a name that is not blank; automatic lines do not
// count. An item invoice goes to an accounting invoice, then to By/To, and any mode other than
// invoice goes to invoice. That invoice is an item invoice only when the books keep inventory.
void VoucherScreen::change_mode() {
    bool empty = true;
    for (const InvLine& l : items)
        if (!trim(l.item).empty()) empty = false;
    for (const LedgerLine& l : lines)
        if (!trim(l.ledger).empty() && !l.auto_) empty = false;
    if (!empty) return app->message("Change mode on an empty voucher only", true);
    if (mode == VoucherMode::invoice && !acc_invoice)
        acc_invoice = true;
    else if (mode == VoucherMode::invoice)
        mode = VoucherMode::by_to;
    else {
        mode = VoucherMode::invoice;
        acc_invoice = !app->books.info.f_inventory;
    }
    // The lines are rebuilt for the new mode: both lists are cleared, the automatic ledgers are
    // added again, and focus starts from the first field.
    lines.clear();
    items.clear();
    add_auto_ledgers(true);
    app->message(mode == VoucherMode::by_to ? "As Voucher (Dr/Cr lines)"
                 : acc_invoice              ? "Accounting Invoice (ledgers with GST)"
                                            : "Item Invoice");
    relayout();
    focus_key.clear();
    focus_first();
}

// The typed content is gathered into a Carry for a screen of the chosen type. Blank and automatic
// ledger lines are left out, bill allocations are dropped from the lines, and items lose their
// link label, order number and tracking number.
void VoucherScreen::switch_type(const std::string& base_name) {
    Carry c;
    c.base = base;
    c.mode = mode;
    c.acc_invoice = acc_invoice;
    c.date_text = date_cell;
    c.narration = narration;
    c.party = party;
    c.account = account;
    c.ref_no = ref_no;
    c.ref_date_text = ref_date_text;
    for (const LedgerLine& l : lines) {
        if (trim(l.ledger).empty() || l.auto_) continue;
        LedgerLine copy = l;
        copy.bills.clear();
        copy.bills_set = false;
        c.lines.push_back(copy);
    }
    for (const InvLine& l : items) {
        if (trim(l.item).empty()) continue;
        InvLine copy = l;
        copy.link_label.clear();
        copy.order_no.clear();
        copy.tracking_no.clear();
        c.items.push_back(copy);
    }
    c.ship_name = ship_name;
    c.ship_addr = ship_addr;
    c.ship_state = ship_state;
    c.ship_gstin = ship_gstin;
    // The party amount is the absolute amount of the entry posting to the party in the voucher
    // built from the screen, or 0 if building throws. A 0 falls back to the sum of the carried
    // line amounts, so lines of 500 and 250 carry 750.
    try {
        Voucher v;
        to_voucher(v, true);
        for (const LedgerEntry& e : v.entries)
            if (e.ledger && e.ledger == v.party) c.party_amount = std::llabs(e.amount);
    } catch (const std::exception&) {
        c.party_amount = 0;
    }
    if (!c.party_amount)
        for (const LedgerLine& l : c.lines) c.party_amount += parse_amount(l.amount, nullptr);

    // The alteration state is copied out before open_vtype, so the callback needs nothing from
    // this screen. own_type and own_num keep the type and number the voucher was saved with, even
    // after earlier switches.
    const bool was_altering = altering;
    const Voucher record = voucher;
    const std::optional<Voucher> was_opened = opened;
    const int64_t own_type = own_vtype_id ? own_vtype_id : vtype_id;
    const std::string own_num = own_vtype_id ? own_number : number;
    const int32_t d = read_typed_date(*app, date_cell, app->books.today, app->period_from);
    App* a = app;
    Screen* self = this;
    open_vtype(*app, base_name, d, [a, self, c, was_altering, record, was_opened, own_type, own_num](const std::string& name) {
        // The new screen is built first: when it cannot be built the typed voucher stays open.
        std::unique_ptr<Screen> next = make_voucher_screen(*a, name, 0);
        auto* s = dynamic_cast<VoucherScreen*>(next.get());
        if (!s) return;
        s->apply_carry(c);
        if (was_altering) {
            s->voucher = record;
            s->opened = was_opened;
            s->proposed_number.clear();
            s->altering = true;
            s->own_vtype_id = own_type;
            s->own_number = own_num;
            // The saved number comes back only on the voucher's own type. The screen is dirty only
            // when the type differs, so switching back to the own type leaves it clean.
            if (s->vtype_id == own_type) s->number = own_num;
            s->dirty = s->vtype_id != own_type;
            s->relayout();
        }
        if (a->top() == self) a->pop();
        a->push(std::move(next));
        if (was_altering)
            a->message(s->vtype_id == own_type ? "Back to the voucher's own type"
                                               : "Type changed to " + name +
                                                     " - save (Ctrl+A) to keep it, Esc leaves the voucher as it was");
    });
}

// Fills a freshly built screen from a carry according to the pair of modes, and sets dirty only
// when something was carried in.
void VoucherScreen::apply_carry(const Carry& c) {
    Books& b = app->books;
    bool changed = false;
    // The blank row the layout keeps for typing would stand before the carried lines.
    std::erase_if(lines, [](const LedgerLine& l) { return trim(l.ledger).empty() && !l.auto_; });
    // An empty date text keeps the new screen's own date.
    if (!c.date_text.empty()) date_cell = c.date_text;
    if (!c.narration.empty()) {
        narration = c.narration;
        changed = true;
    }
    const bool stock_only = is_stock_only_base(base);
    if (mode == VoucherMode::invoice) {
        if (c.mode == VoucherMode::invoice) {
            party = c.party;
            ref_no = c.ref_no;
            ref_date_text = c.ref_date_text;
            if (shows_ship_to()) {
                ship_name = c.ship_name;
                ship_addr = c.ship_addr;
                ship_state = c.ship_state;
                ship_gstin = c.ship_gstin;
            }
            // Items carry only between item invoices, as kind 0, the kind item_grid hands
            // item_cells for a plain grid. Ledger lines carry unless the base is stock-only or an
            // item invoice's lines would go into an accounting invoice. They are inserted ahead of
            // the lines the new screen already has.
            if (!c.acc_invoice && !acc_invoice)
                for (InvLine l : c.items) {
                    l.kind = 0;
                    items.push_back(l);
                }
            if (!stock_only && (c.acc_invoice || !acc_invoice))
                for (const LedgerLine& l : c.lines) lines.insert(lines.begin(), l);
        } else if (c.mode == VoucherMode::single_entry || c.mode == VoucherMode::by_to) {
            // The first line whose ledger lies under debtors, creditors or cash becomes the party;
            // the account is tried only when no line qualifies.
            for (const LedgerLine& l : c.lines)
                if (party.empty() && within_any(b, l.ledger, {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand"}))
                    party = l.ledger;
            if (party.empty() && within_any(b, c.account, {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand"}))
                party = c.account;
        } else if (c.mode == VoucherMode::stock_journal) {
            // Stock journal items come in as kind 0.
            for (InvLine l : c.items) {
                l.kind = 0;
                items.push_back(l);
            }
        }
        changed = changed || !party.empty() || !items.empty();
    } else if (mode == VoucherMode::single_entry) {
        const bool contra = base == "Contra";
        if (c.mode == VoucherMode::single_entry) {
            // The account carries between single-entry types unless either type is a Contra. A
            // Contra keeps only cash and bank lines. Sides are cleared, since single entry has
            // none.
            if (!c.account.empty() && !contra && c.base != "Contra") account = c.account;
            for (LedgerLine l : c.lines)
                if (!contra || is_cash_or_bank(b, l.ledger)) {
                    l.side.clear();
                    lines.push_back(l);
                }
        } else if (c.mode == VoucherMode::by_to) {
            // Single entry shows one cash or bank account against lines on the other side.
            // Lines of any other shape stay By/To lines, so that every amount keeps its side.
            int cash_lines = 0;
            std::string cash_side;
            for (const LedgerLine& l : c.lines)
                if (is_cash_or_bank(b, l.ledger)) ++cash_lines, cash_side = l.side;
            // The lines fit when this is not a Contra, exactly one line is cash or bank, and every
            // other line is on the other side. Dr Rent 500 with Cr Cash 500 becomes account Cash
            // and a Rent line; a second bank line, or Rent on the cash side, keeps the screen in
            // By/To.
            bool fits = !contra && cash_lines == 1;
            for (const LedgerLine& l : c.lines)
                if (fits && !is_cash_or_bank(b, l.ledger) && l.side == cash_side) fits = false;
            if (!fits) {
                mode = VoucherMode::by_to;
                lines = c.lines;
            } else {
                for (LedgerLine l : c.lines) {
                    if (is_cash_or_bank(b, l.ledger)) {
                        account = l.ledger;
                        continue;
                    }
                    l.side.clear();
                    lines.push_back(l);
                }
            }
        } else if (c.mode == VoucherMode::invoice && !c.party.empty()) {
            // An invoice comes in as a single line for its party, with the party amount and marked
            // manual; an invoice with no party brings no lines.
            LedgerLine l;
            l.ledger = c.party;
            l.amount = c.party_amount ? money_text(c.party_amount) : "";
            l.manual = true;
            lines.push_back(l);
        }
        changed = changed || !lines.empty();
    } else if (mode == VoucherMode::by_to) {
        // The party line goes on the credit side for Receipt and Credit Note and on the debit side
        // otherwise.
        const bool credit_first = base == "Receipt" || base == "Credit Note";
        if (c.mode == VoucherMode::by_to) {
            lines = c.lines;
        } else if (c.mode == VoucherMode::invoice && !c.party.empty()) {
            LedgerLine l;
            l.side = credit_first ? "Cr" : "Dr";
            l.ledger = c.party;
            l.amount = c.party_amount ? money_text(c.party_amount) : "";
            l.manual = true;
            lines.push_back(l);
        } else if (c.mode == VoucherMode::single_entry) {
            // Single-entry lines all take one side, credit when the source was a Receipt or
            // Contra, and the account takes the other side with their sum. Payment lines of 300
            // and 200 against Bank give Dr 300, Dr 200 and Cr Bank 500.
            const bool cr = c.base == "Receipt" || c.base == "Contra";
            int64_t sum = 0;
            for (LedgerLine l : c.lines) {
                l.side = cr ? "Cr" : "Dr";
                sum += parse_amount(l.amount, nullptr);
                lines.push_back(l);
            }
            if (!c.account.empty()) {
                LedgerLine l;
                l.side = cr ? "Dr" : "Cr";
                l.ledger = c.account;
                l.amount = sum ? money_text(sum) : "";
                l.manual = true;
                lines.push_back(l);
            }
        }
        changed = changed || !lines.empty();
    } else if (mode == VoucherMode::stock_journal) {
        for (InvLine l : c.items) {
            // Plain items become kind 1, the first of the two lists item_grid lays out for a stock
            // journal; items already of a stock journal's kind keep it.
            if (l.kind == 0) l.kind = 1;
            items.push_back(l);
        }
        changed = changed || !items.empty();
    }
    // A carry that brings nothing leaves the new screen clean.
    dirty = changed;
    relayout();
    focus_key.clear();
    focus_first();
}
