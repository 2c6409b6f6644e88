/*
 * Builds, compares and words the facts a screen keeps of the masters its figures came from. Each
 * reader turns one master at one date into an ordered list of (aspect, text) pairs; the readers
 * over dates read again at each date where a GST history can change within the given dates, and
 * fold the differences into the text. facts_now rebuilds a sheet for the masters an earlier sheet
 * names. changed_facts and deleted_facts pair the two sheets master by master, matching by id and
 * then by name, and compare aspects by position, so every reader must keep its aspects in one
 * fixed order. changed_facts_text joins the resulting clauses into one sentence.
 */
#include "core/master_facts.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>

#include "core/books.h"
#include "core/gst_rates.h"
#include "core/text_fold.h"

namespace {

// Four decimals and a percent sign, so 18 reads "18.0000 %". Being text, a rate compares equal
// across readings whenever it agrees to four places.
std::string rate_text(double rate) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4f %%", rate);
    return buf;
}

std::string yes_no(bool on) { return on ? "yes" : "no"; }

// The dates of `dates` (ascending) on which a value kept in the history texts may differ from
// the date before's: the first, and the first on or after each row's start. Between two of
// them every date reads the same row of every history.
std::vector<int32_t> turning_dates(const std::vector<int32_t>& dates, std::initializer_list<const std::string*> histories) {
    std::vector<int32_t> out;
    // With no dates there is no range to split, so the one reading is taken at date 0.
    if (dates.empty()) return {0};
    out.push_back(dates.front());
    for (const std::string* history : histories)
        for (const GstHistRow& row : parse_gst_hist(*history)) {
            // lower_bound needs `dates` ascending and gives the first date that the row already
            // covers. Example: dates {100, 105, 110} with rows from 50, 103 and 200 give 100, 105
            // and nothing, so out becomes {100, 105}.
            const auto at = std::lower_bound(dates.begin(), dates.end(), row.from);
            if (at != dates.end()) out.push_back(*at);
        }
    // Rows of several histories can land on the same date, or on the first date. Sorting and
    // dropping repeats leaves each turning date once, in order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

MasterFacts facts_over(const std::vector<int32_t>& turning, const std::function<MasterFacts(int32_t)>& at) {
    MasterFacts f = at(turning.front());
    std::vector<std::string> last;
    for (const auto& aspect : f.aspects) last.push_back(aspect.second);
    for (size_t i = 1; i < turning.size(); ++i) {
        const MasterFacts then = at(turning[i]);
        for (size_t j = 0; j < last.size() && j < then.aspects.size(); ++j) {
            if (then.aspects[j].second == last[j]) continue;
            last[j] = then.aspects[j].second;
            f.aspects[j].second += "; from " + std::to_string(turning[i]) + " " + last[j];
        }
    }
    return f;
}

// The master of `after` that is `b`: the one of its id, else the one of its name.
const MasterFacts* same_master(const MasterFacts& b, const FactSheet& after) {
    // Id comes first, so a renamed master is still the same one. The case-folded name match
    // catches a master deleted and made again under its old name, whose id is new.
    for (const MasterFacts& x : after)
        if (x.kind == b.kind && x.id == b.id) return &x;
    for (const MasterFacts& x : after)
        if (x.kind == b.kind && lower(x.name) == lower(b.name)) return &x;
    return nullptr;
}

}  // namespace

MasterFacts company_facts(Books& books, int32_t date) {
    // The company carries id 0 and a fixed name. Of its aspects only the registration type is read
    // at the date.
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
    // The group by id: a group renamed is still where the ledger stands.
    f.aspects = {{"group", std::to_string(l.grp)},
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
    // When the books no longer hold the unit, the unit aspect is left empty rather than failing.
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

MasterFacts company_facts_over(Books& books, const std::vector<int32_t>& dates) {
    // Only the registration history sets the turning dates. An aspect that changes by date for any
    // other reason is read only at those dates.
    return facts_over(turning_dates(dates, {&books.info.gst_reg_hist}),
                      [&books](int32_t date) { return company_facts(books, date); });
}

MasterFacts ledger_facts_over(const Books& books, const Ledger& ledger, const std::vector<int32_t>& dates) {
    return facts_over(turning_dates(dates, {&ledger.gst_hist}),
                      [&](int32_t date) { return ledger_facts(books, ledger, date); });
}

MasterFacts item_facts_over(const Books& books, const StockItem& item, const std::vector<int32_t>& dates) {
    return facts_over(turning_dates(dates, {&item.gst_hist}), [&](int32_t date) { return item_facts(books, item, date); });
}

// Walks `before` in order, so the new sheet keeps its order. Voucher types and godowns are read
// once, not over dates, and a kind not named here is dropped. Because add_facts skips a master
// already added, two entries that lead to one master (one by id, one by name) leave a single
// entry.
FactSheet facts_now(Books& books, const FactSheet& before, const std::vector<int32_t>& dates) {
    FactSheet now;
    for (const MasterFacts& b : before) {
        if (b.kind == "company") {
            add_facts(now, company_facts_over(books, dates));
        } else if (b.kind == "vtype") {
            const VoucherType* t = books.vtype_by_id(b.id);
            if (!t) t = books.vtype_by_name(b.name);
            if (t) add_facts(now, vtype_facts(*t));
        } else if (b.kind == "ledger") {
            const Ledger* l = books.ledger_by_id(b.id);
            if (!l) l = books.ledger_by_name(b.name);
            if (l) add_facts(now, ledger_facts_over(books, *l, dates));
        } else if (b.kind == "item") {
            const StockItem* it = books.item_by_id(b.id);
            if (!it) it = books.item_by_name(b.name);
            if (it) add_facts(now, item_facts_over(books, *it, dates));
        } else if (b.kind == "godown") {
            const Godown* g = books.godown_by_id(b.id);
            if (!g) g = books.godown_by_name(b.name);
            if (g) add_facts(now, godown_facts(*g));
        }
    }
    return now;
}

MasterFacts godown_facts(const Godown& g) { return MasterFacts{"godown", g.id, g.name, {}}; }

// Kind and id decide sameness, and the first one added wins.
void add_facts(FactSheet& sheet, MasterFacts facts) {
    for (const MasterFacts& f : sheet)
        if (f.kind == facts.kind && f.id == facts.id) return;
    sheet.push_back(std::move(facts));
}

std::string possessive(const std::string& name) {
    // Only a trailing s or S drops the second s. An empty name gives "'s".
    if (!name.empty() && (name.back() == 's' || name.back() == 'S')) return name + "'";
    return name + "'s";
}

// Resets *lost first, so the flag reflects only this call. A master found by name under another id
// is reported as made again, and its aspects are not compared. Otherwise the names of aspects
// whose (what, value) pairs differ are gathered by position, joined as "A, B and C", and followed
// by "was" or "were" by count. The clause uses the name in `after`, so a renamed master is called
// what it is now.
std::vector<std::string> changed_facts(const FactSheet& before, const FactSheet& after, bool* lost) {
    std::vector<std::string> out;
    if (lost) *lost = false;
    for (const MasterFacts& b : before) {
        const MasterFacts* a = same_master(b, after);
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

std::vector<std::string> deleted_facts(const FactSheet& before, const FactSheet& after,
                                       const std::vector<MasterRename>& renames) {
    static const std::pair<const char*, const char*> words[] = {
        {"ledger", "ledger"}, {"item", "stock item"}, {"vtype", "voucher type"}, {"godown", "godown"}};
    std::vector<std::string> out;
    for (const MasterFacts& b : before) {
        if (same_master(b, after)) continue;
        // An unknown kind keeps its own text as the word. `kind` starts as ledger only to have a
        // value, and it is used only when master_kind_of converts b.kind.
        std::string word = b.kind;
        MasterKind kind = MasterKind::ledger;
        std::string name = b.name;
        for (const auto& [k, w] : words)
            if (b.kind == k) word = w;
        if (master_kind_of(b.kind, kind))
            if (std::string last = name_deleted_elsewhere(renames, kind, b.id); !last.empty()) name = last;
        out.push_back(word + " '" + name + "' was deleted");
    }
    return out;
}

std::string changed_facts_text(const std::vector<std::string>& clauses) {
    std::string s;
    for (size_t i = 0; i < clauses.size(); ++i)
        s += (i == 0 ? "" : i + 1 == clauses.size() ? " and " : ", ") + clauses[i];
    if (s.empty()) return s;
    // Only an ASCII lowercase first letter is raised. Example: {"x was changed", "y"} gives "X was
    // changed and y".
    if (s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}
