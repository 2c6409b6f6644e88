#pragma once
// One PDF value as the reader passes it around, and the tokenizer that reads values from the
// bytes of a file, a decoded object stream or a content stream. The tokenizer never fails:
// malformed input gives whatever objects can be formed.
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

struct Obj;
using ObjPtr = std::shared_ptr<Obj>;

struct Obj {
    enum Kind : uint32_t { Null = 0, Bool = 1, Number = 2, String = 3, Name = 4, Array = 5, Dict = 6, Ref = 7, Keyword = 8 };

    uint32_t kind = Null;
    double num = 0;          // a Number; a Bool keeps 1.0 or 0.0
    std::string text;        // a String's bytes, a Name without its slash, a Keyword's word
    std::vector<ObjPtr> items;
    std::map<std::string, ObjPtr> dict;
    int32_t ref_num = 0;
    uint32_t ref_gen = 0;
    bool is_stream = false;  // a Dict whose stream data was read
    std::string data;        // a stream's bytes, decrypted but still encoded by its filters

    // The value under `key` of a Dict, not following references; null when absent.
    Obj* get(const std::string& key) const;
};

// A cursor over bytes owned by someone else; callers may set `pos` anywhere, also past the end.
struct Lexer {
    const std::string& src;
    size_t pos = 0;
};

bool is_space(unsigned char c);
bool is_delim(unsigned char c);

// The next object or bare keyword, or an empty pointer when only white space and comments are
// left. Arrays and dictionaries nested deeper than kMaxNesting end there as if the input ended;
// an array keeps its first kMaxArrayItems items.
ObjPtr scan_token(Lexer& lx);
void skip_space(Lexer& lx);
std::string read_regular(Lexer& lx);
// Called just after an opening '<'; leaves `pos` one byte after the closing '>'.
ObjPtr read_hex_string(Lexer& lx);

inline constexpr int kMaxNesting = 256;
// Items one array keeps; the rest are read past and dropped. No array of a statement comes near,
// and each item held costs some 200 bytes for the few of the file it takes ("1 0 R ").
inline constexpr size_t kMaxArrayItems = size_t{1} << 16;

// Whether `word` stands in `s` at `pos` (false when `pos` is past the end).
inline bool starts_with_at(const std::string& s, size_t pos, std::string_view word) {
    return pos <= s.size() && s.size() - pos >= word.size() && s.compare(pos, word.size(), word) == 0;
}

// A number from the file as an integer of the range [lo, hi]: the value truncated toward zero
// and then held to the range, NaN giving 0. Numbers from hostile files size buffers and index
// tables, so none is converted to an integer without this.
inline int64_t clamp_int(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v)) return lo > 0 ? lo : (hi < 0 ? hi : 0);
    if (v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(v);
}
inline int32_t int32_of(double v) { return static_cast<int32_t>(clamp_int(v, INT32_MIN, INT32_MAX)); }

}  // namespace pdf
