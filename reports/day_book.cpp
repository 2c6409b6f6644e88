#include "reports/day_book.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "reports/report_lines.h"

namespace {

// The register rows of the period for a type name: that one type when it is named apart from
// its base, else every type whose base is the text.
std::vector<RegisterRow> rows_for_type(Books& books, const RQuery& q, int64_t ledger, bool texts) {
    std::string base;
    int64_t vtype = 0;
    if (!q.text.empty()) {
        const VoucherType* t = books.vtype_by_name(q.text);
        if (t && t->name != t->base) {
            vtype = t->id;
        } else {
            base = q.text;
        }
    }
    return books.voucher_register(q.from, q.to, base, ledger, vtype, texts);
}

// Takes a column out of the part: head, weight, letter, and the cell (and colour letter) of
// every line that has one.
void remove_column(RPart& part, size_t column) {
    if (column < part.heads.size()) part.heads.erase(part.heads.begin() + static_cast<long>(column));
    if (column < part.weights.size()) part.weights.erase(part.weights.begin() + static_cast<long>(column));
    if (column < part.align.size()) part.align.erase(column, 1);
    auto cut = [column](RLine& line) {
        if (column < line.cells.size()) line.cells.erase(line.cells.begin() + static_cast<long>(column));
        if (column < line.colours.size()) line.colours.erase(column, 1);
    };
    for (RLine& l : part.rows) cut(l);
    if (part.has_total) cut(part.total);
}

std::string item_name(const Books& books, int64_t item) {
    const StockItem* it = books.item_by_id(item);
    return it ? it->name : std::string();
}

RLine detail_line(std::string text, std::string debit, std::string credit, bool italic) {
    RLine l({"", "    " + std::move(text), "", "", std::move(debit), std::move(credit)}, 1, false, "");
    l.italic = italic;
    return l;
}

struct RunningBalance {
    size_t row = 0;
    int64_t balance = 0;
};

}  // namespace

std::string item_hsn_text(const DetailContext& c, int64_t item) {
    if (!c.query.det_hsn) return "";
    const StockItem* it = c.books.item_by_id(item);
    if (!it) return "";
    const double rate = c.books.item_gst_rate(*it, c.voucher.date);
    return "   HSN " + c.books.item_hsn(*it, c.voucher.date) + " @ " + (rate == 0 ? std::string() : qty_text(rate, "")) +
           "%";
}

void inv_detail_line(const InvDetailContext& c, const InvLine& line) {
    const std::string rate = line.rate == 0 ? std::string() : money_text(to_paise(line.rate), true);
    const std::string text = item_name(c.books, line.item) + "   " +
                             grouped_qty_text(line.qty, c.books.item_unit_symbol(line.item)) + " @ " + rate + "  = " +
                             money_text(line.amount, true) + item_hsn_text(c.detail, line.item);
    c.part.rows.push_back(detail_line(text, "", "", true));
}

namespace {

// The Day Book's table without its rows.
RTable day_book_frame(Books& books, const RQuery& q) {
    RTable t;
    t.title = q.text.empty() ? "Day Book" : q.text + " Register";
    t.subtitle = period_subtitle(books.info.name, q);
    t.parts.emplace_back(std::vector<std::string>{"Date", "Particulars", "Vch Type", "Vch No.", "Debit Amount",
                                                  "Credit Amount"},
                         std::vector<int32_t>{2, 6, 2, 2, 2, 2}, "lllrrr");
    return t;
}

// A voucher's line in the Day Book.
RLine day_book_line(const RegisterRow& r) {
    std::string particulars = r.particulars;
    if (r.optional) particulars += "  [Optional]";
    if (r.postdated) particulars += "  [Post-dated]";
    RLine line({date_text(r.date), particulars, r.type, r.number, money_text(r.debit, true), money_text(r.credit, true)},
               0, false, drill_key("voucher", r.id));
    line.italic = r.optional || r.postdated || r.cancelled;
    return line;
}

// Every voucher of the period, a line each, read a page at a time.
class DayBookWindow : public ListWindow {
public:
    DayBookWindow(Books& books, const RQuery& q)
        : ListWindow(day_book_frame(books, q), books.voucher_count(q.from, q.to)), books_(books), from_(q.from),
          to_(q.to) {}

protected:
    std::vector<ListRow> read(const ListRow* key, bool backwards, int64_t skip, int64_t n) override {
        RegisterPage page;
        page.keyed = key != nullptr;
        if (key) {
            page.date = key->date;
            page.id = key->id;
        }
        page.backwards = backwards;
        page.skip = skip;
        page.limit = n;
        std::vector<ListRow> out;
        for (const RegisterRow& r : books_.voucher_register_page(from_, to_, page))
            out.push_back({r.date, r.id, 0, day_book_line(r)});
        return out;
    }

private:
    Books& books_;
    int32_t from_, to_;
};

}  // namespace

std::unique_ptr<ListWindow> day_book_window(Books& books, const RQuery& q) {
    // Only the plain Day Book is a line per voucher with nothing carried from line to line.
    if (!q.text.empty() || q.id != 0 || q.detailed || q.narr || q.invdet || !q.arg.empty()) return nullptr;
    return std::make_unique<DayBookWindow>(books, q);
}

RTable day_book(Books& books, const RQuery& q) {
    RTable t = day_book_frame(books, q);
    RPart part = std::move(t.parts.back());
    t.parts.clear();

    // Which detail lines follow a voucher (the narration depends on narr alone).
    const bool ledger_lines = q.detailed && q.det != 2;
    const bool free_ledger_form = q.detailed && q.det == 0;
    const bool entry_detail = q.detailed ? (q.det != 1 || q.invdet) : q.invdet;
    const bool free_detail_form = q.detailed ? (q.det == 2 || (q.det == 1 && q.invdet)) : q.invdet;
    const bool load = q.detailed || q.narr || q.invdet;

    int64_t debit_total = 0, credit_total = 0;
    std::vector<RunningBalance> running;
    for (const RegisterRow& r : rows_for_type(books, q, q.id, true)) {
        if (!q.arg.empty() && !contains_ci(r.particulars + " " + r.type + " " + r.number, q.arg)) continue;
        RLine line = day_book_line(r);
        if (!r.optional && !r.cancelled) {
            debit_total += r.debit;
            credit_total += r.credit;
        }
        running.push_back({part.rows.size(), debit_total - credit_total});
        part.rows.push_back(std::move(line));
        if (!load) continue;

        const Voucher v = books.load_voucher(r.id);
        const DetailContext detail{q, books, v};
        const InvDetailContext inv{books, detail, part};
        if (ledger_lines) {
            for (const LedgerEntry& e : v.entries)
                part.rows.push_back(detail_line(books.ledger_name(e.ledger), e.amount > 0 ? money_text(e.amount, true) : "",
                                                e.amount < 0 ? money_text(-e.amount, true) : "", false));
        }
        if (free_ledger_form) {
            for (const InvLine& l : v.inv)
                part.rows.push_back(detail_line(item_name(books, l.item) + "  " +
                                                    grouped_qty_text(l.qty, books.item_unit_symbol(l.item)) +
                                                    item_hsn_text(detail, l.item),
                                                "", money_text(l.amount, true), false));
        }
        if (entry_detail) {
            for (const LedgerEntry& e : v.entries)
                for (const InvLine& l : e.inv) inv_detail_line(inv, l);
        }
        if (free_detail_form) {
            for (const InvLine& l : v.inv) inv_detail_line(inv, l);
        }
        if (q.narr && !v.narration.empty()) part.rows.push_back(detail_line(v.narration, "", "", true));
    }
    // Each voucher shows one ledger's amount, on whichever side that ledger stands: a sum of the
    // columns adds one side of some vouchers and the other of the rest, which reads as books out
    // of balance. Only a register whose vouchers all stand on one side adds like with like and
    // gets a total; the Day Book and mixed registers get none, on screen and in every export.
    const RLine total({"", "Total", "", "", money_text(debit_total, true), money_text(credit_total, true)});

    if (!q.text.empty()) {
        bool any_debit = false, any_credit = false;
        for (const RLine& l : part.rows) {
            if (l.level != 0 || l.cells.size() <= 5) continue;
            any_debit = any_debit || !trim(l.cells[4]).empty();
            any_credit = any_credit || !trim(l.cells[5]).empty();
        }
        const bool both = !(any_debit != any_credit);
        if (!both) {
            part.set_total(total.cells);
            remove_column(part, any_debit ? 5 : 4);
            part.heads[4] = "Amount";
        }
        if (q.running) {
            part.heads.push_back("Running Total");
            part.weights.push_back(2);
            part.align.push_back('r');
            for (RLine& l : part.rows) l.cells.emplace_back();
            part.total.cells.emplace_back();
            for (const RunningBalance& b : running) {
                part.rows[b.row].cells.back() =
                    both ? amount_text(b.balance)
                         : money_text(b.balance < 0 ? -b.balance : b.balance, false);
            }
        }
    }
    t.parts.push_back(std::move(part));
    return t;
}

RTable vtype_register(Books& books, const RQuery& q) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    RTable t;
    t.title = q.text + " Register";
    t.subtitle = period_subtitle(books.info.name, q);
    RPart part({"Month", "Debit", "Credit", "Vouchers", "Running Total"}, {4, 2, 2, 1, 2}, "lrrrr");

    int64_t cum_debit = 0, cum_credit = 0;
    int64_t total_count = 0;
    for (int32_t start = q.from; start <= q.to; start = add_days(month_end(start), 1)) {
        const int32_t end = std::min(q.to, month_end(start));
        int64_t debit = 0, credit = 0, count = 0;
        // One month at a time, amounts only: a small list per month instead of the year's.
        RQuery one = q;
        one.from = start;
        one.to = end;
        for (const RegisterRow& r : rows_for_type(books, one, 0, false)) {
            if (r.optional || r.cancelled) continue;
            ++count;
            debit += r.debit;
            credit += r.credit;
        }
        cum_debit += debit;
        cum_credit += credit;
        total_count += count;
        const int month = (start / 100) % 100;
        const std::string label =
            std::string(month >= 1 && month <= 12 ? kMonths[month - 1] : "") + "-" + std::to_string((start / 10000) % 100);
        // The whole type name goes into the key: a name cut short could open another type's book.
        const std::string key = "daybook:0:" + std::to_string(start) + ":" + std::to_string(end) + ":" + q.text;
        part.rows.emplace_back(std::vector<std::string>{label, money_text(debit, true), money_text(credit, true),
                                                        count ? std::to_string(count) : "",
                                                        amount_text(cum_debit - cum_credit)},
                               0, false, key);
        if (month_end(start) >= q.to) break;  // the last month; also keeps the far end of the calendar safe
    }
    part.set_total({"Grand Total", money_text(cum_debit, true), money_text(cum_credit, true),
                    std::to_string(total_count), ""});

    if ((cum_debit == 0) != (cum_credit == 0)) {
        remove_column(part, cum_debit == 0 ? 1 : 2);
        part.heads[1] = "Amount";
        for (RLine& l : part.rows) {
            std::string& last = l.cells.back();
            if (last.size() >= 4 && (last.ends_with(" Dr") || last.ends_with(" Cr"))) last.resize(last.size() - 3);
        }
    }
    if (!q.running) remove_column(part, part.heads.size() - 1);
    t.parts.push_back(std::move(part));
    return t;
}
