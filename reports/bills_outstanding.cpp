#include "reports/bills_outstanding.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "reports/report_lines.h"

namespace {

int32_t days_between(int32_t from, int32_t to) { return date_to_days(to) - date_to_days(from); }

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

RTable bills_outstanding(Books& books, const RQuery& q, bool receivable) {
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
    std::vector<PendingBill> bills = open_items_of(books, parties, q.to);
    if (q.id != 0) {
        __int128 net = 0;
        for (const PendingBill& b : bills) net += b.amount;
        if (net != 0) receivable = net > 0;
    }

    RTable t;
    t.title = receivable ? "Bills Receivable" : "Bills Payable";
    t.subtitle = books.info.name + "  as at " + date_text(q.to) + (q.detailed ? "   (Ageing)" : "");
    RPart part = q.detailed ? RPart({"Party", "Ref No.", "Pending", "0-30", "31-60", "61-90", ">90"},
                                    {4, 2, 2, 2, 2, 2, 2}, "llrrrrr")
                            : RPart({"Date", "Ref. No.", "Party's Name", "Pending Amount", "Due on", "Overdue by days"},
                                    {2, 2, 5, 2, 2, 2}, "lllrlr");
    // Bills of one date keep the order of the ledgers as stored, then each ledger's own order.
    std::stable_sort(bills.begin(), bills.end(),
                     [](const PendingBill& a, const PendingBill& b) { return a.date < b.date; });

    int64_t total = 0;
    int64_t buckets[4] = {0, 0, 0, 0};
    part.rows.reserve(bills.size());
    const std::string no_name;
    for (const PendingBill& b : bills) {
        // A party's bill on the other side (a note's own bill, an advance) is shown against
        // its bills, as a negative amount, rather than dropped.
        if (b.amount == 0) continue;
        const int64_t shown = receivable ? b.amount : -b.amount;
        const Ledger* ledger = books.ledger_by_id(b.ledger);
        const std::string& party = ledger ? ledger->name : no_name;
        if (!q.arg.empty() && !contains_ci(party, q.arg)) continue;
        const std::string ref = b.name.empty() ? "On Account" : b.name;
        total += shown;
        if (q.detailed) {
            const int32_t age = days_between(b.date, q.to);
            const int bucket = age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3;
            std::vector<std::string> cells = {party, ref, money_text(shown, true), "", "", "", ""};
            cells[3 + static_cast<size_t>(bucket)] = money_text(shown, true);
            buckets[bucket] += shown;
            part.rows.emplace_back(std::move(cells), 0, false, drill_key("ledger", b.ledger));
        } else {
            const int32_t overdue = days_between(b.due ? b.due : b.date, q.to);
            part.rows.emplace_back(
                std::vector<std::string>{date_text(b.date), ref, party, amount_text(b.amount),
                                         b.due ? date_text(b.due) : std::string(),
                                         overdue >= 1 ? std::to_string(overdue) : std::string()},
                0, false, b.voucher ? drill_key("voucher", b.voucher) : drill_key("ledger", b.ledger));
        }
    }
    if (q.detailed) {
        part.set_total({"Total", "", money_text(total, true), money_text(buckets[0], true),
                        money_text(buckets[1], true), money_text(buckets[2], true), money_text(buckets[3], true)});
    } else {
        part.set_total({"", "", "Total", money_text(total, true), "", ""});
    }
    t.parts.push_back(std::move(part));
    return t;
}
