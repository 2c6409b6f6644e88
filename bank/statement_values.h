#pragma once
// The small readers that recognise dates, amounts, placeholders and mobile numbers in single
// cells of a statement's text, and the ledger lookups shared by the bank import. The readers
// never raise: text that does not fit gives false, 0 or an empty list.
#include <cstdint>
#include <string>
#include <vector>

#include "core/bank_records.h"
#include "core/date_parse.h"

class Books;

bool all_digits(const std::string& text);
// At least n bytes of the text are ASCII letters.
bool has_letters(const std::string& text, int n);
bool is_month_word(const std::string& text);
bool is_short_number(const std::string& text);
// Cuts the lower-case suffix off a strictly longer text that ends with it, in any case.
bool cut_suffix_ci(std::string& text, const std::string& suffix);
// One amount cell: "1,23,456.78", "500.00Cr", "(500.00)", "Rs.1,000.00". dir is +1 for a credit
// mark, -1 for a debit mark or a negative amount, 0 for neither; paise is never negative.
bool read_statement_amount(const std::string& text, int64_t& paise, int& dir);
// The placeholders statements print in an empty amount column ("-", "NIL", "0" ...).
bool is_blank_amount(const std::string& text);
// "05/04/2024", "05-Apr-24", "2024-04-05", "05 Apr" (no_year: the year is a placeholder and
// the caller checks the calendar once it knows the year).
bool read_statement_date(const std::string& text, int32_t& date, bool& no_year);
// The ASCII digits of a text, in order.
std::string digits_of(const std::string& text);
// The Indian mobile numbers in a text, ten digits each, in order, repeats included.
std::vector<std::string> mobile_numbers(const std::string& text);

// The first ledger whose name key matches one of the names, tried in order; 0 when none.
int64_t ledger_by_names(const Books& books, const std::vector<std::string>& names);
// The first ledger in the books' order that lies within the group; 0 when none.
int64_t first_ledger_under(const Books& books, const std::string& group);
// The first of the names that exists, else a new ledger of the first name in the group (0 when
// the group is missing). A refused permission or a failed save is raised, never hidden.
int64_t find_or_make_ledger(Books& books, const std::vector<std::string>& names, const std::string& group,
                            const std::string& reg_type);
// The common ledger for UPI transactions, "UPI Transaction" under Sundry Debtors.
int64_t upi_common_ledger(Books& books);
