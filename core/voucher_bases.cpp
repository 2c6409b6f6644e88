/*
 * Holds one table of the 21 voucher bases and their traits. Every query scans it for an exact name
 * match and reads one field of that row. A name not in the table gives false, or 0 from
 * stock_direction. voucher_bases builds its list of names once from the same table, in table
 * order.
 */
#include "core/voucher.h"

#include <array>

namespace {

struct BaseTraits {
    const char* name;
    bool posts;
    bool party;
    bool stock_only;
    int direction;
    bool order;
};

// Row order is the order voucher_bases returns, so Contra stays first and Quotation last. Example:
// "Sales" posts to ledgers, has a party and moves stock out (-1).
constexpr std::array<BaseTraits, 21> kBases{{
    {"Contra", true, false, false, 0, false},
    {"Payment", true, false, false, 0, false},
    {"Receipt", true, false, false, 0, false},
    {"Journal", true, false, false, 0, false},
    {"Sales", true, true, false, -1, false},
    {"Purchase", true, true, false, +1, false},
    {"Credit Note", true, true, false, +1, false},
    {"Debit Note", true, true, false, -1, false},
    {"Memorandum", false, false, false, 0, false},
    {"Reversing Journal", false, false, false, 0, false},
    {"Sales Order", false, true, true, 0, true},
    {"Purchase Order", false, true, true, 0, true},
    {"Delivery Note", false, true, true, -1, false},
    {"Receipt Note", false, true, true, +1, false},
    {"Rejections In", false, true, true, +1, false},
    {"Rejections Out", false, true, true, -1, false},
    {"Stock Journal", false, false, true, 0, false},
    {"Manufacturing Journal", false, false, true, 0, false},
    {"Physical Stock", false, false, true, 0, false},
    {"Payroll", true, false, false, 0, false},
    {"Quotation", false, true, true, 0, false},
}};

// The match is exact and case-sensitive. An unknown name gives nullptr, which each caller turns
// into false or 0.
const BaseTraits* traits(std::string_view base) {
    for (const auto& b : kBases)
        if (base == b.name) return &b;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& voucher_bases() {
    // Built on the first call. A function-local static is initialised only once, even across
    // threads.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        for (const auto& b : kBases) v.emplace_back(b.name);
        return v;
    }();
    return list;
}

bool posts_to_ledgers(std::string_view base) {
    const BaseTraits* t = traits(base);
    return t && t->posts;
}

bool is_party_base(std::string_view base) {
    const BaseTraits* t = traits(base);
    return t && t->party;
}

bool is_stock_only_base(std::string_view base) {
    const BaseTraits* t = traits(base);
    return t && t->stock_only;
}

bool is_order_base(std::string_view base) {
    const BaseTraits* t = traits(base);
    return t && t->order;
}

int stock_direction(std::string_view base) {
    const BaseTraits* t = traits(base);
    return t ? t->direction : 0;
}
