/*
 * Reads a PDF's objects on demand from its bytes. load_object checks the cache, then the
 * cross-reference entry. A type 1 entry is parsed at its file offset by read_indirect, which also
 * cuts out stream data; the object is then decrypted when the file is encrypted. A type 2 entry
 * unpacks its object stream's objects into the cache in one pass. The loading set, the load depth
 * and the scan budget stop cycles, deep nesting and unbounded reading, and a load that runs is
 * cached, failed or not. The dictionary helpers resolve references through load_object, and
 * collect_pages walks the page tree, passing down inherited resources and media box.
 */
#include "bank/pdf/document.h"

#include <algorithm>
#include <string_view>

#include "bank/pdf/filters.h"
#include "bank/pdf/security.h"

namespace pdf {

namespace {

// The first `endstream` at or after `from` (the file's end when none): the positions are
// found in one pass, so a file of many streams without usable lengths is not searched to its
// end once per stream.
size_t next_endstream(Doc& doc, size_t from) {
    // The positions are gathered in ascending order, which lower_bound below relies on. The step
    // of 9 is the keyword's length.
    if (!doc.endstreams_found) {
        for (size_t at = doc.data.find("endstream"); at != std::string::npos; at = doc.data.find("endstream", at + 9))
            doc.endstreams.push_back(at);
        doc.endstreams_found = true;
    }
    // With endstream at 100 and 500, a start of 120 gives 500.
    auto it = std::lower_bound(doc.endstreams.begin(), doc.endstreams.end(), from);
    return it == doc.endstreams.end() ? doc.data.size() : *it;
}

// The stream length from `Length`, or -1 when it is not usable.
int64_t declared_length(Doc& doc, Obj& dict) {
    Obj* len = dict.get("Length");
    if (!len) return -1;
    if (len->kind == Obj::Number) return clamp_int(len->num, -1, INT64_MAX / 2);
    if (len->kind == Obj::Ref) {
        // A Length object that is itself being loaded would recurse. It is treated as unusable,
        // and the caller falls back to searching for endstream.
        if (doc.loading.count(len->ref_num)) return -1;
        Obj* v = resolve(doc, len);
        if (v && v->kind == Obj::Number) return clamp_int(v->num, -1, INT64_MAX / 2);
    }
    return -1;
}

// Nests one load inside another for as long as the object lives, within kMaxLoadDepth.
struct LoadDepth {
    Doc& doc;
    // The depth is raised before the check, so a load refused as too deep still restores the depth
    // when the object is destroyed.
    explicit LoadDepth(Doc& d) : doc(d) { ++doc.load_depth; }
    ~LoadDepth() { --doc.load_depth; }
    bool too_deep() const { return doc.load_depth > kMaxLoadDepth; }
};

ObjPtr load_type1(Doc& doc, int32_t num, const XrefEntry& entry) {
    int32_t header_num = 0, gen = 0;
    ObjPtr obj = read_indirect(doc, entry.offset, &header_num, &gen);
    // The encryption dictionary itself is left undecrypted.
    if (!obj || !doc.encrypted || num == doc.encrypt_num) return obj;
    if (obj->kind == Obj::Dict) {
        Obj* type = obj->get("Type");
        // Cross-reference streams are not decrypted either.
        if (type && type->kind == Obj::Name && type->text == "XRef") return obj;
    }
    // The key is made from the number in the object's own header, as the writer made it.
    decrypt_strings(doc, *obj, header_num, gen);
    // With plain_streams, stream data stays as read while strings are still decrypted.
    if (obj->is_stream && !doc.plain_streams) obj->data = decrypt_object(doc, obj->data, header_num, gen);
    return obj;
}

ObjPtr load_type2(Doc& doc, int32_t num, const XrefEntry& entry) {
    // This stream's objects were all cached before, so a miss now means the object is not in it.
    if (doc.streams_read.count(entry.stream)) return nullptr;
    ObjPtr holder = load_object(doc, entry.stream);
    if (!holder || !holder->is_stream) return nullptr;
    doc.streams_read.insert(entry.stream);
    std::string bytes = decode_stream(doc, *holder);
    // The header holds N pairs of an object number and an offset counted from First.
    int64_t n = clamp_int(dict_number(doc, holder.get(), "N", 0), INT32_MIN, INT32_MAX);
    int64_t first = clamp_int(dict_number(doc, holder.get(), "First", 0), INT32_MIN, INT32_MAX);
    std::vector<std::pair<int32_t, int64_t>> pairs;
    Lexer lx{bytes, 0};
    for (int64_t i = 0; i < n; ++i) {
        ObjPtr a = scan_token(lx);
        if (!a) break;
        ObjPtr b = scan_token(lx);
        if (!b) break;
        pairs.emplace_back(int32_of(a->num), clamp_int(b->num, INT32_MIN, INT32_MAX));
    }
    for (const auto& [obj_num, off] : pairs) {
        // Objects already cached, earlier failures included, are not replaced.
        if (doc.cache.count(obj_num)) continue;
        auto it = doc.xref.find(obj_num);
        // Only objects the cross-reference map assigns to this same stream are taken.
        if (it == doc.xref.end() || it->second.type != 2 || it->second.stream != entry.stream) continue;
        // With First 50 and an offset of 12, the object starts at byte 62 of the decoded data.
        int64_t at = first + off;
        if (at < 0) continue;
        if (doc.scan_budget <= 0) break;
        Lexer obj_lx{bytes, static_cast<size_t>(at)};
        ObjPtr o = scan_token(obj_lx);
        // The bytes each object's scan went through are charged to the scan budget.
        if (obj_lx.pos > static_cast<size_t>(at)) doc.scan_budget -= static_cast<int64_t>(obj_lx.pos - static_cast<size_t>(at));
        if (o) doc.cache[obj_num] = std::move(o);
    }
    auto found = doc.cache.find(num);
    return found == doc.cache.end() ? nullptr : found->second;
}

}  // namespace

ObjPtr read_indirect(Doc& doc, int64_t offset, int32_t* num_out, int32_t* gen_out) {
    // Once the scan budget is spent, every read returns empty.
    if (offset < 0 || static_cast<uint64_t>(offset) >= doc.data.size() || doc.scan_budget <= 0) return nullptr;
    const std::string& data = doc.data;
    Lexer lx{data, static_cast<size_t>(offset)};
    // Charged however the read ends.
    struct Charge {
        Doc& doc;
        Lexer& lx;
        size_t from;
        // The min keeps a position past the end from overcharging.
        ~Charge() { doc.scan_budget -= static_cast<int64_t>(std::min(lx.pos, doc.data.size()) - from); }
    } charge{doc, lx, lx.pos};
    ObjPtr num = scan_token(lx);
    ObjPtr gen = scan_token(lx);
    ObjPtr kw = scan_token(lx);
    // The header must be a number, a token and the keyword obj.
    if (!num || num->kind != Obj::Number || !gen || !kw || kw->kind != Obj::Keyword || kw->text != "obj")
        return nullptr;
    if (num_out) *num_out = int32_of(num->num);
    if (gen_out) *gen_out = int32_of(gen->num);
    ObjPtr obj = scan_token(lx);
    // Only a dictionary can be followed by stream data.
    if (!obj || obj->kind != Obj::Dict) return obj;
    skip_space(lx);
    if (!starts_with_at(data, lx.pos, "stream")) return obj;
    size_t start = lx.pos + 6;
    // Skips the line end after the stream keyword: CR LF, a lone CR or a lone LF.
    if (start < data.size() && data[start] == '\r') {
        ++start;
        if (start < data.size() && data[start] == '\n') ++start;
    } else if (start < data.size() && data[start] == '\n') {
        ++start;
    }
    size_t end = std::string::npos;
    int64_t len = declared_length(doc, *obj);
    // Length is used only when endstream follows it after whitespace; otherwise the next endstream
    // is searched for.
    if (len >= 0 && static_cast<uint64_t>(len) <= data.size() - start) {
        Lexer after{data, start + static_cast<size_t>(len)};
        skip_space(after);
        if (starts_with_at(data, after.pos, "endstream")) end = start + static_cast<size_t>(len);
    }
    if (end == std::string::npos) {
        end = next_endstream(doc, start);
        // The line end just before endstream is not part of the data.
        if (end > start && data[end - 1] == '\n') {
            --end;
            if (end > start && data[end - 1] == '\r') --end;
        } else if (end > start && data[end - 1] == '\r') {
            --end;
        }
    }
    obj->is_stream = true;
    obj->data = data.substr(start, end - start);
    return obj;
}

ObjPtr load_object(Doc& doc, int32_t num) {
    auto cached = doc.cache.find(num);
    if (cached != doc.cache.end()) return cached->second;
    auto it = doc.xref.find(num);
    // An object already being loaded returns empty without caching, which breaks reference cycles.
    if (it == doc.xref.end() || doc.loading.count(num)) return nullptr;
    LoadDepth depth(doc);
    if (depth.too_deep()) return nullptr;
    XrefEntry entry = it->second;
    doc.loading.insert(num);
    ObjPtr result;
    try {
        if (entry.type == 1) result = load_type1(doc, num, entry);
        else if (entry.type == 2) result = load_type2(doc, num, entry);
    } catch (...) {
        result = nullptr;
    }
    doc.loading.erase(num);
    // A failure is stored as an empty pointer, so it is not retried.
    doc.cache[num] = result;
    return result;
}

Obj* resolve(Doc& doc, Obj* obj) {
    // A chain longer than kMaxResolve returns the last reference object itself.
    for (int i = 0; i < kMaxResolve && obj && obj->kind == Obj::Ref; ++i) obj = load_object(doc, obj->ref_num).get();
    return obj;
}

Obj* dict_get(Doc& doc, Obj* obj, const std::string& key) {
    if (!obj || obj->kind != Obj::Dict) return nullptr;
    return resolve(doc, obj->get(key));
}

std::string dict_text(Doc& doc, Obj* obj, const std::string& key) {
    Obj* v = dict_get(doc, obj, key);
    return v && (v->kind == Obj::String || v->kind == Obj::Name) ? v->text : std::string();
}

double dict_number(Doc& doc, Obj* obj, const std::string& key, double fallback) {
    Obj* v = dict_get(doc, obj, key);
    return v && v->kind == Obj::Number ? v->num : fallback;
}

namespace {

void walk_pages(Doc& doc, Obj* node, Obj* resources, Obj* media_box, std::vector<PageRef>& pages, int depth,
                std::set<const Obj*>& seen) {
    // Each node is visited at most once per collect_pages call, and depth caps how far down the
    // walk goes.
    if (!node || depth >= kMaxPageDepth || !seen.insert(node).second) return;
    // Counts every visited node, so a tree of many empty intermediate nodes is also refused.
    if (seen.size() > 4 * kMaxPages) throw std::runtime_error(kTooManyPages);
    Obj* own_resources = dict_get(doc, node, "Resources");
    Obj* own_box = dict_get(doc, node, "MediaBox");
    Obj* kids = dict_get(doc, node, "Kids");
    // A node's own Resources and MediaBox override what it inherits.
    Obj* res = own_resources ? own_resources : resources;
    Obj* box = own_box ? own_box : media_box;
    if (kids && kids->kind == Obj::Array) {
        // The kids are held here: loading one never drops the array, but a copy keeps the walk
        // independent of the cache.
        if (kids->items.size() > kMaxPages) throw std::runtime_error(kTooManyPages);
        std::vector<ObjPtr> items = kids->items;
        for (const ObjPtr& kid : items) walk_pages(doc, resolve(doc, kid.get()), res, box, pages, depth + 1, seen);
        return;
    }
    if (pages.size() >= kMaxPages) throw std::runtime_error(kTooManyPages);
    // Any node without a Kids array counts as a page, carrying the inherited box and resources.
    pages.push_back(PageRef{box, res, node});
}

}  // namespace

void collect_pages(Doc& doc, Obj* node, Obj* resources, Obj* media_box, std::vector<PageRef>& pages, int depth) {
    std::set<const Obj*> seen;
    walk_pages(doc, node, resources, media_box, pages, depth, seen);
}

}  // namespace pdf
