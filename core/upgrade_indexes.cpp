/*
 * Holds the upgrade indexes as a fixed table, handed out whole as a span or looked up by name to
 * build its statement.
 */
#include "core/upgrade_indexes.h"

#include <stdexcept>

namespace {

const UpgradeIndex kUpgradeIndexes[] = {
    {"ix_e_vs", "entries(voucher, seq)"},   {"ix_e_vl", "entries(voucher, ledger)"},
    {"ix_e_lv", "entries(ledger, voucher)"}, {"ix_i_vs", "inv(voucher, seq)"},
    {"ix_i_iv", "inv(item, voucher)"},       {"ix_v_tn", "vouchers(vtype, number)"},
    {"ix_v_td", "vouchers(vtype, date)"},    {"ix_v_pd", "vouchers(party, date)"},
    {"ix_b_v", "bills(voucher)"},            {"ix_b_ln", "bills(ledger, name)"},
    {"ix_i_e", "inv(entry)"},                {"ix_b_e", "bills(entry)"},
    {"ix_i_on", "inv(order_no)"},            {"ix_i_tn", "inv(tracking_no)"},
};

}  // namespace

std::span<const UpgradeIndex> upgrade_indexes() { return kUpgradeIndexes; }

std::string upgrade_index_statement(std::string_view name) {
    // A linear, case-sensitive match on the exact name; IF NOT EXISTS lets the statement run again
    // on a file that already has the index.
    for (const UpgradeIndex& index : kUpgradeIndexes)
        if (name == index.name) return std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON " + index.on;
    throw std::logic_error("no upgrade index " + std::string(name));
}
