/*
 * Reads JSON text into a Json tree by recursive descent and writes the tree back as compact JSON.
 * Numbers stay as their exact literal text, checked against the JSON number grammar both when read
 * and when written, so "1.50" survives a round trip unchanged. Strings are decoded to UTF-8 on
 * reading, with escapes and surrogate pairs resolved, and are escaped again on writing. Objects
 * keep their members in order in a vector, so lookups are linear, and get and set find the first
 * of any duplicate keys. Every failure is a std::runtime_error beginning "JSON: ".
 */
#include "core/json.h"
#include "core/utf16.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

// The source's containers are cleared, so a moved-from Object or Array is left empty while keeping
// its kind and flag.
Json::Json(Json&& other) noexcept
    : kind(other.kind),
      flag(other.flag),
      text(std::move(other.text)),
      items(std::move(other.items)),
      members(std::move(other.members)) {
    other.text.clear();
    other.items.clear();
    other.members.clear();
}

Json& Json::operator=(Json&& other) noexcept {
    // Without this guard, a self-move would clear the value's own contents.
    if (this != &other) {
        kind = other.kind;
        flag = other.flag;
        text = std::move(other.text);
        items = std::move(other.items);
        members = std::move(other.members);
        other.text.clear();
        other.items.clear();
        other.members.clear();
    }
    return *this;
}

void json_fail(const std::string& reason) {
    throw std::runtime_error("JSON: " + reason);
}

void json_skip_ws(const char*& p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
}

bool json_number_ok(std::string_view t) {
    size_t i = 0, n = t.size();
    auto digit = [&](size_t k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
    if (i < n && t[i] == '-') ++i;
    if (!digit(i)) return false;
    // Traces: "-0.5e+3" passes; "01" stops after the 0 with i at 1 of 2 and fails; "1.", ".5", "-"
    // and "1e" fail as well.
    if (t[i] == '0') {
        ++i;  // no leading zeros: "01" is not a JSON number
    } else {
        while (digit(i)) ++i;
    }
    if (i < n && t[i] == '.') {
        ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == n;
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at p (the caller has checked that four bytes remain).
uint32_t read_hex4(const char* p) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        int h = hex_value(p[k]);
        if (h < 0) json_fail("bad hex");
        v = v * 16 + static_cast<uint32_t>(h);
    }
    return v;
}


Json read_at_depth(const char*& p, const char* end, int depth);

// Called with p on the '{' and returns with p past the '}'. A trailing comma fails, because a key
// string must follow each ",".
Json read_object(const char*& p, const char* end, int depth) {
    Json v;
    v.kind = Json::Object;
    ++p;  // '{'
    json_skip_ws(p, end);
    if (p < end && *p == '}') {
        ++p;
        return v;
    }
    for (;;) {
        json_skip_ws(p, end);
        std::string key = json_parse_string(p, end);
        json_skip_ws(p, end);
        if (p >= end || *p != ':') json_fail("expected :");
        ++p;
        // depth already counts this object, so its members are read at the same depth.
        Json value = read_at_depth(p, end, depth);
        v.members.emplace_back(std::move(key), std::move(value));
        json_skip_ws(p, end);
        if (p >= end) json_fail("expected , or }");
        char c = *p++;
        if (c == '}') return v;
        if (c != ',') json_fail("expected , or }");
    }
}

Json read_array(const char*& p, const char* end, int depth) {
    Json v;
    v.kind = Json::Array;
    ++p;  // '['
    json_skip_ws(p, end);
    if (p < end && *p == ']') {
        ++p;
        return v;
    }
    for (;;) {
        // "[1,]" fails here, because the ']' after the comma is no value.
        v.items.push_back(read_at_depth(p, end, depth));
        json_skip_ws(p, end);
        if (p >= end) json_fail("expected , or ]");
        char c = *p++;
        if (c == ']') return v;
        if (c != ',') json_fail("expected , or ]");
    }
}

// Wider than the number grammar: "1-2" is taken as one literal and then refused by json_number_ok.
bool number_char(char c) {
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e';
}

// depth counts the arrays and objects that enclose the value about to be read.
Json read_at_depth(const char*& p, const char* end, int depth) {
    json_skip_ws(p, end);
    if (p >= end) json_fail("unexpected end");
    char c = *p;
    if (c == '{' || c == '[') {
        // The top-level value is read at depth 0, so at most kMaxDepth containers nest and the
        // recursion stays bounded.
        if (depth >= Json::kMaxDepth) json_fail("nested too deeply");
        return c == '{' ? read_object(p, end, depth + 1) : read_array(p, end, depth + 1);
    }
    Json v;
    if (c == '"') {
        v.kind = Json::String;
        v.text = json_parse_string(p, end);
        return v;
    }
    // Keywords are compared on four bytes only; "trueX" yields true and leaves the X for the
    // caller to reject.
    size_t left = static_cast<size_t>(end - p);
    if (left >= 4) {
        std::string_view word(p, 4);
        if (word == "true") {
            v.kind = Json::Boolean;
            v.flag = true;
            p += 4;
            return v;
        }
        if (word == "fals" && left >= 5 && p[4] == 'e') {
            v.kind = Json::Boolean;
            p += 5;
            return v;
        }
        if (word == "null") {
            p += 4;
            return v;
        }
    }
    const char* start = p;
    if (*p == '-') ++p;
    while (p < end && number_char(*p)) ++p;
    // Nothing was consumed: a letter, a stray '}' or a ']' where a value belongs.
    if (p == start) json_fail("unexpected character");
    std::string_view literal(start, static_cast<size_t>(p - start));
    // Kept as its exact text, so it must be a real JSON number or it could not be written back.
    if (!json_number_ok(literal)) json_fail("bad number");
    v.kind = Json::Number;
    v.text.assign(literal);
    return v;
}

void dump_into(std::string& out, const Json& v) {
    switch (v.kind) {
    case Json::Null:
        out += "null";
        break;
    case Json::Boolean:
        out += v.flag ? "true" : "false";
        break;
    case Json::Number:
        // A Number with no text is written as 0, so a number built without text still yields valid
        // JSON.
        if (v.text.empty()) {
            out += '0';
        } else {
            // The text of a built number is checked here too: "1." or "NaN" throws rather than
            // writing invalid JSON.
            if (!json_number_ok(v.text)) json_fail("bad number");
            out += v.text;
        }
        break;
    case Json::String:
        json_escape(out, v.text);
        break;
    case Json::Array:
        out += '[';
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i) out += ',';
            dump_into(out, v.items[i]);
        }
        out += ']';
        break;
    case Json::Object:
        out += '{';
        for (size_t i = 0; i < v.members.size(); ++i) {
            if (i) out += ',';
            json_escape(out, v.members[i].first);
            out += ':';
            dump_into(out, v.members[i].second);
        }
        out += '}';
        break;
    default:
        // Writing nothing would leave "[1,]" or {"a":} behind.
        json_fail("bad kind");
    }
}

}  // namespace

// Expects p on the opening quote and leaves it past the closing one; each plain run between
// escapes is appended in one step.
std::string json_parse_string(const char*& p, const char* end) {
    if (p >= end || *p != '"') json_fail("expected string");
    ++p;
    std::string out;
    for (;;) {
        const char* run = p;
        while (p < end && *p != '"' && *p != '\\') ++p;
        out.append(run, static_cast<size_t>(p - run));
        if (p >= end) json_fail("unterminated string");
        if (*p == '"') {
            ++p;
            return out;
        }
        ++p;  // backslash
        if (p >= end) json_fail("bad escape");
        char e = *p++;
        switch (e) {
        case '"': out += '"'; continue;
        case '/': out += '/'; continue;
        case '\\': out += '\\'; continue;
        case 'b': out += '\b'; continue;
        case 'f': out += '\f'; continue;
        case 'n': out += '\n'; continue;
        case 'r': out += '\r'; continue;
        case 't': out += '\t'; continue;
        case 'u': break;
        default: json_fail("bad escape");
        }
        // Four hex digits must remain after the "u".
        if (end - p < 4) json_fail("bad escape");
        uint32_t cp = read_hex4(p);
        p += 4;
        // A surrogate is only meaningful as a high half directly followed by an escaped low
        // half; anything else has no UTF-8 form, so it is refused rather than stored broken.
        if (cp >= 0xDC00 && cp <= 0xDFFF) json_fail("bad surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end - p < 6 || p[0] != '\\' || p[1] != 'u') json_fail("bad surrogate");
            uint32_t low = read_hex4(p + 2);
            if (low < 0xDC00 || low > 0xDFFF) json_fail("bad surrogate");
            p += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        put_utf8(out, cp);
    }
}

void json_escape(std::string& out, std::string_view text) {
    out += '"';
    size_t run = 0;  // start of the bytes still to copy as they are
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // c is unsigned, so UTF-8 bytes from 0x80 up are copied as they are, in runs.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

// Leaves p just past the value and does not require the text to end there.
Json Json::read_value(const char*& p, const char* end) {
    return read_at_depth(p, end, 0);
}

Json Json::parse(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    // "1 2" fails as trailing data, while whitespace after the value is allowed.
    Json v = read_value(p, end);
    json_skip_ws(p, end);
    if (p != end) json_fail("trailing data");
    return v;
}

void Json::dump(std::string& out, const Json& value) {
    size_t before = out.size();
    try {
        dump_into(out, value);
    } catch (...) {
        // Truncates out to its length before the call, so a failure never leaves a half-written
        // "[1," behind.
        out.resize(before);
        throw;
    }
}

const Json& Json::get(std::string_view key) const {
    // Missing keys and non-objects get this shared static, whose reference stays valid for the
    // whole run.
    static const Json none;
    if (kind == Object) {
        for (const auto& m : members) {
            if (m.first == key) return m.second;
        }
    }
    return none;
}

std::string Json::str(std::string_view fallback) const {
    switch (kind) {
    case Number:
    case String:
        // Returns the literal text of a number, so "1.50" comes back as written.
        return text;
    case Boolean:
        return flag ? "true" : "false";
    default:
        // Null, Array and Object give the fallback.
        return std::string(fallback);
    }
}

void Json::set(std::string_view key, Json value) {
    // A null value turns into an object on the first set; any other non-object kind throws.
    if (kind == Null) {
        kind = Object;
    } else if (kind != Object) {
        json_fail("not an object");
    }
    // Replaces the first member with this key, otherwise appends, so member order is kept.
    for (auto& m : members) {
        if (m.first == key) {
            m.second = std::move(value);
            return;
        }
    }
    members.emplace_back(std::string(key), std::move(value));
}
