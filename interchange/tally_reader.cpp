#include "interchange/tally_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/utf16.h"

namespace {

// A file this size is far beyond any company's export; reading it whole would only exhaust
// memory.
constexpr std::streamoff kMaxFileBytes = std::streamoff(1) << 30;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void note(XmlDamage* damage, size_t at, const std::string& what) {
    if (damage && !damage->found()) {
        damage->at = at;
        damage->what = what;
    }
}

// A '&' that starts no reference: a name or number of letters and digits closed by ';'.
size_t bare_ampersand(std::string_view s) {
    for (size_t amp = s.find('&'); amp != std::string_view::npos; amp = s.find('&', amp + 1)) {
        size_t i = amp + 1;
        if (i < s.size() && s[i] == '#') ++i;
        const size_t name_at = i;
        while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
        if (i == name_at || i >= s.size() || s[i] != ';') return amp;
    }
    return std::string_view::npos;
}

// Character data of the element, decoded, with its bare '&' noted.
void add_text(XNode& node, const std::string& text, size_t from, size_t to, XmlDamage* damage) {
    if (to <= from) return;
    const std::string raw = text.substr(from, to - from);
    if (damage && !damage->found())
        if (size_t bad = bare_ampersand(raw); bad != std::string::npos) note(damage, from + bad, "a bare '&'");
    node.text += tally_unescape(raw);
}

// Double-quoted attributes of the text after a tag's name; an unquoted value takes the next
// quoted one, as Tally's own reader does.
void read_attrs(XNode& node, const std::string& rest, size_t at, XmlDamage* damage) {
    size_t q = 0;
    while (q < rest.size()) {
        const size_t eq = rest.find('=', q);
        if (eq == std::string::npos) break;
        const std::string name = trim(rest.substr(q, eq - q));
        const size_t open = rest.find('"', eq + 1);
        if (open == std::string::npos) break;
        const size_t close = rest.find('"', open + 1);
        if (close == std::string::npos) break;
        const std::string raw = rest.substr(open + 1, close - open - 1);
        if (damage && !damage->found())
            if (size_t bad = bare_ampersand(raw); bad != std::string::npos)
                note(damage, at + open + 1 + bad, "a bare '&'");
        node.attrs[name] = tally_unescape(raw);
        q = close + 1;
    }
}

// The unsigned 32-bit value of a character reference's digits: blanks and a sign may come
// first, reading stops at the first non-digit, too large a number gives the largest value.
uint32_t reference_value(std::string_view digits, int base) {
    size_t i = 0;
    while (i < digits.size() && (digits[i] == ' ' || (digits[i] >= '\t' && digits[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
    uint64_t v = 0;
    bool overflow = false;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) overflow = true, v = 0xFFFFFFFFull;
    }
    if (overflow) return 0xFFFFFFFFu;
    const uint32_t value = static_cast<uint32_t>(v);
    return negative ? 0u - value : value;
}

// The leading decimal number of a buffer of digits, '-' and '.'; 0 when there is none.
double leading_number(const std::string& buffer) {
    size_t i = 0;
    if (i < buffer.size() && buffer[i] == '-') ++i;
    const size_t int_at = i;
    while (i < buffer.size() && buffer[i] >= '0' && buffer[i] <= '9') ++i;
    size_t digits = i - int_at;
    const size_t int_end = i;
    if (i < buffer.size() && buffer[i] == '.') {
        size_t j = i + 1;
        while (j < buffer.size() && buffer[j] >= '0' && buffer[j] <= '9') ++j;
        digits += j - i - 1;
        if (j > i + 1 || digits > 0) i = j;
    }
    if (digits == 0) return 0;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(buffer.data(), buffer.data() + i, value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Past the range of a double: huge when the whole part has a digit other than 0.
        const bool huge = buffer.find_first_not_of('0', int_at) < int_end;
        if (!huge) return 0;
        return buffer[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return ec == std::errc() ? value : 0;
}

}  // namespace

XNode::~XNode() {
    std::vector<std::unique_ptr<XNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<XNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

std::vector<const XNode*> XNode::all(const std::string& child_name) const {
    std::vector<const XNode*> out;
    for (const auto& c : children)
        if (c->name == child_name) out.push_back(c.get());
    return out;
}

std::string XNode::text_of(const std::string& child_name) const {
    for (const auto& c : children)
        if (c->name == child_name) return trim(c->text);
    return "";
}

std::string XNode::master_name() const {
    if (auto it = attrs.find("NAME"); it != attrs.end() && !it->second.empty()) return trim(it->second);
    for (const auto& c : children) {
        if (c->name != "NAME.LIST") continue;
        for (const auto& n : c->children)
            if (n->name == "NAME") return trim(n->text);
        break;
    }
    return text_of("NAME");
}

std::string tally_text_decode(const std::string& bytes) {
    const size_t n = bytes.size();
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::string out;
    const bool utf16 = (n >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) || (n >= 4 && byte(1) == 0 && byte(3) == 0);
    if (utf16) {
        out.reserve(n / 2);
        size_t i = byte(0) == 0xFF ? 2 : 0;
        while (i + 1 < n) {
            const uint32_t unit = byte(i) | (static_cast<uint32_t>(byte(i + 1)) << 8);
            i += 2;
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n) {
                const uint32_t second = byte(i) | (static_cast<uint32_t>(byte(i + 1)) << 8);
                i += 2;
                put_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00));
            } else if (unit == 0x09 || unit == 0x0A || unit == 0x0D || unit >= 0x20) {
                put_utf8(out, unit);
            }
        }
        return out;
    }
    out.reserve(n);
    const size_t start = n >= 3 && byte(0) == 0xEF ? 3 : 0;
    for (size_t i = start; i < n; ++i) {
        const unsigned char c = byte(i);
        if (c == 0x09 || c == 0x0A || c == 0x0D || c >= 0x20) out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string tally_unescape(const std::string& s) {
    if (s.find('&') == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out.push_back(s[i]);
            continue;
        }
        const size_t semi = s.find(';', i + 1);
        if (semi == std::string::npos || semi - i > 10) {
            out.push_back('&');
            continue;
        }
        const std::string_view name(s.data() + i + 1, semi - i - 1);
        if (name == "amp") out.push_back('&');
        else if (name == "lt") out.push_back('<');
        else if (name == "gt") out.push_back('>');
        else if (name == "quot") out.push_back('"');
        else if (name == "apos") out.push_back('\'');
        else if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const uint32_t v = reference_value(name.substr(hex ? 2 : 1), hex ? 16 : 10);
            if (v == 9 || v == 10 || v == 13 || v >= 32) put_utf8(out, v);
        } else {
            out.append(s, i, semi - i + 1);
        }
        i = semi;
    }
    return out;
}

void parse_xml(const std::string& text, size_t& pos, size_t end, XNode* parent, XmlDamage* damage) {
    end = std::min(end, text.size());
    // The open elements, the caller's parent first; a closing tag ends the innermost one.
    std::vector<XNode*> open{parent};
    const auto unclosed = [&] {
        if (open.size() > 1) note(damage, pos, "<" + open.back()->name + "> is never closed");
    };
    while (true) {
        XNode& cur = *open.back();
        if (pos >= end) {
            unclosed();
            return;
        }
        const size_t lt = text.find('<', pos);
        if (lt == std::string::npos || lt >= end) {
            add_text(cur, text, pos, end, damage);
            pos = end;
            unclosed();
            return;
        }
        add_text(cur, text, pos, lt, damage);
        pos = lt;
        const std::string_view rest(text.data() + lt, end - lt);
        if (rest.starts_with("<!--") || rest.starts_with("<?")) {
            const char* closer = rest[1] == '!' ? "-->" : "?>";
            const size_t stop = text.find(closer, pos);
            if (stop == std::string::npos || stop >= end) {
                note(damage, lt, rest[1] == '!' ? "a comment is never closed" : "an instruction is never closed");
                pos = end;
                return;
            }
            pos = stop + std::string_view(closer).size();
            continue;
        }
        if (rest.starts_with("</")) {
            const size_t gt = text.find('>', pos);
            if (gt == std::string::npos || gt >= end) note(damage, lt, "a closing tag is never ended with '>'");
            const std::string closing =
                trim(text.substr(lt + 2, (gt == std::string::npos ? end : std::min(gt, end)) - lt - 2));
            if (open.size() == 1)
                note(damage, lt, "</" + closing + "> closes no element");
            else if (closing != cur.name)
                note(damage, lt, "</" + closing + "> does not close <" + cur.name + ">");
            pos = gt == std::string::npos ? end : gt + 1;
            if (open.size() == 1) return;
            open.pop_back();
            continue;
        }
        const size_t gt = text.find('>', pos);
        if (gt == std::string::npos || gt >= end) {
            note(damage, lt, "a tag is never ended with '>'");
            if (gt == std::string::npos) {
                pos = end;
                return;
            }
        }
        if (static_cast<int>(open.size()) > kMaxXmlDepth) {
            note(damage, lt, "elements are nested more than " + std::to_string(kMaxXmlDepth) + " levels deep");
            pos = end;
            return;
        }
        const bool self_closing = text[gt - 1] == '/' && gt - 1 > lt;
        const std::string inner = text.substr(lt + 1, gt - lt - 1 - (self_closing ? 1 : 0));
        auto node = std::make_unique<XNode>();
        size_t name_end = 0;
        while (name_end < inner.size() && !is_blank(inner[name_end])) ++name_end;
        node->name = inner.substr(0, name_end);
        read_attrs(*node, inner.substr(name_end), lt + 1 + name_end, damage);
        pos = gt + 1;
        XNode* made = node.get();
        cur.children.push_back(std::move(node));
        if (!self_closing) open.push_back(made);
    }
}

std::string read_tally_file(const std::string& path) {
    std::error_code ec;
    // A folder opens as a stream on some systems but has no bytes to give.
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("Cannot open " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > kMaxFileBytes) throw std::runtime_error("The file is too large to import (over 1 GB): " + path);
    in.seekg(0, std::ios::beg);
    std::string bytes;
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot open " + path);
    return tally_text_decode(bytes);
}

double tally_number(const std::string& text) {
    std::string buffer;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            buffer.push_back(c);
        } else if (c == ' ') {
            if (!buffer.empty()) break;
        } else if (c == '/') {
            break;
        }
    }
    return leading_number(buffer);
}

int64_t tally_amount(const std::string& text) { return to_paise(tally_number(text)); }

double tally_rate(const std::string& text) { return tally_number(text.substr(0, text.find('/'))); }

double tally_qty(const std::string& text) { return tally_number(trim(text)); }

std::string tally_import_summary(const TallyImportResult& r) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "Groups %d, Ledgers %d, Units %d, Stock groups %d, Godowns %d, Items %d, Voucher types %d, "
                  "Cost centres %d, Vouchers %d (skipped %d, failed %d)",
                  r.groups, r.ledgers, r.units, r.stock_groups, r.godowns, r.items, r.vtypes, r.cost_centres,
                  r.vouchers, r.skipped, r.failed);
    std::string out = buffer;
    // Importing a file twice makes every voucher twice; the user has to be able to tell.
    if (r.duplicates > 0)
        out += ", " + std::to_string(r.duplicates) + " of them matched vouchers already in the books";
    return out;
}

void TallyImportResult::add(const TallyImportResult& o) {
    groups += o.groups;
    ledgers += o.ledgers;
    units += o.units;
    stock_groups += o.stock_groups;
    godowns += o.godowns;
    items += o.items;
    vtypes += o.vtypes;
    cost_centres += o.cost_centres;
    vouchers += o.vouchers;
    skipped += o.skipped;
    failed += o.failed;
    duplicates += o.duplicates;
    issues.insert(issues.end(), o.issues.begin(), o.issues.end());
}
