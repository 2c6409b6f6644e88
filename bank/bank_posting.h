#pragma once
// Changing the ledger of statement rows, party ledgers made for them, the choices remembered
// for the next import, the bank ledger of a statement, and the rows as vouchers.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bank_records.h"
#include "core/voucher.h"

class Books;

// A row put on the bank ledger itself would post "Dr bank / Cr bank"; every way of setting a
// row's ledger refuses it with this.
struct BankLedgerRefused : std::runtime_error {
    BankLedgerRefused() : std::runtime_error("That is the bank ledger itself") {}
};

// The row gets the ledger ("chosen"); with same_party every other row of its party key too.
void set_row_ledger(Books& books, BankBatch& batch, size_t index, int64_t ledger, bool same_party);
int64_t make_party_ledger(Books& books, BankBatch& batch, size_t index, const std::string& typed_name);
int64_t make_upi_party_ledger(Books& books, BankBatch& batch, size_t index, const std::string& typed_name);
// Party ledgers for every unmatched row to be saved; the number of ledgers created.
int make_party_ledgers(Books& books, BankBatch& batch);
void save_bank_rules(Books& books, const BankBatch& batch);
// One voucher per row to be saved, in row order; throws for a row without a usable ledger,
// naming a ledger deleted in another window.
std::vector<Voucher> post_statement(Books& books, const BankBatch& batch);
// Works each row's voucher type out again from its ledger as the books have it now (a ledger,
// or a group above it, moved to or from the cash and bank groups in another window); the rows
// whose type changed, in row order. A row whose ledger is gone keeps its type.
std::vector<size_t> retype_rows(const Books& books, BankBatch& batch);
int64_t find_bank_ledger(Books& books, const BankStatement& statement);
