#pragma once
// What the balance, bill, order, register and depreciation queries of Books give back: plain
// values owned by the caller. Amounts are paise, positive debit and negative credit.
#include <cstdint>
#include <string>

// One ledger's figures for a period; closing = opening + debit - credit.
struct LedgerBalance {
    int64_t opening = 0;  // balance before the first day, signed
    int64_t debit = 0;    // the period's debits, not negative
    int64_t credit = 0;   // the period's credits, as a positive number
    int64_t lines = 0;    // the period's counted lines
};

// One outstanding bill or open item of a ledger.
struct PendingBill {
    int64_t ledger = 0;
    std::string name;  // empty for the lumped On Account item and unnamed items
    int32_t date = 0;
    int32_t due = 0;   // 0 for none
    int64_t amount = 0;
    int64_t voucher = 0;  // 0 for an opening item
};

// One order line, or delivery/receipt note line, with quantity still open.
struct PendingLine {
    std::string ref;  // the order number of an order line, the tracking number of a note line
    int64_t voucher = 0;
    int32_t date = 0;
    int64_t party = 0;
    int64_t item = 0;
    int64_t godown = 0;
    double qty = 0;
    double done = 0;  // already met by later vouchers
    double rate = 0;
    int32_t due = 0;
    std::string base;
    std::string order_no;  // for a note line, the order it carries; empty for order lines
};

// One voucher of a register.
struct RegisterRow {
    int64_t id = 0;
    int32_t date = 0;
    std::string type;
    std::string base;
    std::string number;
    std::string particulars;
    int64_t debit = 0;   // at most one of debit and credit is non-zero; neither is negative
    int64_t credit = 0;
    bool optional = false;
    bool postdated = false;
    bool cancelled = false;
};

// Which rows of the Day Book one read gives, in (date, id) order: up to `limit` rows after the
// voucher (date, id), or before it when backwards (the rows then come last first); of one
// voucher type, or of every type when `vtype` is 0. The key need not be a voucher: (the first
// day, 0) starts at the period's first row, (the last day, INT64_MAX) backwards at its last.
struct RegisterPage {
    int32_t date = 0;
    int64_t id = 0;
    bool backwards = false;
    int64_t limit = 0;
    int64_t vtype = 0;
};

// One fixed-asset ledger's depreciation for a period.
struct DepreciationRow {
    int64_t ledger = 0;
    int64_t opening = 0;         // balance just before the period (opening written-down value)
    int64_t additions_full = 0;  // debits of the period at the full rate
    int64_t additions_half = 0;  // debits of the period at half the rate
    int64_t deletions = 0;       // credits of the period, as a positive sum
    int64_t depreciation = 0;    // whole rupees
};
