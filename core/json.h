#pragma once
// The program's one JSON value. A number keeps the exact text it was read with (amounts, ids
// and revisions pass through untouched; each caller converts when it needs a value), and an
// object keeps its members in input or insertion order, duplicate keys included.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Json {
    enum Kind : int { Null = 0, Boolean = 1, Number = 2, String = 3, Array = 4, Object = 5 };

    int kind = Null;
    bool flag = false;      // a boolean's value
    std::string text;       // a string's UTF-8 contents, or a number's literal text
    std::vector<Json> items;                             // array elements in order
    std::vector<std::pair<std::string, Json>> members;   // object members in order

    // The reader refuses anything nested deeper than this many arrays and objects, so a
    // hostile reply cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    Json() = default;
    Json(const Json&) = default;
    Json& operator=(const Json&) = default;
    // A moved-from value keeps its kind and flag but holds no text, items or members.
    Json(Json&& other) noexcept;
    Json& operator=(Json&& other) noexcept;
    ~Json() = default;

    // The one value of the whole text; only whitespace may follow it.
    static Json parse(std::string_view text);
    // One value starting at p after any whitespace; p is left just past it.
    static Json read_value(const char*& p, const char* end);

    // Appends the compact text of the value. Throws "JSON: bad number" for a number whose
    // text is not a JSON number (and "JSON: bad kind" for a kind outside 0 to 5); out is then
    // left as it was.
    static void dump(std::string& out, const Json& value);
    void dump(std::string& out) const { dump(out, *this); }

    // The first member with exactly this key; a shared null value when there is none or this
    // is not an object.
    const Json& get(std::string_view key) const;
    // The text of a number or string, "true"/"false" for a boolean, else fallback.
    std::string str(std::string_view fallback = {}) const;
    // Replaces the value of the first member with this key, else appends the member. A null
    // value becomes an empty object first; any other non-object fails with
    // "JSON: not an object", since its members would never be written.
    void set(std::string_view key, Json value);
};

// Throws std::runtime_error("JSON: " + reason).
[[noreturn]] void json_fail(const std::string& reason);
// Advances p over spaces, tabs, line feeds and carriage returns.
void json_skip_ws(const char*& p, const char* end);
// With p at a double quote: the string's UTF-8 contents; p is left past the closing quote.
std::string json_parse_string(const char*& p, const char* end);
// Appends text as a quoted JSON string.
void json_escape(std::string& out, std::string_view text);
// True when text is a number exactly as the JSON grammar writes one (e.g. "-0", "1.50",
// "1e400"; not "01", "+5", "1.", ".5" or "").
bool json_number_ok(std::string_view text);
