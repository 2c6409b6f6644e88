#pragma once
// One bank statement import: the chosen file, its bytes, the password that opened it, the
// parsed statement and the guessed rows with the user's choices. Every form, the preview and
// the save of the import share it; it goes when the last of them goes.
#include <cstdint>
#include <set>
#include <string>

#include "core/bank_records.h"

struct Job {
    std::string path;      // as chosen, UTF-8
    std::string file;      // the file-name part of path; empty when it ends in a separator
    std::string pdf;       // the whole file
    std::string password;  // last typed in the password form
    BankStatement statement;
    BankBatch batch;
    // What the preview last made of the masters read again (bank_preview.cpp): the reading of
    // the file it looked at, what it said of the rows' types worked out again ("" for nothing),
    // and the ledgers it has said were deleted.
    int64_t seen_opening = -1, seen_version = -1;
    std::string retyped;
    std::set<int64_t> said_deleted;
};

// The bank's view of a balance: money in the account is a credit ("500.00 Cr"), an overdraft
// a debit. Zero reads "0.00 Cr".
std::string statement_balance_text(int64_t paise);
// The books' view: debit positive ("500.00 Dr"), credit negative. Zero reads "0.00 Dr".
std::string books_balance_text(int64_t paise);
// Appends the part to the line, with "   |   " between them when the line is not empty.
void append_part(std::string& line, const std::string& part);

// A number remembered in the company's settings (a ledger id, an amount in paise): a plain
// decimal integer, else 0, so a damaged setting reads as none and never ends the import.
int64_t stored_number(const std::string& text);
// |a - b|, held at the largest amount when it does not fit.
int64_t balance_difference(int64_t a, int64_t b);
// The "big" amount as typed into its amount cell, read as every typed amount is (parse_amount):
// 0 when blank; any other text is refused, naming the field (std::runtime_error).
int64_t typed_big_amount(const std::string& text);

// The texts the settings form shows of a statement: its bank, account and IFSC; its entries
// with the money in and out; its opening and closing balances.
std::string statement_account_text(const BankStatement& statement);
std::string statement_rows_text(const BankStatement& statement);
std::string statement_balances_text(const BankStatement& statement);
