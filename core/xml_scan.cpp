#include "core/xml_scan.h"

#include <cstdint>

#include "core/utf16.h"

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
uint32_t hex_value(char c) {
    if (c <= '9') return static_cast<uint32_t>(c - '0');
    return static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

// Appends what the reference `name` (between '&' and ';') stands for; false when it is not
// one we resolve. Code points past U+10FFFF have no UTF-8 form and stay as written; half a
// UTF-16 pair is no character and reads as the replacement character.
bool resolve(std::string_view name, std::string& out) {
    if (name == "amp") out.push_back('&');
    else if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "quot") out.push_back('"');
    else if (name == "apos") out.push_back('\'');
    else if (name.size() < 2 || name[0] != '#') return false;
    else {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        uint32_t v = 0;
        for (char c : digits) {
            if (hex ? !is_hex(c) : !(c >= '0' && c <= '9')) return false;
            v = v * (hex ? 16 : 10) + (hex ? hex_value(c) : static_cast<uint32_t>(c - '0'));
            if (v > 0x10FFFF) return false;
        }
        put_utf8(out, v >= 0xD800 && v <= 0xDFFF ? 0xFFFD : v);
    }
    return true;
}

}  // namespace

std::string xml_unescape(std::string_view text) {
    size_t amp = text.find('&');
    // Bytes of the file that are not UTF-8 read as the replacement character: no text that is
    // not UTF-8 leaves the reader.
    if (amp == std::string_view::npos) return valid_utf8(std::string(text));
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (amp != std::string_view::npos) {
        out.append(text.substr(i, amp - i));
        size_t semi = text.find(';', amp + 1);
        if (semi == std::string_view::npos) {
            i = amp;  // no ';' anywhere after: the rest is copied as it stands
            break;
        }
        if (!resolve(text.substr(amp + 1, semi - amp - 1), out)) out.append(text.substr(amp, semi - amp + 1));
        i = semi + 1;
        amp = text.find('&', i);
    }
    out.append(text.substr(i));
    return valid_utf8(std::move(out));
}

std::string xml_attr(std::string_view tag, std::string_view name) {
    std::string pattern;
    pattern.reserve(name.size() + 3);
    pattern.append(" ").append(name).append("=\"");
    size_t at = tag.find(pattern);
    if (at == std::string_view::npos) return "";
    size_t start = at + pattern.size();
    size_t end = tag.find('"', start);
    if (end == std::string_view::npos) return "";
    return xml_unescape(tag.substr(start, end - start));
}

std::string sst_item_text(std::string_view item) {
    std::string out;
    size_t at = 0;
    while ((at = item.find("<t", at)) != std::string_view::npos) {
        size_t after = at + 2;
        if (after >= item.size()) break;
        if (item[after] != '>' && item[after] != ' ') {
            at = after;  // <tag>, <text> ...
            continue;
        }
        size_t gt = item.find('>', after);
        if (gt == std::string_view::npos) break;
        if (item[gt - 1] == '/') {  // <t/>: an empty run
            at = gt + 1;
            continue;
        }
        size_t end = item.find("</t>", gt + 1);
        if (end == std::string_view::npos) break;
        out += xml_unescape(item.substr(gt + 1, end - gt - 1));
        at = end + 4;
    }
    return out;
}
