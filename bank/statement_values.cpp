/*
 * Readers for single statement cells and ledger lookups over Books. The amount and date readers
 * first strip marks and separators, then check the shape of what is left, and only then convert; a
 * cell that does not fit gives false. The ledger helpers scan books.ledgers in order, by name key
 * or by group. find_or_make_ledger saves a new ledger only when none of the names matches.
 */
#include "bank/statement_values.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"

namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }


bool starts_with(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

bool has_letters(const std::string& text, int n) {
    int count = 0;
    for (char c : text)
        if (is_letter(c) && ++count >= n) return true;
    return count >= n;
}

bool is_month_word(const std::string& text) {
    if (text.size() < 3 || text.size() > 9) return false;
    for (char c : text)
        if (!is_letter(c)) return false;
    return true;
}

bool is_short_number(const std::string& text) { return text.size() >= 1 && text.size() <= 4 && all_digits(text); }

// The text must be strictly longer than the suffix, so "cr" on its own is never cut to empty. The
// suffix is compared with the lowered tail, so it must be passed in lower case.
bool cut_suffix_ci(std::string& text, const std::string& suffix) {
    if (text.size() <= suffix.size()) return false;
    if (lower(text.substr(text.size() - suffix.size())) != suffix) return false;
    text.erase(text.size() - suffix.size());
    return true;
}

bool read_statement_amount(const std::string& cell, int64_t& paise, int& dir) {
    std::string text = cell;
    dir = 0;
    // "(cr)" is tried before "cr" so that the brackets are cut along with it. For example,
    // "500.00Cr" leaves "500.00" with dir 1.
    if (cut_suffix_ci(text, "(cr)") || cut_suffix_ci(text, "cr") || cut_suffix_ci(text, "cr."))
        dir = 1;
    else if (cut_suffix_ci(text, "(dr)") || cut_suffix_ci(text, "dr") || cut_suffix_ci(text, "dr."))
        dir = -1;
    std::string low = lower(text);
    // Both prefixes are three bytes long. They are matched on the lowered copy and erased from the
    // text as printed.
    if (starts_with(low, "rs.") || starts_with(low, "inr")) text.erase(0, 3);
    if (starts_with(text, "\xE2\x82\xB9")) text.erase(0, 3);
    if (text.empty()) return false;
    bool negative = false;
    // An amount in brackets counts as negative: "(500.00)" becomes "500.00" with negative set.
    if (text.front() == '(') {
        if (text.back() != ')' || text.size() < 2) return false;
        text = text.substr(1, text.size() - 2);
        if (text.empty()) return false;
        negative = true;
    }
    if (text.front() == '-') {
        text.erase(0, 1);
        if (text.empty()) return false;
        negative = true;
    }
    if (!is_digit(text.front())) return false;
    size_t point = text.find('.');
    // A point with one or two digits after it is required. "500.0" and "500.00" pass; "500" and
    // "500.000" fail.
    if (point == std::string::npos || (point + 2 != text.size() && point + 3 != text.size())) return false;
    std::string number;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Commas are skipped only before the point, so "1,23,456.78" becomes "123456.78". Any
        // other character fails the cell.
        if (is_digit(c) || i == point)
            number += c;
        else if (c == ',' && i < point)
            continue;
        else
            return false;
    }
    // Read from the digits as printed; a figure past any balance is held at 9e18 paise, as
    // every amount read into the books is.
    if (!decimal_paise(number, paise)) return false;
    paise = std::min<int64_t>(paise, 9'000'000'000'000'000'000);
    // A negative figure sets dir to -1 only when no Cr or Dr mark set it first, so "(500.00)Cr"
    // keeps dir 1.
    if (negative) {
        paise = -paise;
        if (dir == 0) dir = -1;
    }
    // Only the magnitude is returned; the direction lives in dir alone.
    if (paise < 0) paise = -paise;
    return true;
}

bool is_blank_amount(const std::string& text) {
    static const char* blanks[] = {"-", "--", "na", "n/a", "nil", ".", "0", "cr", "dr"};
    std::string low = lower(text);
    for (const char* b : blanks)
        if (low == b) return true;
    return false;
}

bool read_statement_date(const std::string& cell, int32_t& date, bool& no_year) {
    no_year = false;
    std::vector<std::string> tokens;
    std::vector<char> seps;
    std::string current;
    bool after_sep = false;
    // Commas are dropped. A run of separators ends one token, and seps keeps the last separator of
    // that run. For example, "05 - Apr" records ' ' as the separator after "05".
    for (char c : cell) {
        if (c == ',') continue;
        if (c == '-' || c == '.' || c == '/' || c == ' ') {
            if (!current.empty()) {
                tokens.push_back(current);
                current.clear();
                seps.push_back(c);
                after_sep = true;
            } else if (after_sep) {
                seps.back() = c;
            }
            continue;
        }
        current += c;
        after_sep = false;
    }
    if (!current.empty()) tokens.push_back(current);
    // Statement dates have at most three tokens; longer cells are never dates.
    if (tokens.size() > 3) return false;

    int day = 0, month = 0, year = 0;
    // Two tokens are a day and a month word, such as "05 Apr". The year is set to 2000 as a
    // placeholder and no_year is raised.
    if (tokens.size() == 2) {
        if (!is_short_number(tokens[0]) || tokens[0].size() > 2 || !is_month_word(tokens[1])) return false;
        month = month_number(tokens[1]);
        if (month == 0) return false;
        day = std::atoi(tokens[0].c_str());
        year = 2000;
        no_year = true;
    } else if (tokens.size() == 3) {
        const auto& a = tokens[0];
        const auto& b = tokens[1];
        const auto& c = tokens[2];
        if (!is_short_number(a)) return false;
        bool year_token = is_short_number(c) && (c.size() == 2 || c.size() == 4);
        // A four-digit first token is read as year, month, day, as in "2024-04-05".
        if (a.size() == 4) {
            if (!is_short_number(b) || !is_short_number(c)) return false;
            year = std::atoi(a.c_str());
            month = std::atoi(b.c_str());
            day = std::atoi(c.c_str());
        } else if (a.size() <= 2 && is_short_number(b) && b.size() <= 2 && year_token) {
            // Numbers separated by spaces, such as "05 04 2024", are refused.
            if (seps[0] == ' ') return false;
            day = std::atoi(a.c_str());
            month = std::atoi(b.c_str());
            year = std::atoi(c.c_str());
        } else if (a.size() <= 2 && is_month_word(b) && month_number(b) != 0 && year_token) {
            // A space before a two-digit year refuses "05 Apr 24", while "05-Apr-24" and "05 Apr
            // 2024" pass.
            if (seps.size() >= 2 && seps[1] == ' ' && c.size() == 2) return false;
            day = std::atoi(a.c_str());
            month = month_number(b);
            year = std::atoi(c.c_str());
        } else {
            return false;
        }
        // Two-digit years fall in the 2000s: "24" becomes 2024.
        if (year < 100) year += 2000;
    } else {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1990 || year > 2099) return false;
    int32_t value = year * 10000 + month * 100 + day;
    // The calendar is not checked for the 2000 placeholder year, because 29 Feb must not fail
    // before the caller knows the real year.
    if (!no_year && !valid_date(value)) return false;
    date = value;
    return true;
}

std::string digits_of(const std::string& text) {
    std::string d;
    for (char c : text)
        if (is_digit(c)) d += c;
    return d;
}

std::vector<std::string> mobile_numbers(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && is_digit(text[j])) ++j;
        std::string run = text.substr(i, j - i);
        // A ten-digit run starting with 6 to 9 is kept as it is. A twelve-digit run of 91 followed
        // by such a number gives its last ten digits. Runs are taken whole, so eleven or thirteen
        // digits give nothing.
        if (run.size() == 10 && run[0] >= '6') out.push_back(run);
        if (run.size() == 12 && run.compare(0, 2, "91") == 0 && run[2] >= '6') out.push_back(run.substr(2));
        i = j;
    }
    return out;
}

int64_t ledger_by_names(const Books& books, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        std::string key = name_key(name);
        for (const auto& l : books.ledgers)
            if (name_key(l.name) == key) return l.id;
    }
    return 0;
}

int64_t first_ledger_under(const Books& books, const std::string& group) {
    for (const auto& l : books.ledgers)
        if (books.ledger_within(l.id, group)) return l.id;
    return 0;
}

int64_t find_or_make_ledger(Books& books, const std::vector<std::string>& names, const std::string& group,
                            const std::string& reg_type) {
    if (int64_t id = ledger_by_names(books, names)) return id;
    const Group* g = books.group_by_name(group);
    if (!g || names.empty()) return 0;
    Ledger l;
    l.name = names.front();
    l.grp = g->id;
    l.reg_type = reg_type;
    // Only a Consumer ledger takes the company's state.
    if (reg_type == "Consumer") l.state = books.info.state;
    return books.save_ledger(l);
}

int64_t upi_common_ledger(Books& books) {
    return find_or_make_ledger(books, {"UPI Transaction", "UPI Transactions"}, "Sundry Debtors", "Consumer");
}
