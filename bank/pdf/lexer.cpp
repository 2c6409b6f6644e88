/*
 * Tokenizes PDF syntax from a Lexer's source and position. scan skips whitespace and comments,
 * then dispatches on the next byte to literal strings, names, dictionaries, hex strings and
 * arrays, or reads a regular run as a number, an indirect reference, a boolean, null or a keyword.
 * Dictionaries and arrays recurse through scan with a depth counter capped at kMaxNesting.
 * scan_token is the outside entry point; the font code uses it for CMaps, and the filter code uses
 * read_hex_string for ASCIIHex data.
 */
#include <charconv>

#include "bank/pdf/object.h"

namespace pdf {

// Returns a raw pointer into the dictionary's own entry, or null when the key is absent.
Obj* Obj::get(const std::string& key) const {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : it->second.get();
}

// The PDF whitespace bytes, including NUL.
bool is_space(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool is_delim(unsigned char c) {
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

namespace {

unsigned char at(const Lexer& lx, size_t i) { return static_cast<unsigned char>(lx.src[i]); }

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The decimal value of a digit run that must fit `max`; false when it overflows.
bool parse_uint(const std::string& s, uint64_t max, uint64_t& out) {
    uint64_t v = 0;
    for (char c : s) {
        // v is at most max before each step, and max is never above UINT32_MAX, so v * 10 + 9
        // can't overflow 64 bits.
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > max) return false;
    }
    out = v;
    return true;
}

ObjPtr make(uint32_t kind) {
    auto o = std::make_shared<Obj>();
    o->kind = kind;
    return o;
}

// Called just after the opening parenthesis. Balanced inner parentheses are kept as text, and a
// string cut off by the end of input returns what was read.
ObjPtr read_literal(Lexer& lx) {
    auto o = make(Obj::String);
    std::string& s = o->text;
    size_t n = lx.src.size();
    int level = 1;
    while (lx.pos < n) {
        // Plain bytes are taken in one run up to the next parenthesis or backslash.
        size_t special = lx.src.find_first_of("()\\", lx.pos);
        if (special == std::string::npos) special = n;
        s.append(lx.src, lx.pos, special - lx.pos);
        lx.pos = special;
        if (lx.pos >= n) break;
        unsigned char c = at(lx, lx.pos++);
        if (c == '(') {
            ++level;
            s += '(';
        } else if (c == ')') {
            if (--level == 0) return o;
            s += ')';
        } else if (c == '\\') {
            // A backslash at the very end of input is kept as itself.
            if (lx.pos >= n) {
                s += '\\';
                break;
            }
            unsigned char e = at(lx, lx.pos++);
            switch (e) {
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            // A backslash before CR, LF or CRLF continues the line, so those bytes are dropped.
            case '\r':
                if (lx.pos < n && at(lx, lx.pos) == '\n') ++lx.pos;
                break;
            case '\n': break;
            default:
                // Up to three octal digits form one byte, masked to 8 bits: \101 gives 'A', and
                // \777 gives 511 & 255 = 255.
                if (e >= '0' && e <= '7') {
                    unsigned v = e - '0';
                    for (int k = 0; k < 2 && lx.pos < n && at(lx, lx.pos) >= '0' && at(lx, lx.pos) <= '7'; ++k)
                        v = v * 8 + (at(lx, lx.pos++) - '0');
                    s += static_cast<char>(v & 255);
                } else {
                    // Any other escaped byte stands for itself, so \( gives '('.
                    s += static_cast<char>(e);
                }
            }
        } else {
            s += static_cast<char>(c);
        }
    }
    return o;
}

ObjPtr read_name(Lexer& lx) {
    std::string run = read_regular(lx);
    auto o = make(Obj::Name);
    for (size_t i = 0; i < run.size(); ++i) {
        // #xx with two hex digits becomes one byte; a '#' without two valid digits after it is
        // kept as is.
        if (run[i] == '#' && i + 2 < run.size()) {
            int hi = hex_value(static_cast<unsigned char>(run[i + 1]));
            int lo = hex_value(static_cast<unsigned char>(run[i + 2]));
            if (hi >= 0 && lo >= 0) {
                o->text += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        o->text += run[i];
    }
    return o;
}

bool numeric(const std::string& run) {
    // A run is numeric with at most one dot and a sign only in front, so "1-2" and "1.2.3" become
    // keywords.
    if (run == "-" || run == "+" || run == ".") return false;
    int dots = 0;
    for (size_t i = 0; i < run.size(); ++i) {
        char c = run[i];
        if (c == '.') {
            if (++dots > 1) return false;
        } else if ((c == '+' || c == '-') && i == 0) {
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

double number_value(const std::string& run) {
    size_t start = 0;
    bool negative = false;
    if (run[0] == '+' || run[0] == '-') {
        negative = run[0] == '-';
        start = 1;
    }
    std::string body = run.substr(start);
    // "-." gives 0 and ".5" is read as "0.5". An overflowing value becomes signed infinity.
    if (body.empty() || body == ".") return 0;
    if (body[0] == '.') body.insert(body.begin(), '0');
    double v = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), v);
    if (res.ec == std::errc::result_out_of_range) v = HUGE_VAL;
    return negative ? -v : v;
}

ObjPtr scan(Lexer& lx, int depth);

ObjPtr read_dict(Lexer& lx, int depth) {
    auto o = make(Obj::Dict);
    size_t n = lx.src.size();
    for (;;) {
        skip_space(lx);
        if (lx.pos >= n) break;
        if (at(lx, lx.pos) == '>' && lx.pos + 1 < n && at(lx, lx.pos + 1) == '>') {
            lx.pos += 2;
            break;
        }
        ObjPtr key = scan(lx, depth);
        if (!key) break;
        // A key that isn't a name is dropped, and the next token is then tried as a key. Repeated
        // keys keep the last value, and the dictionary ends at ">>" or at the end of input.
        if (key->kind != Obj::Name) continue;
        ObjPtr value = scan(lx, depth);
        if (!value) break;
        o->dict[key->text] = std::move(value);
    }
    return o;
}

ObjPtr read_array(Lexer& lx, int depth) {
    auto o = make(Obj::Array);
    size_t n = lx.src.size();
    for (;;) {
        skip_space(lx);
        if (lx.pos >= n) break;
        if (at(lx, lx.pos) == ']') {
            ++lx.pos;
            break;
        }
        ObjPtr item = scan(lx, depth);
        if (!item) break;
        // Items past kMaxArrayItems are still parsed, so the position stays right, but they are
        // not kept.
        if (o->items.size() < kMaxArrayItems) o->items.push_back(std::move(item));
    }
    return o;
}

ObjPtr read_word(Lexer& lx, const std::string& run) {
    if (numeric(run)) {
        auto num = make(Obj::Number);
        num->num = number_value(run);
        // Only an unsigned integer can open a reference. "12 0 R" becomes a Ref, while for "12 0
        // obj" the position is restored to just after 12.
        bool may_ref = run.find('.') == std::string::npos && run[0] != '+' && run[0] != '-';
        uint64_t ref_num = 0;
        // Object numbers that do not fit are refused: the run stays a plain number.
        if (may_ref && parse_uint(run, INT32_MAX, ref_num)) {
            size_t mark = lx.pos;
            skip_space(lx);
            std::string gen = read_regular(lx);
            uint64_t ref_gen = 0;
            if (all_digits(gen) && parse_uint(gen, UINT32_MAX, ref_gen)) {
                skip_space(lx);
                size_t n = lx.src.size();
                // R must be followed by the end of input, whitespace or a delimiter, so "12 0 RG"
                // stays a number.
                if (lx.pos < n && at(lx, lx.pos) == 'R' &&
                    (lx.pos + 1 == n || is_space(at(lx, lx.pos + 1)) || is_delim(at(lx, lx.pos + 1)))) {
                    ++lx.pos;
                    auto ref = make(Obj::Ref);
                    ref->ref_num = static_cast<int32_t>(ref_num);
                    ref->ref_gen = static_cast<uint32_t>(ref_gen);
                    return ref;
                }
            }
            lx.pos = mark;
        }
        return num;
    }
    if (run == "true" || run == "false") {
        auto b = make(Obj::Bool);
        b->num = run == "true" ? 1.0 : 0.0;
        return b;
    }
    if (run == "null") return make(Obj::Null);
    auto kw = make(Obj::Keyword);
    kw->text = run;
    return kw;
}

ObjPtr scan(Lexer& lx, int depth) {
    size_t n = lx.src.size();
    for (;;) {
        skip_space(lx);
        if (lx.pos >= n) return nullptr;
        unsigned char c = at(lx, lx.pos);
        switch (c) {
        case '(':
            ++lx.pos;
            return read_literal(lx);
        case '/':
            ++lx.pos;
            return read_name(lx);
        case '<':
            if (lx.pos + 1 < n && at(lx, lx.pos + 1) == '<') {
                // Nesting past kMaxNesting moves the position to the end, so this and every later
                // read of the same source return null.
                if (depth >= kMaxNesting) {
                    lx.pos = n;
                    return nullptr;
                }
                lx.pos += 2;
                return read_dict(lx, depth + 1);
            }
            ++lx.pos;
            return read_hex_string(lx);
        // A stray '>' is skipped. Closing brackets and braces come back as one-character keywords,
        // so callers can still see them.
        case '>':
            ++lx.pos;
            continue;
        case '[':
            if (depth >= kMaxNesting) {
                lx.pos = n;
                return nullptr;
            }
            ++lx.pos;
            return read_array(lx, depth + 1);
        case ')': case ']': case '{': case '}': {
            ++lx.pos;
            auto kw = make(Obj::Keyword);
            kw->text = std::string(1, static_cast<char>(c));
            return kw;
        }
        default: {
            std::string run = read_regular(lx);
            if (run.empty()) {
                ++lx.pos;
                continue;
            }
            return read_word(lx, run);
        }
        }
    }
}

}  // namespace

void skip_space(Lexer& lx) {
    size_t n = lx.src.size();
    while (lx.pos < n) {
        unsigned char c = at(lx, lx.pos);
        if (is_space(c)) {
            ++lx.pos;
        } else if (c == '%') {
            while (lx.pos < n && at(lx, lx.pos) != '\r' && at(lx, lx.pos) != '\n') ++lx.pos;
        } else {
            break;
        }
    }
}

std::string read_regular(Lexer& lx) {
    size_t start = lx.pos, n = lx.src.size();
    while (lx.pos < n && !is_space(at(lx, lx.pos)) && !is_delim(at(lx, lx.pos))) ++lx.pos;
    return start < lx.pos ? lx.src.substr(start, lx.pos - start) : std::string();
}

// Called just after '<'. Bytes that aren't hex digits are skipped, and an odd final digit is
// padded with 0, so <414> gives "A@".
ObjPtr read_hex_string(Lexer& lx) {
    auto o = make(Obj::String);
    size_t n = lx.src.size();
    int high = -1;
    bool closed = false;
    while (lx.pos < n) {
        unsigned char c = at(lx, lx.pos++);
        if (c == '>') {
            closed = true;
            break;
        }
        int v = hex_value(c);
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            o->text += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    // An unclosed string leaves the position past the end, so every later read sees no input.
    if (!closed) lx.pos = n + 1;
    if (high >= 0) o->text += static_cast<char>(high * 16);
    return o;
}

// Top-level scans start at nesting depth 0.
ObjPtr scan_token(Lexer& lx) { return scan(lx, 0); }

}  // namespace pdf
