// Feeds arbitrary bytes to the Tally XML reader as an export file comes in: decoded, parsed
// into a tree with its damage noted, then every element's name, texts and attributes read
// as the import reads them. Nothing may crash, hang or recurse past the depth bound; a damaged
// text must say where, and a whole one must say nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "interchange/tally_reader.h"

namespace {

void walk(const XNode& root) {
    std::vector<std::pair<const XNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxXmlDepth) {
            std::fprintf(stderr, "tree deeper than the bound: %d\n", depth);
            std::abort();
        }
        (void)node->master_name();
        (void)tally_amount(node->text);
        (void)tally_rate(node->text);
        (void)tally_qty(node->text_of("ACTUALQTY"));
        for (const auto& [name, value] : node->attrs) (void)tally_number(value);
        for (const auto& child : node->children) pending.emplace_back(child.get(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = tally_text_decode(bytes);
    XNode root;
    XmlDamage damage;
    size_t pos = 0;
    parse_xml(text, pos, text.size(), &root, &damage);
    if (damage.found() && (damage.at > text.size() || damage.what.empty())) {
        std::fprintf(stderr, "damage without a place or a text\n");
        std::abort();
    }
    walk(root);
    (void)tally_unescape(text);
    return 0;
}
