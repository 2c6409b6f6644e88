/*
 * Keeps the list in two globals: g_list holds the entries in text order, and g_index maps each
 * code to the position of its first entry, so a lookup is one hash probe and a search is one pass
 * in list order. hsn_load rebuilds both from scratch, and hsn_load_packed unpacks a blob before
 * handing it to hsn_load. hsn_check and hsn_rates judge a code by its digits; only hsn_check also
 * asks the list, and only once something is loaded.
 */
#include "core/hsn_list.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "core/inflate.h"


namespace {

// Transparent hashing, together with std::equal_to<> below, lets g_index.find take a string_view
// without building a std::string.
struct CodeHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

std::vector<HsnEntry> g_list;
// Code -> position in g_list of its first entry.
std::unordered_map<std::string, size_t, CodeHash, std::equal_to<>> g_index;

bool all_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

void hsn_load(std::string_view text) {
    g_list.clear();
    g_index.clear();
    size_t pos = 0;
    // Uses <= so a last line with no newline is still read; the text "a\n" takes a second pass
    // that finds an empty line and skips it.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) continue;
        size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) continue;
        std::string_view code = line.substr(tab1 + 1, tab2 - tab1 - 1);
        if (code.empty()) continue;

        HsnEntry entry;
        // Any first character other than 'S', an empty kind field included, makes a goods entry.
        entry.kind = line.front() == 'S' ? 'S' : 'H';
        entry.code = code;
        entry.description = line.substr(tab2 + 1);
        // Storing a position rather than a pointer survives g_list reallocating on push_back;
        // try_emplace leaves the first position in place when a code repeats.
        g_index.try_emplace(entry.code, g_list.size());
        g_list.push_back(std::move(entry));
    }
}

bool hsn_load_packed(std::string_view blob) noexcept {
    try {
        hsn_load({});
        // Four header bytes with nothing after them cannot hold a DEFLATE stream.
        if (blob.size() <= 4) return false;
        const auto* b = reinterpret_cast<const unsigned char*>(blob.data());
        // Little-endian: the bytes 10 00 00 00 declare 16 bytes of text.
        uint32_t size = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        // Non-lenient, so damage throws into the catch below; a declared size of 0 lets the text
        // grow to the decoder's own cap.
        std::string text = inflate_raw(blob.substr(4), size, false);
        hsn_load(text);
        return hsn_loaded();
    } catch (...) {
        // The program runs without the list; a half-filled list would be worse than none.
        try {
            hsn_load({});
        } catch (...) {
        }
        return false;
    }
}

bool hsn_loaded() { return !g_list.empty(); }

const HsnEntry* hsn_find(std::string_view code) {
    auto it = g_index.find(code);
    return it == g_index.end() ? nullptr : &g_list[it->second];
}

// The first failed test gives the message, so "12a" reports letters rather than length, and "99"
// fails on length before any SAC test.
std::string hsn_check(std::string_view code, bool is_service) {
    const std::string c(code);
    if (code.empty()) return "HSN/SAC not given";
    if (!all_digits(code)) return "HSN/SAC has letters or spaces (" + c + ")";
    if (code.size() < 4) return "HSN/SAC needs at least 4 digits (" + c + ")";
    if (code.size() % 2 != 0) return "HSN/SAC has 4, 6 or 8 digits (" + c + ")";
    const bool sac = code.starts_with("99");
    if (sac && !is_service) return "Goods need an HSN code, not SAC " + c;
    if (!sac && is_service) return "A service needs a SAC code (starting 99), not HSN " + c;
    if (hsn_loaded() && !hsn_find(code)) return c + " is not in the GST portal's HSN/SAC list";
    return "";
}

std::vector<double> hsn_rates(std::string_view code) {
    // Only the first two characters must be digits: "12ab" is read as chapter 12.
    if (code.size() < 2 || !all_digits(code.substr(0, 2))) return {};
    const int ch = (code[0] - '0') * 10 + (code[1] - '0');
    if (ch <= 12) return {5, 0};
    if (ch == 13) return {18, 5};
    if (ch == 14) return {5, 0};
    if (ch <= 20) return {5, 18};
    if (ch == 21) return {5, 18, 40};
    if (ch == 22) return {18, 5, 40};
    if (ch == 23) return {5, 0};
    if (ch == 24) return {40, 18, 5};
    if (ch <= 26) return {18, 5};
    if (ch == 27) return {18, 5, 40};
    if (ch <= 29) return {18, 5};
    if (ch <= 31) return {5, 0, 18};
    if (ch <= 47) return {18, 5};
    if (ch == 48) return {18, 5, 0};
    if (ch == 49) return {0, 5, 18};
    if (ch <= 64) return {5, 18};
    if (ch <= 70) return {18, 5};
    if (ch == 71) return {3, 0.25, 5, 18};
    if (ch <= 86) return {18, 5};
    if (ch <= 89) return {18, 5, 40};
    if (ch <= 92) return {18, 5};
    if (ch == 93) return {18, 40};
    if (ch <= 95) return {18, 5};
    if (ch == 96) return {18, 5, 0};
    if (ch <= 98) return {18, 5};
    return {18, 5, 0, 40};
}

std::vector<HsnEntry> hsn_search(std::string_view query, size_t max) {
    std::vector<HsnEntry> out;
    const std::string q = lower_ascii(query);
    // A query that mixes digits and words, such as "8471 laptop", is matched against descriptions.
    const bool by_code = !q.empty() && all_digits(q);
    for (const HsnEntry& e : g_list) {
        if (out.size() >= max) break;
        bool match = q.empty() ||
                     (by_code ? std::string_view(e.code).starts_with(q)
                              : lower_ascii(e.description).find(q) != std::string::npos);
        if (match) out.push_back(e);
    }
    return out;
}
