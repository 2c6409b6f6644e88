// The consignee of an invoice: the "ship" cell's setter and list, and the small form in which
// the consignee's address, state and GSTIN/UIN are typed.
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/form_editor.h"
#include "company/gst_details.h"
#include "core/books.h"
#include "core/gstin.h"
#include "core/text_fold.h"
#include "vouchers/voucher_screen.h"

// An empty name or "Same as party" (any case) means no consignee. Retyping the current name in
// another case returns before anything is cleared, so an address typed in the form survives; any
// other name clears the address, state and GSTIN, then takes the ledger's own spelling and details
// when a ledger has that name.
void VoucherScreen::set_ship_name(const std::string& text) {
    std::string t = trim(text);
    if (lower(t) == "same as party") t.clear();
    if (lower(t) == lower(ship_name)) return;
    ship_name = t;
    ship_addr.clear();
    ship_state.clear();
    ship_gstin.clear();
    if (const Ledger* l = app->books.ledger_by_name(t)) {
        ship_name = l->name;
        ship_addr = l->address;
        ship_state = l->state;
        ship_gstin = l->gstin;
    }
}

std::vector<Opt> VoucherScreen::ship_options() {
    Books& b = app->books;
    // Only ledgers within Sundry Debtors, Sundry Creditors or Branch / Divisions are offered.
    std::vector<Opt> rows = ledger_rows(*this, [&b](const Ledger& l) {
        return b.group_within(l.grp, "Sundry Debtors") || b.group_within(l.grp, "Sundry Creditors") ||
               b.group_within(l.grp, "Branch / Divisions");
    });
    Opt same;
    same.text = "Same as party";
    same.detail = "Bill To = Ship To";
    // After the heads row, so that it stays the list's head line.
    const bool heads = !rows.empty() && rows.front().detail == kListHeadsMarker;
    rows.insert(rows.begin() + (heads ? 1 : 0), same);
    return rows;
}

void VoucherScreen::ship_popup() {
    const std::string name = trim(ship_name);
    // No form for a blank consignee or one that names the party itself, compared trimmed and in
    // any case.
    if (name.empty() || lower(name) == lower(trim(party))) return;
    auto f = std::make_unique<FormEditor>();
    f->title = "Ship To (consignee): " + ship_name;
    f->popup = true;
    f->box_width = 760;
    f->confirm.clear();
    f->notes = {"Bill To stays the party; goods go to this address. Place of supply follows the party."};
    f->show_notes = true;
    f->fields.push_back(form_field("addr", "Address", CellKind::text, 420));
    Field state = form_field("state", "State", CellKind::list, 260);
    state.options = [] { return state_options(); };
    state.list_title = "List of States";
    f->fields.push_back(state);
    f->fields.push_back(form_field("gstin", "GSTIN/UIN", CellKind::text, 260));
    f->values["addr"] = ship_addr;
    // A consignee with no state starts from the company's state.
    f->values["state"] = ship_state.empty() ? app->books.info.state : ship_state;
    f->values["gstin"] = ship_gstin;
    const std::weak_ptr<char> life = alive_;
    VoucherScreen* self = this;
    // The form can outlive the screen, so the callback writes back only while the weak copy lives
    // and the screen is still on the stack.
    f->on_accept = [life, self](FormEditor& form) {
        if (life.expired() || !self->on_stack()) {
            // The voucher it belonged to is gone: nothing to write into.
            if (form.app) form.app->pop();
            return;
        }
        accept_ship_to(*self, form);
    };
    app->push(std::move(f));
}

// The GSTIN is checked before any field is written, so a refused GSTIN leaves the screen as it
// was; a blank one is taken. It is kept trimmed and upper-cased, while the address and state go in
// as typed.
void accept_ship_to(VoucherScreen& s, FormEditor& form) {
    const std::string g = upper(trim(form.values["gstin"]));
    if (!g.empty() && !gstin_valid(g)) throw std::runtime_error("GSTIN is invalid (check digit mismatch)");
    s.ship_addr = form.values["addr"];
    s.ship_state = form.values["state"];
    s.ship_gstin = g;
    s.dirty = true;
    if (form.app) form.app->pop();
}
