#pragma once
// One open PDF file and the loading of its objects: indirect objects at file offsets (with
// their stream data), objects by number through the cross-reference map (also from inside
// object streams), references, dictionary lookups and the page tree. Loading never fails:
// an object that cannot be read, decoded or decrypted is missing (an empty pointer), and the
// failure is remembered so the object is not tried again.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bank/pdf/object.h"

namespace pdf {

struct XrefEntry {
    int32_t type = 0;     // 0 free or unusable, 1 at `offset` in the file, 2 inside object stream `stream`
    int64_t offset = 0;
    int32_t stream = 0;
    int32_t index = 0;    // kept, not used to find the object
};

inline constexpr int64_t kScanBudgetBase = int64_t{32} << 20;
inline constexpr int64_t kDecodeBudget = int64_t{128} << 20;

struct Doc {
    std::string data;
    std::map<int32_t, XrefEntry> xref;
    std::map<int32_t, ObjPtr> cache;  // an empty pointer records a failed load
    ObjPtr trailer;
    std::set<int32_t> loading;
    bool encrypted = false;
    int32_t V = 0;
    int32_t R = 0;
    std::string file_key;
    bool aes = false;
    bool aes256 = false;
    bool plain_strings = false;
    bool plain_streams = false;
    int32_t encrypt_num = -1;
    // How many loads are nested now (object streams, Length references, reference chains);
    // a hostile file could otherwise recurse through thousands of distinct objects.
    int load_depth = 0;
    // Where every `endstream` keyword of the file lies, found on first need.
    std::vector<size_t> endstreams;
    bool endstreams_found = false;
    // Object streams whose objects were all taken out once: one that lacks an object is not
    // decoded again for every reference to it.
    std::set<int32_t> streams_read;
    // Bytes that reading objects and decoding streams may still go through. Sound files stay
    // far below; a hostile one (thousands of objects each opening an array that runs to the end
    // of the file, or one bomb stream referenced a thousand times) finds its work ended here.
    int64_t scan_budget;
    int64_t decode_budget;

    explicit Doc(std::string bytes)
        : data(std::move(bytes)),
          scan_budget(kScanBudgetBase + 16 * static_cast<int64_t>(data.size())),
          decode_budget(kDecodeBudget) {}
};

// Loads nested deeper than this are missing (and not cached, so a shallower load may still
// read the object).
inline constexpr int kMaxLoadDepth = 48;
// References are followed at most this many times by `resolve`.
inline constexpr int kMaxResolve = 32;
// Page tree levels below the root that are still visited (the root is level 0).
inline constexpr int kMaxPageDepth = 41;
// Pages (and page tree nodes, four times as many) past any bank statement: a tree listing more
// is refused with kTooManyPages rather than read into memory node by node.
inline constexpr size_t kMaxPages = 5000;
inline constexpr char kTooManyPages[] =
    "This PDF lists more than 5,000 pages, far more than any bank statement has; it was not read";

struct PageRef {
    Obj* media_box = nullptr;
    Obj* resources = nullptr;
    Obj* page = nullptr;
};

// The object whose header (number, generation, `obj`) begins at `offset`, or an empty pointer.
ObjPtr read_indirect(Doc& doc, int64_t offset, int32_t* num_out = nullptr, int32_t* gen_out = nullptr);
ObjPtr load_object(Doc& doc, int32_t num);
Obj* resolve(Doc& doc, Obj* obj);
Obj* dict_get(Doc& doc, Obj* obj, const std::string& key);
std::string dict_text(Doc& doc, Obj* obj, const std::string& key);
double dict_number(Doc& doc, Obj* obj, const std::string& key, double fallback);
// Appends the pages below `node` in document order. Every node is visited once, so a `Kids`
// that lists a node twice, or an ancestor, adds no pages.
void collect_pages(Doc& doc, Obj* node, Obj* resources, Obj* media_box, std::vector<PageRef>& pages, int depth);

}  // namespace pdf
