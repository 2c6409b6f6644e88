/*
 * Works out payroll for q.from..q.to from the cost-centre allocations of posted Payroll vouchers.
 * Each cost centre is taken as an employee, and each ledger with a pay head type as a pay head.
 * pay_data gathers one amount per employee and head into PayData. pay_sheet then hands it to sheet
 * when the query has no id, or to slip for the employee whose id it carries. Heads of the employer
 * kind are kept apart, so they never count in earnings, deductions or net pay.
 */
#include "reports/pay_sheet.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/pay_head_kind.h"
#include "reports/report_lines.h"

namespace {

// Filled by pay_data and only read afterwards. For the employee's own heads, a positive amount is
// an earning and a negative one a deduction.
struct PayData {
    std::map<int64_t, std::map<int64_t, int64_t>> by_employee;  // employee -> pay head -> amount
    std::vector<int64_t> heads;           // the employees' pay heads, in the order first met
    std::vector<int64_t> employer_heads;  // employer's contributions: not the employees' pay
    // Holds the same heads as employer_heads, for the membership test slip needs.
    std::set<int64_t> employer;
};

// Rows come ordered by employee and pay head, so the pay head columns keep one stable order:
// as first met going through the employees by id, each employee's heads by ledger id.
PayData pay_data(Books& books, const RQuery& q) {
    PayData out;
    // Takes only Payroll vouchers dated from..to inclusive that pass the posted filter on alias v,
    // and only ledgers with a non-empty pay head type. The query returns one summed row per cost
    // centre and ledger.
    const std::string sql =
        "SELECT a.cc, e.ledger, SUM(a.amount) FROM cc_allocs a JOIN entries e ON e.id=a.entry JOIN vouchers v ON "
        "v.id=e.voucher JOIN vtypes t ON t.id=v.vtype JOIN ledgers l ON l.id=e.ledger WHERE t.base='Payroll' AND "
        "COALESCE(l.payhead_type,'')<>'' AND v.date BETWEEN ? AND ? AND " +
        books.posted_filter("v") + " GROUP BY a.cc, e.ledger ORDER BY a.cc, e.ledger";
    Stmt s(books.db, sql.c_str());
    s.bind(q.from).bind(q.to);
    while (s.step()) {
        const int64_t head = sqlite3_column_int64(s.stmt, 1);
        out.by_employee[sqlite3_column_int64(s.stmt, 0)][head] += sqlite3_column_int64(s.stmt, 2);
        const Ledger* l = books.ledger_by_id(head);
        // A ledger that cannot be found is taken as one of the employee's heads.
        const bool employer = l && pay_head_kind(l->payhead_type) == PayHeadKind::employer;
        std::vector<int64_t>& list = employer ? out.employer_heads : out.heads;
        // The linear search keeps each head once, in the order first met.
        if (std::find(list.begin(), list.end(), head) == list.end()) list.push_back(head);
        if (employer) out.employer.insert(head);
    }
    return out;
}

std::string period_text(const RQuery& q) { return date_text(q.from) + " to " + date_text(q.to); }

RTable sheet(Books& books, const RQuery& q, const PayData& data) {
    RTable t;
    t.title = "Pay Sheet";
    t.subtitle = "For all employees  " + period_text(q);
    const size_t n = data.heads.size();
    const size_t m = data.employer_heads.size();
    // Employer's contributions stand after the net amount, with their own total, when any.
    const size_t columns = n + 3 + (m == 0 ? 0 : m + 1);
    RPart part;
    part.heads.emplace_back("Employee");
    part.weights.push_back(4);
    part.align = "l";
    for (int64_t head : data.heads) part.heads.push_back(books.ledger_name(head));
    for (const char* head : {"Total Earnings", "Total Deductions", "Net Amount"}) part.heads.emplace_back(head);
    for (int64_t head : data.employer_heads) part.heads.push_back(books.ledger_name(head));
    if (m != 0) part.heads.emplace_back("Employer's Contributions");
    // The Employee column keeps weight 4, and every other column gets 2.
    part.weights.resize(columns + 1, 2);
    part.align.append(columns, 'r');

    std::vector<int64_t> totals(columns, 0);
    for (const auto& [employee, amounts] : data.by_employee) {
        const CostCentre* c = books.cost_centre_by_id(employee);
        std::vector<std::string> cells = {c ? c->name : std::string("?")};
        int64_t earnings = 0, deductions = 0;
        for (size_t i = 0; i < n; ++i) {
            const auto it = amounts.find(data.heads[i]);
            const int64_t amount = it == amounts.end() ? 0 : it->second;
            // Deductions are shown without their minus sign. A zero falls to the deduction side
            // and adds nothing.
            const int64_t shown = amount < 0 ? -amount : amount;
            cells.push_back(money_text(shown, true));
            totals[i] += shown;
            if (amount > 0) {
                earnings += amount;
            } else {
                deductions -= amount;
            }
        }
        // Heads of 30000 and -2000 give earnings 30000, deductions 2000 and a net amount of 28000.
        for (int64_t v : {earnings, deductions, earnings - deductions}) cells.push_back(money_text(v, true));
        totals[n] += earnings;
        totals[n + 1] += deductions;
        totals[n + 2] += earnings - deductions;
        int64_t contributions = 0;
        for (size_t i = 0; i < m; ++i) {
            const auto it = amounts.find(data.employer_heads[i]);
            // Employer amounts are shown and totalled with their sign as read.
            const int64_t amount = it == amounts.end() ? 0 : it->second;
            cells.push_back(money_text(amount, true));
            totals[n + 3 + i] += amount;
            contributions += amount;
        }
        if (m != 0) {
            cells.push_back(money_text(contributions, true));
            totals[n + 3 + m] += contributions;
        }
        // dispatch_report sends the payslip key to pay_sheet, which builds the slip when the query
        // carries an id.
        part.rows.emplace_back(std::move(cells), 0, false, drill_key("payslip", employee));
    }
    std::vector<std::string> total = {"Grand Total"};
    for (int64_t v : totals) total.push_back(money_text(v, true));
    part.set_total(std::move(total));
    t.parts.push_back(std::move(part));
    return t;
}

RTable slip(Books& books, const RQuery& q, const PayData& data) {
    RTable t;
    t.title = "Pay Slip";
    const CostCentre* c = books.cost_centre_by_id(q.id);
    t.subtitle = (c ? c->name : std::string()) + "  " + period_text(q);
    RPart earning_part({"Earnings", ""}, {5, 2}, "lr");
    RPart deduction_part({"Deductions", ""}, {5, 2}, "lr");
    RPart employer_part({"Employer's Contributions", ""}, {5, 2}, "lr");
    int64_t earnings = 0, deductions = 0, contributions = 0;
    // An employee with no rows in the period gets empty parts and zero totals.
    if (const auto it = data.by_employee.find(q.id); it != data.by_employee.end()) {
        for (const auto& [head, amount] : it->second) {
            // Employer heads are tested first, so a positive one is never taken as an earning.
            if (data.employer.count(head)) {
                employer_part.rows.emplace_back(std::vector<std::string>{books.ledger_name(head), money_text(amount, true)});
                contributions += amount;
            } else if (amount > 0) {
                earning_part.rows.emplace_back(std::vector<std::string>{books.ledger_name(head), money_text(amount, true)});
                earnings += amount;
            } else {
                deduction_part.rows.emplace_back(
                    std::vector<std::string>{books.ledger_name(head), money_text(-amount, true)});
                deductions -= amount;
            }
        }
    }
    earning_part.set_total({"Total Earnings", money_text(earnings, true)});
    deduction_part.set_total({"Total Deductions", money_text(deductions, true)});
    // Net pay leaves out the employer's contributions.
    t.notes.push_back("Net Pay: " + money_text(earnings - deductions));
    t.parts.push_back(std::move(earning_part));
    t.parts.push_back(std::move(deduction_part));
    // The employer's cost for this employee, apart from what the employee is paid.
    if (!employer_part.rows.empty()) {
        employer_part.set_total({"Total Employer's Contributions", money_text(contributions, true)});
        t.parts.push_back(std::move(employer_part));
    }
    return t;
}

}  // namespace

RTable pay_sheet(Books& books, const RQuery& q) {
    const PayData data = pay_data(books, q);
    // Id 0 means all employees.
    return q.id == 0 ? sheet(books, q, data) : slip(books, q, data);
}
