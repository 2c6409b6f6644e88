/*
 * Builds the decoding state of one PDF font and maps shown string bytes to codes, widths and UTF-8
 * text. load_font fills widths and default_width from a Type0 font's descendant W array, or from a
 * simple font's Widths, FirstChar and MissingWidth. For simple fonts it also overlays Encoding
 * Differences on the built-in Windows-1252 table. A ToUnicode stream is then parsed into
 * to_unicode and codespace, which settles two_byte for simple fonts. string_codes splits bytes
 * into codes, code_width and code_text look each code up, and width and text entries together draw
 * on one mapping_budget.
 */
#include "bank/pdf/font.h"

#include <unordered_map>

#include "bank/pdf/filters.h"
#include "core/utf16.h"

namespace pdf {

namespace {

const std::unordered_map<std::string, uint32_t>& glyph_table() {
    // Built once, on first use, as a function-local static. It maps glyph names to code points;
    // for example, "period" sits at index 14 of the first list and maps to 46.
    static const std::unordered_map<std::string, uint32_t> table = [] {
        std::unordered_map<std::string, uint32_t> t;
        const char* from32[] = {"space",      "exclam",     "quotedbl", "numbersign", "dollar", "percent",
                                "ampersand",  "quotesingle", "parenleft", "parenright", "asterisk", "plus",
                                "comma",      "hyphen",     "period",   "slash"};
        for (uint32_t i = 0; i < 16; ++i) t[from32[i]] = 32 + i;
        // "minus" maps to the same ASCII hyphen as "hyphen".
        t["minus"] = 45;
        const char* digits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
        for (uint32_t i = 0; i < 10; ++i) t[digits[i]] = 48 + i;
        const char* from58[] = {"colon", "semicolon", "less", "equal", "greater", "question", "at"};
        for (uint32_t i = 0; i < 7; ++i) t[from58[i]] = 58 + i;
        const char* from91[] = {"bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave"};
        for (uint32_t i = 0; i < 6; ++i) t[from91[i]] = 91 + i;
        const char* from123[] = {"braceleft", "bar", "braceright", "asciitilde"};
        for (uint32_t i = 0; i < 4; ++i) t[from123[i]] = 123 + i;
        t["quoteright"] = 0x2019;
        t["quoteleft"] = 0x2018;
        t["quotedblleft"] = 0x201C;
        t["quotedblright"] = 0x201D;
        t["endash"] = 0x2013;
        t["emdash"] = 0x2014;
        t["bullet"] = 0x2022;
        t["nbspace"] = 0xA0;
        t["degree"] = 0xB0;
        t["rupee"] = 0x20B9;
        t["rupeeindian"] = 0x20B9;
        return t;
    }();
    return table;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading hexadecimal digits of `s` from `from`, as a number (0 when there are none).
uint32_t leading_hex(const std::string& s, size_t from) {
    uint32_t v = 0;
    // At most eight digits are read, so the value always fits in 32 bits.
    for (size_t i = from; i < s.size() && hex_value(s[i]) >= 0 && i - from < 8; ++i) v = v * 16 + static_cast<uint32_t>(hex_value(s[i]));
    return v;
}

uint32_t big_endian(const std::string& bytes) {
    uint32_t v = 0;
    for (unsigned char c : bytes) v = (v << 8) | c;  // only the last four bytes survive
    return v;
}

// Grants a mapping while the budget is positive and decrements on every call, so once the budget
// reaches zero no width or ToUnicode entry is added again.
bool spend(Font& font) { return font.mapping_budget-- > 0; }

// Reads the two forms of a W array: "c [w1 w2 ...]" for consecutive codes and "first last w" for a
// range. The first malformed entry ends reading, and widths stored before it stay.
void read_widths_array(Doc& doc, Font& font, Obj* w) {
    size_t i = 0;
    while (i < w->items.size()) {
        Obj* first = resolve(doc, w->items[i].get());
        if (!first || first->kind != Obj::Number || i + 1 >= w->items.size()) return;
        Obj* second = resolve(doc, w->items[i + 1].get());
        if (!second) return;
        if (second->kind == Obj::Array) {
            uint32_t start = static_cast<uint32_t>(clamp_int(first->num, INT32_MIN, UINT32_MAX));
            for (size_t j = 0; j < second->items.size(); ++j) {
                Obj* v = resolve(doc, second->items[j].get());
                // [10 [500 600]] gives code 10 a width of 0.5 and code 11 a width of 0.6.
                if (v && spend(font)) font.widths[start + static_cast<uint32_t>(j)] = v->num / 1000;
            }
            i += 2;
        } else if (second->kind == Obj::Number) {
            if (i + 2 >= w->items.size()) return;
            Obj* value = resolve(doc, w->items[i + 2].get());
            uint32_t lo = static_cast<uint32_t>(clamp_int(first->num, INT32_MIN, UINT32_MAX));
            uint32_t hi = static_cast<uint32_t>(clamp_int(second->num, INT32_MIN, UINT32_MAX));
            // A value that doesn't resolve takes the font's default width.
            double width = value ? value->num / 1000 : font.default_width;
            uint32_t count = 0;
            // The counter is 64-bit so hi = UINT32_MAX can't wrap. A range stops after 65,536
            // codes or when the budget runs out, and hi below lo sets nothing.
            for (uint64_t c = lo; c <= hi && count < 65536 && spend(font); ++c, ++count)
                font.widths[static_cast<uint32_t>(c)] = width;
            i += 3;
        } else {
            return;
        }
    }
}

}  // namespace

Font::Font() {
    // Codes 0 to 31 map to 0, meaning no character; 32 to 255 start as themselves.
    for (int c = 0; c < 256; ++c) encoding[static_cast<size_t>(c)] = c < 32 ? 0 : c;
    static const int32_t cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // Codes 128 to 159 take the Windows-1252 table; its zero slots map to no character.
    for (int c = 0; c < 32; ++c) encoding[static_cast<size_t>(128 + c)] = cp1252[c];
    mapping_budget = kMaxFontMappings;
}

// Looks up a name in this order: the table; a one-character name as that byte; a 7-character
// "uniXXXX" as hex; any other name of four or fewer characters as unknown; then "u" plus hex. 0
// means unknown. So "uni20AC" gives 0x20AC and "u1F600" gives 0x1F600.
uint32_t glyph_unicode(const std::string& name) {
    const auto& table = glyph_table();
    if (auto it = table.find(name); it != table.end()) return it->second;
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    if (name.size() == 7 && name.compare(0, 3, "uni") == 0) return leading_hex(name, 3);
    if (name.size() <= 4) return 0;
    if (name[0] == 'u' && hex_value(name[1]) >= 0) return leading_hex(name, 1);
    return 0;
}

// A code point a file names as UTF-8; one that is no character (half a UTF-16 pair, past
// U+10FFFF) is the replacement character, so no text that is not UTF-8 leaves the reader.
void append_utf8(std::string& out, uint32_t cp) {
    const bool character = cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    put_utf8(out, character ? cp : 0xFFFD);
}

std::string utf16be_to_utf8(const std::string& bytes) {
    std::u16string units;
    // A trailing odd byte is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1])));
    return utf16_to_utf8(units);  // half a pair becomes the replacement character
}

// Tokenizes the CMap with the PDF lexer. Operands pile up in ops until a keyword arrives. An end
// keyword for codespace, bfchar or bfrange consumes the pile, and any keyword beginning with
// "begin" or "end" then clears it, so operands never carry over into the next section.
void parse_tounicode(const std::string& cmap, Font& font) {
    Lexer lx{cmap};
    std::vector<ObjPtr> ops;
    while (true) {
        skip_space(lx);
        ObjPtr tok = scan_token(lx);
        if (!tok) break;
        if (tok->kind != Obj::Keyword) {
            ops.push_back(tok);
            continue;
        }
        const std::string& kw = tok->text;
        if (kw == "endcodespacerange" && ops.size() >= 2) {
            // Codespace entries come as low/high pairs. Only the length of each low string is
            // recorded, and any length above one marks the font two-byte.
            for (size_t i = 0; i + 1 < ops.size(); i += 2)
                if (ops[i]->kind == Obj::String) {
                    font.codespace.push_back(static_cast<int>(ops[i]->text.size()));
                    if (ops[i]->text.size() > 1) font.two_byte = true;
                }
        } else if (kw == "endbfchar") {
            for (size_t i = 0; i + 1 < ops.size(); i += 2) {
                const Obj& src = *ops[i];
                const Obj& dst = *ops[i + 1];
                if (src.kind != Obj::String) continue;
                if (src.text.size() > 1) font.two_byte = true;
                std::string text;
                if (dst.kind == Obj::String) text = utf16be_to_utf8(dst.text);
                else if (dst.kind == Obj::Name) append_utf8(text, glyph_unicode(dst.text));
                else continue;
                // The source bytes are read as a big-endian code, and a later mapping for the same
                // code replaces an earlier one.
                if (spend(font)) font.to_unicode[big_endian(src.text)] = text;
            }
        } else if (kw == "endbfrange") {
            for (size_t i = 0; i + 2 < ops.size(); i += 3) {
                const Obj& low = *ops[i];
                const Obj& high = *ops[i + 1];
                const Obj& dst = *ops[i + 2];
                if (low.kind != Obj::String || high.kind != Obj::String) continue;
                if (low.text.size() > 1) font.two_byte = true;
                uint32_t lo = big_endian(low.text), hi = big_endian(high.text);
                // Reversed ranges, and ranges of more than 65,536 codes, are skipped whole.
                if (hi < lo || hi - lo > 65535) continue;
                if (dst.kind == Obj::Array) {
                    for (size_t k = 0; k < dst.items.size() && lo + k <= hi; ++k) {
                        const Obj& e = *dst.items[k];
                        if (e.kind == Obj::String && spend(font)) font.to_unicode[lo + static_cast<uint32_t>(k)] = utf16be_to_utf8(e.text);
                    }
                } else if (dst.kind == Obj::String) {
                    // A string destination is incremented per code, with carry into the earlier
                    // bytes. <0041> with offset 2 gives <0043>, which is "C", and <00FF> with
                    // offset 1 gives <0100>.
                    for (uint64_t c = lo; c <= hi && spend(font); ++c) {
                        std::string bytes = dst.text;
                        uint32_t add = static_cast<uint32_t>(c - lo);
                        for (size_t b = bytes.size(); b-- > 0 && add;) {
                            uint32_t sum = static_cast<unsigned char>(bytes[b]) + (add & 0xFF);
                            bytes[b] = static_cast<char>(sum & 0xFF);
                            add = (add >> 8) + (sum >> 8);
                        }
                        font.to_unicode[static_cast<uint32_t>(c)] = utf16be_to_utf8(bytes);
                    }
                }
            }
        }
        if (kw.rfind("begin", 0) == 0 || kw.rfind("end", 0) == 0) ops.clear();
    }
}

FontPtr load_font(Doc& doc, Obj* f) {
    auto font = std::make_shared<Font>();
    f = resolve(doc, f);
    // A missing or non-dictionary font still yields a usable Font: the Windows-1252 encoding and a
    // default width of 0.
    if (!f || f->kind != Obj::Dict) return font;
    if (dict_text(doc, f, "Subtype") == "Type0") {
        font->two_byte = true;
        Obj* descendants = dict_get(doc, f, "DescendantFonts");
        Obj* desc = nullptr;
        if (descendants && descendants->kind == Obj::Array && !descendants->items.empty())
            desc = resolve(doc, descendants->items[0].get());
        // DW defaults to 1000 glyph units, a width of 1.0; a missing descendant font behaves the
        // same way.
        font->default_width = dict_number(doc, desc, "DW", 1000) / 1000;
        if (Obj* w = dict_get(doc, desc, "W"); w && w->kind == Obj::Array) read_widths_array(doc, *font, w);
    } else {
        int64_t first = clamp_int(dict_number(doc, f, "FirstChar", 0), INT32_MIN, UINT32_MAX);
        if (Obj* w = dict_get(doc, f, "Widths"); w && w->kind == Obj::Array) {
            for (size_t i = 0; i < w->items.size(); ++i) {
                Obj* v = resolve(doc, w->items[i].get());
                // Widths are keyed from FirstChar upward: with FirstChar 32, the third entry
                // belongs to code 34.
                if (v && spend(*font)) font->widths[static_cast<uint32_t>(first + static_cast<int64_t>(i))] = v->num / 1000;
            }
        }
        Obj* descriptor = dict_get(doc, f, "FontDescriptor");
        font->default_width = dict_number(doc, descriptor, "MissingWidth", 500) / 1000;
        // A non-positive or NaN MissingWidth falls back to 0.5; the negated test also catches NaN.
        if (!(font->default_width > 0)) font->default_width = 0.5;
        Obj* enc = dict_get(doc, f, "Encoding");
        if (Obj* diffs = enc && enc->kind == Obj::Dict ? dict_get(doc, enc, "Differences") : nullptr;
            diffs && diffs->kind == Obj::Array) {
            // A number sets the next code, and each name assigns that code and then advances it.
            // [39 /quoteright /parenleft] maps 39 to U+2019 and 40 to 40.
            int64_t code = 0;
            for (const auto& item : diffs->items) {
                Obj* e = resolve(doc, item.get());
                if (!e) continue;
                if (e->kind == Obj::Number) {
                    code = clamp_int(e->num, INT32_MIN, INT32_MAX);
                } else if (e->kind == Obj::Name) {
                    uint32_t cp = glyph_unicode(e->text);
                    // Codes outside 0 to 255, and unknown names, leave the encoding unchanged but
                    // still advance the code.
                    if (code >= 0 && code <= 255 && cp != 0) font->encoding[static_cast<size_t>(code)] = static_cast<int32_t>(cp);
                    ++code;
                }
            }
        }
    }
    if (Obj* tu = dict_get(doc, f, "ToUnicode"); tu && tu->is_stream) {
        // The state is saved first because parsing may set two_byte. A Type0 font stays two-byte.
        // A simple font becomes two-byte only when every codespace range is two bytes wide, which
        // overrides whatever the bfchar or bfrange entries had set; a font with no codespace stays
        // one-byte.
        bool type0 = font->two_byte;
        parse_tounicode(decode_stream(doc, *tu), *font);
        if (type0) {
            font->two_byte = true;
        } else {
            bool all_two = !font->codespace.empty();
            for (int len : font->codespace) all_two = all_two && len == 2;
            font->two_byte = all_two;
        }
    }
    return font;
}

std::vector<uint32_t> string_codes(const Font& font, const std::string& bytes) {
    std::vector<uint32_t> codes;
    if (font.two_byte) {
        // Two-byte codes are read big-endian, and an odd trailing byte is dropped.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            codes.push_back((static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 8) | static_cast<unsigned char>(bytes[i + 1]));
    } else {
        for (unsigned char c : bytes) codes.push_back(c);
    }
    return codes;
}

double code_width(const Font& font, uint32_t code) {
    auto it = font.widths.find(code);
    return it != font.widths.end() ? it->second : font.default_width;
}

std::string code_text(const Font& font, uint32_t code) {
    if (auto it = font.to_unicode.find(code); it != font.to_unicode.end()) return it->second;
    std::string out;
    // The ToUnicode map wins. Otherwise only one-byte codes fall back to the encoding table, so a
    // two-byte code with no mapping gives empty text.
    if (!font.two_byte && code < 256) append_utf8(out, static_cast<uint32_t>(font.encoding[code]));
    return out;
}

}  // namespace pdf
