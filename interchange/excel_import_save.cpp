// Saving a planned Excel import in one savepoint, and the heading rows of the blank templates.
#include <stdexcept>
#include <string>

#include "core/books.h"
#include "core/db.h"
#include "core/visible_text.h"
#include "interchange/excel_import_plan.h"

namespace import_xl {

namespace {

void save_ledger_row(Books& books, const PlanRow& row) {
    Ledger l = row.ledger;
    // The reserved flag is the books' own: a sheet never makes or unmakes one.
    if (l.id != 0)
        if (const Ledger* now = books.ledger_by_id(l.id)) l.reserved = now->reserved;
    books.save_ledger(l);
}

void save_item_row(Books& books, const PlanRow& row) {
    StockItem it = row.item;
    if (!row.new_group.empty()) {
        if (const StockGroup* found = books.stock_group_by_name(row.new_group)) {
            it.grp = found->id;
        } else {
            StockGroup g;
            g.name = row.new_group;
            g.parent = 0;
            g.addable = true;
            it.grp = books.save_stock_group(g);
        }
    }
    if (!row.new_unit.empty()) {
        if (const Unit* found = books.unit_by_symbol(row.new_unit)) {
            it.unit = found->id;
        } else {
            Unit u;
            u.symbol = row.new_unit;
            u.formal = row.new_unit;
            u.decimals = 0;
            it.unit = books.save_unit(u);
        }
    }
    if (row.open_qty != 0 || row.open_value != 0) {
        ItemOpening o;
        o.godown = books.godowns.empty() ? 0 : books.godowns.front().id;
        o.qty = row.open_qty;
        o.rate = row.open_rate;
        o.amount = row.open_value;
        const std::vector<ItemOpening> openings{o};
        books.save_item(it, &openings);
    } else if (it.id == 0) {
        const std::vector<ItemOpening> none;
        books.save_item(it, &none);
    } else {
        books.save_item(it);
    }
}

}  // namespace

int32_t import_rows(Books& books, const Plan& plan) {
    const bool was_quiet = books.quiet;
    const bool ledgers = plan.kind == "ledgers";
    int32_t count = 0;
    try {
        Tx tx(books.db);
        books.quiet = true;
        for (const PlanRow& row : plan.rows) {
            if (row.action == "Error") continue;
            try {
                if (ledgers) {
                    save_ledger_row(books, row);
                } else {
                    save_item_row(books, row);
                }
            } catch (const std::exception& e) {
                throw std::runtime_error(visible_text("Row " + std::to_string(row.row) + " (" + row.name + "): " + e.what()));
            }
            ++count;
        }
        books.quiet = was_quiet;
        if (!was_quiet)
            books.log_history(ledgers ? "Ledger" : "Stock Item", "Imported", std::to_string(count) + " from Excel", "");
        tx.commit();
    } catch (...) {
        books.quiet = was_quiet;
        // Each save reloaded the masters as it went; after the rollback the groups, units and
        // masters of the earlier rows are gone from the file and must go from memory too.
        try {
            books.reload();
        } catch (...) {
            // The import's own failure is what the user needs to read.
        }
        throw;
    }
    return count;
}

const std::vector<std::string>& template_headings(const std::string& kind) {
    static const std::vector<std::string> ledger_headings = {
        "Name",    "Alias", "Group", "Maintain Bill by Bill (Yes/No)", "Default Credit Period (days)",
        "Address", "State", "Pincode", "Phone", "Email", "Registration Type", "GSTIN", "PAN", "Opening Balance", "Dr/Cr"};
    static const std::vector<std::string> item_headings = {
        "Name",          "Alias",         "Group",         "Category",         "Unit",
        "Type (Goods/Services)", "HSN/SAC", "GST Rate %", "Cess %", "Cess per Unit", "Opening Quantity",
        "Opening Rate",  "Opening Value", "Selling Price", "Part No"};
    return kind == "items" ? item_headings : ledger_headings;
}

}  // namespace import_xl
