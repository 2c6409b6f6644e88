#pragma once
// The records a bank statement import passes from the statement reader to the ledger
// guessing and the preview. Amounts are paise: positive money in, negative money out.
#include <cstdint>
#include <string>
#include <vector>

// One transaction of a statement.
struct StatementLine {
    int32_t date = 0;
    std::string narration;
    std::string reference;
    int64_t amount = 0;
    int64_t balance = 0;  // meaningful only when has_balance; negative when overdrawn
    bool has_balance = false;
    int32_t page = 0;  // from 1
    std::string note;
    // The balance moved against the direction read: the row is not entered until the user
    // looks at it.
    bool direction_in_doubt = false;
};

// A parsed statement; created empty and filled by the reader only.
struct BankStatement {
    std::string bank;
    std::string account;
    std::string ifsc;
    std::string extra;
    int32_t from = 0;
    int32_t to = 0;
    int64_t opening = 0;
    bool has_opening = false;
    int64_t closing = 0;
    std::vector<StatementLine> lines;  // oldest first
    int32_t by_balance = 0;
    int32_t mismatches = 0;
    std::vector<std::string> messages;

    // The statement's balance at the start of the date: from the opening, each earlier line
    // replaces it by its printed balance when it has one, else adds its amount.
    int64_t balance_before(int32_t date) const {
        int64_t value = opening;
        for (const auto& line : lines) {
            if (line.date >= date) break;
            value = line.has_balance ? line.balance : value + line.amount;
        }
        return value;
    }
};

// One statement transaction with the import's choices for it.
struct BankRow {
    int32_t date = 0;
    std::string narration;
    std::string reference;
    int64_t amount = 0;
    int64_t balance = 0;
    bool has_balance = false;
    int32_t page = 0;
    std::string note;
    bool save = true;
    std::string status;
    int64_t ledger = 0;
    std::string how;
    std::string vtype;  // "Receipt", "Payment" or "Contra"
};

// The rows of one statement for one bank ledger and period, with the import's choices.
struct BankBatch {
    int64_t bank = 0;  // the bank ledger of the import
    int32_t from = 0;
    int32_t to = 0;
    std::vector<BankRow> rows;  // in statement order
    int64_t books_opening = 0;      // the bank ledger's balance before `from`, debit positive
    int64_t statement_opening = 0;  // the statement's balance at the start of `from`
};
