#pragma once
// A voucher in memory: its header, ledger lines and, under them, bill-wise, cost-centre and
// inventory allocations; plus the 21 base types every voucher type is one of.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BillAlloc {
    int64_t id = 0;
    std::string kind;  // "New Ref", "Agst Ref", "Advance" or "On Account"
    std::string name;
    int32_t due = 0;
    int64_t amount = 0;
    bool operator==(const BillAlloc&) const = default;
};

struct CcAlloc {
    int64_t cc = 0;
    int64_t amount = 0;
    bool operator==(const CcAlloc&) const = default;
};

struct InvLine {
    int64_t id = 0;
    int64_t item = 0;
    int64_t godown = 0;
    std::string batch;
    double qty = 0;
    double rate = 0;
    double disc = 0;
    int64_t amount = 0;
    int32_t role = 0;  // 0 ordinary; 1 source and 2 destination in stock journals
    std::string order_no;
    std::string tracking_no;
    int32_t due = 0;
    int32_t mfg = 0;
    int32_t expiry = 0;
    std::string descr;
    bool operator==(const InvLine&) const = default;
};

struct LedgerEntry {
    int64_t id = 0;
    int64_t ledger = 0;
    int64_t amount = 0;  // paise: positive debit, negative credit
    std::vector<BillAlloc> bills;
    std::vector<CcAlloc> ccs;
    std::vector<InvLine> inv;
    bool operator==(const LedgerEntry&) const = default;
};

struct Voucher {
    int64_t id = 0;
    int64_t vtype = 0;
    std::string number;
    int32_t date = 0;
    std::string ref_no;
    int32_t ref_date = 0;
    int64_t party = 0;
    std::string narration;
    bool optional = false;
    bool postdated = false;
    bool cancelled = false;
    double addl_pct = 0;
    std::string ship_name;
    std::string ship_addr;
    std::string ship_state;
    std::string ship_gstin;
    bool rcm = false;
    std::string eco;
    std::vector<LedgerEntry> entries;
    std::vector<InvLine> inv;  // lines tied to no ledger line
    std::string created;
    std::string altered;
    bool operator==(const Voucher&) const = default;
};

// The 21 base types, "Contra" first and "Quotation" last. Bases compare exactly.
const std::vector<std::string>& voucher_bases();
bool posts_to_ledgers(std::string_view base);
bool is_party_base(std::string_view base);
bool is_stock_only_base(std::string_view base);
bool is_order_base(std::string_view base);
// -1 moves stock out, +1 in, 0 when the base alone gives no direction.
int stock_direction(std::string_view base);
