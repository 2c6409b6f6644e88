#include "interchange/tally_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/held_files.h"
#include "core/input_file.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/utf16.h"

namespace {

// What stands for a character that cannot be read.
constexpr uint32_t kReplacement = 0xFFFD;

// A file this size is far beyond any company's export; reading it whole would only exhaust
// memory. The import streams its files and has no such bound.
constexpr std::streamoff kMaxFileBytes = std::streamoff(1) << 30;
// Bytes read from a file at a time.
constexpr size_t kFileBlock = size_t(1) << 20;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

// Double-quoted attributes of the text after a tag's name; an unquoted value takes the next
// quoted one, as Tally's own reader does. The offset in `rest` of a bare '&' goes to `bad`.
void read_attrs(XNode& node, std::string_view rest, size_t& bad) {
    size_t q = 0;
    while (q < rest.size()) {
        const size_t eq = rest.find('=', q);
        if (eq == std::string_view::npos) break;
        const size_t open = rest.find('"', eq + 1);
        if (open == std::string_view::npos) break;
        const size_t close = rest.find('"', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view raw = rest.substr(open + 1, close - open - 1);
        if (bad == std::string_view::npos)
            if (size_t amp = bare_ampersand(raw); amp != std::string_view::npos) bad = open + 1 + amp;
        node.attrs[trim(std::string(rest.substr(q, eq - q)))] = tally_unescape(std::string(raw));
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
    while (i < buffer.size() && is_digit(buffer[i])) ++i;
    size_t digits = i - int_at;
    const size_t int_end = i;
    if (i < buffer.size() && buffer[i] == '.') {
        size_t j = i + 1;
        while (j < buffer.size() && is_digit(buffer[j])) ++j;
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

// The number of a Tally figure without its grouping commas and the blanks around it, when
// the text is a plain decimal (a comma only between two digits); nullopt otherwise. An empty
// text is "0".
std::optional<std::string> plain_figure(std::string_view text) {
    size_t from = 0, to = text.size();
    while (from < to && is_blank(text[from])) ++from;
    while (to > from && is_blank(text[to - 1])) --to;
    if (from == to) return std::string("0");
    std::string out;
    out.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (c == ',') {
            if (i == from || i + 1 == to || !is_digit(text[i - 1]) || !is_digit(text[i + 1])) return std::nullopt;
            continue;
        }
        out.push_back(c);
    }
    int64_t ignored = 0;
    if (!decimal_paise(out, ignored)) return std::nullopt;
    return out;
}

// A plain figure as a double; false for text that is none, or past the range of a double.
bool plain_double(std::string_view text, double& value) {
    const std::optional<std::string> plain = plain_figure(text);
    if (!plain) return false;
    const char* first = plain->data();
    const char* last = first + plain->size();
    if (first != last && *first == '+') ++first;  // from_chars takes no '+'
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    value = v;
    return true;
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

void TallyDecoder::feed(std::string_view bytes, std::string& out) {
    if (form_ == Form::unknown) {
        head_.append(bytes);
        decide(false, out);
        return;
    }
    take(bytes, out);
}

void TallyDecoder::finish(std::string& out) {
    if (form_ == Form::unknown) decide(true, out);
    // A high surrogate that is the last unit has no pair: the replacement character; an odd
    // last byte is dropped.
    if (high_ != 0) put_utf8(out, kReplacement);
    high_ = 0;
    odd_ = -1;
}

// The form shows in the first four bytes (fewer when the text is shorter): UTF-16 LE with its
// mark FF FE, or without it when the second and fourth bytes are 0; else 8-bit text, which
// may open with the UTF-8 mark.
void TallyDecoder::decide(bool at_end, std::string& out) {
    const size_t n = head_.size();
    if (n < 4 && !at_end) return;
    const auto byte = [this](size_t i) { return static_cast<unsigned char>(head_[i]); };
    const bool utf16 = (n >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) || (n >= 4 && byte(1) == 0 && byte(3) == 0);
    if (utf16) {
        form_ = Form::utf16;
        skip_ = byte(0) == 0xFF ? 2 : 0;
    } else {
        form_ = Form::eight_bit;
        skip_ = n >= 3 && byte(0) == 0xEF ? 3 : 0;
    }
    std::string head;
    head.swap(head_);
    take(head, out);
}

void TallyDecoder::take(std::string_view bytes, std::string& out) {
    const size_t skipped = std::min(skip_, bytes.size());
    skip_ -= skipped;
    bytes.remove_prefix(skipped);
    if (form_ == Form::eight_bit) {
        // Runs of kept bytes go over whole; no UTF-8 check, as Tally's reader makes none.
        size_t run = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x09 || c == 0x0A || c == 0x0D || c >= 0x20) continue;
            out.append(bytes.data() + run, i - run);
            run = i + 1;
        }
        out.append(bytes.data() + run, bytes.size() - run);
        return;
    }
    out.reserve(out.size() + bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (odd_ < 0) {
            odd_ = b;
            continue;
        }
        const uint32_t unit = static_cast<uint32_t>(odd_) | (static_cast<uint32_t>(b) << 8);
        odd_ = -1;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high_ != 0) {
            const uint32_t high = high_;
            high_ = 0;
            if (low) {
                put_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            // Half a pair is no character: it reads as the replacement character, and the unit
            // after it is read for itself.
            put_utf8(out, kReplacement);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_ = unit;
        } else if (low) {
            put_utf8(out, kReplacement);
        } else if (unit == 0x09 || unit == 0x0A || unit == 0x0D || unit >= 0x20) {
            put_utf8(out, unit);
        }
    }
}

std::string tally_text_decode(const std::string& bytes) {
    std::string out;
    TallyDecoder decoder;
    decoder.feed(bytes, out);
    decoder.finish(out);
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
            // A reference to no character (half a UTF-16 pair, past U+10FFFF) is replaced.
            const bool character = v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
            if (v == 9 || v == 10 || v == 13 || v >= 32) put_utf8(out, character ? v : kReplacement);
        } else {
            out.append(s, i, semi - i + 1);
        }
        i = semi;
    }
    return out;
}

TallyPieces tally_text_pieces(const std::string& text, size_t piece) {
    auto at = std::make_shared<size_t>(0);
    const std::string* whole = &text;
    piece = std::max<size_t>(piece, 1);
    return [whole, at, piece](std::string& out) {
        if (*at >= whole->size()) return false;
        const size_t n = std::min(piece, whole->size() - *at);
        out.append(*whole, *at, n);
        *at += n;
        return true;
    };
}

TallyPieces tally_file_pieces(const std::string& path) {
    std::error_code ec;
    // A folder opens as a stream on some systems but has no bytes to give.
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("Cannot open " + path);
    // Reading the books of an open company this way would drop SQLite's locks on them.
    if (held_by_this_process(path)) throw std::runtime_error(held_file_refusal("Cannot open", path));
    struct File {
        std::ifstream in;
        TallyDecoder decoder;
        std::string block;
        bool done = false;
    };
    auto file = std::make_shared<File>();
    file->in.open(path, std::ios::binary);
    if (!file->in) throw std::runtime_error("Cannot open " + path);
    file->block.resize(kFileBlock);
    return [file, path](std::string& out) {
        if (file->done) return false;
        file->in.read(file->block.data(), static_cast<std::streamsize>(file->block.size()));
        const auto got = static_cast<size_t>(file->in.gcount());
        if (file->in.bad()) throw std::runtime_error("Cannot open " + path);
        file->decoder.feed(std::string_view(file->block.data(), got), out);
        if (got < file->block.size()) {
            file->decoder.finish(out);
            file->done = true;
        }
        return true;
    };
}

TallyXmlReader::TallyXmlReader(TallyPieces pieces, std::string wrapper)
    : pieces_(std::move(pieces)), wrapper_(std::move(wrapper)) {}

// Drops what has been read from the front of the buffer, then appends the next piece.
bool TallyXmlReader::fill() {
    if (ended_) return false;
    if (pos_ > 0) {
        base_line_ += static_cast<size_t>(std::count(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_), '\n'));
        base_ += pos_;
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    if (!pieces_(buf_)) ended_ = true;
    return true;
}

void TallyXmlReader::note(size_t index, const std::string& what) {
    if (damage_.found()) return;
    index = std::min(index, buf_.size());
    damage_.at = base_ + index;
    damage_.line = base_line_ + static_cast<size_t>(std::count(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(index), '\n'));
    damage_.what = what;
}

// Character data from..to: kept in the element being read when it is part of an object,
// checked for a bare '&' wherever it stands.
void TallyXmlReader::add_text(size_t from, size_t to) {
    if (to <= from) return;
    const std::string_view raw(buf_.data() + from, to - from);
    // The same bound as a run still waiting for its '<' (next), so where a run is refused does
    // not depend on how the text was cut into pieces.
    if (raw.size() > kMaxXmlTextBytes) {
        note(from, "more than " + std::to_string(kMaxXmlTextBytes >> 20) + " MB of text without markup");
        return;
    }
    if (size_t bad = bare_ampersand(raw); bad != std::string_view::npos) {
        note(from + bad, "a bare '&'");
        return;
    }
    if (nodes_.empty()) return;
    XNode& node = *nodes_.back();
    if (node.text.size() + raw.size() > kMaxXmlTextBytes) {
        note(from, "<" + node.name + "> holds more than " + std::to_string(kMaxXmlTextBytes >> 20) + " MB of text");
        return;
    }
    const size_t start = node.text.size();
    if (raw.find('&') == std::string_view::npos)
        node.text.append(raw);
    else
        node.text += tally_unescape(std::string(raw));
    keep_readable(node.text, start, from);
}

// Text from `start` of `text` made valid UTF-8 (bytes that are not, and references to no
// character, read as the replacement character), each replacement counted with the line of
// the first, so the import can say where its text could not be read.
void TallyXmlReader::keep_readable(std::string& text, size_t start, size_t index) {
    const bool ascii = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return;
    text = text.substr(0, start) + valid_utf8(text.substr(start));
    static const std::string mark = "\xEF\xBF\xBD";
    for (size_t at = text.find(mark, start); at != std::string::npos; at = text.find(mark, at + mark.size())) {
        if (replaced_++ == 0) {
            index = std::min(index, buf_.size());
            replaced_line_ = base_line_ + static_cast<size_t>(std::count(
                                              buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(index), '\n'));
        }
    }
}

std::unique_ptr<XNode> TallyXmlReader::next() {
    while (!damage_.found()) {
        const size_t lt = buf_.find('<', pos_);
        if (lt == std::string::npos) {
            if (buf_.size() - pos_ > kMaxXmlTextBytes) {
                note(pos_, "more than " + std::to_string(kMaxXmlTextBytes >> 20) + " MB of text without markup");
                break;
            }
            if (fill()) continue;
            // The end of the text.
            add_text(pos_, buf_.size());
            pos_ = buf_.size();
            if (!open_.empty()) note(buf_.size(), "the text ends inside <" + open_.back() + "> (is the file complete?)");
            break;
        }
        add_text(pos_, lt);
        if (damage_.found()) break;
        pos_ = lt;
        const int taken = take_markup();
        if (taken == 0 && !fill()) {
            // take_markup needed more text than there is: it has noted why.
            continue;
        }
        if (taken == 2) return std::move(object_);
    }
    object_.reset();
    nodes_.clear();
    return nullptr;
}

// The markup at pos_ ('<'). Answers 0 when it runs past the text held (more must be read
// first, or at the end of the text the damage is noted), 1 when it was taken, 2 when it
// completed an object.
int TallyXmlReader::take_markup() {
    const size_t lt = pos_;
    const std::string_view rest(buf_.data() + lt, buf_.size() - lt);
    if (rest.size() < 4 && !ended_) return 0;
    if (rest.starts_with("<!--") || rest.starts_with("<?")) {
        const bool comment = rest[1] == '!';
        const std::string_view closer = comment ? "-->" : "?>";
        const size_t stop = rest.find(closer, comment ? 4 : 2);
        if (stop == std::string_view::npos) {
            const char* what = comment ? "a comment" : "an instruction";
            if (rest.size() > kMaxXmlTextBytes)
                note(lt, std::string(what) + " runs past " + std::to_string(kMaxXmlTextBytes >> 20) + " MB");
            else if (ended_)
                note(lt, std::string(what) + " is never closed");
            return 0;
        }
        pos_ = lt + stop + closer.size();
        return 1;
    }
    // Tally declares no document type. One that declares entities is how a few bytes are made to
    // expand into gigabytes ("billion laughs"): refused by what it is, not taken for tags left
    // open by a file cut short.
    if (rest.starts_with("<!DOCTYPE") || rest.starts_with("<!ENTITY")) {
        const size_t subset = rest.find('[');
        const size_t close = rest.find('>');
        if (rest.starts_with("<!ENTITY") || (subset != std::string_view::npos && (close == std::string_view::npos || subset < close))) {
            note(lt, "the file declares entities of its own (<!ENTITY>), which can expand a few bytes into gigabytes "
                     "of text (a \"billion laughs\" file); Tally never writes them");
            return 0;
        }
    }
    const size_t end = rest.find('>');
    if (end == std::string_view::npos) {
        if (rest.size() > kMaxXmlTagBytes)
            note(lt, "a tag runs past " + std::to_string(kMaxXmlTagBytes >> 10) + " KB");
        else if (ended_)
            note(lt, "a tag is never ended with '>'");
        return 0;
    }
    if (end > kMaxXmlTagBytes) {
        note(lt, "a tag runs past " + std::to_string(kMaxXmlTagBytes >> 10) + " KB");
        return 0;
    }
    const size_t gt = lt + end;
    if (!rest.starts_with("</")) return take_start_tag(lt, gt);

    const std::string closing = trim(buf_.substr(lt + 2, gt - lt - 2));
    if (open_.empty()) {
        note(lt, "</" + closing + "> closes no element");
        return 0;
    }
    if (closing != open_.back()) {
        note(lt, "</" + closing + "> does not close <" + open_.back() + ">");
        return 0;
    }
    pos_ = gt + 1;
    open_.pop_back();
    if (wrapper_at_ >= 0 && static_cast<long>(open_.size()) == wrapper_at_) wrapper_at_ = -1;
    if (nodes_.empty()) return 1;
    nodes_.pop_back();
    return nodes_.empty() ? 2 : 1;
}

int TallyXmlReader::take_start_tag(size_t lt, size_t gt) {
    if (open_.size() >= static_cast<size_t>(kMaxXmlDepth)) {
        note(lt, "elements are nested more than " + std::to_string(kMaxXmlDepth) + " levels deep");
        return 0;
    }
    const bool self_closing = buf_[gt - 1] == '/' && gt - 1 > lt;
    const std::string_view inner(buf_.data() + lt + 1, gt - lt - 1 - (self_closing ? 1 : 0));
    size_t name_end = 0;
    while (name_end < inner.size() && !is_blank(inner[name_end])) ++name_end;
    auto node = std::make_unique<XNode>();
    node->name = std::string(inner.substr(0, name_end));
    size_t bad = std::string_view::npos;
    read_attrs(*node, inner.substr(name_end), bad);
    if (bad != std::string_view::npos) {
        note(lt + 1 + name_end + bad, "a bare '&'");
        return 0;
    }
    for (auto& [key, value] : node->attrs) keep_readable(value, 0, lt);
    pos_ = gt + 1;
    // An object starts directly inside a wrapper (or, without a wrapper name, at the top).
    const bool object_level = nodes_.empty() && (wrapper_.empty() ? open_.empty()
                                                                  : wrapper_at_ >= 0 &&
                                                                        static_cast<long>(open_.size()) == wrapper_at_ + 1);
    const std::string name = node->name;
    bool completed = false;
    if (!nodes_.empty()) {
        XNode* made = node.get();
        nodes_.back()->children.push_back(std::move(node));
        if (!self_closing) nodes_.push_back(made);
    } else if (object_level) {
        object_ = std::move(node);
        if (self_closing)
            completed = true;
        else
            nodes_.push_back(object_.get());
    } else if (!self_closing && wrapper_at_ < 0 && name == wrapper_) {
        wrapper_at_ = static_cast<long>(open_.size());
        ++wrappers_;
    }
    if (!self_closing) open_.push_back(name);
    return completed ? 2 : 1;
}

XmlDamage parse_xml(const std::string& text, XNode& root) {
    TallyXmlReader reader(tally_text_pieces(text), "");
    while (std::unique_ptr<XNode> element = reader.next()) root.children.push_back(std::move(element));
    return reader.damage();
}

std::string read_tally_file(const std::string& path) {
    return tally_text_decode(read_input_file(path, static_cast<uintmax_t>(kMaxFileBytes),
                                             "The file is too large to import (over 1 GB): " + path));
}

double tally_number(const std::string& text) {
    std::string buffer;
    for (char c : text) {
        if (is_digit(c) || c == '-' || c == '.') {
            buffer.push_back(c);
        } else if (c == ' ') {
            if (!buffer.empty()) break;
        } else if (c == '/') {
            break;
        }
    }
    return leading_number(buffer);
}

bool tally_amount(const std::string& text, int64_t& paise) {
    const std::optional<std::string> plain = plain_figure(text);
    return plain && decimal_paise(*plain, paise);
}

bool tally_rate(const std::string& text, double& rate) {
    return plain_double(std::string_view(text).substr(0, text.find('/')), rate);
}

bool tally_qty(const std::string& text, double& qty) {
    // The unit, when there is one, follows the number after a blank.
    std::string_view t(text);
    while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
    size_t end = 0;
    while (end < t.size() && !is_blank(t[end])) ++end;
    return plain_double(t.substr(0, end), qty);
}

std::string tally_import_summary(const TallyImportResult& r) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "Groups %d, Ledgers %d, Units %d, Stock groups %d, Godowns %d, Items %d, Voucher types %d, "
                  "Cost centres %d, ",
                  r.groups, r.ledgers, r.units, r.stock_groups, r.godowns, r.items, r.vtypes, r.cost_centres);
    return buffer + tally_vouchers_summary(r);
}

std::string tally_vouchers_summary(const TallyImportResult& r) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Vouchers %d (skipped %d, failed %d)", r.vouchers, r.skipped, r.failed);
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
