/*
 * Builds the object table, doc.xref, and the trailer. open_xref starts at the offset after the
 * last startxref. read_xref then reads either a classic table or an xref stream, following XRefStm
 * and Prev through a visited set and a depth limit. Because set_entry never replaces an entry, the
 * sections read first, the newest, win. When the result does not lead to a Root dictionary,
 * recover rebuilds the table by scanning the bytes for object headers.
 */
#include "bank/pdf/xref.h"

#include <map>
#include <stdexcept>

#include "bank/pdf/filters.h"
#include "core/number_text.h"

namespace pdf {

namespace {

void set_entry(Doc& doc, int64_t num, const XrefEntry& entry) {
    // Numbers outside 0..INT32_MAX are dropped; emplace keeps an existing entry, so an older
    // section read later cannot override it.
    if (num < 0 || num > INT32_MAX) return;
    doc.xref.emplace(static_cast<int32_t>(num), entry);
}

void follow(Doc& doc, Obj* number, std::set<int64_t>& visited, int depth) {
    // Only a Number is followed; a negative offset clamps to -1, which read_xref refuses.
    if (number && number->kind == Obj::Number)
        read_xref(doc, clamp_int(number->num, -1, INT64_MAX), visited, depth + 1);
}

// The entries of one classic table are held back until its trailer is read: in a hybrid file
// the table lists the objects kept in object streams as free, and the stream its XRefStm names
// must be able to place them. So the table's in-use entries come first, then the XRefStm
// stream's, then the table's free entries, then older sections.
void read_table(Doc& doc, Lexer& lx, std::set<int64_t>& visited, int depth) {
    const std::string& data = doc.data;
    std::map<int32_t, XrefEntry> in_use, free;
    // Stores what was read when the table ends without a proper trailer; no chain is followed in
    // that case.
    auto keep = [&] {
        for (const auto& [num, e] : in_use) set_entry(doc, num, e);
        for (const auto& [num, e] : free) set_entry(doc, num, e);
    };
    for (;;) {
        skip_space(lx);
        if (starts_with_at(data, lx.pos, "trailer")) {
            lx.pos += 7;
            ObjPtr trailer = scan_token(lx);
            if (!trailer || trailer->kind != Obj::Dict) return keep();
            // The first trailer read, the newest, stays the document's trailer.
            if (!doc.trailer) doc.trailer = trailer;
            for (const auto& [num, e] : in_use) set_entry(doc, num, e);
            follow(doc, trailer->get("XRefStm"), visited, depth);
            for (const auto& [num, e] : free) set_entry(doc, num, e);
            follow(doc, trailer->get("Prev"), visited, depth);
            return;
        }
        ObjPtr first = scan_token(lx);
        ObjPtr count = scan_token(lx);
        if (!first || first->kind != Obj::Number || !count || count->kind != Obj::Number) return keep();
        int64_t start = clamp_int(first->num, INT64_MIN / 4, INT64_MAX / 4);
        int64_t n = clamp_int(count->num, 0, INT64_MAX / 4);
        for (int64_t i = 0; i < n; ++i) {
            ObjPtr off = scan_token(lx);
            ObjPtr gen = scan_token(lx);
            ObjPtr type = scan_token(lx);
            // Object numbers beyond the 32-bit range are refused, not wrapped.
            if (!off || !gen || !type || start + i > INT32_MAX) return keep();
            if (start + i < 0) continue;
            auto num = static_cast<int32_t>(start + i);
            // A number listed twice in one table keeps its first entry.
            if (in_use.count(num) || free.count(num)) continue;
            XrefEntry e;
            // Only an "n" entry with an offset above 0 is in use; "f" entries and anything
            // malformed go to free as default entries.
            if (type->kind == Obj::Keyword && type->text == "n" && off->num > 0) {
                e.type = 1;
                e.offset = clamp_int(off->num, 0, INT64_MAX);
                in_use.emplace(num, e);
            } else {
                free.emplace(num, e);
            }
        }
    }
}

uint64_t field(const std::string& bytes, size_t pos, int width) {
    uint64_t v = 0;
    // Reads `width` bytes big-endian: width 2 over 01 F4 gives 500.
    for (int k = 0; k < width; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[pos + k]);
    return v;
}

void read_stream_section(Doc& doc, int64_t offset, std::set<int64_t>& visited, int depth) {
    ObjPtr stream = read_indirect(doc, offset);
    if (!stream || !stream->is_stream) return;
    // The stream's dictionary also serves as the trailer when no newer one was read.
    if (!doc.trailer) doc.trailer = stream;
    std::string bytes = decode_stream(doc, *stream);
    Obj* w = stream->get("W");
    if (!w || w->kind != Obj::Array || w->items.size() < 3) return;
    int widths[3];
    int64_t total = 0;
    for (int k = 0; k < 3; ++k) {
        Obj* item = w->items[k].get();
        // A field wider than 8 bytes cannot be held; such a section is damage.
        int64_t v = item ? clamp_int(item->num, -1, 9) : 0;
        if (v > 8) return;
        // A negative W value clamps to -1 and takes no bytes, like 0. A type field of width 0
        // gives type 1, while width -1 gives type 0, stored as a default entry.
        widths[k] = static_cast<int>(v);
        total += v > 0 ? v : 0;
    }
    // Entries that take no bytes would let one small section claim billions of objects.
    if (total == 0) return;
    std::vector<std::pair<int64_t, int64_t>> subsections;
    Obj* index = stream->get("Index");
    if (index && index->kind == Obj::Array) {
        for (size_t k = 0; k + 1 < index->items.size(); k += 2) {
            Obj* a = index->items[k].get();
            Obj* b = index->items[k + 1].get();
            subsections.emplace_back(a ? clamp_int(a->num, INT64_MIN / 4, INT64_MAX / 4) : 0,
                                     b ? clamp_int(b->num, 0, INT64_MAX / 4) : 0);
        }
    } else {
        // Without Index, one subsection covers objects 0 to Size - 1.
        subsections.emplace_back(0, clamp_int(dict_number(doc, stream.get(), "Size", 0), 0, INT64_MAX / 4));
    }
    size_t pos = 0, entry_len = static_cast<size_t>(total);
    // Reading ends at the first entry that would run past the data or past the object numbers.
    auto read_entries = [&] {
        for (const auto& [first, count] : subsections) {
            for (int64_t i = 0; i < count; ++i) {
                if (bytes.size() - pos < entry_len || first + i > INT32_MAX) return;
                uint64_t type = widths[0] == 0 ? 1 : (widths[0] < 0 ? 0 : field(bytes, pos, widths[0]));
                pos += widths[0] > 0 ? widths[0] : 0;
                uint64_t f2 = widths[1] > 0 ? field(bytes, pos, widths[1]) : 0;
                pos += widths[1] > 0 ? widths[1] : 0;
                uint64_t f3 = widths[2] > 0 ? field(bytes, pos, widths[2]) : 0;
                pos += widths[2] > 0 ? widths[2] : 0;
                XrefEntry e;
                // Example: with W [1 2 1], the bytes 02 00 0A 03 place an object at index 3 of
                // object stream 10; types other than 1 and 2 store a default entry.
                if (type == 1) {
                    e.type = 1;
                    e.offset = static_cast<int64_t>(f2 & INT64_MAX);
                } else if (type == 2) {
                    e.type = 2;
                    // Stream numbers or indexes beyond INT32_MAX become -1.
                    e.stream = static_cast<int32_t>(f2 > INT32_MAX ? -1 : static_cast<int64_t>(f2));
                    e.index = static_cast<int32_t>(f3 > INT32_MAX ? -1 : static_cast<int64_t>(f3));
                }
                set_entry(doc, first + i, e);
            }
        }
    };
    read_entries();
    follow(doc, stream->get("Prev"), visited, depth);
}

size_t find_last(const std::string& data, std::string_view word) {
    return data.rfind(word.data(), std::string::npos, word.size());
}


}  // namespace

void read_xref(Doc& doc, int64_t offset, std::set<int64_t>& visited, int depth) {
    if (depth > kMaxXrefChain) return;
    // visited stops a Prev chain that loops back, and depth ends chains longer than kMaxXrefChain.
    if (offset < 0 || static_cast<uint64_t>(offset) >= doc.data.size() || !visited.insert(offset).second) return;
    Lexer lx{doc.data, static_cast<size_t>(offset)};
    skip_space(lx);
    if (starts_with_at(doc.data, lx.pos, "xref")) {
        lx.pos += 4;
        read_table(doc, lx, visited, depth);
    } else {
        read_stream_section(doc, offset, visited, depth);
    }
}

void open_xref(Doc& doc) {
    size_t at = find_last(doc.data, "startxref");
    if (at != std::string::npos) {
        Lexer lx{doc.data, at + 9};
        ObjPtr off = scan_token(lx);
        if (off && off->kind == Obj::Number) {
            std::set<int64_t> visited;
            try {
                // Any exception while reading sections is swallowed; whatever was gathered is then
                // tested and may be replaced by recovery.
                read_xref(doc, clamp_int(off->num, -1, INT64_MAX), visited);
            } catch (...) {
            }
        }
    }
    bool good = false;
    if (doc.trailer && doc.trailer->get("Root") && !doc.xref.empty()) {
        Obj* root = doc.trailer->get("Root");
        // The table counts as good only if Root resolves, through at most kMaxResolve references,
        // to a dictionary.
        for (int i = 0; i < kMaxResolve && root && root->kind == Obj::Ref; ++i) root = load_object(doc, root->ref_num).get();
        good = root && root->kind == Obj::Dict;
    }
    if (good) return;
    doc.trailer = nullptr;
    recover(doc);
    if (!doc.trailer) throw std::runtime_error("This is not a PDF file, or it is damaged");
}

void recover(Doc& doc) {
    // Discards the table and the cache, so no entry from the failed read survives.
    doc.xref.clear();
    doc.cache.clear();
    const std::string& data = doc.data;
    for (size_t at = data.find(" obj"); at != std::string::npos; at = data.find(" obj", at + 4)) {
        size_t p = at;
        size_t gen_digits = 0;
        while (p > 0 && is_digit(data[p - 1])) --p, ++gen_digits;
        if (gen_digits == 0 || p == 0 || data[p - 1] != ' ') continue;
        size_t end = p - 1, q = end;
        while (q > 0 && is_digit(data[q - 1])) --q;
        if (q == end) continue;
        int64_t num = 0;
        bool overflow = false;
        for (size_t k = q; k < end; ++k) {
            num = num * 10 + (data[k] - '0');
            // Stops as soon as the number passes INT32_MAX, so a long run of digits cannot
            // overflow.
            if (num > INT32_MAX) {
                overflow = true;
                break;
            }
        }
        if (overflow) continue;
        XrefEntry e;
        e.type = 1;
        e.offset = static_cast<int64_t>(q);
        // Unlike set_entry this overwrites, so the last header of a number in the file wins.
        doc.xref[static_cast<int32_t>(num)] = e;
    }
    size_t t = find_last(data, "trailer");
    if (t != std::string::npos) {
        Lexer lx{data, t + 7};
        ObjPtr trailer = scan_token(lx);
        // The last "trailer" in the file is taken only if its dictionary has Root.
        if (trailer && trailer->kind == Obj::Dict && trailer->get("Root")) doc.trailer = trailer;
    }
    if (doc.trailer && doc.trailer->get("Root")) return;
    // Otherwise every recovered object is read, and any dictionary with Root becomes the trailer;
    // the one with the highest object number wins.
    for (const auto& [num, entry] : doc.xref) {
        ObjPtr obj = read_indirect(doc, entry.offset);
        if (obj && obj->kind == Obj::Dict && obj->get("Root")) doc.trailer = obj;
    }
}

bool is_encrypted(const std::string& bytes) {
    // Any failure to open the file, damage included, reports it as not encrypted.
    try {
        Doc doc(bytes);
        open_xref(doc);
        return doc.trailer->get("Encrypt") != nullptr;
    } catch (...) {
        return false;
    }
}

}  // namespace pdf
