// The bill-wise and cost-centre allocation popups of the voucher screen. Each grid holds the
// screen's life token and the uid of its line: it writes back only while the screen is still
// open, and only into the line it was opened for, wherever that line stands by then.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/grid_popup.h"
#include "core/amount_text.h"
#include "core/books.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/own_bill_name.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "masters/master_options.h"
#include "vouchers/voucher_screen.h"

namespace {

// Looks the key up with find rather than operator[], so reading a cell never adds an entry to the
// row. A missing key yields a reference to one static empty string, which stays valid after the
// call.
const std::string& cell_of(const GridPopup::Row& row, const std::string& key) {
    static const std::string none;
    auto it = row.find(key);
    return it == row.end() ? none : it->second;
}

// The voucher screen a popup was opened over, when it is still open.
VoucherScreen* still_open(const std::weak_ptr<char>& life, VoucherScreen* screen) {
    // The token is tested before the pointer is touched: once it has expired the screen may be
    // gone, and on_stack would read freed memory. A screen that still exists but is no longer on
    // the app's stack also counts as closed.
    if (life.expired() || !screen->on_stack()) return nullptr;
    return screen;
}

// The bill name a new reference of the ledger takes under the voucher number: the reference
// number when the voucher number is not wanted and one was typed, else the voucher number;
// never the name of a bill of the ledger that another voucher raised.
std::string default_bill_name(VoucherScreen& s, int64_t ledger, const std::string& number) {
    // The typed reference number is used only when it is not blank after trimming and the "vchref"
    // option (default true) is off; otherwise the voucher number is used.
    const std::string wanted = !trim(s.ref_no).empty() && !s.option("vchref", true) ? s.ref_no : number;
    // When the voucher type can no longer be found, its base stands in for the type name.
    const VoucherType* t = s.app->books.vtype_by_id(s.vtype_id);
    // The voucher's own id is passed only while altering; a new voucher passes 0.
    return own_bill_name(s.app->books, ledger, s.altering ? s.voucher.id : 0, wanted, t ? t->name : s.base,
                         trim(number));
}

// A due date of 0 means none: the grid shows it as an empty cell. With 30 credit days the due date
// is the voucher date plus 30 days.
int32_t due_after(VoucherScreen& s, const Ledger& l) {
    return l.credit_days != 0 ? add_days(s.voucher_date(), l.credit_days) : 0;
}

// One pending bill lies on the other side from the amount.
bool opposite(int64_t bill, int64_t amount) { return (bill > 0) != (amount > 0); }

// An invoice gets one New Ref for the whole amount. Any other voucher settles the pending bills on
// the other side in the order pending_bills returns them, each up to what is left, and puts any
// rest On Account. For example, with a = -1000 and bills of +600 and +700: the first takes -600,
// leaving -400; the second takes min(700, 400) = 400 as -400, leaving 0.
std::vector<BillAlloc> default_allocations(VoucherScreen& s, const Ledger& l, int64_t a) {
    std::vector<BillAlloc> out;
    if (s.mode == VoucherMode::invoice) {
        out.push_back(BillAlloc{0, "New Ref", default_bill_name(s, l.id, s.number), due_after(s, l), a});
        return out;
    }
    int64_t r = a;
    for (const PendingBill& b : s.app->books.pending_bills(l.id, 30000101)) {
        // Once the amount is fully settled, the remaining bills are not looked at.
        if (r == 0) break;
        // Unnamed bills cannot be referred to, and bills on the same side would add to the amount
        // rather than settle it.
        if (b.name.empty() || !opposite(b.amount, r)) continue;
        const int64_t mag = std::min(std::llabs(b.amount), std::llabs(r));
        // The part takes the sign of what is left, so subtracting it moves r towards zero and
        // never past it.
        const int64_t part = r < 0 ? -mag : mag;
        out.push_back(BillAlloc{0, "Agst Ref", b.name, 0, part});
        r -= part;
    }
    if (r != 0) out.push_back(BillAlloc{0, "On Account", "", 0, r});
    return out;
}

// Shared by every voucher screen. Atomic, so uids stay distinct even if lines are made on more
// than one thread.
std::atomic<uint64_t> line_uids{0};

}  // namespace

// Pre-increment, so the first uid handed out is 1. bill_popup uses uid 0 to mean the party rather
// than a line.
uint64_t new_line_uid() { return ++line_uids; }

// Only New Ref bills are renamed, and only those that carry the old number's name. The new number
// is stored last, after the bills have been checked against the old one.
void VoucherScreen::follow_number(Voucher& v, const std::string& from, const std::string& to) {
    // The name the screen gave such a bill: the number itself, or, where another voucher had
    // raised a bill of that name by then, the name it took instead.
    for (LedgerEntry& e : v.entries)
        for (BillAlloc& b : e.bills)
            if (b.kind == "New Ref" && (b.name == trim(from) || b.name == default_bill_name(*this, e.ledger, from)))
                b.name = default_bill_name(*this, e.ledger, to);
    v.number = to;
}

// A linear search by uid. It returns -1 once the line has been deleted, and the popups'
// write-backs then drop their result.
int VoucherScreen::line_index(uint64_t uid) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].uid == uid) return static_cast<int>(i);
    return -1;
}

// Compares pointers with each screen on the app's stack, so it never dereferences a screen other
// than this one.
bool VoucherScreen::on_stack() const {
    for (const auto& s : app->screens)
        if (s.get() == this) return true;
    return false;
}

void VoucherScreen::allocation_popups(size_t line) {
    if (line >= lines.size()) return;
    // The uid is read before the bill step runs, because the index alone may not find this line
    // afterwards.
    const uint64_t uid = lines[line].uid;
    // The bill-wise step runs only while the line has no allocations; the cost-centre step comes
    // after it in every case.
    if (!lines[line].bills_set) bill_popup(line, false);
    // The bill-wise step may have allocated by default rules and changed nothing else, but
    // the line is looked up again all the same.
    const int at = line_index(uid);
    if (at >= 0) cc_popup(static_cast<size_t>(at));
}

// Returns without pushing a popup when bill-wise is off, the ledger is missing or not bill-wise,
// the voucher cannot be built (party case), the party has no entry, or the amount is zero.
void VoucherScreen::bill_popup(size_t line, bool for_party) {
    Books& b = app->books;
    if (!feature_on(b, "billwise")) return;
    if (!for_party && line >= lines.size()) return;
    const Ledger* found = b.ledger_by_name(for_party ? party : lines[line].ledger);
    if (!found || !found->billwise) return;
    const Ledger led = *found;
    int64_t a = 0;
    if (for_party) {
        Voucher v;
        try {
            // For the party, the amount is the party's entry in the voucher as built from the
            // screen. Any failure to build means no popup.
            to_voucher(v, true);
        } catch (const std::exception&) {
            return;
        }
        bool met = false;
        for (const LedgerEntry& e : v.entries)
            if (e.ledger == led.id) {
                a = e.amount;
                met = true;
                break;
            }
        if (!met) return;
    } else {
        const LedgerLine& l = lines[line];
        // Signs the typed line amount so that Dr is positive. Single entry negates Receipt and
        // Contra lines, By/To negates Cr lines, and every other mode negates Sales and Debit Note
        // lines. The grid's sides follow this: a > 0 shows as Dr.
        a = parse_amount(l.amount, nullptr);
        bool negate = false;
        if (mode == VoucherMode::single_entry)
            negate = base == "Receipt" || base == "Contra";
        else if (mode == VoucherMode::by_to)
            negate = l.side == "Cr";
        else
            negate = base == "Sales" || base == "Debit Note";
        if (negate) a = -a;
    }
    if (a == 0) return;
    // uid 0 marks the party popup; line uids start at 1.
    const uint64_t uid = for_party ? 0 : lines[line].uid;
    // With "billdef" on, a line takes the default allocations and no popup is shown. This shortcut
    // never applies to the party.
    if (!for_party && option("billdef", false)) {
        lines[line].bills = default_allocations(*this, led, a);
        lines[line].bills_set = true;
        return;
    }

    // Captured by value in the lambdas below, so the popup keeps this list for as long as it is
    // open.
    const std::vector<PendingBill> pending = b.pending_bills(led.id, 30000101);
    auto g = std::make_unique<GridPopup>();
    GridPopup* grid = g.get();
    g->own_title = "Bill-wise Details for: " + led.name + "   (" + side_amount_text(a) + ")";
    GridColumn type{"type", "Type of Ref", CellKind::list, 110, 'l', {}, "", "Method of Adj.", {}};
    type.options = [](int) { return text_options({"New Ref", "Agst Ref", "Advance", "On Account"}); };
    GridColumn name{"name", "Name", CellKind::rate, 170, 'l', {}, "", "Pending Bills", {}};
    // Unnamed pending bills are left out. Each option shows the bill's size with Dr for positive
    // and Cr otherwise, plus its due date when it has one.
    name.options = [pending](int) {
        std::vector<Opt> rows;
        for (const PendingBill& p : pending) {
            if (p.name.empty()) continue;
            Opt o;
            o.text = p.name;
            o.detail = money_text(std::llabs(p.amount), true) + (p.amount > 0 ? " Dr" : " Cr");
            if (p.due) o.detail += "  " + date_text(p.due);
            rows.push_back(o);
        }
        return rows;
    };
    GridColumn due{"due", "Due Date", CellKind::date, 100, 'l', {}, "", "", {}};
    GridColumn amt{"amt", "Amount", CellKind::amount, 120, 'r', {}, "", "", {}};
    GridColumn side{"side", "Dr/Cr", CellKind::list, 50, 'l', {}, "", "Dr/Cr", {}};
    side.options = [](int) { return text_options({"Dr", "Cr"}); };
    g->columns = {type, name, due, amt, side};

    // Existing allocations become rows showing their size, with the side taken from the sign; a
    // zero amount shows as Dr.
    const std::vector<BillAlloc>& have = for_party ? party_bills : lines[line].bills;
    for (const BillAlloc& x : have)
        g->rows.push_back({{"type", x.kind},
                           {"name", x.name},
                           {"due", x.due ? date_text(x.due) : ""},
                           {"amt", money_text(std::llabs(x.amount), true)},
                           {"side", x.amount >= 0 ? "Dr" : "Cr"}});
    // With nothing allocated yet, one row is suggested. It refers to the first named bill on the
    // other side if there is one; otherwise it is On Account for Payment and Receipt, and a New
    // Ref under the default name for other types. In every case the row carries the full amount
    // and its side.
    if (have.empty()) {
        GridPopup::Row row;
        const PendingBill* against = nullptr;
        for (const PendingBill& p : pending)
            if (!p.name.empty() && opposite(p.amount, a)) {
                against = &p;
                break;
            }
        if (against) {
            row["type"] = "Agst Ref";
            row["name"] = against->name;
        } else if (base == "Payment" || base == "Receipt") {
            row["type"] = "On Account";
        } else {
            row["type"] = "New Ref";
            row["name"] = default_bill_name(*this, led.id, number);
            if (led.credit_days != 0) row["due"] = date_text(due_after(*this, led));
        }
        row["amt"] = money_text(std::llabs(a), true);
        row["side"] = a > 0 ? "Dr" : "Cr";
        g->rows.push_back(row);
    }
    // The name cell is skipped on On Account rows. A row index past the current rows is never
    // skipped.
    g->skip = [grid](int r, const std::string& key) {
        return key == "name" && r < static_cast<int>(grid->rows.size()) &&
               cell_of(grid->rows[static_cast<size_t>(r)], "type") == "On Account";
    };
    // Picking a type fills an empty side with the amount's side. Naming a bill on an Agst Ref row
    // with no amount fills in the size of the first pending bill of that name.
    g->on_change = [a, pending](GridPopup& gp, int r, const std::string& key) {
        GridPopup::Row& row = gp.rows[static_cast<size_t>(r)];
        if (key == "type" && cell_of(row, "side").empty()) row["side"] = a > 0 ? "Dr" : "Cr";
        if (key == "name" && cell_of(row, "type") == "Agst Ref" && cell_of(row, "amt").empty())
            for (const PendingBill& p : pending)
                if (p.name == cell_of(row, "name")) {
                    row["amt"] = money_text(std::llabs(p.amount), true);
                    break;
                }
    };
    // Sums the rows with Cr counted as negative, giving the same signed total that on_accept
    // checks.
    g->footer = [grid, a] {
        int64_t s = 0;
        for (const GridPopup::Row& row : grid->rows) {
            const int64_t x = parse_amount(cell_of(row, "amt"), nullptr);
            s = add_clamped(s, cell_of(row, "side") == "Cr" ? -x : x);
        }
        return "Allocated " + side_amount_text(s) + "  of  " + side_amount_text(a);
    };
    const std::weak_ptr<char> life = alive_;
    VoucherScreen* self = this;
    Books* books = &b;
    // Each row is read back into a signed allocation, and On Account rows lose any name. Any other
    // row without a name throws, as does a total that differs from a. For example, with a = 1000
    // Dr, rows of 600 Dr and 300 Dr sum to 900 and throw. Only after these checks does it look for
    // the screen and the line by uid.
    g->on_accept = [life, self, books, a, for_party, uid](GridPopup& gp) {
        std::vector<BillAlloc> out;
        int64_t sum = 0;
        for (const GridPopup::Row& row : gp.rows) {
            BillAlloc x;
            x.kind = cell_of(row, "type");
            x.name = cell_of(row, "name");
            const std::string& due_text = cell_of(row, "due");
            x.due = parse_date_text(due_text.data(), due_text.size(), books->today);
            x.amount = parse_amount(cell_of(row, "amt"), nullptr);
            if (cell_of(row, "side") == "Cr") x.amount = -x.amount;
            if (x.kind != "On Account" && trim(x.name).empty()) throw std::runtime_error("Enter a bill name");
            // An On Account row keeps no name, even if one was typed.
            if (x.kind == "On Account") x.name.clear();
            sum = add_clamped(sum, x.amount);
            out.push_back(x);
        }
        if (sum != a) throw std::runtime_error("Allocate the full amount: " + money_text(std::llabs(a)));
        VoucherScreen* s = still_open(life, self);
        if (!s) return;
        if (for_party) {
            s->party_bills = out;
            s->party_bills_set = true;
        } else {
            const int at = s->line_index(uid);
            // The line was deleted while the popup was open, so its result is dropped.
            if (at < 0) return;
            s->lines[static_cast<size_t>(at)].bills = out;
            s->lines[static_cast<size_t>(at)].bills_set = true;
        }
        // Set on either path, so the screen knows it has unsaved changes.
        s->dirty = true;
    };
    app->push(std::move(g));
}

void VoucherScreen::cc_popup(size_t line) {
    Books& b = app->books;
    // Shows no popup when cost centres are off, the line index is out of range, the ledger is
    // missing or has no cost centres, or the typed amount is zero. The amount here is the typed
    // figure with no sign change.
    if (!feature_on(b, "costcentre") || line >= lines.size()) return;
    const Ledger* led = b.ledger_by_name(lines[line].ledger);
    if (!led || !led->cost_centres) return;
    const int64_t a = parse_amount(lines[line].amount, nullptr);
    if (a == 0) return;
    auto g = std::make_unique<GridPopup>();
    GridPopup* grid = g.get();
    g->own_title = "Cost Centre Allocations for: " + led->name + "  (" + money_text(a) + ")";
    App* owner = app;
    GridColumn cc{"cc", "Cost Centre", CellKind::list, 220, 'l', {}, "cc", "List of Cost Centres", {}};
    cc.options = [owner](int) { return master_options(*owner, "cc"); };
    GridColumn amt{"amt", "Amount", CellKind::amount, 140, 'r', {}, "", "", {}};
    g->columns = {cc, amt};
    for (const CcAlloc& x : lines[line].ccs) {
        // A centre deleted in another window keeps the name it had, so its row says which it was.
        const CostCentre* c = b.cost_centre_by_id(x.cc);
        const std::string name = c ? c->name : name_deleted_elsewhere(b.master_renames, MasterKind::cost_centre, x.cc);
        g->rows.push_back({{"cc", name}, {"amt", money_text(std::llabs(x.amount), true)}});
    }
    // The total of every row's amount except row "except"; passing -1 sums every row.
    auto others = [](const GridPopup& gp, int except) {
        int64_t s = 0;
        for (size_t r = 0; r < gp.rows.size(); ++r)
            if (static_cast<int>(r) != except) s = add_clamped(s, parse_amount(cell_of(gp.rows[r], "amt"), nullptr));
        return s;
    };
    g->on_change = [a, others](GridPopup& gp, int r, const std::string& key) {
        GridPopup::Row& row = gp.rows[static_cast<size_t>(r)];
        // Choosing a centre on a row with no amount fills in what is left. For example, with a =
        // 1000 and the other rows at 400, the row gets 600.
        if (key == "cc" && cell_of(row, "amt").empty()) row["amt"] = money_text(a - others(gp, r), true);
    };
    g->footer = [grid, a, others] { return "Allocated " + money_text(others(*grid, -1)) + " of " + money_text(a); };
    const std::weak_ptr<char> life = alive_;
    VoucherScreen* self = this;
    const uint64_t uid = lines[line].uid;
    // Each row must name a cost centre that exists now. A centre deleted elsewhere is first passed
    // to refuse_deleted_elsewhere, and any other unknown name throws "Select a cost centre". No
    // rows at all is accepted and clears the line's allocations; any other set of rows must total
    // a.
    g->on_accept = [life, self, owner, a, uid](GridPopup& gp) {
        std::vector<CcAlloc> out;
        int64_t sum = 0;
        for (const GridPopup::Row& row : gp.rows) {
            const CostCentre* c = owner->books.cost_centre_by_name(cell_of(row, "cc"));
            if (!c)
                refuse_deleted_elsewhere(owner->books.master_renames, MasterKind::cost_centre, "Cost centre",
                                         cell_of(row, "cc"));
            if (!c) throw std::runtime_error("Select a cost centre");
            out.push_back(CcAlloc{c->id, parse_amount(cell_of(row, "amt"), nullptr)});
            sum = add_clamped(sum, out.back().amount);
        }
        if (!out.empty() && sum != a) throw std::runtime_error("Allocate the full amount: " + money_text(a));
        VoucherScreen* s = still_open(life, self);
        if (!s) return;
        const int at = s->line_index(uid);
        if (at < 0) return;
        s->lines[static_cast<size_t>(at)].ccs = out;
        s->dirty = true;
    };
    app->push(std::move(g));
}
