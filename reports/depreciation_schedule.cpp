/*
 * Builds the depreciation schedule for the financial year that holds `to`. The books supply one
 * depreciation row per asset ledger for that year, and each row is laid out with its opening
 * written-down value, two kinds of additions, deletions, depreciation and a closing value worked
 * out here. Rows drill to their ledger. When there are no rows, a single note line takes their
 * place, and the total line fills only the Depreciation column.
 */
#include "reports/depreciation_schedule.h"

#include <string>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "reports/report_lines.h"

RTable depreciation_schedule(Books& books, int32_t to) {
    // The financial year that holds `to`, starting on the month and day of the company's year.
    int32_t start = (to / 10000) * 10000 + books.info.fy_from % 10000;
    // Stepping back a year gives 20250401, and `end` becomes add_days(20260401, -1), the last day
    // of that year.
    if (start > to) start -= 10000;
    const int32_t end = add_days(start + 10000, -1);
    RTable t;
    t.title = "Depreciation Schedule";
    t.subtitle = books.info.name + "   " + date_text(start) + " to " + date_text(end);
    RPart part({"Asset", "Method", "Rate %", "Opening WDV", "Additions (180+ days)", "Additions (<180 days)",
                "Deletions", "Depreciation", "Closing WDV"},
               {4, 1, 1, 2, 2, 2, 2, 2, 2}, "lccrrrrrr");
    int64_t total = 0;
    for (const DepreciationRow& r : books.depreciation_for(start, end)) {
        const Ledger* l = books.ledger_by_id(r.ledger);
        // For example, opening 1000 plus additions 200 and 100, less deletions 50 and depreciation
        // 125, gives a closing value of 1125.
        const int64_t closing = r.opening + r.additions_full + r.additions_half - r.deletions - r.depreciation;
        part.rows.emplace_back(
            std::vector<std::string>{l ? l->name : "", l ? l->dep_method : "", l ? qty_text(l->dep_rate, "") : "",
                                     money_text(r.opening, true), money_text(r.additions_full, true),
                                     money_text(r.additions_half, true), money_text(r.deletions, true),
                                     money_text(r.depreciation, true), money_text(closing, true)},
            0, false, drill_key("ledger", r.ledger));
        total += r.depreciation;
    }
    // The note line keeps the part from being empty. The total line below it then shows 0.
    if (part.rows.empty()) {
        std::vector<std::string> cells(9);
        cells[0] = "No asset has depreciation on (Fixed Assets ledger > Activate depreciation = Yes)";
        part.rows.emplace_back(std::move(cells), 0, false, "");
    }
    // Only the depreciation column is totalled, because only it is summed in the loop.
    part.set_total({"Total", "", "", "", "", "", "", money_text(total, true), ""});
    t.parts.push_back(std::move(part));
    return t;
}
