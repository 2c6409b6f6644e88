#pragma once
// The cash and bank ledgers with their balances, under Cash-in-Hand, Bank Accounts and Bank OD.
#include "core/books.h"
#include "core/report_records.h"

RTable cash_bank_summary(Books& books, const RQuery& q);
