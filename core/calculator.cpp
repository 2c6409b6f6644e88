/*
 * Evaluates a calculator line by recursive descent: expression adds and subtracts terms, term
 * multiplies and divides, primary reads signs, brackets and a trailing "%", and number reads
 * digits. One Reader shares the caller's text, position and error, so every level advances the
 * same position and any may set the message. calc_result checks a whole trimmed line, ranking a
 * reading error, leftover text and an oversized value in that order.
 */
#include "core/calculator.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/number_text.h"
#include "core/text_fold.h"

namespace {

// Brackets and signs nest by recursion; past this depth the reader stops rather than run
// out of stack on a pasted or scripted line.
constexpr int kMaxDepth = 400;

// A value read, and whether a "%" followed it.
struct Operand {
    double value = 0;
    bool marked = false;
};

// Holds position and error by reference, so the caller of calc_eval sees where reading stopped and
// what went wrong.
struct Reader {
    const std::string& s;
    size_t& pos;
    std::string& error;
    int depth = 0;

    bool at_end() const { return pos >= s.size(); }
    char peek() const { return at_end() ? '\0' : s[pos]; }

    // Commas are blanks between tokens as well, so a comma left after a number never stops the
    // reading.
    void skip() {
        while (!at_end() && (s[pos] == ' ' || s[pos] == ',')) ++pos;
    }

    double expression() {
        const Operand first = term();
        // A first term that keeps its mark stands alone as a fraction: "18%+2" starts from 0.18.
        double a = first.marked ? first.value / 100 : first.value;
        for (;;) {
            skip();
            const char c = peek();
            if (c != '+' && c != '-') break;
            ++pos;
            const Operand t = term();
            // A marked term is that share of the running value: in "1200*3+18%", v is 18*3600/100
            // = 648, giving 4248.
            const double v = t.marked ? t.value * a / 100 : t.value;
            a = c == '+' ? a + v : a - v;
        }
        return a;
    }

    Operand term() {
        const Operand first = primary();
        skip();
        if (!is_product_operator(peek())) return first;  // a lone marked operand keeps its mark
        // Once a product follows, a marked factor is a plain fraction: "50%*200" is 0.5*200 = 100,
        // unmarked.
        double a = first.marked ? first.value / 100 : first.value;
        for (;;) {
            skip();
            const char c = peek();
            if (!is_product_operator(c)) break;
            ++pos;
            const Operand p = primary();
            const double v = p.marked ? p.value / 100 : p.value;
            if (c == '/') {
                // The error is set and an unmarked 0 returned; the rest of the term stays unread,
                // and calc_result reports the error before any leftover text.
                if (v == 0) {
                    error = "Cannot divide by zero";
                    return Operand{0, false};
                }
                a /= v;
            } else {
                a *= v;
            }
        }
        return Operand{a, false};
    }

    static bool is_product_operator(char c) { return c == '*' || c == 'x' || c == 'X' || c == '/'; }

    Operand primary() {
        skip();
        Operand out;
        if (depth >= kMaxDepth) {
            unexpected_or_incomplete();
            // Moving to the end leaves every caller nothing more to read, so the recursion unwinds
            // at once.
            pos = s.size();
            return out;
        }
        const char c = peek();
        if (c == '-' || c == '+') {
            ++pos;
            ++depth;
            out = primary();
            --depth;
            // Negating keeps the inner mark, so "-5%" is a marked -5.
            if (c == '-') out.value = -out.value;
        } else if (c == '(') {
            ++pos;
            ++depth;
            out.value = expression();
            --depth;
            skip();
            if (peek() == ')') {
                ++pos;
            } else {
                error = "Missing )";
            }
        } else {
            out.value = number();
        }
        skip();
        if (peek() == '%') {
            ++pos;
            out.marked = true;
        }
        return out;
    }

    double number() {
        std::string digits;
        const size_t start = pos;
        // Commas inside the digits are dropped, so "1,20,000" reads as 120000.
        while (!at_end() && ((s[pos] >= '0' && s[pos] <= '9') || s[pos] == '.' || s[pos] == ',')) {
            if (s[pos] != ',') digits += s[pos];
            ++pos;
        }
        // Nothing numeric where an operand must start, as in "5*" or "5*a": the message names the
        // end or the character found.
        if (pos == start) {
            unexpected_or_incomplete();
            return 0;
        }
        // The longest valid decimal prefix: "1.2.3" reads as 1.2, a lone "." as 0.
        double v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed);
        if (ec == std::errc::result_out_of_range) {
            // Too many digits for a double: huge when the whole part has a non-zero digit,
            // else a fraction too small to show.
            const std::string whole = digits.substr(0, digits.find('.'));
            v = whole.find_first_not_of('0') != std::string::npos ? HUGE_VAL : 0.0;
        }
        (void)end;
        return v;
    }

    void unexpected_or_incomplete() {
        if (at_end()) {
            error = "Incomplete calculation";
        } else {
            error = "Unexpected '" + character_at(pos) + "'";
        }
    }

    // The whole UTF-8 character that starts at i.
    std::string character_at(size_t i) const {
        // Extends over UTF-8 continuation bytes (10xxxxxx) so a message quotes a whole character,
        // not a fragment of one.
        size_t end = i + 1;
        while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
        return s.substr(i, end - i);
    }
};

}  // namespace

double calc_eval(const std::string& text, size_t& pos, std::string& error) {
    Reader r{text, pos, error};
    return r.expression();
}

bool calc_result(const std::string& text, double& value, std::string& message) {
    message.clear();
    value = 0;
    const std::string line = trim(text);
    if (line.empty()) {
        message = "Type a calculation, e.g. 1200*3+18%";
        return false;
    }
    size_t pos = 0;
    std::string error;
    Reader r{line, pos, error};
    value = r.expression();
    // Trailing blanks and commas are consumed so they do not count as leftover text.
    r.skip();
    if (!error.empty()) {
        message = error;
    } else if (!r.at_end()) {
        message = "Unexpected '" + r.character_at(pos) + "'";
    } else if (!std::isfinite(value) || std::fabs(value) >= static_cast<double>(kLargestAmount / 100)) {
        message = "Too large - the calculator works up to 1,000 lakh crore";
    }
    return message.empty();
}

std::string calc_value_text(double value) {
    std::string text = fixed_text(value, 2);
    // A negative value that rounds to nothing, such as -0.001, comes back as "-0".
    if (text == "-0") text = "0";
    return text;
}
