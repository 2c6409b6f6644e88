/*
 * Formats balances for the bank's and the books' views, joins display parts, reads numbers from
 * settings and typed cells, and builds the statement summary lines. Each function stands alone: a
 * sign picks the Dr/Cr suffix, and totals are clamped rather than overflowing.
 */
#include "bank/import_job.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"

namespace {

std::string absolute_money(int64_t paise) {
    // The magnitude of INT64_MIN does not fit; one paisa less is as good for a text.
    const int64_t a = paise < 0 ? (paise == INT64_MIN ? INT64_MAX : -paise) : paise;
    return money_text(a);
}

}  // namespace

// A negative value is an overdraft: -50000 gives the magnitude 50000 followed by " Dr", while zero
// and positive values take " Cr".
std::string statement_balance_text(int64_t paise) { return absolute_money(paise) + (paise < 0 ? " Dr" : " Cr"); }

// The suffixes are the other way round here: the books keep a debit positive, so 50000 takes " Dr"
// and -50000 takes " Cr".
std::string books_balance_text(int64_t paise) { return absolute_money(paise) + (paise < 0 ? " Cr" : " Dr"); }

void append_part(std::string& line, const std::string& part) {
    if (!line.empty()) line += "   |   ";
    line += part;
}

int64_t stored_number(const std::string& text) {
    int64_t n = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no leading space or '+', and it reports overflow as an error, so " 12",
    // "+12", "12a" and an out-of-range number all read as 0.
    const auto [at, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || at != end) return 0;
    return n;
}

int64_t balance_difference(int64_t a, int64_t b) {
    // The subtraction is done in 128 bits, so INT64_MAX minus -1 cannot overflow before clamp128
    // brings the result back to 64 bits.
    const __int128 d = static_cast<__int128>(a) - b;
    return clamp128(d < 0 ? -d : d);
}

int64_t typed_big_amount(const std::string& text) {
    bool ok = false;
    const int64_t paise = parse_amount(text, &ok);
    const std::string shown = trim(text);
    // Only text that is left after trimming is refused, so a blank or spaces-only cell returns
    // whatever parse_amount gave.
    if (!ok && !shown.empty())
        throw std::runtime_error("Above this, no party found: Suspense: '" + shown + "' is not a number");
    return paise;
}

std::string statement_account_text(const BankStatement& s) {
    std::string out = s.bank.empty() ? "Bank" : s.bank;
    if (!s.account.empty()) out += "   A/c " + s.account;
    if (!s.ifsc.empty()) out += "   IFSC " + s.ifsc;
    return out;
}

std::string statement_rows_text(const BankStatement& s) {
    int64_t in_count = 0, out_count = 0, in_sum = 0, out_sum = 0;
    for (const StatementLine& line : s.lines) {
        // A zero-amount line is counted with the money out.
        if (line.amount > 0) {
            ++in_count;
            in_sum = add_clamped(in_sum, line.amount);
        } else {
            ++out_count;
            out_sum = add_clamped(out_sum, line.amount == INT64_MIN ? INT64_MAX : -line.amount);
        }
    }
    return int_text(static_cast<int64_t>(s.lines.size())) + " entries from " + date_text(s.from) + " to " +
           date_text(s.to) + "   (in " + int_text(in_count) + ": " + money_text(in_sum, true) + ",  out " +
           int_text(out_count) + ": " + money_text(out_sum, true) + ")";
}

std::string statement_balances_text(const BankStatement& s) {
    std::string out = "Opening " + statement_balance_text(s.opening) + "   Closing " + statement_balance_text(s.closing);
    if (s.mismatches != 0) out += "   (" + std::to_string(s.mismatches) + " row(s) do not agree with the balance)";
    return out;
}
