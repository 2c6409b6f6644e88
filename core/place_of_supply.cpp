/*
 * Returns the ship-to state, else the party's, else the company's; whitespace-only values count as
 * blank.
 */
#include "core/place_of_supply.h"

#include "core/books.h"
#include "core/text_fold.h"
#include "core/voucher.h"

std::string place_of_supply(const Books& books, const Voucher& v, const Ledger* party) {
    if (!trim(v.ship_state).empty()) return v.ship_state;
    if (party && !trim(party->state).empty()) return party->state;
    return books.info.state;
}
