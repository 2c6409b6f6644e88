#pragma once
// The master records as held in memory: one plain value per row of its table.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Walks up a tree of masters (groups, stock groups, cost centres) stop after this many steps,
// so a damaged parent link can hang neither a read nor a save.
constexpr int kMaxTreeDepth = 64;

struct Group {
    int64_t id = 0;
    std::string name;
    std::string alias;
    int64_t parent = 0;  // 0 for a primary group
    char nature = 'A';   // 'A' assets, 'L' liabilities, 'I' income, 'E' expenses
    bool gross = false;
    bool reserved = false;
    bool subledger = false;
    int32_t sortkey = 0;
};

struct Ledger {
    int64_t id = 0;
    std::string name;
    std::string alias;
    int64_t grp = 0;
    int64_t opening = 0;  // paise: positive debit, negative credit
    bool billwise = false;
    bool cost_centres = false;
    bool interest = false;
    bool inventory = false;
    bool roundoff = false;
    bool reserved = false;
    int32_t credit_days = 0;
    double int_rate = 0;
    std::string address;
    std::string state;
    std::string gstin;
    std::string pan;
    std::string reg_type;
    std::string hsn;
    std::string tax_type;
    std::string duty_head;
    std::string payhead_type;
    std::string payhead_calc;
    int64_t payhead_payable = 0;  // an employer's pay head: the ledger its contribution is owed to
    std::string bank_acno;
    std::string ifsc;
    std::string phone;
    std::string email;
    bool gst_applicable = false;
    double gst_rate = 0;
    double duty_rate = 0;
    bool dep_on = false;
    double dep_rate = 0;
    std::string dep_method = "WDV";
    bool dep_half = true;
    std::string gst_hist;
    std::string eco_gstin;
    std::string cess_type;
    double cess_unit = 0;
    std::string upi;
};

struct VoucherType {
    int64_t id = 0;
    std::string name;
    std::string base;
    std::string abbr;
    std::string numbering = "Automatic";
    std::string prefix;
    std::string suffix;
    int32_t width = 0;
    int32_t start = 1;
    bool prevent_dup = true;
    bool active = true;
    bool effective_date = false;
    bool common_narr = true;
    bool narr_each = false;
    bool print_after = false;
    bool single_entry = true;
    std::string inv_mode;
    std::string tax_igst;  // ledger names, not ids
    std::string tax_cgst;
    std::string tax_sgst;
    std::string tax_round;
};

struct Unit {
    int64_t id = 0;
    std::string symbol;
    std::string formal;
    int32_t decimals = 0;
    std::string uqc;
};

struct StockGroup {
    int64_t id = 0;
    std::string name;
    int64_t parent = 0;
    bool addable = true;
};

struct StockCategory {
    int64_t id = 0;
    std::string name;
    int64_t parent = 0;
};

struct Godown {
    int64_t id = 0;
    std::string name;
    int64_t parent = 0;
    std::string address;
};

struct StockItem {
    int64_t id = 0;
    std::string name;
    std::string alias;
    int64_t grp = 0;
    int64_t unit = 0;
    std::string hsn;
    std::string valuation = "Avg. Cost";
    std::string part_no;
    double gst_rate = 0;
    double std_rate = 0;
    double reorder = 0;
    bool batches = false;
    bool expiry = false;
    std::string gst_hist;
    std::string kind = "Goods";
    std::string category;  // the category's name, not its id
    double cess_rate = 0;
    double cess_qty = 0;
    bool gst_app = true;
};

// Cost centres and employees (employee set).
struct CostCentre {
    int64_t id = 0;
    std::string name;
    int64_t parent = 0;
    bool employee = false;
    int32_t joining = 0;
    int32_t dob = 0;
    std::string designation;
    std::string emp_no;
    std::string gender;
    std::string pan;
    std::string aadhaar;
    std::string uan;
    std::string pf;
    std::string esi;
    std::string bank;
    std::string phone;
    std::string email;
    std::string address;
};

// One opening stock row of an item.
struct ItemOpening {
    int64_t id = 0;
    int64_t item = 0;
    int64_t godown = 0;
    std::string batch;
    double qty = 0;
    double rate = 0;
    int64_t amount = 0;
};

// What first in, first out leaves of `n` signed amounts in their order (an opposite amount
// settles the oldest first): the newest amounts of the balance's side, summing to the
// balance, the oldest of them in part. Found from the newest back, so a long list costs one
// pass. `amount(i)` gives the i-th; `keep(i, left)` is called for each that stays open,
// oldest first, with what is left of it.
template <class Amount, class Keep>
void fifo_left(size_t n, Amount amount, Keep keep) {
    __int128 balance = 0;
    for (size_t i = 0; i < n; ++i) balance += amount(i);
    if (balance == 0) return;
    const bool debit = balance > 0;
    auto same_side = [&](int64_t a) { return debit ? a > 0 : a < 0; };
    __int128 left = debit ? balance : -balance;  // still to find, from the newest back
    size_t from = n;
    while (from > 0 && left > 0) {
        const int64_t a = amount(--from);
        if (same_side(a)) left -= debit ? a : -static_cast<__int128>(a);
    }
    for (size_t i = from; i < n; ++i) {
        int64_t a = amount(i);
        if (!same_side(a)) continue;
        // The oldest kept is what the balance still needed of it.
        if (i == from && left < 0) a = static_cast<int64_t>(debit ? a + left : a - left);
        keep(i, a);
    }
}

// The items first in, first out leaves of `items` in order, each with what is left of it.
template <class Item>
std::vector<Item> settled_fifo(std::vector<Item> items) {
    std::vector<Item> out;
    fifo_left(
        items.size(), [&](size_t i) { return items[i].amount; },
        [&](size_t i, int64_t left) {
            out.push_back(std::move(items[i]));
            out.back().amount = left;
        });
    return out;
}
