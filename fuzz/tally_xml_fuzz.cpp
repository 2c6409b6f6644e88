// Feeds arbitrary bytes to the Tally XML reader as an export file comes in: decoded, then read
// object by object, every element's name, texts and attributes read as the import reads them.
// Nothing may crash, hang or recurse past the depth bound; every text handed over is UTF-8; a
// damaged text must say where; and
// reading in small pieces (a file read a block at a time) must give exactly what reading the
// whole text gives, the objects, the damage and its line alike.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf16.h"
#include "interchange/tally_reader.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void walk(const XNode& root, std::string& trace) {
    std::vector<std::pair<const XNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxXmlDepth) fail("tree deeper than the bound");
        if (node->text.size() > kMaxXmlTextBytes) fail("text past its bound");
        if (!is_clean_utf8(node->text)) fail("text that is not UTF-8 handed over");
        trace += node->name + "\x01" + node->text + "\x01" + node->master_name() + "\x02";
        int64_t paise = 0;
        double figure = 0;
        (void)tally_amount(node->text, paise);
        (void)tally_rate(node->text, figure);
        (void)tally_qty(node->text_of("ACTUALQTY"), figure);
        for (const auto& [name, value] : node->attrs) {
            trace += name + "=" + value + "\x03";
            if (!is_clean_utf8(value)) fail("an attribute that is not UTF-8 handed over");
            (void)tally_number(value);
        }
        for (const auto& child : node->children) pending.emplace_back(child.get(), depth + 1);
    }
}

// Everything a reader hands over for the text in pieces of that size, as one text.
std::string read(const std::string& text, size_t piece, const char* wrapper) {
    TallyXmlReader reader(tally_text_pieces(text, piece), wrapper);
    std::string trace;
    while (auto o = reader.next()) walk(*o, trace);
    const XmlDamage& d = reader.damage();
    if (d.found() && (d.at > text.size() || d.what.empty() || d.line == 0)) fail("damage without a place or a text");
    trace += "|" + std::to_string(d.at) + "|" + std::to_string(d.line) + "|" + d.what + "|" +
             std::to_string(reader.wrappers());
    return trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = tally_text_decode(bytes);

    // The decoder fed in blocks of 3 bytes gives the whole decode.
    TallyDecoder decoder;
    std::string pieces;
    for (size_t at = 0; at < bytes.size(); at += 3)
        decoder.feed(std::string_view(bytes).substr(at, 3), pieces);
    decoder.finish(pieces);
    if (pieces != text) fail("decoding in pieces differs from decoding whole");

    for (const char* wrapper : {"TALLYMESSAGE", ""}) {
        const std::string whole = read(text, size_t(1) << 20, wrapper);
        if (read(text, 7, wrapper) != whole) fail("reading in pieces differs from reading whole");
    }
    (void)tally_unescape(text);
    return 0;
}
