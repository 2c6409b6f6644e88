#include "gst/gstr1_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "core/hsn_list.h"
#include "core/indian_states.h"
#include "core/number_text.h"
#include "core/order_in_place.h"
#include "core/paise_split.h"
#include "core/text_fold.h"
#include "gst/gst_period_data.h"
#include "platform/huge_pages.h"

namespace {

constexpr int64_t kLargeInvoice = 10'000'000;  // paise: 1,00,000.00 rupees is not large yet

// Inter-state, to a party without GSTIN, and above 1,00,000.00.
bool large_b2c(const GstVoucher& v) { return v.gstin.empty() && v.interstate && v.party_amount > kLargeInvoice; }

// A note to a party without GSTIN belongs beside the invoice it changes: in the unregistered
// notes when that invoice is a B2C (Large) one. A note that names no invoice is placed there
// only when it is large itself, which no smaller invoice could carry; the GST checks list it.
bool against_b2c_large(Books& books, const GstVoucher& note) {
    if (note.original == 0) return large_b2c(note);
    const Voucher original = books.load_voucher(note.original);
    const VoucherType* type = books.vtype_by_id(original.vtype);
    if (!type || type->base != "Sales") return false;
    const GstVoucher invoice = gst_voucher(books, original, "Sales");
    return large_b2c(invoice) &&
           std::any_of(invoice.lines.begin(), invoice.lines.end(), [](const GstLine& l) { return l.rate > 0; });
}

// Each line's share of its voucher's taxes, in paise. A voucher's tax of a head is rounded
// once, as the books round it: its lines' tax at their rates summed (CGST and SGST half of it
// each), then to paise. That amount, and the Cess ledgers' amount, are shared out over the
// lines by their tax (the cess by their value), so the lines add up to the voucher exactly and
// every table built from them adds up to the books.
struct LineTaxes {
    std::vector<int64_t> igst, cgst, sgst, cess;
};

LineTaxes line_taxes(const GstVoucher& v) {
    const size_t n = v.lines.size();
    std::vector<double> tax(n), value(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        value[i] = std::fabs(v.lines[i].value);
        tax[i] = value[i] * v.lines[i].rate / 100.0;
        sum += tax[i];
    }
    LineTaxes t;
    if (v.interstate) {
        t.igst = split_paise(to_paise(sum), tax);
        t.cgst.assign(n, 0);
        t.sgst.assign(n, 0);
    } else {
        t.cgst = split_paise(to_paise(sum / 2), tax);
        t.sgst = t.cgst;
        t.igst.assign(n, 0);
    }
    t.cess = split_paise(v.cess, value);
    return t;
}

double rupees(int64_t paise) { return static_cast<double>(paise) / 100.0; }

// The voucher's lines grouped by exact rate, ascending, with their taxes.
std::vector<GstRateLine> rate_lines(const GstVoucher& v, const LineTaxes& t) {
    struct Sums {
        double taxable = 0;
        int64_t igst = 0, cgst = 0, sgst = 0, cess = 0;
    };
    // An invoice has a rate or two: a short list searched in place, sorted at the end.
    std::vector<std::pair<double, Sums>> by_rate;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const double rate = v.lines[i].rate;
        auto at = std::find_if(by_rate.begin(), by_rate.end(), [rate](const auto& r) { return r.first == rate; });
        if (at == by_rate.end()) at = by_rate.emplace(by_rate.end(), rate, Sums{});
        Sums& r = at->second;
        r.taxable += std::fabs(v.lines[i].value);
        r.igst += t.igst[i];
        r.cgst += t.cgst[i];
        r.sgst += t.sgst[i];
        r.cess += t.cess[i];
    }
    std::sort(by_rate.begin(), by_rate.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GstRateLine> out;
    out.reserve(by_rate.size());
    for (const auto& [rate, r] : by_rate)
        out.push_back(GstRateLine{rate, r.taxable, rupees(r.igst), rupees(r.cgst), rupees(r.sgst), rupees(r.cess)});
    return out;
}

template <class Row>
void add_figures(Row& row, const GstRateLine& r, double sign) {
    row.taxable += sign * r.taxable;
    row.igst += sign * r.igst;
    row.cgst += sign * r.cgst;
    row.sgst += sign * r.sgst;
    row.cess += sign * r.cess;
}

template <class Row>
void round_figures(Row& row) {
    for (double* figure : {&row.taxable, &row.igst, &row.cgst, &row.sgst, &row.cess}) *figure = round_rupees(*figure);
}

using HsnKey = std::pair<std::string, double>;

void add_hsn_lines(const Books& books, const GstVoucher& v, const LineTaxes& t, double sign,
                   std::map<HsnKey, GstHsnRow>& rows) {
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const GstLine& line = v.lines[i];
        GstHsnRow& row = rows[{line.hsn, line.rate}];
        row.hsn = line.hsn;
        row.rate = line.rate;
        const StockItem* item = line.item != 0 ? books.item_by_id(line.item) : nullptr;
        if (row.desc.empty())
            if (const HsnEntry* e = hsn_find(trim(line.hsn))) row.desc = e->description;
        if (row.desc.empty() && item) row.desc = item->name;
        const Unit* unit = item ? books.unit_by_id(item->unit) : nullptr;
        if (unit && !unit->uqc.empty()) {
            row.uqc = unit->uqc;
        } else if (row.uqc.empty()) {
            row.uqc = line.item != 0 ? "OTH" : "NA";
        }
        row.qty += sign * line.qty;
        row.taxable += sign * std::fabs(line.value);
        row.igst += sign * rupees(t.igst[i]);
        row.cgst += sign * rupees(t.cgst[i]);
        row.sgst += sign * rupees(t.sgst[i]);
        row.cess += sign * rupees(t.cess[i]);
        row.total = row.taxable + row.igst + row.cgst + row.sgst + row.cess;
    }
}

// The documents issued: every voucher of the returns' types that is not optional, cancelled ones
// too, counted as the return's own read goes through them. Each type's numbers run by date then
// id, counted under the type of that name in the masters.
class DocumentCount {
public:
    explicit DocumentCount(Books& books) {
        for (size_t b = 0; b < std::size(kBases); ++b) {
            Stmt s(books.db, "SELECT id, name FROM vtypes WHERE base=? ORDER BY id");
            s.bind(kBases[b]);
            while (s.step()) {
                const VoucherType* type = books.vtype_by_name(column_text(s.stmt, 1));
                types_[sqlite3_column_int64(s.stmt, 0)] = {b, type ? type->id : 0};
            }
        }
    }
    void count(int64_t vtype, const std::string& number, bool cancelled) {
        const auto it = types_.find(vtype);
        if (it == types_.end()) return;
        const auto [base, group] = it->second;
        GstDocRow& doc = groups_[base][group];
        if (doc.count == 0) doc.nature = base == 0 ? "Invoices for outward supply" : kBases[base];
        if (doc.from_no.empty()) doc.from_no = number;
        doc.to_no = number;
        ++doc.count;
        if (cancelled) ++doc.cancelled;
    }
    std::vector<GstDocRow> rows() {
        std::vector<GstDocRow> out;
        for (auto& groups : groups_)
            for (auto& [id, doc] : groups) out.push_back(std::move(doc));
        return out;
    }

private:
    static constexpr const char* kBases[] = {"Sales", "Credit Note", "Debit Note"};
    std::unordered_map<int64_t, std::pair<size_t, int64_t>> types_;  // type -> its base, its group
    std::map<int64_t, GstDocRow> groups_[std::size(kBases)];
};

// One party's invoices: by date, then number byte by byte.
bool party_row_order(const GstInvoice& a, const GstInvoice& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.number < b.number;
}

// The lists in gstr1_row_order's order. The parties are ranked once by their lowered names, so
// the sort compares numbers, and the invoices are moved into place within the list.
void sort_rows(std::vector<GstInvoice>& list) {
    const size_t n = list.size();
    std::unordered_map<std::string_view, uint32_t> party_ids;
    std::vector<std::string> lowered;
    std::vector<uint32_t> party_of(n);
    for (size_t i = 0; i < n; ++i) {
        const auto [it, fresh] = party_ids.try_emplace(list[i].party, static_cast<uint32_t>(lowered.size()));
        if (fresh) lowered.push_back(lower(list[i].party));
        party_of[i] = it->second;
    }
    std::vector<uint32_t> by_name(lowered.size());
    for (uint32_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
    std::sort(by_name.begin(), by_name.end(), [&](uint32_t a, uint32_t b) { return lowered[a] < lowered[b]; });
    std::vector<uint32_t> rank(lowered.size());
    for (size_t k = 0; k < by_name.size(); ++k)  // names that lower alike share a rank
        rank[by_name[k]] = k > 0 && lowered[by_name[k]] == lowered[by_name[k - 1]] ? rank[by_name[k - 1]]
                                                                                : static_cast<uint32_t>(k);
    // A number's first eight bytes, as a number that orders as the bytes do: most ties of
    // party and date are settled without going to the invoice.
    auto head_of = [](const std::string& number) {
        uint64_t head = 0;
        for (size_t i = 0; i < 8; ++i)
            head = head << 8 | (i < number.size() ? static_cast<unsigned char>(number[i]) : 0u);
        return head;
    };
    struct Key {
        uint32_t party;
        int32_t date;
        uint64_t head;
        uint32_t at;
    };
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = {rank[party_of[i]], list[i].date, head_of(list[i].number), static_cast<uint32_t>(i)};
    // The place in the list breaks the last tie, which keeps the sort stable.
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.party != b.party) return a.party < b.party;
        if (a.date != b.date) return a.date < b.date;
        if (a.head != b.head) return a.head < b.head;
        if (const int c = list[a.at].number.compare(list[b.at].number); c != 0) return c < 0;
        return a.at < b.at;
    });
    std::vector<uint32_t> from(n);
    for (size_t k = 0; k < n; ++k) from[k] = keys[k].at;
    move_into_order(list, from);
}

}  // namespace

bool gstr1_row_order(const GstInvoice& a, const GstInvoice& b) {
    const std::string pa = lower(a.party), pb = lower(b.party);
    if (pa != pb) return pa < pb;
    return party_row_order(a, b);
}

int gst_note_sign(const Books& books, const std::string& vtype) {
    const VoucherType* type = books.vtype_by_name(vtype);
    return (type ? type->base : vtype) == "Debit Note" ? 1 : -1;
}

Gstr1Data gstr1_data(Books& books, int32_t from, int32_t to, std::vector<GstProblem>* checks) {
    Gstr1Data d;
    d.from = from;
    d.to = to;
    const bool zero_as_nil = books.meta("gst_zero_as", "exempt") == "nil";
    using B2csKey = std::tuple<std::string, std::string, double, std::string>;
    std::map<B2csKey, GstTextRow> b2cs;
    std::map<HsnKey, GstHsnRow> hsn_b2b, hsn_b2c;
    std::map<std::string, GstEcoRow> eco;
    std::unordered_map<std::string, std::string> pos_texts;  // a state as the return writes it

    {
        // Most of a busy year's vouchers are invoices to registered parties: room for every sale
        // of the period at once, rather than a list of tens of megabytes copied as it grows, in
        // huge pages. The sales are counted from the kept day figures, not voucher by voucher.
        d.b2b.reserve(period_voucher_estimate(books, from, to, {"Sales"}));
        prefer_huge_pages(d.b2b.data(), d.b2b.capacity() * sizeof(GstInvoice));
    }
    DocumentCount documents(books);
    // A voucher is counted as a document issued once it is read and found to be no purchase
    // return (a cancelled one has no lines left to tell, and counts).
    std::optional<std::pair<int64_t, std::string>> told;
    const NumberedVisit numbered = [&](int64_t vtype, const std::string& number, bool cancelled) {
        if (cancelled)
            documents.count(vtype, number, true);
        else
            told.emplace(vtype, number);
    };
    const auto add = [&](GstVoucher& v) {
        if (told) {
            if (!v.purchase_side) documents.count(told->first, told->second, false);
            told.reset();
        }
        // GSTR-1 holds outward supplies: a note for goods bought is the supplier's to file.
        if (v.purchase_side) return;
        const double sign = v.is_note ? gst_note_sign(books, v.vtype) : 1;
        const bool registered = !v.gstin.empty();
        GstInvoice inv;
        inv.id = v.id;
        inv.gstin = v.gstin;
        inv.party = std::move(v.party);
        inv.number = std::move(v.number);
        auto pos = pos_texts.find(v.pos_state);
        if (pos == pos_texts.end()) pos = pos_texts.emplace(v.pos_state, state_with_code(v.pos_state)).first;
        inv.pos = pos->second;
        inv.note_type = sign > 0 && v.is_note ? "D" : "C";
        inv.eco_gstin = v.eco_gstin;
        inv.date = v.date;
        inv.value = static_cast<double>(v.party_amount) / 100.0;
        inv.rcm = v.rcm;
        inv.interstate = v.interstate;
        // Supplies outside GST have their own column of table 8 and no rate, tax or HSN row.
        const int place = (registered ? 0 : 2) + (v.interstate ? 0 : 1);
        // Most vouchers have none: the partition, which takes a buffer of its own, only for those that do.
        if (std::any_of(v.lines.begin(), v.lines.end(), [](const GstLine& l) { return l.non_gst; })) {
            const auto outside = std::stable_partition(v.lines.begin(), v.lines.end(),
                                                       [](const GstLine& l) { return !l.non_gst; });
            for (auto line = outside; line != v.lines.end(); ++line)
                d.non_gst[place] += sign * std::fabs(line->value);
            v.lines.erase(outside, v.lines.end());
        }
        const LineTaxes taxes = line_taxes(v);
        inv.rates = rate_lines(v, taxes);

        if (!v.eco_gstin.empty()) {
            GstEcoRow& row = eco[v.eco_gstin];
            row.gstin = v.eco_gstin;
            for (const GstRateLine& r : inv.rates) add_figures(row, r, sign);
        }
        for (const GstRateLine& r : inv.rates) {
            if (r.rate != 0 || r.taxable == 0) continue;
            (zero_as_nil ? d.nil : d.exempt)[place] += sign * r.taxable;
        }
        const bool all_zero =
            std::none_of(inv.rates.begin(), inv.rates.end(), [](const GstRateLine& r) { return r.rate > 0; });
        const bool large = large_b2c(v);
        add_hsn_lines(books, v, taxes, sign, registered ? hsn_b2b : hsn_b2c);
        // An invoice listed on its own shows its figures rounded, once, from their unrounded
        // sums, which the tables added above took as they were; rounded here while at hand.
        const auto keep = [&inv](std::vector<GstInvoice>& into) {
            for (GstRateLine& r : inv.rates) round_figures(r);
            into.push_back(std::move(inv));
        };
        if (registered) {
            if (v.is_note) keep(d.cdnr);
            else if (!all_zero) keep(d.b2b);
            return;
        }
        if (v.is_note ? against_b2c_large(books, v) : large) {
            if (v.is_note) keep(d.cdnur);
            else if (!all_zero) keep(d.b2cl);
            return;
        }
        const std::string supply = v.interstate ? "INTER" : "INTRA";
        for (const GstRateLine& r : inv.rates) {
            if (r.rate <= 0) continue;
            GstTextRow& row = b2cs[{supply, inv.pos, r.rate, v.eco_gstin}];
            row.supply = supply;
            row.pos = inv.pos;
            row.rate = r.rate;
            row.eco_gstin = v.eco_gstin;
            add_figures(row, r, sign);
        }
    };
    // The GST checks, when asked for, ride on the same reading.
    each_gst_voucher_checked(
        books, from, to, {"Sales", "Credit Note", "Debit Note"}, [&](const std::string&, GstVoucher& v) { add(v); },
        &numbered, checks);

    d.docs = documents.rows();
    // The taxes are whole paise already; the taxable values are rounded, once, from their
    // unrounded sums (the invoices' as they were listed), so the reports and files only add and
    // write what they show.
    for (auto* list : {&d.b2b, &d.b2cl, &d.cdnr, &d.cdnur}) sort_rows(*list);
    for (auto& [key, row] : b2cs) {
        round_figures(row);
        if (row.taxable == 0) continue;
        row.type = row.eco_gstin.empty() ? "OE" : "E";
        d.b2cs.push_back(row);
    }
    for (auto* rows : {&hsn_b2b, &hsn_b2c})
        for (auto& [key, row] : *rows) {
            round_figures(row);
            row.total = row.taxable + row.igst + row.cgst + row.sgst + row.cess;
            (rows == &hsn_b2b ? d.hsn_b2b : d.hsn_b2c).push_back(row);
        }
    for (auto& [gstin, row] : eco) {
        for (const Ledger& l : books.ledgers)
            if (trim(l.gstin) == gstin) row.name = l.name;
        round_figures(row);
        d.supeco.push_back(row);
    }
    for (auto* figures : {&d.nil, &d.exempt, &d.non_gst})
        for (double& figure : *figures) figure = round_rupees(figure);
    return d;
}
