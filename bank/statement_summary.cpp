/*
 * Totals the saved rows of a batch by the class that classify_narration gives each one, adding
 * magnitudes through add_clamped; a row whose how is empty also counts as not known. Outgoing rows
 * other than upi and cash are grouped by party key and magnitude, and each group keeps the set of
 * months it fell in. A group seen in two or more months becomes one repeats line.
 */
#include "bank/statement_summary.h"

#include <map>
#include <set>
#include <utility>

#include "bank/narration.h"
#include "core/number_text.h"

BankSummary summarise_rows(const BankBatch& batch) {
    BankSummary s;
    std::map<std::pair<std::string, int64_t>, std::set<int32_t>> groups;
    for (const auto& row : batch.rows) {
        if (!row.save) continue;
        const std::string c = classify_narration(row);
        const int64_t a = row.amount < 0 ? -row.amount : row.amount;
        if (c == "charges") {
            s.charges = add_clamped(s.charges, a);
            ++s.charges_count;
        } else if (c == "interest") {
            s.interest = add_clamped(s.interest, a);
            ++s.interest_count;
        } else if (c == "emi") {
            s.emi = add_clamped(s.emi, a);
            ++s.emi_count;
        } else if (c == "loan") {
            s.loan = add_clamped(s.loan, a);
        } else if (c == "cash") {
            (row.amount > 0 ? s.cash_in : s.cash_out) = add_clamped(row.amount > 0 ? s.cash_in : s.cash_out, a);
        } else if (c == "upi") {
            (row.amount > 0 ? s.upi_in : s.upi_out) = add_clamped(row.amount > 0 ? s.upi_in : s.upi_out, a);
            ++s.upi_count;
        }
        if (row.how.empty()) {
            s.not_known = add_clamped(s.not_known, a);
            ++s.not_known_count;
        }
        // row.date / 100 turns yyyymmdd into yyyymm, so 20240405 and 20240420 both give 202404 and
        // count as one month.
        if (row.amount < 0 && c != "upi" && c != "cash") groups[{party_key(row.narration), a}].insert(row.date / 100);
    }
    for (const auto& [group, months] : groups) {
        // A row whose party key is empty makes no repeats line, however many months it spans.
        if (group.first.empty() || months.size() < 2) continue;
        s.repeats.push_back(group.first + ": " + money_text(group.second, true) + " in " +
                            std::to_string(months.size()) + " months");
    }
    return s;
}
