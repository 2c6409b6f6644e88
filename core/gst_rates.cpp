#include "core/gst_rates.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"

namespace {

// The leading integer of the text as atoi reads it (blanks, a sign, digits; 0 when there is
// none), but held to the range of int instead of overflowing.
int leading_int(const std::string& text) {
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The leading decimal number of the text as atof reads it; 0 when there is none.
double leading_number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }


bool negative_against(int sign, int64_t amount) { return sign > 0 ? amount < 0 : amount > 0; }

bool is_split_head(const std::string& head) { return head == "CGST" || head == "SGST/UTGST" || head == "SGST"; }

// A purchase (or its debit note) from a supplier without a registration: such a supplier
// charges no tax and its bill gives no input credit; tax arises only under reverse charge.
bool from_unregistered_supplier(const Books& b, const Voucher& v) {
    const Ledger* p = b.ledger_by_id(v.party);
    const VoucherType* t = b.vtype_by_id(v.vtype);
    if (!p || !t || (t->base != "Purchase" && t->base != "Debit Note")) return false;
    const std::string reg = b.ledger_reg_type(*p, v.date);
    return reg == "Unregistered" || reg == "Consumer";
}

}  // namespace

bool gst_rate_allowed(double rate) { return rate >= 0 && rate <= 100; }

std::string gst_rate_out_of_range(const std::string& what, const std::string& shown) {
    return what + " '" + shown + "' is not between 0 and 100";
}

std::string gst_rate_refusal(std::string_view text, const std::string& field) {
    const std::string t = trim(std::string(text));
    if (t.empty()) return "";
    double rate = 0;
    if (!typed_number(t, &rate)) return field + ": '" + t + "' is not a number";
    return gst_rate_allowed(rate) ? "" : gst_rate_out_of_range(field + ":", t);
}

double field_gst_rate(std::string_view text, const std::string& field) {
    if (const std::string refusal = gst_rate_refusal(text, field); !refusal.empty()) throw std::runtime_error(refusal);
    return typed_number_or_zero(trim(std::string(text)));
}

std::vector<GstHistRow> parse_gst_hist(const std::string& text) {
    std::vector<GstHistRow> rows;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            std::string piece = text.substr(start, end - start);
            GstHistRow row;
            size_t f = 0;
            bool first = true;
            while (true) {
                size_t bar = piece.find('|', f);
                std::string field = piece.substr(f, bar == std::string::npos ? std::string::npos : bar - f);
                if (first)
                    row.from = leading_int(field);
                else
                    row.fields.push_back(std::move(field));
                first = false;
                if (bar == std::string::npos) break;
                f = bar + 1;
            }
            rows.push_back(std::move(row));
        }
        start = end + 1;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GstHistRow& a, const GstHistRow& b) { return a.from < b.from; });
    return rows;
}

std::string gst_hist_value(const std::string& text, int32_t date, int column, const std::string& fallback) {
    if (text.empty() || column < 0) return fallback;
    std::vector<GstHistRow> rows = parse_gst_hist(text);
    if (rows.empty()) return fallback;
    // The earliest row also covers the time before its own date.
    size_t in_force = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].from <= date) in_force = i;
    const auto& fields = rows[in_force].fields;
    if (static_cast<size_t>(column) < fields.size()) return fields[column];
    return fallback;
}

namespace {

// A master's rate on a date: from its history when it has one, else its own rate as the master
// shows it (to three decimals) and reads it back. A whole rate, the usual case, is written as its
// digits and read back unchanged, so it skips the text.
double rate_in_force(const std::string& hist, int32_t date, double rate) {
    if (!hist.empty()) return leading_number(gst_hist_value(hist, date, 0, qty_text(rate, "")));
    if (rate == 0) return 0;
    const double whole = std::round(rate);
    if (std::fabs(rate - whole) < 1e-9 && std::fabs(whole) < 9e18) return whole;
    return leading_number(qty_text(rate, ""));
}

}  // namespace

double Books::item_gst_rate(const StockItem& item, int32_t date) const {
    if (!item.gst_app) return 0;
    return rate_in_force(item.gst_hist, date, item.gst_rate);
}

std::string Books::item_hsn(const StockItem& item, int32_t date) const {
    return gst_hist_value(item.gst_hist, date, 1, item.hsn);
}

double Books::ledger_gst_rate(const Ledger& ledger, int32_t date) const {
    return rate_in_force(ledger.gst_hist, date, ledger.gst_rate);
}

double Books::line_gst_rate(const InvLine& line, const Ledger* ledger, int32_t date) const {
    const StockItem* item = item_by_id(line.item);
    const double rate = item ? item_gst_rate(*item, date) : 0;
    return rate == 0 && ledger ? ledger_gst_rate(*ledger, date) : rate;
}

std::string Books::ledger_hsn(const Ledger& ledger, int32_t date) const {
    return gst_hist_value(ledger.gst_hist, date, 1, ledger.hsn);
}

std::string Books::ledger_reg_type(const Ledger& ledger, int32_t date) const {
    return gst_hist_value(ledger.gst_hist, date, 2, ledger.reg_type);
}

std::string Books::ledger_gstin(const Ledger& ledger, int32_t date) const {
    return gst_hist_value(ledger.gst_hist, date, 3, ledger.gstin);
}

std::string Books::reg_type(int32_t date) const {
    std::string type =
        gst_hist_value(info.gst_reg_hist, date, 0, info.gst_reg_type.empty() ? "Regular" : info.gst_reg_type);
    return type.empty() ? "Regular" : type;
}

bool Books::is_interstate(int64_t party) const {
    const Ledger* p = ledger_by_id(party);
    if (!p) return false;
    if (!p->state.empty()) return !equals_ci(p->state, info.state);
    if (p->gstin.size() < 2 || info.gstin.size() < 2) return false;
    return p->gstin.compare(0, 2, info.gstin, 0, 2) != 0;
}

namespace {

// The shares of the tax ledger at the lines' rates on rate_date, whoever pays the tax.
std::vector<TaxShare> shares_at_rates(const Books& books, const Voucher& v, const Ledger& tax, int32_t rate_date) {
    std::vector<TaxShare> shares;
    // A supplier without a registration charges no tax (reverse charge aside: voucher_taxes
    // reports the buyer's tax with the type set aside).
    if (from_unregistered_supplier(books, v)) return shares;
    const std::string& head = tax.duty_head;
    const bool cess = head == "Cess";
    bool inter = books.is_interstate(v.party);
    if (head == "IGST" && !inter) return shares;
    if (is_split_head(head) && inter) return shares;

    auto taxable = [&](const LedgerEntry& e) -> const Ledger* {
        const Ledger* l = books.ledger_by_id(e.ledger);
        if (!l || e.ledger == v.party || !l->duty_head.empty() || l->roundoff) return nullptr;
        return l;
    };
    auto plain = [&](const LedgerEntry& e) -> const Ledger* {
        const Ledger* l = taxable(e);
        return l && e.inv.empty() && l->gst_applicable ? l : nullptr;
    };

    // The side of the goods (or else of the first plain charge) counts as positive, so lines
    // on the other side, such as returns or discounts inside an invoice, reduce the tax.
    int sign = 0;
    for (const auto& e : v.entries)
        if (!e.inv.empty()) {
            sign = e.amount < 0 ? -1 : 1;
            break;
        }
    if (sign == 0)
        for (const auto& e : v.entries)
            if (plain(e)) {
                sign = e.amount < 0 ? -1 : 1;
                break;
            }
    if (sign == 0) sign = 1;

    struct Goods {
        size_t entry;
        int line;
        double value, rate;
    };
    std::vector<Goods> goods;
    double total = 0;
    for (size_t i = 0; i < v.entries.size(); ++i) {
        const LedgerEntry& e = v.entries[i];
        if (e.inv.empty()) continue;
        const Ledger* l = taxable(e);
        if (!l) continue;
        const bool against = negative_against(sign, e.amount);
        for (size_t k = 0; k < e.inv.size(); ++k) {
            const InvLine& line = e.inv[k];
            double value = line.amount / 100.0;
            if (against) value = -value;
            const StockItem* item = books.item_by_id(line.item);
            double rate = books.line_gst_rate(line, l, rate_date);
            if (cess) {
                double on_value = 0;
                if (item && item->cess_rate > 0)
                    on_value = item->cess_rate;
                else if (tax.cess_type.empty() || tax.cess_type.find("Value") != std::string::npos)
                    on_value = tax.duty_rate;
                double per_unit = 0;
                if (item && item->cess_qty > 0)
                    per_unit = item->cess_qty;
                else if (tax.cess_type.find("Quantity") != std::string::npos)
                    per_unit = tax.cess_unit;
                rate = on_value;
                double by_qty = std::fabs(line.qty) * per_unit;
                shares.push_back({i, static_cast<int>(k), 0, value < 0 ? -by_qty : by_qty});
            }
            goods.push_back({i, static_cast<int>(k), value, rate});
            total += value;
        }
    }
    for (const Goods& g : goods) shares.push_back({g.entry, g.line, g.rate, g.value * g.rate / 100});

    // Charges without goods of their own (freight, packing): at their own rate, or else at
    // the rates of the goods in proportion to the goods' values.
    for (size_t i = 0; i < v.entries.size(); ++i) {
        const LedgerEntry& e = v.entries[i];
        const Ledger* l = plain(e);
        if (!l) continue;
        double a = (sign < 0 ? -static_cast<double>(e.amount) : static_cast<double>(e.amount)) / 100;
        double r = books.ledger_gst_rate(*l, rate_date);
        if (r > 0) {
            const double applied = cess ? tax.duty_rate : r;
            shares.push_back({i, -1, applied, applied * a / 100});
        } else if (total != 0) {
            for (const Goods& g : goods)
                shares.push_back({g.entry, g.line, g.rate, (g.value / total) * a * g.rate / 100});
        }
    }
    return shares;
}

// The shares summed, halved for CGST and SGST, rounded once; never negative.
int64_t shares_tax(const Ledger& tax, const std::vector<TaxShare>& shares) {
    double sum = 0;
    for (const TaxShare& s : shares) sum += s.tax;
    if (tax.duty_head != "IGST" && tax.duty_head != "Cess") sum = sum / 2;
    if (sum < 0) return 0;
    return to_paise(sum);
}

}  // namespace

std::vector<TaxShare> Books::tax_shares(const Voucher& v, int64_t tax_ledger, int32_t rate_date) const {
    const Ledger* tax = ledger_by_id(tax_ledger);
    if (!tax || tax->duty_head.empty() || v.rcm) return {};
    // A composition dealer charges no tax on what it sells and takes no credit for the tax on
    // what it buys: that tax is part of the purchase's cost.
    if (reg_type(v.date) == "Composition") return {};
    return shares_at_rates(*this, v, *tax, rate_date != 0 ? rate_date : v.date);
}

int64_t Books::tax_amount(const Voucher& v, int64_t tax_ledger, int32_t rate_date) const {
    const Ledger* tax = ledger_by_id(tax_ledger);
    return tax ? shares_tax(*tax, tax_shares(v, tax_ledger, rate_date)) : 0;
}

void Books::voucher_taxes(const Voucher& v, int64_t& igst, int64_t& cgst, int64_t& sgst, int32_t rate_date) const {
    igst = cgst = sgst = 0;
    const int32_t date = rate_date != 0 ? rate_date : v.date;
    Voucher plain = v;
    // Under reverse charge the tax is the buyer's whoever the supplier is: the type, which
    // only decides whether the supplier charges it, is set aside.
    if (v.rcm && from_unregistered_supplier(*this, v)) plain.vtype = 0;
    for (const auto& l : ledgers) {
        if (l.duty_head.empty()) continue;
        int64_t* sum = l.duty_head == "IGST"                                 ? &igst
                       : l.duty_head == "CGST"                               ? &cgst
                       : l.duty_head == "SGST" || l.duty_head == "SGST/UTGST" ? &sgst
                                                                              : nullptr;
        if (sum && *sum == 0) *sum = shares_tax(l, shares_at_rates(*this, plain, l, date));
    }
}

std::vector<std::pair<int32_t, int32_t>> Books::reg_periods(int32_t from, int32_t to,
                                                            const std::string& type) const {
    std::vector<int32_t> cuts;
    for (const auto& row : parse_gst_hist(info.gst_reg_hist))
        if (row.from > from && row.from <= to) cuts.push_back(row.from);
    cuts.push_back(add_days(to, 1));

    std::vector<std::pair<int32_t, int32_t>> out;
    int32_t a = from;
    for (int32_t t : cuts) {
        int32_t last = add_days(t, -1);
        if (last >= a && reg_type(a) == type) {
            if (!out.empty() && out.back().second == add_days(a, -1))
                out.back().second = last;
            else
                out.emplace_back(a, last);
        }
        a = t;
    }
    return out;
}
