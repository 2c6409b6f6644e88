/*
 * Turns the positioned text runs of a bank statement's PDF pages into a BankStatement of dated
 * lines with signed amounts, balances, opening and closing figures and facts from the heading.
 * parse_statement runs numbered steps: it groups runs into rows and marks heading rows, reads each
 * row that starts with a date and its amount cells, hands undated text rows to transactions by
 * their vertical gaps, and joins wrapped years and paise digits. It then finds the narration
 * column, builds one line per transaction, puts newest-first statements in time order and fills
 * missing years. Last, it decides each amount's direction from the balance chain, Cr/Dr marks or
 * column position. The cells' kind field, set in read_dated_row and read_amount_cell and changed
 * by read_wrapped_parts, is the shared state the later steps read to decide what counts as
 * narration; rows and dated rows are addressed by page and row index, so the rows vector must keep
 * its order after step 3.
 */
#include "bank/statement_parse.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "bank/bounded_regex.h"
#include "bank/narration.h"
#include "bank/pdf/text_lines.h"
#include "bank/statement_values.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"

namespace {

// The internal note of an opening-balance row until the rows are cleaned up.
const char* const kOpeningMark = "opening";
// A right edge far left of any cell: after a non-text cell the gap test in step 7 can never join
// the next text cell to the piece before it.
constexpr double kFarLeft = -1e18;

// One text run of a row with its box and font size. kind 3 marks a cell taken into another one (a
// Cr/Dr mark, a serial number, a wrapped year or digit), which step 7 leaves out of the narration.
// amount is what read_statement_amount gave, and dir is +1 for Cr, -1 for Dr, 0 for none.
struct StatementCell {
    double x0 = 0, x1 = 0, y = 0, size = 0;
    std::string text;
    int kind = 0;  // 0 text, 1 date, 2 amount, 3 absorbed
    int64_t amount = 0;
    int dir = 0;
};

// One printed line of a page; heading is set in step 2, opening in step 3, and both make apart()
// true.
struct StatementRow {
    double y = 0;
    int page = 0;
    std::vector<StatementCell> cells;
    bool heading = false;
    bool opening = false;  // an opening-balance row without a date: no part of any transaction
};

// Heading rows and undated opening rows end a narration and are never part of one.
bool apart(const StatementRow& r) { return r.heading || r.opening; }

// A row that starts with a date. date is yyyymmdd (step 5 builds it as year * 10000 + month and
// day); first_date_cell and date_cells locate the one to three cells the date was read from.
struct DatedRow {
    int page = 0;
    int row = 0;
    int32_t date = 0;
    bool no_year = false;
    std::vector<int> amounts;  // indices of the amount cells of the date row, left to right
    std::vector<int> rows;     // sorted rows of the transaction, its date row included
    int first_date_cell = 0;
    int date_cells = 0;
};

// One line with what the later steps need of its transaction.
struct Building {
    // The line as built in step 7; its amount stays unsigned until step 10 multiplies it by the
    // direction.
    StatementLine line;
    // Stays valid when built is reversed or pruned, since dated itself is never reordered.
    int dated = 0;  // index into the dated rows
    bool no_year = false;
    // More than one non-zero figure besides the balance; such a line gets no mark and no "could
    // not be read" note.
    bool many_amounts = false;
    int mark = 0;  // the Cr (+1) or Dr (-1) mark, or minus sign, of the cell the amount came from
};

// A balance printed on a row without a date (an opening, or a balance carried or brought
// forward over a page break); `before` dated rows precede it on the statement as printed.
struct UndatedOpening {
    // dated.size() when the row was met, so the count of dated rows printed above it.
    size_t before = 0;
    int64_t balance = 0;
    int page = 0;
};

// "b/f" or "c/f" as a word of its own: "Balance B/F", "C/Fwd", never the "c/f" inside
// "UPI/ABC/FOOD".
bool has_forward_mark(const std::string& low) {
    // '/', '-' and '_' count as part of a word so that a mark inside a slash-joined reference is
    // not taken: in "upi/abc/food" the "c/f" follows 'b' and is rejected.
    auto part_of_word = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '/' || c == '-' || c == '_';
    };
    for (const char* mark : {"b/f", "c/f"}) {
        // Every occurrence is tried, so one buried in a reference does not hide a standalone one
        // later in the text.
        for (size_t at = low.find(mark); at != std::string::npos; at = low.find(mark, at + 1)) {
            size_t end = at + 3;
            // A following "wd" is taken into the mark, so "c/fwd " passes while "c/fwdx" does not.
            if (low.compare(end, 2, "wd") == 0) end += 2;
            if ((at == 0 || !part_of_word(low[at - 1])) && (end >= low.size() || !part_of_word(low[end])))
                return true;
        }
    }
    // Returns false when neither mark stands alone.
    return false;
}

// A row that states the balance at a point of the statement (an opening balance, a balance
// carried or brought forward) and moves no money.
bool names_opening(const std::string& text) {
    // The phrases match anywhere in the lowercased text.
    const std::string low = lower(text);
    for (const char* words : {"opening balance", "brought forward", "carried forward", "balance forward",
                              "brought fwd", "carried fwd"})
        if (low.find(words) != std::string::npos) return true;
    return has_forward_mark(low);
}

// True when the cell, lowercased and stripped of trailing ')', '.', ':' and a leading '(', is one
// of the column-heading words; "(Credit):" matches "credit".
bool is_heading_word(std::string text) {
    auto clean = [](std::string t) {
        t = lower(t);
        while (!t.empty() && (t.back() == ')' || t.back() == '.' || t.back() == ':')) t.pop_back();
        if (!t.empty() && t.front() == '(') t.erase(0, 1);
        return t;
    };
    // The list goes through the same clean as the input, so "chq.no." is stored as "chq.no"; the
    // set is built once, on the first call.
    static const std::set<std::string> words = [&] {
        std::set<std::string> s;
        for (const char* w : {"date", "narration", "description", "particulars", "remarks", "details", "debit",
                              "credit", "withdrawal", "withdrawals", "withdrawl", "deposit", "deposits", "balance",
                              "cheque", "chq", "chq.no.", "ref", "txn", "value", "amount", "transaction", "tran",
                              "sr", "s.no", "closing"})
            s.insert(clean(w));
        return s;
    }();
    return words.count(clean(std::move(text))) != 0;
}

// Only whether read_statement_amount accepts the text; the value is thrown away.
bool reads_as_amount(const std::string& text) {
    int64_t paise = 0;
    int dir = 0;
    return read_statement_amount(text, paise, dir);
}

// A text cell (kind 0) that is_blank_amount does not accept; rows without any such cell take no
// part in narrations.
bool real_text(const StatementCell& c) { return c.kind == 0 && !is_blank_amount(c.text); }
bool has_real_text(const StatementRow& r) {
    return std::any_of(r.cells.begin(), r.cells.end(), real_text);
}

// Cell i as an amount (kind 2) with its sign or mark; a "Cr" or "Dr" printed apart just after
// it belongs to it. False, changing nothing, when the cell is no amount.
bool read_amount_cell(std::vector<StatementCell>& cells, size_t i) {
    auto& c = cells[i];
    int64_t paise = 0;
    int dir = 0;
    if (!read_statement_amount(c.text, paise, dir)) return false;
    c.kind = 2;
    c.amount = paise;
    c.dir = dir;
    // A mark counts only when its left edge is within three font sizes of the amount's right edge.
    if (i + 1 < cells.size()) {
        auto& mark = cells[i + 1];
        std::string m = lower(mark.text);
        if ((m == "cr" || m == "dr" || m == "cr." || m == "dr." || m == "(cr)" || m == "(dr)") &&
            mark.x0 - c.x1 < 3 * c.size) {
            // A 'c' as first or second letter gives Cr, so "cr", "cr." and "(cr)" give +1 and
            // "(dr)" gives -1.
            c.dir = m[0] == 'c' || m[1] == 'c' ? 1 : -1;
            mark.kind = 3;
            // The amount's box grows over the mark, so column centres taken later include it.
            c.x1 = mark.x1;
        }
    }
    return true;
}

// A row without a date whose words name a balance ("Opening Balance 98,765.43 Cr", "Balance
// Carried Forward 2,63,580.74"): 0 when the row is no such row (a summary of several figures is
// none), 1 when it names one but prints no figure, 2 with the balance, its one amount signed by
// its mark. Its cells keep kind 0.
int read_undated_opening(const StatementRow& row, int64_t& balance) {
    std::string text;
    for (const auto& c : row.cells) text += c.text + " ";
    if (!names_opening(text)) return 0;
    std::vector<StatementCell> cells = row.cells;
    int found = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        // Skips a cell the copy has taken as the Cr/Dr mark of the amount before it.
        if (cells[i].kind == 3 || !read_amount_cell(cells, i)) continue;
        // A second figure means a summary row, not a single stated balance.
        if (++found > 1) return 0;
        balance = cells[i].dir == -1 ? -cells[i].amount : cells[i].amount;
    }
    return found == 0 ? 1 : 2;
}

// Step 3: the date and amount cells of a row; false when it carries no transaction.
bool read_dated_row(StatementRow& row, double page_width, DatedRow& out) {
    auto& cells = row.cells;
    const int n = static_cast<int>(cells.size());
    int start = -1, count = 0;
    int32_t date = 0;
    bool no_year = false;
    // The date may start in any of the first four cells and span up to three of them, tried
    // longest first, so "12 Mar 2024" in three cells is read whole before "12" alone could be.
    for (int s = 0; s <= 3 && s < n && start < 0; ++s) {
        for (int k = 3; k >= 1; --k) {
            if (s + k > n) continue;
            std::string joined;
            for (int i = s; i < s + k; ++i) joined += (i > s ? " " : "") + cells[i].text;
            if (read_statement_date(joined, date, no_year)) {
                start = s;
                count = k;
                break;
            }
        }
        // Stops early when a cell before any date is over 14 characters or has_letters(…, 5) holds
        // for it, so a text row is not searched further.
        if (start < 0 && (cells[s].text.size() > 14 || has_letters(cells[s].text, 5))) return false;
    }
    if (start < 0) return false;
    // A date starting past 45% of the page width is no row date; for a 595-wide page the limit is
    // 267.75. A width of 0 turns the check off.
    if (page_width != 0 && cells[start].x0 > 0.45 * page_width) return false;
    // Clears every cell the row has marked and returns false, so a rejected row reads as plain
    // text.
    auto reset = [&] {
        for (auto& c : cells) {
            c.kind = 0;
            c.amount = 0;
            c.dir = 0;
        }
        return false;
    };
    for (int i = start; i < start + count; ++i) cells[i].kind = 1;
    // Short all-digit cells left of the date (up to six digits) are absorbed and kept out of the
    // narration.
    for (int i = 0; i < start; ++i)
        if (all_digits(cells[i].text) && cells[i].text.size() <= 6) cells[i].kind = 3;
    // A date with nothing after it carries no amount.
    if (start + count >= n) return reset();
    std::vector<int> amounts;
    for (int i = start + count; i < n; ++i) {
        auto& c = cells[i];
        int32_t d = 0;
        bool ny = false;
        // A later date with a year (a second date column) is marked as a date so it is not read as
        // an amount.
        if (read_statement_date(c.text, d, ny) && !ny) {
            c.kind = 1;
            continue;
        }
        // A later date split over two cells; both are marked and the second is skipped.
        if (i + 1 < n && read_statement_date(c.text + " " + cells[i + 1].text, d, ny)) {
            c.kind = 1;
            cells[i + 1].kind = 1;
            ++i;
            continue;
        }
        // A yearless date ending in a hyphen is also a date cell, not an amount.
        if (c.text.size() > 1 && c.text.back() == '-' &&
            read_statement_date(c.text.substr(0, c.text.size() - 1), d, ny) && ny) {
            c.kind = 1;
            continue;
        }
        if (read_amount_cell(cells, i)) {
            amounts.push_back(i);
            continue;
        }
        // A cell that is neither date nor amount keeps no figure.
        c.amount = 0;
        c.dir = 0;
    }
    // A dated row needs at least one amount after the date.
    if (amounts.empty()) return reset();
    // page and row are set by the caller once it knows them.
    out.row = 0;
    out.date = date;
    out.no_year = no_year;
    out.amounts = amounts;
    out.first_date_cell = start;
    out.date_cells = count;
    return true;
}

// Returns 0 for an empty histogram.
int most_frequent(const std::map<int, int>& histogram) {
    int best = 0, best_count = 0;
    for (const auto& [value, count] : histogram)  // ascending, so the smaller wins a tie
        if (count > best_count) {
            best = value;
            best_count = count;
        }
    return best;
}

// Step 4: the continuation rows of every transaction.
void assign_rows(std::vector<std::vector<StatementRow>>& pages, std::vector<DatedRow>& dated) {
    // to_b is how many of the last between rows go to the lower transaction (dated[a + 1]); the
    // rest go to dated[a].
    struct Pair {
        size_t a = 0;
        std::vector<int> between;
        bool decided = false;
        size_t to_b = 0;
    };
    std::vector<Pair> pairs;
    std::vector<double> all_gaps;
    std::map<int, int> histogram;
    double line_gap = 0;
    for (size_t i = 0; i + 1 < dated.size(); ++i) {
        if (dated[i].page != dated[i + 1].page) continue;
        const auto& rows = pages[dated[i].page];
        Pair p;
        p.a = i;
        for (int r = dated[i].row + 1; r < dated[i + 1].row; ++r)
            if (!apart(rows[r]) && has_real_text(rows[r])) p.between.push_back(r);
        std::vector<double> gaps;
        double upper = rows[dated[i].row].y;
        for (int r : p.between) {
            gaps.push_back(rows[r].y - upper);
            upper = rows[r].y;
        }
        // The gap down to the next date row is included, so gaps has one more entry than between
        // and sorted[1] exists whenever between is not empty.
        gaps.push_back(rows[dated[i + 1].row].y - upper);
        all_gaps.insert(all_gaps.end(), gaps.begin(), gaps.end());
        if (p.between.empty()) {
            p.decided = true;
        } else {
            std::vector<double> sorted = gaps;
            std::sort(sorted.rbegin(), sorted.rend());
            // Gaps 12, 30, 12 with two rows between: 30 > 15.6, at = 1, to_b = 2 - 1 = 1, so the
            // first between row goes to the upper transaction and the second to the lower.
            if (sorted[0] > 1.3 * sorted[1]) {
                // The first gap equal to the largest marks the split.
                size_t at = static_cast<size_t>(std::find(gaps.begin(), gaps.end(), sorted[0]) - gaps.begin());
                p.decided = true;
                p.to_b = p.between.size() - at;
                histogram[static_cast<int>(p.to_b)]++;
                // line_gap is the largest gap seen inside a transaction, the spacing the page-edge
                // walks below allow.
                for (size_t g = 0; g < gaps.size(); ++g)
                    if (g != at) line_gap = std::max(line_gap, gaps[g]);
            }
        }
        pairs.push_back(std::move(p));
    }
    const size_t usual_above = static_cast<size_t>(most_frequent(histogram));
    // With no clear split anywhere, line_gap is 1.1 times the median gap, or 12 when no pair
    // exists at all.
    if (line_gap <= 0) {
        if (all_gaps.empty()) {
            line_gap = 12.0;
        } else {
            std::sort(all_gaps.begin(), all_gaps.end());
            line_gap = 1.1 * all_gaps[all_gaps.size() / 2];
        }
    }
    size_t most_below = 0;
    for (auto& p : pairs) {
        // An undecided pair gives the lower transaction as many rows as the usual count, or all of
        // them when fewer.
        if (!p.decided) p.to_b = std::min(p.between.size(), usual_above);
        size_t to_a = p.between.size() - p.to_b;
        // most_below is the most rows any pair gave the upper transaction; it caps the rows taken
        // under the last transaction of a page, with at least one.
        most_below = std::max(most_below, to_a);
        for (size_t k = 0; k < p.between.size(); ++k)
            dated[k < to_a ? p.a : p.a + 1].rows.push_back(p.between[k]);
    }
    for (size_t i = 0; i < dated.size(); ++i) {
        auto& d = dated[i];
        const auto& rows = pages[d.page];
        d.rows.push_back(d.row);
        // The first transaction of a page walks up through touching text rows, stopping at an
        // apart row, a row without real text or a gap over 1.25 line gaps; the nearest usual_above
        // rows are kept.
        if (i == 0 || dated[i - 1].page != d.page) {
            std::vector<int> above;
            double last = rows[d.row].y;
            for (int r = d.row - 1; r >= 0; --r) {
                if (apart(rows[r]) || !has_real_text(rows[r]) || last - rows[r].y > 1.25 * line_gap) break;
                above.push_back(r);
                last = rows[r].y;
            }
            if (above.size() > usual_above) above.resize(usual_above);
            d.rows.insert(d.rows.end(), above.begin(), above.end());
        }
        // The last transaction of a page walks down the same way; when its date row has a lettered
        // text cell, a row whose first lettered cell starts over two font sizes left of it ends
        // the walk.
        if (i + 1 == dated.size() || dated[i + 1].page != d.page) {
            bool has_n = false;
            double n_edge = 0;
            for (const auto& c : rows[d.row].cells)
                if (c.kind == 0 && has_letters(c.text, 2)) {
                    has_n = true;
                    n_edge = c.x0;
                    break;
                }
            double last = rows[d.row].y;
            size_t taken = 0;
            for (int r = d.row + 1; r < static_cast<int>(rows.size()) && taken < std::max<size_t>(1, most_below); ++r) {
                const auto& row = rows[r];
                if (apart(row) || !has_real_text(row) || row.y - last > 1.25 * line_gap) break;
                if (has_n) {
                    auto it = std::find_if(row.cells.begin(), row.cells.end(),
                                           [](const StatementCell& c) { return has_letters(c.text, 2); });
                    if (it != row.cells.end() && it->x0 < n_edge - 2 * it->size) break;
                }
                d.rows.push_back(r);
                last = row.y;
                ++taken;
            }
        }
        // Sorted so the rows read top to bottom and step 5 can find the row under the date row by
        // upper_bound.
        std::sort(d.rows.begin(), d.rows.end());
    }
}

// Step 5: a year or a paise digit wrapped onto the row below the date row.
void read_wrapped_parts(std::vector<std::vector<StatementRow>>& pages, std::vector<DatedRow>& dated) {
    for (auto& d : dated) {
        auto after = std::upper_bound(d.rows.begin(), d.rows.end(), d.row);
        if (after == d.rows.end()) continue;
        auto& date_row = pages[d.page][d.row];
        auto& below = pages[d.page][*after];
        auto wrapped_year = [](const StatementCell& c) {
            return c.kind == 0 && all_digits(c.text) && (c.text.size() == 2 || c.text.size() == 4);
        };
        // A yearless date takes the first 2- or 4-digit cell below within three font sizes of the
        // date's left edge as its year: "24" under "12 Mar" gives 2024 * 10000 + 312 = 20240312.
        // Years outside 1990 to 2099 or invalid dates are ignored.
        if (d.no_year) {
            double edge = date_row.cells[d.first_date_cell].x0;
            for (const auto& c : below.cells) {
                if (!wrapped_year(c) || std::abs(c.x0 - edge) >= 3 * c.size) continue;
                int year = std::atoi(c.text.c_str());
                if (year < 100) year += 2000;
                int32_t date = year * 10000 + d.date % 10000;
                if (year >= 1990 && year <= 2099 && valid_date(date)) {
                    d.date = date;
                    d.no_year = false;
                }
                break;
            }
        }
        // Year-like cells under any date cell are absorbed even when the date already had a year,
        // so they stay out of the narration.
        for (auto& c : below.cells) {
            if (!wrapped_year(c)) continue;
            for (int i = d.first_date_cell; i < d.first_date_cell + d.date_cells; ++i)
                if (std::abs(c.x0 - date_row.cells[i].x0) < 3 * c.size) c.kind = 3;
        }
        // An amount with one digit after the point, such as "1,234.5" over a "0", takes the first
        // lone digit below that lies within one font size of its box, giving "1,234.50".
        for (int a : d.amounts) {
            auto& amount = date_row.cells[a];
            size_t point = amount.text.find('.');
            if (point == std::string::npos || point + 2 != amount.text.size()) continue;
            for (auto& c : below.cells) {
                if (c.kind != 0 || c.text.size() != 1 || !all_digits(c.text)) continue;
                if (c.x0 < amount.x0 - amount.size || c.x0 > amount.x1 + amount.size) continue;
                int64_t paise = 0;
                int dir = 0;
                if (read_statement_amount(amount.text + c.text, paise, dir)) {
                    amount.text += c.text;
                    amount.amount = paise;
                    c.kind = 3;
                }
                break;
            }
        }
    }
}

// Removes a trailing run of ten or more digits, "AT", three to six digits and optional letters;
// text over kRegexInputLimit or a regex error leaves the narration as it was.
std::string clean_tail(const std::string& narration) {
    static const std::regex tail("\\s*\\d{10,}\\s+AT\\s+\\d{3,6}(\\s+[A-Za-z .]+)?\\s*$");
    if (narration.size() > kRegexInputLimit) return narration;
    try {
        return std::regex_replace(narration, tail, "");
    } catch (const std::exception&) {
        return narration;
    }
}

// Maps the first four letters of an IFSC code to a bank name for read_heading_facts.
struct IfscBank {
    const char* prefix;
    const char* name;
};
const IfscBank kIfscBanks[] = {
    {"SBIN", "State Bank of India"}, {"HDFC", "HDFC Bank"}, {"ICIC", "ICICI Bank"}, {"BARB", "Bank of Baroda"},
    {"RMGB", "Rajasthan Gramin Bank"}, {"PUNB", "Punjab National Bank"}, {"UBIN", "Union Bank of India"},
    {"CNRB", "Canara Bank"}, {"BKID", "Bank of India"}, {"UTIB", "Axis Bank"}, {"KKBK", "Kotak Mahindra Bank"},
    {"YESB", "Yes Bank"}, {"IDFB", "IDFC First Bank"}, {"INDB", "IndusInd Bank"}, {"AUBL", "AU Small Finance Bank"},
    {"ESFB", "Equitas Small Finance Bank"}, {"BGGB", "Baroda Gujarat Gramin Bank"},
    {"IOBA", "Indian Overseas Bank"}, {"IDIB", "Indian Bank"}, {"CBIN", "Central Bank of India"},
    {"MAHB", "Bank of Maharashtra"}, {"UCBA", "UCO Bank"}, {"PSIB", "Punjab & Sind Bank"},
    {"FDRL", "Federal Bank"}, {"BDBL", "Bandhan Bank"}, {"RATN", "RBL Bank"}, {"IBKL", "IDBI Bank"},
    {"KARB", "Karnataka Bank"}, {"SIBL", "South Indian Bank"}, {"JAKA", "J&K Bank"},
    {"PYTM", "Paytm Payments Bank"}, {"AIRP", "Airtel Payments Bank"}, {"ARBL", "Aryavart Bank"},
    {"BRGB", "Baroda Rajasthan Kshetriya Gramin Bank"},
};

// The IFSC is four letters, '0' and six letters or digits. The account is a labelled run of 6 to
// 20 digits, X or *, or else the first bare run of 9 to 18 digits; the bank comes from the IFSC's
// first four letters.
void read_heading_facts(const std::string& heading, BankStatement& st) {
    static const std::regex ifsc("\\b([A-Z]{4}0[A-Z0-9]{6})\\b");
    static const std::regex account(
        "(?:A/?C|Account|Acct)\\.?\\s*(?:No|Number|Num)\\.?\\s*[:.]?\\s*:?\\s*([0-9X*]{6,20})",
        std::regex::ECMAScript | std::regex::icase);
    static const std::regex digits("\\b([0-9]{9,18})\\b");
    std::string text = regex_input(heading);
    std::smatch m;
    if (bounded_search(text, m, ifsc)) st.ifsc = m[1].str();
    if (bounded_search(text, m, account) || bounded_search(text, m, digits)) st.account = m[1].str();
    if (st.ifsc.size() >= 4)
        for (const auto& b : kIfscBanks)
            if (st.ifsc.compare(0, 4, b.prefix) == 0) st.bank = b.name;
}

}  // namespace

// Removes every line still carrying the opening note and returns the new end, which equals
// lines.end().
std::vector<StatementLine>::iterator drop_opening_lines(std::vector<StatementLine>& lines) {
    return lines.erase(std::remove_if(lines.begin(), lines.end(),
                                      [](const StatementLine& l) { return l.note == kOpeningMark; }),
                       lines.end());
}

// today is a yyyymmdd date used to place yearless dates when no dated line comes first; 0 means
// the local date.
BankStatement parse_statement(const std::vector<pdf::PageText>& pages, int32_t today) {
    BankStatement st;
    // Reported when no dated row is found or when every line is dropped.
    const std::string kNone = "No transactions were found in this PDF";

    // Steps 1 and 2: rows and heading rows.
    std::vector<std::vector<StatementRow>> rows(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        // Each line pdf::lines returns for the page becomes a row, each of its runs a cell.
        for (const auto& line : pdf::lines(pages[p].runs)) {
            StatementRow row;
            row.y = line.y;
            row.page = static_cast<int>(p);
            for (const auto& run : line.cells) {
                StatementCell c;
                c.x0 = run.x0;
                c.x1 = run.x1;
                c.y = run.y;
                c.size = run.size;
                c.text = run.text;
                row.cells.push_back(std::move(c));
            }
            int words = 0;
            bool amount = false;
            for (const auto& c : row.cells) {
                if (reads_as_amount(c.text)) amount = true;
                if (is_heading_word(c.text)) ++words;
            }
            // A heading row has two or more heading words and no cell that reads as an amount:
            // "Date Narration Debit Credit Balance" has five.
            row.heading = !amount && words >= 2;
            rows[p].push_back(std::move(row));
        }
    }

    // Step 3: dated rows.
    std::vector<DatedRow> dated;
    std::vector<UndatedOpening> undated_openings;
    for (size_t p = 0; p < rows.size(); ++p) {
        for (size_t r = 0; r < rows[p].size(); ++r) {
            auto& row = rows[p][r];
            // Heading and empty rows are neither transactions nor openings.
            if (row.heading || row.cells.empty()) continue;
            DatedRow d;
            if (!read_dated_row(row, pages[p].width, d)) {
                int64_t balance = 0;
                // A row that names a balance without a figure still ends narrations; only one with
                // its figure (2) is recorded.
                const int opening = read_undated_opening(row, balance);
                // Never part of a narration, with a figure or without.
                row.opening = opening != 0;
                if (opening == 2) undated_openings.push_back({dated.size(), balance, static_cast<int>(p)});
                continue;
            }
            d.page = static_cast<int>(p);
            d.row = static_cast<int>(r);
            dated.push_back(std::move(d));
        }
    }
    if (dated.empty()) {
        st.messages.push_back(kNone);
        return st;
    }

    // read_wrapped_parts reads the rows assign_rows sorted into each transaction, so this order is
    // needed.
    assign_rows(rows, dated);
    read_wrapped_parts(rows, dated);

    // Step 6: the narration column X and the amount region A.
    std::map<int, int> columns;
    double amount_left = 1e300;
    for (const auto& d : dated) {
        const StatementCell* longest = nullptr;
        for (int r : d.rows)
            for (const auto& c : rows[d.page][r].cells)
                if (c.kind == 0 && has_letters(c.text, 3) && (!longest || c.text.size() > longest->text.size()))
                    longest = &c;
        if (longest) columns[static_cast<int>(std::trunc(longest->x0 / 6.0))]++;
        for (int a : d.amounts) amount_left = std::min(amount_left, rows[d.page][d.row].cells[a].x0);
    }
    const double narration_x = columns.empty() ? 0 : 6.0 * most_frequent(columns);

    // Step 7: one line per transaction.
    std::vector<Building> built;
    for (size_t t = 0; t < dated.size(); ++t) {
        const auto& d = dated[t];
        Building b;
        b.dated = static_cast<int>(t);
        b.no_year = d.no_year;
        b.line.date = d.date;
        b.line.page = d.page + 1;
        std::string main_text, main_prev, side_text, side_prev;
        for (int r : d.rows) {
            struct Piece {
                double x0;
                std::string text;
            };
            std::vector<Piece> pieces;
            double prev_right = kFarLeft;
            for (const auto& c : rows[d.page][r].cells) {
                if (c.kind != 0) {
                    prev_right = kFarLeft;
                    continue;
                }
                if (is_blank_amount(c.text)) continue;
                // Cells more than 2.5 font sizes left of the narration column are dropped unless
                // they have letters.
                if (narration_x - 2.5 * c.size > c.x0 && !has_letters(c.text, 2)) continue;
                // On the date row, text at or right of the amount region is no narration.
                if (r == d.row && c.x0 >= amount_left - 1.0) continue;
                // Cells less than 1.6 font sizes apart join into one piece.
                if (!pieces.empty() && c.x0 - prev_right < 1.6 * c.size)
                    pieces.back().text += " " + c.text;
                else
                    pieces.push_back({c.x0, c.text});
                prev_right = c.x1;
            }
            std::string first, rest;
            for (const auto& p : pieces) {
                // The first piece of a row, if within 70 of the narration column and nothing has
                // gone to the side text yet, is main narration; the first letterless, spaceless
                // piece over five characters becomes the reference; all others are side text.
                if (first.empty() && rest.empty() && p.x0 < narration_x + 70) {
                    first = p.text;
                } else if (b.line.reference.empty() && !has_letters(p.text, 2) && p.text.size() > 5 &&
                           p.text.find(' ') == std::string::npos) {
                    b.line.reference = p.text;
                } else {
                    if (!rest.empty()) rest += ' ';
                    rest += p.text;
                }
            }
            append_narration_piece(main_text, main_prev, first);
            append_narration_piece(side_text, side_prev, rest);
        }
        std::string narration;
        // Side text is used only when has_letters(…, 3) holds for it, joined to the main text with
        // " / ".
        if (!main_text.empty() && has_letters(side_text, 3))
            narration = main_text + " / " + side_text;
        else if (main_text.empty() && has_letters(side_text, 3))
            narration = side_text;
        else
            narration = main_text;
        // Removes the space after each '@'; each search starts from the front again, and ends
        // since every pass removes one character.
        for (size_t at = narration.find("@ "); at != std::string::npos; at = narration.find("@ "))
            narration.erase(at + 1, 1);
        b.line.narration = narration;

        // With two or more amounts the last is the balance, signed by its mark, and the rest are
        // candidates; the first non-zero candidate is the amount. "0.00 500.00 12,000.00 Cr" gives
        // amount 500 and balance 12,000.
        const auto& cells = rows[d.page][d.row].cells;
        size_t remaining = d.amounts.size();
        if (d.amounts.size() >= 2) {
            const auto& last = cells[d.amounts.back()];
            b.line.balance = last.dir == -1 ? -last.amount : last.amount;
            b.line.has_balance = true;
            --remaining;
        }
        int non_zero = 0;
        for (size_t i = 0; i < remaining; ++i) {
            const auto& c = cells[d.amounts[i]];
            if (c.amount == 0) continue;
            if (non_zero++ == 0) {
                b.line.amount = c.amount;
                b.mark = c.dir;
            }
        }
        // Several non-zero figures leave no single mark to trust, so the mark is cleared.
        b.many_amounts = non_zero > 1;
        if (b.many_amounts) b.mark = 0;
        built.push_back(std::move(b));
    }

    bool reversed = false;
    // Step 8: newest-first statements come out oldest first. Only printed years are compared:
    // a placeholder year says nothing about the order (28 Dec then 03 Jan is oldest first).
    {
        const Building* first = nullptr;
        const Building* last = nullptr;
        for (const auto& b : built)
            if (!b.no_year) {
                if (!first) first = &b;
                last = &b;
            }
        // Needs two lines with printed years; the flag also orders the undated openings in step
        // 10.
        if (first && first != last && first->line.date > last->line.date) {
            std::reverse(built.begin(), built.end());
            reversed = true;
        }
    }
    // reference is the last date known in time order; a yearless date takes its year, or today's
    // year before any.
    int32_t reference = 0;
    const int32_t now = today ? today : local_today();
    int invalid = 0;
    for (auto it = built.begin(); it != built.end();) {
        if (!it->no_year) {
            reference = it->line.date;
            ++it;
            continue;
        }
        int32_t year = reference ? reference / 10000 : now / 10000;
        int32_t date = year * 10000 + it->line.date % 10000;
        // A date over 200 (about two months in yyyymmdd) before the reference moves to the next
        // year: reference 20241228 and 03 Jan give 20240103, below 20241028, so 20250103.
        if (reference && reference - 200 > date) date += 10000;
        // A day and month printed without a year are checked once the year is known: 29 Feb
        // of a common year, or 31 Feb, is no date, and no voucher may carry it.
        if (!valid_date(date)) {
            ++invalid;
            // The line is dropped and counted for the message; reference stays as it was.
            it = built.erase(it);
            continue;
        }
        it->line.date = date;
        reference = date;
        ++it;
    }

    // Step 9: rows that state the balance (opening, carried or brought forward), dated ones
    // included: they move no money, and their last figure is the balance.
    for (auto& b : built) {
        const auto& d = dated[b.dated];
        if (!names_opening(b.line.narration)) continue;
        const auto& c = rows[d.page][d.row].cells[d.amounts.back()];
        b.line.balance = c.dir == -1 ? -c.amount : c.amount;
        b.line.has_balance = true;
        b.line.amount = 0;
        b.line.note = kOpeningMark;
    }

    // Step 10: direction and the balance check.
    std::vector<double> in_centres, out_centres;
    // The direction of each built line, kept apart until column positions can be learned.
    std::vector<int> directions(built.size(), 0);
    bool have_previous = false;
    int64_t previous = 0;
    // A balance stated on the way only confirms the chain, which goes on from the rows; one
    // that does not follow is shown.
    auto take_opening = [&](int64_t balance, int page) {
        // Only the first stated balance starts the chain and, if none was set, becomes the
        // statement's opening; later ones are only compared.
        if (have_previous) {
            if (balance == previous) return;
            st.mismatches++;
            st.messages.push_back("page " + std::to_string(page + 1) + ": the balance carried or brought forward (" +
                                  money_text(balance) + ") does not follow from the rows before it (" +
                                  money_text(previous) + " expected) - check them");
            return;
        }
        previous = balance;
        have_previous = true;
        if (!st.has_opening) {
            st.opening = balance;
            st.has_opening = true;
        }
    };
    // Undated openings in the order of time: each is taken just before the first line printed
    // after it (before it, on a statement printed newest first).
    if (reversed) std::reverse(undated_openings.begin(), undated_openings.end());
    size_t next_opening = 0;
    for (size_t i = 0; i < built.size(); ++i) {
        auto& b = built[i];
        const auto& d = dated[b.dated];
        const auto& cells = rows[d.page][d.row].cells;
        const size_t t = static_cast<size_t>(b.dated);
        while (next_opening < undated_openings.size() &&
               (reversed ? undated_openings[next_opening].before > t : undated_openings[next_opening].before <= t)) {
            take_opening(undated_openings[next_opening].balance, undated_openings[next_opening].page);
            ++next_opening;
        }
        if (b.line.note == kOpeningMark) {
            take_opening(b.line.balance, d.page);
            continue;
        }
        int64_t m = b.line.amount;
        double q = 0;
        // The balance cell is no candidate for the amount's column unless it is the only amount.
        size_t candidates = d.amounts.size() == 1 ? 1 : d.amounts.size() - 1;
        for (size_t k = 0; k < candidates; ++k) {
            const auto& c = cells[d.amounts[k]];
            if (c.amount == m) {
                q = (c.x0 + c.x1) / 2;
                break;
            }
        }
        int dir = 0;
        // The direction comes from the balance chain only when a previous balance exists, the row
        // prints its own balance and the amount is non-zero.
        if (have_previous && b.line.has_balance && m != 0) {
            // The difference is taken in 128 bits so two extreme balances cannot overflow; dist is
            // clamped back to 64 bits.
            __int128 moved = static_cast<__int128>(b.line.balance) - previous;
            int64_t dist = clamp128(moved < 0 ? -moved : moved);
            // A move of zero gives -1, but then dist is 0 and cannot equal the non-zero amount.
            const int moved_dir = moved > 0 ? 1 : -1;
            if (m == dist && b.mark != 0 && b.mark != moved_dir) {
                // The mark and the balance disagree: the mark is what the bank printed for
                // the row, but the row waits for the user rather than being saved on a guess.
                dir = b.mark;
                b.line.note = std::string(b.mark > 0 ? "marked Cr but the balance went down"
                                                     : "marked Dr but the balance went up") +
                              " - check it";
                b.line.direction_in_doubt = true;
                st.mismatches++;
            } else if (m == dist) {
                dir = moved_dir;
                st.by_balance++;
                (dir > 0 ? in_centres : out_centres).push_back(q);
            } else {
                // When another figure of the row (never the balance cell) equals the move, that
                // figure becomes the amount.
                bool other = false;
                for (size_t k = 0; k + 1 < d.amounts.size(); ++k) {
                    const auto& c = cells[d.amounts[k]];
                    if (c.amount != 0 && c.amount == dist) other = true;
                }
                if (other) {
                    m = dist;
                    dir = moved > 0 ? 1 : -1;
                    st.by_balance++;
                } else {
                    b.line.note = "the balance does not follow from the amount (" + money_text(dist) + " expected)";
                    st.mismatches++;
                }
            }
        }
        // A Cr or Dr mark (or a minus sign) on the amount decides where the balance could not,
        // also on a row that prints its balance beside it.
        if (dir == 0) dir = b.mark;
        b.line.amount = m;
        directions[i] = dir;
        // The chain goes on from every printed balance, even after a mismatch, so one bad row is
        // not blamed on every row after it.
        if (b.line.has_balance) {
            previous = b.line.balance;
            have_previous = true;
        }
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        // Only called when v is not empty.
        return sum / static_cast<double>(v.size());
    };
    // Column positions are used only when both a money-in and a money-out example were learned.
    const bool columns_known = !in_centres.empty() && !out_centres.empty();
    const double in_centre = columns_known ? mean(in_centres) : 0;
    const double out_centre = columns_known ? mean(out_centres) : 0;
    for (size_t i = 0; i < built.size(); ++i) {
        auto& b = built[i];
        if (b.line.note == kOpeningMark) continue;
        if (directions[i] != 0) {
            b.line.amount *= directions[i];
            continue;
        }
        if (columns_known) {
            const auto& d = dated[b.dated];
            const auto& cells = rows[d.page][d.row].cells;
            double centre = 0;
            for (int a : d.amounts)
                if (cells[a].amount == b.line.amount) {
                    centre = (cells[a].x0 + cells[a].x1) / 2;
                    break;
                }
            // The nearer learned centre decides; a tie counts as money out.
            int dir = std::abs(centre - out_centre) > std::abs(centre - in_centre) ? 1 : -1;
            b.line.amount *= dir;
            continue;
        }
        // The amount stays unsigned and the line is marked for the user.
        if (b.line.note.empty() && !b.many_amounts) b.line.note = "money in or out could not be read - check it";
    }

    // Step 11: clean-up and totals.
    const int heading_page = built.empty() ? 0 : dated[built.front().dated].page;
    const int heading_row = built.empty() ? 0 : dated[built.front().dated].row;
    for (auto& b : built) st.lines.push_back(std::move(b.line));
    // Opening rows go only now, after their balances have served the chain and the opening.
    drop_opening_lines(st.lines);
    for (auto& line : st.lines) line.narration = clean_tail(line.narration);
    if (!st.lines.empty()) {
        // The opening is the first line's balance less its signed amount: balance 10,500 after
        // +500 gives 10,000.
        if (!st.has_opening && st.lines.front().has_balance) {
            st.opening = st.lines.front().balance - st.lines.front().amount;
            st.has_opening = true;
        }
        if (st.lines.back().has_balance) {
            st.closing = st.lines.back().balance;
        } else {
            // Without a closing balance the closing is the opening plus every signed amount.
            int64_t sum = st.opening;
            for (const auto& l : st.lines) sum = add_clamped(sum, l.amount);
            st.closing = sum;
        }
        st.from = st.lines.front().date;
        st.to = st.lines.back().date;
    } else {
        st.messages.push_back(kNone);
    }

    // Step 12: heading facts and messages.
    std::string heading;
    if (!rows.empty()) {
        // When the first kept line is on a later page, the whole first page is heading.
        size_t end = heading_page == 0 ? static_cast<size_t>(heading_row) : rows[0].size();
        for (size_t r = 0; r < end && r < rows[0].size(); ++r) {
            for (size_t c = 0; c < rows[0][r].cells.size(); ++c)
                heading += (c ? " " : "") + rows[0][r].cells[c].text;
            heading += '\n';
            // Stops once the heading text passes kRegexInputLimit.
            if (heading.size() > kRegexInputLimit) break;
        }
    }
    read_heading_facts(heading, st);
    if (st.mismatches != 0)
        st.messages.push_back(std::to_string(st.mismatches) + " row(s) where the balance does not follow - check them");
    if (invalid != 0)
        st.messages.push_back(std::to_string(invalid) + " row(s) with a date that does not exist were left out - check them");
    return st;
}
