/*
 * Renames a stored master the way an edit would: it copies the record found by the old name (a
 * unit by its symbol), writes the new text into that member and saves the copy through the Books
 * save call of the same type. The kind picks both the lookup and the save. A lookup that finds
 * nothing throws before anything is saved.
 */
#pragma once
// Gives a stored master a new name as its alteration form does (a unit its new symbol), on the
// connection given: in the tests of two windows, the other window's.
#include <stdexcept>
#include <string>

#include "core/books.h"
#include "core/master_renames.h"

namespace master_rename_detail {

// name points at the member that holds the name (Unit::symbol for units), and save is the Books
// call that stores a record of type T.
template <class T, class Save>
void renamed(const T* found, std::string T::*name, const std::string& to, Save save) {
    // The message carries the new name, since the old one is not passed in.
    if (!found) throw std::runtime_error("no master to rename: " + to);
    // The lookup gives a const record, so a copy is changed; the copy keeps the id and every other
    // field of the stored master.
    T record = *found;
    record.*name = to;
    save(record);
}

}  // namespace master_rename_detail

inline void rename_master(Books& b, MasterKind kind, const std::string& from, const std::string& to) {
    using master_rename_detail::renamed;
    // A kind with no case here returns without renaming or throwing.
    switch (kind) {
    case MasterKind::group: return renamed(b.group_by_name(from), &Group::name, to, [&](Group& r) { b.save_group(r); });
    case MasterKind::ledger:
        return renamed(b.ledger_by_name(from), &Ledger::name, to, [&](Ledger& r) { b.save_ledger(r); });
    case MasterKind::vtype:
        return renamed(b.vtype_by_name(from), &VoucherType::name, to, [&](VoucherType& r) { b.save_vtype(r); });
    // Units are looked up and renamed by symbol; every other kind uses its name.
    case MasterKind::unit: return renamed(b.unit_by_symbol(from), &Unit::symbol, to, [&](Unit& r) { b.save_unit(r); });
    case MasterKind::stock_category:
        return renamed(b.stock_category_by_name(from), &StockCategory::name, to,
                       [&](StockCategory& r) { b.save_stock_category(r); });
    case MasterKind::stock_group:
        return renamed(b.stock_group_by_name(from), &StockGroup::name, to,
                       [&](StockGroup& r) { b.save_stock_group(r); });
    case MasterKind::godown:
        return renamed(b.godown_by_name(from), &Godown::name, to, [&](Godown& r) { b.save_godown(r); });
    case MasterKind::item:
        return renamed(b.item_by_name(from), &StockItem::name, to, [&](StockItem& r) { b.save_item(r); });
    case MasterKind::cost_centre:
        return renamed(b.cost_centre_by_name(from), &CostCentre::name, to,
                       [&](CostCentre& r) { b.save_cost_centre(r); });
    }
}
