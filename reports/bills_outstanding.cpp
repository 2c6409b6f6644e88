#include "reports/bills_outstanding.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/order_in_place.h"
#include "core/text_fold.h"
#include "reports/report_lines.h"

namespace {

int32_t days_between(int32_t from, int32_t to) { return date_to_days(to) - date_to_days(from); }

// The ageing column of an item at the date: 0-30, 31-60, 61-90 or over 90 days.
size_t age_bucket(const PendingBill& b, int32_t date) {
    const int32_t age = days_between(b.date, date);
    return age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3;
}

}  // namespace

std::vector<PendingBill> open_items_of(Books& books, const std::vector<int64_t>& ledgers, int32_t date) {
    std::map<int64_t, std::vector<PendingBill>> statements;
    if (ledgers.size() == 1) {
        statements[ledgers[0]] = books.ledger_statement(ledgers[0], date);
    } else {
        statements = books.ledger_statements(ledgers, date);
    }
    std::vector<PendingBill> bills;
    size_t items = 0;
    for (const auto& [id, own] : statements) items += own.size();
    bills.reserve(items);
    for (int64_t id : ledgers) {
        std::vector<PendingBill>& own = statements[id];
        bills.insert(bills.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    return bills;
}

namespace {

// The report as a table without its rows, and the open items its rows show, in their order.
struct BillsList {
    RTable frame;
    std::vector<PendingBill> bills;  // each with an amount, and of a party the filter keeps
    bool receivable = true;
};

BillsList bills_list(Books& books, const RQuery& q, bool receivable) {
    std::vector<int64_t> parties;
    if (q.id != 0) {
        // One party: a supplier filed among the debtors is still a supplier; its items are
        // shown on their own side rather than hidden by the side the report was asked for.
        const bool debtor = books.ledger_within(q.id, "Sundry Debtors");
        const bool creditor = books.ledger_within(q.id, "Sundry Creditors");
        if (debtor || creditor) parties.push_back(q.id);
        if (creditor) receivable = false;
        if (debtor) receivable = true;
    } else {
        const char* group = receivable ? "Sundry Debtors" : "Sundry Creditors";
        for (const Ledger& l : books.ledgers)
            if (books.ledger_within(l.id, group)) parties.push_back(l.id);
    }
    BillsList out;
    out.bills = open_items_of(books, parties, q.to);
    if (q.id != 0) {
        __int128 net = 0;
        for (const PendingBill& b : out.bills) net += b.amount;
        if (net != 0) receivable = net > 0;
    }
    out.receivable = receivable;

    RTable& t = out.frame;
    t.title = receivable ? "Bills Receivable" : "Bills Payable";
    t.subtitle = books.info.name + "  as at " + date_text(q.to) + (q.detailed ? "   (Ageing)" : "");
    RPart part = q.detailed ? RPart({"Party", "Ref No.", "Pending", "0-30", "31-60", "61-90", ">90"},
                                    {4, 2, 2, 2, 2, 2, 2}, "llrrrrr")
                            : RPart({"Date", "Ref. No.", "Party's Name", "Pending Amount", "Due on", "Overdue by days"},
                                    {2, 2, 5, 2, 2, 2}, "lllrlr");
    // Bills of one date keep the order of the ledgers as stored, then each ledger's own order:
    // sorted as small keys of date and place, a busy year's items then moved into place once.
    {
        std::vector<uint64_t> keys(out.bills.size());
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = static_cast<uint64_t>(static_cast<uint32_t>(out.bills[i].date) ^ 0x80000000u) << 32 | i;
        std::sort(keys.begin(), keys.end());
        std::vector<uint32_t> from(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) from[k] = static_cast<uint32_t>(keys[k]);
        move_into_order(out.bills, from);
    }
    // A party's bill on the other side (a note's own bill, an advance) is shown against its
    // bills, as a negative amount, rather than dropped.
    std::erase_if(out.bills, [&](const PendingBill& b) {
        if (b.amount == 0) return true;
        if (q.arg.empty()) return false;
        const Ledger* l = books.ledger_by_id(b.ledger);
        return !contains_ci(l ? l->name : std::string(), q.arg);
    });

    int64_t total = 0;
    int64_t buckets[4] = {0, 0, 0, 0};
    for (const PendingBill& b : out.bills) {
        const int64_t shown = receivable ? b.amount : -b.amount;
        total += shown;
        if (q.detailed) buckets[age_bucket(b, q.to)] += shown;
    }
    if (q.detailed) {
        part.set_total({"Total", "", money_text(total, true), money_text(buckets[0], true),
                        money_text(buckets[1], true), money_text(buckets[2], true), money_text(buckets[3], true)});
    } else {
        part.set_total({"", "", "Total", money_text(total, true), "", ""});
    }
    t.parts.push_back(std::move(part));
    return out;
}

// One open item's row.
RLine bill_line(Books& books, const RQuery& q, bool receivable, const PendingBill& b) {
    static const std::string no_name;
    const Ledger* ledger = books.ledger_by_id(b.ledger);
    const std::string& party = ledger ? ledger->name : no_name;
    const std::string ref = b.name.empty() ? "On Account" : b.name;
    if (q.detailed) {
        const int64_t shown = receivable ? b.amount : -b.amount;
        std::vector<std::string> cells = {party, ref, money_text(shown, true), "", "", "", ""};
        cells[3 + age_bucket(b, q.to)] = money_text(shown, true);
        return RLine(std::move(cells), 0, false, drill_key("ledger", b.ledger));
    }
    const int32_t overdue = days_between(b.due ? b.due : b.date, q.to);
    return RLine(std::vector<std::string>{date_text(b.date), ref, party, amount_text(b.amount),
                                          b.due ? date_text(b.due) : std::string(),
                                          overdue >= 1 ? std::to_string(overdue) : std::string()},
                 0, false, b.voucher ? drill_key("voucher", b.voucher) : drill_key("ledger", b.ledger));
}

// The rows are made as they come on screen; the open items are all worked out beforehand, as
// they are listed by date across every party.
class BillsWindow : public ListWindow {
public:
    BillsWindow(Books& books, const RQuery& q, BillsList list)
        : ListWindow(std::move(list.frame), static_cast<int64_t>(list.bills.size())), books_(books), query_(q),
          receivable_(list.receivable), bills_(std::move(list.bills)) {}

protected:
    std::vector<ListRow> read(const ListRow* key, bool backwards, int64_t skip, int64_t n) override {
        // A row's key is its place in the list.
        const int64_t step = backwards ? -1 : 1;
        int64_t at = key ? key->seq + step : backwards ? count() - 1 - skip : skip;
        std::vector<ListRow> out;
        for (; n > 0 && at >= 0 && at < count(); at += step, --n) {
            const PendingBill& b = bills_[static_cast<size_t>(at)];
            out.push_back(ListRow{b.date, 0, at, bill_line(books_, query_, receivable_, b)});
        }
        return out;
    }

private:
    Books& books_;
    RQuery query_;
    bool receivable_;
    std::vector<PendingBill> bills_;
};

}  // namespace

RTable bills_outstanding(Books& books, const RQuery& q, bool receivable) {
    BillsList list = bills_list(books, q, receivable);
    RTable t = std::move(list.frame);
    RPart& part = t.parts.back();
    part.rows.reserve(list.bills.size());
    for (const PendingBill& b : list.bills) part.rows.push_back(bill_line(books, q, list.receivable, b));
    return t;
}

std::unique_ptr<ListWindow> bills_window(Books& books, const RQuery& q, bool receivable) {
    return std::make_unique<BillsWindow>(books, q, bills_list(books, q, receivable));
}
