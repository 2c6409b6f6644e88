// The ledger form's acceptance and its opening bill-wise allocations grid.
#include <stdexcept>

#include "app/app.h"
#include "app/grid_popup.h"
#include "company/gst_details.h"
#include "core/gst_rates.h"
#include "core/indian_states.h"
#include "core/books.h"
#include "core/contact_clean.h"
#include "core/date_parse.h"
#include "core/dates.h"
#include "core/gstin.h"
#include "core/number_text.h"
#include "core/pay_head_kind.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "masters/gst_history.h"
#include "masters/ledger_form.h"

namespace {

// Every refusal in the acceptance is thrown; rerun below catches it and shows its text as the
// form's error.
void fail(const std::string& message) { throw std::runtime_error(message); }

// Only the space character is removed; other whitespace stays, so a tab inside a PAN still fails
// the shape test.
std::string without_spaces(const std::string& t) {
    std::string out;
    for (char c : t)
        if (c != ' ') out += c;
    return out;
}

// These two registration types carry no GSTIN, so wherever they apply the GSTIN plays no part in
// the state or the history.
bool unregistered(const std::string& reg) { return reg == "Consumer" || reg == "Unregistered"; }

// Positions 0 to 4 and 9 must be uppercase letters and 5 to 8 digits: "ABCDE1234F" passes, while
// "abcde1234f" fails, which is why the caller uppercases first.
bool pan_shaped(const std::string& p) {
    if (p.size() != 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool letter = p[i] >= 'A' && p[i] <= 'Z';
        const bool digit = p[i] >= '0' && p[i] <= '9';
        if ((i < 5 || i == 9) ? !letter : !digit) return false;
    }
    return true;
}

// The pieces of the text between the separator characters, the last one too.
std::vector<std::string> pieces(const std::string& text, const char* separators) {
    // The list starts with one empty piece and each separator opens a new one, so "a,,b" gives
    // "a", "" and "b", and empty text gives one empty piece.
    std::vector<std::string> out(1);
    for (char c : text) {
        if (std::string_view(separators).find(c) != std::string_view::npos) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The history with the first GSTIN written into the rows that lack one, and the registration
// type into the rows that have none or an unregistered one.
std::string with_first_gstin(const std::string& history, const std::string& gstin, const std::string& reg) {
    std::vector<GstHistRow> rows = parse_gst_hist(history);
    for (GstHistRow& r : rows) {
        // Short rows are padded to four fields so that the registration type (index 2) and the
        // GSTIN (index 3) can be written in place.
        if (r.fields.size() < 4) r.fields.resize(4);
        if (trim(r.fields[3]).empty()) r.fields[3] = gstin;
        if (r.fields[2].empty() || unregistered(r.fields[2])) r.fields[2] = reg;
    }
    return hist_text(rows);
}

// One history line in the history's column order: rate, HSN/SAC, registration type, GSTIN, joined
// by "|".
std::string values_line(double rate, const std::string& hsn, const std::string& reg, const std::string& gstin) {
    return qty_text(rate, "") + "|" + hsn + "|" + reg + "|" + gstin;
}

// Runs the acceptance again after a question was answered; a failure goes to the form.
void rerun(FormEditor& form, const std::shared_ptr<LedgerFormState>& state) {
    // Called from the confirm and applicability callbacks, after the form's own accept call has
    // returned, so the failure is stored on the form and the app is asked to redraw.
    try {
        accept_ledger_form(form, state);
    } catch (const std::exception& e) {
        form.error = e.what();
        if (state->app) state->app->invalidate();
    }
}

}  // namespace

// Builds the ledger from the form values, validates it and saves it. It can stop twice to ask a
// question, first about renaming in vouchers and then from when a GST change applies; each answer
// re-enters through rerun, and state.answered records how far the questions have got.
void accept_ledger_form(FormEditor& form, const std::shared_ptr<LedgerFormState>& shared) {
    LedgerFormState& state = *shared;
    App& app = *state.app;
    Books& b = app.books;
    auto& v = form.values;

    // 1. The record starts from the stored ledger, so fields the form does not show are kept.
    Ledger l;
    // An id of 0 means creation, so the record starts from a default Ledger.
    if (state.id != 0) {
        const Ledger* stored = b.ledger_by_id(state.id);
        if (!stored) fail("This ledger no longer exists; it cannot be altered");
        l = *stored;
    }
    // The stored values, kept for the rename test and the GST change comparison below.
    const Ledger before = l;

    // 2. Name, alias and group.
    l.name = v["name"];
    l.alias = v["alias"];
    // A reserved ledger keeps its group whatever Under shows.
    if (!l.reserved) {
        const Group* g = b.group_by_name(v["under"]);
        // When the group is not found, refuse_deleted_elsewhere is consulted first; the plain
        // message below is used when it returns.
        if (!g) refuse_deleted_elsewhere(b.master_renames, MasterKind::group, "Group", v["under"]);
        if (!g) fail("Select Under (group)");
        l.grp = g->id;
    }
    // False while the ledger has no group (grp 0), so every group-based rule below is then off.
    auto within = [&](const char* group) { return l.grp != 0 && b.group_within(l.grp, group); };

    // 3. Flags, tax fields and contact details.
    l.billwise = v["billwise"] == "Yes" && (within("Sundry Debtors") || within("Sundry Creditors"));
    l.credit_days = field_whole_number(v["credit"], "Default credit period (days)");
    // A pay head always has cost centres, whatever the field says.
    l.cost_centres = v["cc"] == "Yes" || state.payhead;
    l.interest = v["interest"] == "Yes";
    l.int_rate = field_number(v["rate"], "Rate % (per 365 days)");
    l.inventory = v["inventory"] == "Yes";
    l.roundoff = v["roundoff"] == "Yes";
    const bool duties = within("Duties & Taxes");
    l.tax_type = duties ? v["taxtype"] : "";
    l.duty_head = duties && v["taxtype"] == "GST" ? v["duty"] : "";
    l.cess_type = l.duty_head == "Cess" ? v["cesstype"] : "";
    // Cess On Quantity has no percentage, so it stores 0; a per-unit rate is read only for a Cess
    // that is not On Value.
    l.duty_rate = l.duty_head == "Cess" && l.cess_type == "On Quantity"
                      ? 0
                      : field_number(v["dutyrate"], "Percentage of calculation");
    l.cess_unit =
        l.duty_head == "Cess" && l.cess_type != "On Value" ? field_number(v["cessunit"], "Rate per unit (Rs)") : 0;
    l.gst_applicable = v["gstapp"] == "Applicable";
    l.gst_rate = field_gst_rate(v["gstrate"], "GST Rate %");
    l.hsn = v["hsn"];
    l.address = v["address"];
    l.state = v["state"];
    l.reg_type = v["regtype"];
    l.gstin = v["gstin"];
    l.bank_acno = v["acno"];
    l.ifsc = v["ifsc"];
    l.upi = lower(without_spaces(v["upi"]));
    const std::string g = trim(l.gstin);
    // For a consumer or an unregistered party the GSTIN gives no state to check against.
    const std::string gstin_state = unregistered(l.reg_type) ? std::string() : gstin_state_name(g);
    const std::string typed = trim(l.state);
    const std::string named = state_name(typed);
    // A typed state is read as the state it names ("MH" is Maharashtra); one that names two
    // different states with the GSTIN, or none without a GSTIN to decide, is refused.
    if (!gstin_state.empty() && !named.empty() && named != gstin_state) {
        form.focus("gstin");
        fail("GSTIN " + g.substr(0, 2) + "... is of " + gstin_state + ", but the state is " + l.state +
             " - correct the GSTIN or the state");
    }
    // party_state settles the stored state from the typed text and, for a registered party, from
    // the GSTIN.
    l.state = party_state(typed, unregistered(l.reg_type) ? std::string() : g);
    if (l.state.empty() && !typed.empty()) {
        bool shown = false;
        // The state field's own visibility test is used; a field without one counts as shown.
        for (const Field& f : form.fields)
            if (f.key == "state") shown = !f.visible || f.visible();
        // A ledger that shows no state (no party) keeps none; a party's is the user's to correct.
        if (shown) {
            form.focus("state");
            fail("State '" + typed + "' is not an Indian state - pick one from the List of States");
        }
    }

    // 4. PAN.
    l.pan = upper(without_spaces(v["pan"]));
    // Spaces are dropped and the text uppercased before the test, so "abcde 1234 f" is stored as
    // ABCDE1234F.
    if (!l.pan.empty() && !pan_shaped(l.pan)) fail("PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
    // 5, 6. Phones and e-mails.
    l.phone = clean_phones(v["phone"]);
    std::string emails;
    // Addresses may be separated by commas or semicolons; add_email gathers each piece into one
    // list.
    for (const std::string& e : pieces(v["email"], ",;")) add_email(emails, e);
    l.email = emails;
    // 7. E-commerce operator GSTIN, only for sales ledgers.
    l.eco_gstin = within("Sales Accounts") ? trim(v["eco"]) : "";
    // The check runs on the uppercased text, but the trimmed text as typed is what is stored.
    if (!l.eco_gstin.empty() && !gstin_valid(upper(l.eco_gstin)))
        fail("E-commerce operator GSTIN is invalid (check digit mismatch)");
    // 8. Pay head.
    if (state.payhead) {
        l.payhead_type = v["ptype"];
        l.payhead_calc = v["calc"];
        l.cost_centres = true;
        // Reset first, so a changed pay head type or a cleared field drops the earlier link.
        l.payhead_payable = 0;
        const std::string payable = trim(v["payable"]);
        if (pay_head_kind(l.payhead_type) == PayHeadKind::employer && !payable.empty()) {
            const Ledger* p = b.ledger_by_name(payable);
            if (!p) {
                form.focus("payable");
                fail(missing_master_text(b.master_renames, MasterKind::ledger, "Ledger", payable));
            }
            // A new pay head has id 0, so only an existing one can name itself.
            if (state.id != 0 && p->id == state.id) {
                form.focus("payable");
                fail("A pay head's contribution cannot be payable to the pay head itself");
            }
            l.payhead_payable = p->id;
        }
    }
    // 9. Opening balance.
    bool ok = false;
    int64_t opening = parse_amount(v["open"], &ok);
    // A credit opening is stored negative: 500 typed with Cr gives -500.
    l.opening = v["side"] == "Cr" ? -opening : opening;
    // 10. A party goes under the side of its opening balance.
    if (party_regroup_on(b) && l.opening != 0) {
        const Group* debtors = b.group_by_name("Sundry Debtors");
        const Group* creditors = b.group_by_name("Sundry Creditors");
        if (debtors && creditors && (l.grp == debtors->id || l.grp == creditors->id))
            l.grp = l.opening < 0 ? creditors->id : debtors->id;
    }
    // 11. Depreciation.
    l.dep_on = within("Fixed Assets") && v["dep"] == "Yes";
    l.dep_method = v["depm"].empty() ? "WDV" : v["depm"];
    l.dep_rate = field_number(v["depr"], "Rate % per year");
    l.dep_half = v["deph"] == "Yes";
    if (l.dep_on && l.dep_rate <= 0) fail("Enter the depreciation rate % (or set Activate depreciation = No)");
    // 12. The default opening bill. One made by an earlier, failed acceptance is made again
    // from the present balance, so a changed balance never meets a stale bill.
    if (state.automatic_bill) {
        state.bills.clear();
        state.automatic_bill = false;
    }
    // Example: a bill-wise ledger with 1,000 Dr and no bills gets one New Ref bill "Opening" of
    // +1,000, marked automatic.
    if (l.billwise && l.opening != 0 && state.bills.empty()) {
        BillAlloc bill;
        bill.kind = "New Ref";
        bill.name = "Opening";
        bill.amount = l.opening;
        state.bills.push_back(bill);
        state.automatic_bill = true;
    }

    // 13. Rename question.
    if (state.id != 0 && state.answered == 0 && lower(before.name) != lower(trim(v["name"]))) {
        const int64_t count = b.ledger_voucher_count(state.id);
        if (count > 0) {
            FormEditor* f = &form;
            std::shared_ptr<LedgerFormState> s = shared;
            app.confirm("Rename '" + before.name + "' to '" + trim(v["name"]) + "' in all " + std::to_string(count) +
                            " voucher(s)?",
                        [f, s] {
                            s->answered = 1;
                            rerun(*f, s);
                        });
            // Nothing is saved yet; only the Yes answer resumes the acceptance, with answered set
            // to 1.
            return;
        }
    }

    // 14. The ledger's first GSTIN goes into its history rows.
    const bool first_gstin = state.id != 0 && trim(before.gstin).empty() && !trim(l.gstin).empty() &&
                             !unregistered(l.reg_type);
    if (first_gstin && !l.gst_hist.empty()) l.gst_hist = with_first_gstin(l.gst_hist, trim(l.gstin), l.reg_type);

    // 15. From when a changed GST detail applies.
    const std::string t = unregistered(l.reg_type) ? std::string() : l.gstin;
    // The rates are compared as formatted text, not as raw doubles.
    const bool rate_same = qty_text(l.gst_rate, "") == qty_text(before.gst_rate, "");
    // For a first GSTIN only the rate and the HSN/SAC count; otherwise a registration type that
    // was empty before is not counted as changed.
    const bool unchanged = rate_same && l.hsn == before.hsn &&
                           (first_gstin || ((l.reg_type == before.reg_type || before.reg_type.empty()) &&
                                            before.gstin == t));
    // Asked only when altering, not yet answered for this acceptance, and when the history was not
    // edited directly through Alt+W (its text arrives in "__hist").
    if (state.id != 0 && state.answered < 2 && !unchanged && v["__hist"].empty()) {
        // Names the first thing that changed, in the order rate, HSN/SAC, registration.
        const std::string what = !rate_same ? "GST rate" : l.hsn != before.hsn ? "HSN/SAC" : "GST registration";
        FormEditor* f = &form;
        std::shared_ptr<LedgerFormState> s = shared;
        ask_applicable(app, what, [f, s](int32_t from, int32_t upto) {
            // The dates answer this one acceptance: a later change asks again.
            const int kept = s->answered;
            s->answered = 2;
            s->from = from;
            s->upto = upto;
            rerun(*f, s);
            s->answered = kept;
            s->from = s->upto = 0;
        });
        return;
    }

    // 16. The history text.
    const std::string edited = v["__hist"];
    if (!edited.empty()) {
        // "-" from the history editor stands for a cleared history.
        l.gst_hist = edited == "-" ? std::string() : edited;
    } else if (state.from != 0) {
        // For a first GSTIN the earlier period is written with the new GSTIN and type, so the
        // history does not show a blank registration before the change.
        const std::string reg_before = first_gstin ? l.reg_type : before.reg_type;
        const std::string gstin_before = first_gstin ? trim(l.gstin) : before.gstin;
        l.gst_hist = hist_format(l.gst_hist, state.from, state.upto,
                                 values_line(before.gst_rate, before.hsn, reg_before, gstin_before),
                                 values_line(l.gst_rate, l.hsn, l.reg_type, t));
    }
    // 17. The details in force at the working date.
    if (!l.gst_hist.empty() && (state.from != 0 || !edited.empty())) {
        // The history's values in force at the working date override the form's: with a change
        // dated later, the record keeps the current details until that date.
        const std::vector<std::string> now = hist_at(l.gst_hist, b.today);
        if (!now.empty()) {
            l.gst_rate = field_gst_rate(now[0], "GST rate %");
            if (now.size() > 1) l.hsn = now[1];
            // An empty registration type in the history leaves the form's type in place.
            if (now.size() > 2 && !now[2].empty()) l.reg_type = now[2];
            if (now.size() > 3) l.gstin = now[3];
        }
    }

    // 18. Save.
    Ledger copy = l;
    // save_ledger gets a copy, and gets the bills only for a bill-wise ledger; any other ledger
    // gets nullptr.
    b.save_ledger(copy, l.billwise ? &state.bills : nullptr);
    // 19, 20.
    if (state.id == 0) last_under()[state.kind] = v["under"];
    // Copied out of the state before master_saved is called, so nothing is read from the form's
    // state once saving has been reported.
    const MasterDone done = state.done;
    const std::string kind = state.kind;
    master_saved(app, kind, state.id == 0, v["name"], done);
}

void opening_bills_grid(FormEditor& form, const std::shared_ptr<LedgerFormState>& shared) {
    LedgerFormState& state = *shared;
    auto& v = form.values;
    // Nothing to allocate unless bill-wise is Yes and an opening amount was typed.
    if (v["billwise"] != "Yes" || v["open"].empty()) return;
    App& app = *state.app;
    auto grid = std::make_unique<GridPopup>();
    grid->own_title = "Opening bill-wise allocations for " + v["name"];
    const auto column = grid_column;
    grid->columns.push_back(column("name", "Name", CellKind::text, 180, 'l'));
    grid->columns.push_back(column("due", "Due Date", CellKind::date, 110, 'l'));
    grid->columns.push_back(column("amt", "Amount", CellKind::amount, 140, 'r'));
    GridColumn side = column("side", "Dr/Cr", CellKind::list, 50, 'l');
    // The same two rows for every grid row; the row index is ignored.
    side.options = [](int) {
        std::vector<Opt> out(2);
        out[0].text = "Dr";
        out[1].text = "Cr";
        return out;
    };
    side.list_title = "Dr/Cr";
    grid->columns.push_back(side);
    // A bill the acceptance made on its own stands for the whole balance as the form has it now.
    if (!state.automatic_bill) {
        for (const BillAlloc& bill : state.bills) {
            GridPopup::Row row;
            row["name"] = bill.name;
            row["due"] = date_text(bill.due);
            row["amt"] = money_text(bill.amount < 0 ? -bill.amount : bill.amount, true);
            row["side"] = bill.amount < 0 ? "Cr" : "Dr";
            grid->rows.push_back(std::move(row));
        }
    }
    // An empty grid gets one row named "Opening" carrying the form's amount and side.
    if (grid->rows.empty()) grid->rows.push_back({{"name", "Opening"}, {"amt", v["open"]}, {"side", v["side"]}});
    const std::string side_at_open = v["side"];
    // When a row is named and has no side yet, it takes the form's side as it was when the grid
    // opened.
    grid->on_change = [side_at_open](GridPopup& g, int row, const std::string& key) {
        auto& r = g.rows[static_cast<size_t>(row)];
        if (key == "name" && r["side"].empty()) r["side"] = side_at_open;
    };
    FormEditor* f = &form;
    // The same sign rule as the ledger's opening: Cr is negative.
    auto signed_amount = [](GridPopup::Row& r) {
        const int64_t amount = parse_amount(r["amt"], nullptr);
        return r["side"] == "Cr" ? -amount : amount;
    };
    GridPopup* gp = grid.get();
    // Shows the net of all rows against the form's balance without enforcing a match: rows of 600
    // Dr and 200 Cr show a net of 400 Dr.
    grid->footer = [gp, f, signed_amount] {
        int64_t sum = 0;
        for (GridPopup::Row& r : gp->rows) sum += signed_amount(r);
        return "Allocated: " + money_text(sum < 0 ? -sum : sum) + (sum < 0 ? " Cr" : " Dr") + "   of " +
               f->values["open"] + " " + f->values["side"];
    };
    std::shared_ptr<LedgerFormState> s = shared;
    // Replaces the bills with every grid row, blank names included, and clears the automatic flag
    // so the acceptance keeps them. Due dates are read relative to the working date.
    grid->on_accept = [s, signed_amount](GridPopup& g) {
        s->bills.clear();
        s->automatic_bill = false;
        const int32_t today = s->app->books.today;
        for (GridPopup::Row& r : g.rows) {
            BillAlloc bill;
            bill.kind = "New Ref";
            bill.name = r["name"];
            const std::string& due = r["due"];
            bill.due = parse_date_text(due.data(), due.size(), today);
            bill.amount = signed_amount(r);
            s->bills.push_back(bill);
        }
    };
    app.push(std::move(grid));
}
