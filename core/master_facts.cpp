#include "core/master_facts.h"

#include <cstdio>

#include "core/books.h"
#include "core/text_fold.h"

namespace {

std::string rate_text(double rate) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4f %%", rate);
    return buf;
}

std::string yes_no(bool on) { return on ? "yes" : "no"; }

}  // namespace

MasterFacts company_facts(Books& books, int32_t date) {
    MasterFacts f{"company", 0, "the company", {}};
    f.aspects = {{"state", books.info.state},
                 {"registration type", books.reg_type(date)},
                 {"GSTIN", books.info.gstin},
                 {"composition rate", rate_text(books.info.gst_comp_rate)},
                 {"GST switch", yes_no(feature_on(books, "gst"))},
                 {"reverse charge switch", yes_no(feature_on(books, "rcm"))}};
    return f;
}

MasterFacts ledger_facts(const Books& books, const Ledger& l, int32_t date) {
    MasterFacts f{"ledger", l.id, l.name, {}};
    const Group* g = books.group_by_id(l.grp);
    f.aspects = {{"group", g ? g->name : std::string()},
                 {"state", l.state},
                 {"registration type", books.ledger_reg_type(l, date)},
                 {"GSTIN", books.ledger_gstin(l, date)},
                 {"type of duty", l.duty_head},
                 {"rate of duty", rate_text(l.duty_rate)},
                 {"GST applicability", yes_no(l.gst_applicable)},
                 {"GST rate", rate_text(books.ledger_gst_rate(l, date))},
                 {"HSN/SAC", books.ledger_hsn(l, date)},
                 {"cess", l.cess_type + " " + rate_text(l.cess_unit)},
                 {"rounding", yes_no(l.roundoff)},
                 {"pay head type", l.payhead_type},
                 {"payable ledger", books.ledger_name(l.payhead_payable)}};
    return f;
}

MasterFacts item_facts(const Books& books, const StockItem& it, int32_t date) {
    MasterFacts f{"item", it.id, it.name, {}};
    const Unit* u = books.unit_by_id(it.unit);
    f.aspects = {{"GST rate", rate_text(books.item_gst_rate(it, date))},
                 {"HSN/SAC", books.item_hsn(it, date)},
                 {"unit", u ? u->symbol + " " + std::to_string(u->decimals) : std::string()},
                 {"cess rate", rate_text(it.cess_rate) + " " + rate_text(it.cess_qty)},
                 {"GST applicability", yes_no(it.gst_app)},
                 {"type of supply", it.kind}};
    return f;
}

MasterFacts vtype_facts(const VoucherType& t) {
    MasterFacts f{"vtype", t.id, t.name, {}};
    f.aspects = {{"invoice mode", t.inv_mode},
                 {"tax ledgers", t.tax_cgst + "|" + t.tax_sgst + "|" + t.tax_igst + "|" + t.tax_round}};
    return f;
}

void add_facts(FactSheet& sheet, MasterFacts facts) {
    for (const MasterFacts& f : sheet)
        if (f.kind == facts.kind && f.id == facts.id) return;
    sheet.push_back(std::move(facts));
}

std::string possessive(const std::string& name) {
    if (!name.empty() && (name.back() == 's' || name.back() == 'S')) return name + "'";
    return name + "'s";
}

std::vector<std::string> changed_facts(const FactSheet& before, const FactSheet& after, bool* lost) {
    std::vector<std::string> out;
    if (lost) *lost = false;
    for (const MasterFacts& b : before) {
        const MasterFacts* a = nullptr;
        for (const MasterFacts& x : after)
            if (x.kind == b.kind && x.id == b.id) a = &x;
        for (const MasterFacts& x : after)
            if (!a && x.kind == b.kind && lower(x.name) == lower(b.name)) a = &x;
        if (!a) {
            if (lost) *lost = true;
            continue;
        }
        if (a->id != b.id) {
            out.push_back(b.name + " was deleted and made again");
            continue;
        }
        std::vector<std::string> what;
        for (size_t i = 0; i < b.aspects.size() && i < a->aspects.size(); ++i)
            if (b.aspects[i] != a->aspects[i]) what.push_back(b.aspects[i].first);
        if (what.empty()) continue;
        std::string clause = possessive(a->name) + " ";
        for (size_t i = 0; i < what.size(); ++i)
            clause += (i == 0 ? "" : i + 1 == what.size() ? " and " : ", ") + what[i];
        out.push_back(clause + (what.size() == 1 ? " was changed" : " were changed"));
    }
    return out;
}

std::string changed_facts_text(const std::vector<std::string>& clauses) {
    std::string s;
    for (size_t i = 0; i < clauses.size(); ++i)
        s += (i == 0 ? "" : i + 1 == clauses.size() ? " and " : ", ") + clauses[i];
    if (s.empty()) return s;
    if (s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}
