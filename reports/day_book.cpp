#include "reports/day_book.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/register_day_totals.h"
#include "core/stock_journal_lines.h"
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
        if (line.figures_cell > static_cast<int32_t>(column)) --line.figures_cell;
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

// An item's detail line: its name, then its figures, which stay whole on screen.
RLine item_detail_line(const std::string& name, const std::string& figures, std::string debit, std::string credit,
                       bool italic) {
    RLine l = detail_line(name + figures, std::move(debit), std::move(credit), italic);
    l.figures_cell = 1;
    l.figures_at = l.cells[1].size() - figures.size();
    return l;
}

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
    const std::string figures = "   " + grouped_qty_text(line.qty, c.books.item_unit_symbol(line.item)) + " @ " + rate +
                                "  = " + money_text(line.amount, true) + stock_role_mark(line.role) +
                                item_hsn_text(c.detail, line.item);
    c.part.rows.push_back(item_detail_line(item_name(c.books, line.item), figures, "", "", true));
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

// Which lines follow a voucher (the narration depends on narr alone).
struct DetailLines {
    bool ledger = false, free_ledger_form = false, entry_detail = false, free_detail_form = false, narr = false;
    bool load = false;

    explicit DetailLines(const RQuery& q)
        : ledger(q.detailed && q.det != 2), free_ledger_form(q.detailed && q.det == 0),
          entry_detail(q.detailed ? (q.det != 1 || q.invdet) : q.invdet),
          free_detail_form(q.detailed ? (q.det == 2 || (q.det == 1 && q.invdet)) : q.invdet), narr(q.narr),
          load(q.detailed || q.narr || q.invdet) {}

    // The lines a voucher (or a day's vouchers) takes, its own line(s) included.
    template <class Figures>
    int64_t lines_of(const Figures& f, int64_t vouchers) const {
        const int64_t free = f.lines - f.entry_lines;
        return vouchers + (ledger ? f.entries : 0) + (free_ledger_form ? free : 0) + (entry_detail ? f.entry_lines : 0) +
               (free_detail_form ? free : 0) + (narr ? f.narrated : 0);
    }
};

// Appends a voucher's line and the detail lines the request asks for under it.
void add_voucher_lines(Books& books, const RQuery& q, const DetailLines& d, const RegisterRow& r, RPart& part) {
    part.rows.push_back(day_book_line(r));
    if (!d.load) return;
    const Voucher v = books.load_voucher(r.id);
    const DetailContext detail{q, books, v};
    const InvDetailContext inv{books, detail, part};
    if (d.ledger) {
        for (const LedgerEntry& e : v.entries)
            part.rows.push_back(detail_line(books.ledger_name(e.ledger), e.amount > 0 ? money_text(e.amount, true) : "",
                                            e.amount < 0 ? money_text(-e.amount, true) : "", false));
    }
    // A stock journal's lines: what was consumed, on the credit side, then what was made, on the
    // debit side, each marked.
    if (d.free_ledger_form) {
        for (const InvLine* at : lines_in_reading_order(v.inv)) {
            const InvLine& l = *at;
            const std::string amount = money_text(l.amount, true);
            part.rows.push_back(item_detail_line(item_name(books, l.item),
                                                 "  " + grouped_qty_text(l.qty, books.item_unit_symbol(l.item)) +
                                                     stock_role_mark(l.role) + item_hsn_text(detail, l.item),
                                                 l.role == 2 ? amount : "", l.role == 2 ? "" : amount, false));
        }
    }
    if (d.entry_detail) {
        for (const LedgerEntry& e : v.entries)
            for (const InvLine& l : e.inv) inv_detail_line(inv, l);
    }
    if (d.free_detail_form) {
        for (const InvLine* l : lines_in_reading_order(v.inv)) inv_detail_line(inv, *l);
    }
    if (d.narr && !v.narration.empty()) part.rows.push_back(detail_line(v.narration, "", "", true));
}

// The voucher types a Day Book lists: every type, or those a register's text names (that one
// type when it is named apart from its base, else every type whose base is the text).
struct TypeFilter {
    bool all = true;
    std::vector<int64_t> ids;  // without `all`; none when the text names no type
};

TypeFilter type_filter(const Books& books, const std::string& text) {
    TypeFilter f;
    if (text.empty()) return f;
    f.all = false;
    const VoucherType* t = books.vtype_by_name(text);
    if (t && t->name != t->base) {
        f.ids.push_back(t->id);
        return f;
    }
    for (const VoucherType& v : books.vtypes)
        if (v.base == text) f.ids.push_back(v.id);
    return f;
}

// How a register's columns end up, decided from every voucher it lists: one amount column
// when the amounts all stand on one side (with a total, which then adds like with like), and
// a running total when asked.
struct RegisterColumns {
    bool finish = false;  // a register, not the Day Book
    bool both = true;
    size_t cut = 0;  // the amount column taken out, without `both`
    bool running = false;

    RegisterColumns(const RQuery& q, bool any_debit, bool any_credit)
        : finish(!q.text.empty()), both(any_debit == any_credit), cut(any_debit ? 5 : 4), running(q.running) {}

    std::string running_text(int64_t balance) const {
        return both ? amount_text(balance) : money_text(balance < 0 ? -balance : balance, false);
    }
};

// A register of one amount column keeps the side its vouchers stand on, but a detail line
// under them may stand on the other (a credited ledger, a journal's production): its amount
// goes into the one column, so every line keeps its figure.
void keep_amount(RLine& l, size_t cut) {
    const size_t kept = cut == 4 ? 5 : 4;
    if (cut >= l.cells.size() || kept >= l.cells.size()) return;
    if (trim(l.cells[kept]).empty()) std::swap(l.cells[kept], l.cells[cut]);
}

// Each voucher shows one ledger's amount, on whichever side that ledger stands: a sum of the
// columns adds one side of some vouchers and the other of the rest, which reads as books out
// of balance. Only a register whose vouchers all stand on one side adds like with like and
// gets a total; the Day Book and mixed registers get none, on screen and in every export.
void finish_register(RPart& part, const RegisterColumns& c, int64_t debit_total, int64_t credit_total) {
    if (!c.finish) return;
    if (!c.both) {
        part.set_total({"", "Total", "", "", money_text(debit_total, true), money_text(credit_total, true)});
        for (RLine& l : part.rows) keep_amount(l, c.cut);
        remove_column(part, c.cut);
        part.heads[4] = "Amount";
    }
    if (c.running) {
        part.heads.push_back("Running Total");
        part.weights.push_back(2);
        part.align.push_back('r');
        for (RLine& l : part.rows) l.cells.emplace_back();
        part.total.cells.emplace_back();
    }
}

// A line read apart from its table, finished as finish_register finishes the table's rows.
void finish_line(RLine& l, const RegisterColumns& c) {
    if (!c.finish) return;
    if (!c.both) {
        keep_amount(l, c.cut);
        if (c.cut < l.cells.size()) l.cells.erase(l.cells.begin() + static_cast<long>(c.cut));
        if (c.cut < l.colours.size()) l.colours.erase(c.cut, 1);
        if (l.figures_cell > static_cast<int32_t>(c.cut)) --l.figures_cell;
    }
    if (c.running) l.cells.emplace_back();
}

// What a voucher adds to the totals, debit less credit: nothing for an optional or cancelled one.
int64_t counted_amount(const RegisterRow& r) {
    return r.optional || r.cancelled ? 0 : add_clamped(r.debit, -r.credit);
}

// The Day Book, or a register, read a window at a time: its size, its totals and the place of any
// row come from the figures the file keeps per day, and only the vouchers of the rows read are
// read (and loaded, for their detail lines).
class DayBookWindow : public ListWindow {
public:
    DayBookWindow(Books& books, const RQuery& q, RTable frame, int64_t count, TypeFilter types,
                  std::vector<RegisterDay> days, const RegisterColumns& columns)
        : ListWindow(std::move(frame), count), books_(books), q_(q), detail_(q), types_(std::move(types)),
          days_(std::move(days)), columns_(columns) {
        for (const RegisterDay& d : days_) vouchers_ += d.vouchers;
    }
    int64_t level0_count() const override { return vouchers_; }

protected:
    std::vector<ListRow> read(const ListRow* key, bool backwards, int64_t skip, int64_t n) override {
        std::vector<ListRow> out;
        if (key) {
            if (backwards)
                read_back(*key, n, out);
            else
                read_on(*key, n, out);
            return out;
        }
        // A place counted from either end: rows [first, last) read onward from it.
        const int64_t first = backwards ? std::max<int64_t>(count() - skip - n, 0) : skip;
        const int64_t last = backwards ? count() - skip : skip + n;
        if (first >= last) return out;
        read_at(first, last - first, out);
        if (backwards) std::reverse(out.begin(), out.end());
        return out;
    }

private:
    // Up to n vouchers after (date, id), or before it (nearest first) when backwards.
    std::vector<RegisterRow> vouchers(int32_t date, int64_t id, bool backwards, int64_t n) {
        RegisterPage page;
        page.date = date;
        page.id = id;
        page.backwards = backwards;
        page.limit = n;
        if (types_.all) return books_.voucher_register_page(q_.from, q_.to, page);
        std::vector<RegisterRow> out;
        for (int64_t t : types_.ids) {
            page.vtype = t;
            std::vector<RegisterRow> more = books_.voucher_register_page(q_.from, q_.to, page);
            out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        if (types_.ids.size() > 1) {
            std::sort(out.begin(), out.end(), [backwards](const RegisterRow& a, const RegisterRow& b) {
                return backwards ? std::tie(a.date, a.id) > std::tie(b.date, b.id)
                                 : std::tie(a.date, a.id) < std::tie(b.date, b.id);
            });
            if (static_cast<int64_t>(out.size()) > n) out.resize(static_cast<size_t>(n));
        }
        return out;
    }

    // How many vouchers to read for about n more lines: with detail lines under each voucher,
    // n vouchers would read several times the rows the block shows, and the next block would
    // read them again.
    int64_t vouchers_for(int64_t n) const {
        const int64_t lines = count();
        const int64_t per = lines > vouchers_ && vouchers_ > 0 ? std::min(n, lines) * vouchers_ / lines + 1 : n;
        return std::max<int64_t>(per, 16);
    }

    // A voucher's lines as list rows: `before` vouchers stand before it and `running` is the
    // balance after it.
    std::vector<ListRow> lines_of(const RegisterRow& r, int64_t before, int64_t running) {
        RPart part;
        add_voucher_lines(books_, q_, detail_, r, part);
        std::vector<ListRow> out;
        out.reserve(part.rows.size());
        for (size_t i = 0; i < part.rows.size(); ++i) {
            RLine& l = part.rows[i];
            finish_line(l, columns_);
            if (i == 0 && columns_.finish && columns_.running) l.cells.back() = columns_.running_text(running);
            ListRow row{r.date, r.id, static_cast<int64_t>(i), std::move(l)};
            row.amount = counted_amount(r);
            row.running = running;
            row.level0 = i == 0 ? before : before + 1;
            out.push_back(std::move(row));
        }
        return out;
    }

    // Lines onward from the vouchers after (date, id): the first voucher's first `drop` lines
    // are passed over; `before` vouchers stand before it and `running` is the balance before it.
    void emit_on(int32_t date, int64_t id, int64_t drop, int64_t before, int64_t running, int64_t n,
                 std::vector<ListRow>& out) {
        const auto wanted = static_cast<size_t>(n);
        while (out.size() < wanted) {
            const std::vector<RegisterRow> rows = vouchers(date, id, false, vouchers_for(n - static_cast<int64_t>(out.size())));
            if (rows.empty()) return;
            for (const RegisterRow& r : rows) {
                running = add_clamped(running, counted_amount(r));
                std::vector<ListRow> lines = lines_of(r, before++, running);
                for (size_t i = static_cast<size_t>(drop); i < lines.size() && out.size() < wanted; ++i)
                    out.push_back(std::move(lines[i]));
                drop = 0;
                date = r.date;
                id = r.id;
                if (out.size() >= wanted) return;
            }
        }
    }

    void read_on(const ListRow& key, int64_t n, std::vector<ListRow>& out) {
        const int64_t before = key.seq > 0 ? key.level0 - 1 : key.level0;
        if (detail_.load) {
            // The rest of the key's own voucher first.
            const std::vector<RegisterRow> own = vouchers(key.date, key.id - 1, false, 1);
            if (!own.empty() && own[0].id == key.id) {
                std::vector<ListRow> lines = lines_of(own[0], before, key.running);
                for (size_t i = static_cast<size_t>(key.seq) + 1; i < lines.size() && out.size() < static_cast<size_t>(n);
                     ++i)
                    out.push_back(std::move(lines[i]));
            }
        }
        emit_on(key.date, key.id, 0, before + 1, key.running, n, out);
    }

    void read_back(const ListRow& key, int64_t n, std::vector<ListRow>& out) {
        const auto wanted = static_cast<size_t>(n);
        int64_t before = key.seq > 0 ? key.level0 - 1 : key.level0;
        if (key.seq > 0) {
            const std::vector<RegisterRow> own = vouchers(key.date, key.id - 1, false, 1);
            if (!own.empty() && own[0].id == key.id) {
                std::vector<ListRow> lines = lines_of(own[0], before, key.running);
                for (int64_t i = std::min<int64_t>(key.seq, static_cast<int64_t>(lines.size())) - 1;
                     i >= 0 && out.size() < wanted; --i)
                    out.push_back(std::move(lines[static_cast<size_t>(i)]));
            }
        }
        // The balance after each earlier voucher is the one after the next less that one's amount.
        int64_t running = add_clamped(key.running, -key.amount);
        int32_t date = key.date;
        int64_t id = key.id;
        while (out.size() < wanted) {
            const std::vector<RegisterRow> rows = vouchers(date, id, true, vouchers_for(n - static_cast<int64_t>(out.size())));
            if (rows.empty()) return;
            for (const RegisterRow& r : rows) {
                std::vector<ListRow> lines = lines_of(r, --before, running);
                running = add_clamped(running, -counted_amount(r));
                for (size_t i = lines.size(); i > 0 && out.size() < wanted; --i) out.push_back(std::move(lines[i - 1]));
                date = r.date;
                id = r.id;
                if (out.size() >= wanted) return;
            }
        }
    }

    // n lines from line `first` of the list: its day and voucher found from the kept figures.
    void read_at(int64_t first, int64_t n, std::vector<ListRow>& out) {
        int64_t lines = 0, before = 0, running = 0;
        for (const RegisterDay& d : days_) {
            const int64_t here = detail_.lines_of(d, d.vouchers);
            if (lines + here > first) {
                for (const RegisterPart& p : register_day_parts(books_.db, d.date, types_.ids)) {
                    const int64_t own = detail_.lines_of(p, 1);
                    if (lines + own > first) {
                        emit_on(d.date, p.voucher - 1, first - lines, before, running, n, out);
                        return;
                    }
                    lines += own;
                    ++before;
                    if (p.counted) running = add_clamped(running, p.amount);
                }
                // The books changed since the list was counted: read on from the day's end.
                emit_on(d.date, INT64_MAX, 0, before, running, n, out);
                return;
            }
            lines += here;
            before += d.vouchers;
            running = add_clamped(running, add_clamped(d.debit, -d.credit));
        }
    }

    Books& books_;
    RQuery q_;
    DetailLines detail_;
    TypeFilter types_;
    std::vector<RegisterDay> days_;
    RegisterColumns columns_;
    int64_t vouchers_ = 0;
};

}  // namespace

std::unique_ptr<ListWindow> day_book_window(Books& books, const RQuery& q) {
    // A ledger's Day Book and a filtered one are built whole: which vouchers they show is known
    // only from the vouchers themselves.
    if (q.id != 0 || !q.arg.empty()) return nullptr;
    TypeFilter types = type_filter(books, q.text);
    std::vector<RegisterDay> days;
    if (types.all || !types.ids.empty()) days = register_days(books.db, q.from, q.to, types.ids);
    const DetailLines detail(q);
    int64_t count = 0, debit_rows = 0, credit_rows = 0, debit = 0, credit = 0;
    for (const RegisterDay& d : days) {
        count += detail.lines_of(d, d.vouchers);
        debit_rows += d.debit_rows;
        credit_rows += d.credit_rows;
        debit = add_clamped(debit, d.debit);
        credit = add_clamped(credit, d.credit);
    }
    const RegisterColumns columns(q, debit_rows > 0, credit_rows > 0);
    RTable frame = day_book_frame(books, q);
    finish_register(frame.parts.back(), columns, debit, credit);
    return std::make_unique<DayBookWindow>(books, q, std::move(frame), count, std::move(types), std::move(days),
                                           columns);
}

RTable day_book(Books& books, const RQuery& q) {
    RTable t = day_book_frame(books, q);
    RPart part = std::move(t.parts.back());
    t.parts.clear();
    const DetailLines detail(q);

    int64_t debit_total = 0, credit_total = 0;
    struct RunningBalance {
        size_t row = 0;
        int64_t balance = 0;
    };
    std::vector<RunningBalance> running;
    for (const RegisterRow& r : rows_for_type(books, q, q.id, true)) {
        if (!q.arg.empty() && !contains_ci(r.particulars + " " + r.type + " " + r.number, q.arg)) continue;
        if (!r.optional && !r.cancelled) {
            debit_total += r.debit;
            credit_total += r.credit;
        }
        running.push_back({part.rows.size(), debit_total - credit_total});
        add_voucher_lines(books, q, detail, r, part);
    }
    bool any_debit = false, any_credit = false;
    for (const RLine& l : part.rows) {
        if (l.level != 0 || l.cells.size() <= 5) continue;
        any_debit = any_debit || !trim(l.cells[4]).empty();
        any_credit = any_credit || !trim(l.cells[5]).empty();
    }
    const RegisterColumns columns(q, any_debit, any_credit);
    finish_register(part, columns, debit_total, credit_total);
    if (columns.finish && columns.running)
        for (const RunningBalance& b : running) part.rows[b.row].cells.back() = columns.running_text(b.balance);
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
    // The months add up the kept figures of their days.
    const TypeFilter types = type_filter(books, q.text);
    std::vector<RegisterDay> days;
    if (types.all || !types.ids.empty()) days = register_days(books.db, q.from, q.to, types.ids);
    auto day = days.begin();
    for (int32_t start = q.from; start <= q.to; start = add_days(month_end(start), 1)) {
        const int32_t end = std::min(q.to, month_end(start));
        int64_t debit = 0, credit = 0, count = 0;
        for (; day != days.end() && day->date <= end; ++day) {
            count += day->counted;
            debit = add_clamped(debit, day->debit);
            credit = add_clamped(credit, day->credit);
        }
        cum_debit = add_clamped(cum_debit, debit);
        cum_credit = add_clamped(cum_credit, credit);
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
