/*
 * Builds the register amount SQL from the voucher bases, collected once into two quoted lists: the
 * bases of stock alone, and those among them on the debit side.
 */
#include "core/register_amount.h"

#include "core/voucher.h"

namespace {

// The bases of stock alone, and those of them that stand on the debit side, as SQL lists.
const std::pair<std::string, std::string>& stock_bases() {
    static const std::pair<std::string, std::string> bases = [] {
        std::string stock_only, debit;
        for (const std::string& b : voucher_bases()) {
            if (!is_stock_only_base(b)) continue;
            stock_only += (stock_only.empty() ? "'" : ",'") + b + "'";
            // Purchase orders go to the debit side, sales orders to the credit side, and other
            // bases to debit when stock_direction is positive.
            if (b == "Purchase Order" || (b != "Sales Order" && stock_direction(b) > 0))
                debit += (debit.empty() ? "'" : ",'") + b + "'";
        }
        return std::pair{stock_only, debit};
    }();
    return bases;
}

}  // namespace

std::string register_stock_only_sql(const std::string& t) { return t + ".base IN (" + stock_bases().first + ")"; }

std::string register_amount_sql(const std::string& v, const std::string& t) {
    const auto& bases = stock_bases();
    // Stock-only vouchers sum their inv lines that have no entry, negated when the base is not on
    // the debit list; others take the party's entries, else the lowest-seq entry, else 0.
    return "CASE WHEN " + t + ".base IN (" + bases.first + ") THEN (SELECT COALESCE(SUM(amount),0) FROM inv WHERE voucher=" +
           v + ".id AND entry IS NULL)*(CASE WHEN " + t + ".base IN (" + bases.second +
           ") THEN 1 ELSE -1 END) ELSE COALESCE(CASE WHEN COALESCE(" + v + ".party,0)<>0 THEN (SELECT SUM(amount) FROM "
           "entries WHERE voucher=" + v + ".id AND ledger=" + v + ".party) END,(SELECT amount FROM entries WHERE voucher=" +
           v + ".id ORDER BY seq LIMIT 1),0) END";
}
