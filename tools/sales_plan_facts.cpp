/*
 * Takes a snapshot of the masters a sales run draws its figures from, and later compares that
 * snapshot with the books. sales_facts records the books' opening and seen version together with
 * fact sheets over the slots' distinct dates. keep_named trims the sheet down to the masters the
 * finished sales name. sales_facts_moved reads those masters again and turns any deletions and
 * changes into one sentence, which the notice and refusal texts wrap.
 */
#include "tools/sales_plan_facts.h"

#include <algorithm>

#include "core/books.h"
#include "core/master_references.h"
#include "tools/sales_planner.h"

SalesFacts sales_facts(Books& books, const SalesPlanner& planner) {
    const GenPlan& req = planner.req;
    const std::vector<SaleSlot>& slots = planner.slots;
    SalesFacts f;
    // These two are compared in sales_facts_moved to tell a change made in another window from one
    // made in this office.
    f.opening = books.db.opening;
    f.version = books.file_seen_version;
    for (const SaleSlot& s : slots) f.dates.push_back(s.date);
    // Sorting and then removing duplicates leaves each date once, in ascending order.
    std::sort(f.dates.begin(), f.dates.end());
    f.dates.erase(std::unique(f.dates.begin(), f.dates.end()), f.dates.end());
    add_facts(f.sheet, company_facts_over(books, f.dates));
    if (const VoucherType* t = books.vtype_by_id(req.vtype)) add_facts(f.sheet, vtype_facts(*t));
    if (const Godown* g = books.godown_by_id(planner.first_godown)) add_facts(f.sheet, godown_facts(*g));
    const auto ledger = [&](int64_t id) {
        if (const Ledger* l = books.ledger_by_id(id)) add_facts(f.sheet, ledger_facts_over(books, *l, f.dates));
    };
    // An id the books don't know finds no ledger and adds no facts.
    for (int64_t id : {req.party, req.sales, req.cgst, req.sgst, req.igst, req.roundl}) ledger(id);
    bool listed = false;
    for (const SaleSlot& s : slots) {
        ledger(s.party);
        for (const SlotLine& l : s.lines) {
            listed = true;
            if (const StockItem* it = books.item_by_id(l.item)) add_facts(f.sheet, item_facts_over(books, *it, f.dates));
        }
    }
    // When no slot has listed lines, any stock item may be drawn on, so facts for all of them are
    // kept.
    if (!listed)
        for (const StockItem& it : books.items) add_facts(f.sheet, item_facts_over(books, it, f.dates));
    return f;
}

void keep_named(SalesFacts& facts, const std::vector<PlannedSale>& sales) {
    const auto named = [&sales](const MasterFacts& m) {
        // The company and the voucher type are always kept. A ledger is kept if it is a sale's
        // party or appears on any entry; an item or godown is kept if it appears on any inventory
        // line.
        if (m.kind == "company" || m.kind == "vtype") return true;
        for (const PlannedSale& s : sales) {
            if (m.kind == "ledger" && s.voucher.party == m.id) return true;
            for (const LedgerEntry& e : s.voucher.entries) {
                if (m.kind == "ledger" && e.ledger == m.id) return true;
                for (const InvLine& l : e.inv)
                    if ((m.kind == "item" && l.item == m.id) || (m.kind == "godown" && l.godown == m.id)) return true;
            }
        }
        return false;
    };
    std::erase_if(facts.sheet, [&](const MasterFacts& m) { return !named(m); });
}

std::string sales_facts_moved(Books& books, const SalesFacts& facts) {
    const FactSheet now = facts_now(books, facts.sheet, facts.dates);
    // A master renamed is the same master: the invoices name it by id, and their figures stay.
    FactSheet before = facts.sheet;
    // Copying the current names into the snapshot keeps a rename from reading as a change.
    for (MasterFacts& b : before)
        for (const MasterFacts& n : now)
            if (n.kind == b.kind && n.id == b.id) b.name = n.name;
    std::vector<std::string> clauses = deleted_facts(before, now, books.master_renames);
    for (std::string& c : changed_facts(before, now)) clauses.push_back(std::move(c));
    if (clauses.empty()) return "";
    // Masters read again with no other window's commit since the planning came with the
    // office's changes.
    const bool other_window = facts.opening != books.db.opening || facts.version != books.file_seen_version;
    return changed_facts_text(clauses) + (other_window ? " in another window" : " in the office");
}

std::string sales_moved_notice(const std::string& moved) {
    return moved + " after these invoices were made: Esc and make them again";
}

std::string sales_moved_refusal(const std::string& moved) {
    return "Nothing was saved - " + moved + " after the invoices were made: make them again";
}

std::string sales_master_name(const Books& books, const SalesFacts& facts, const std::string& kind, int64_t id) {
    MasterKind master = MasterKind::ledger;
    if (master_kind_of(kind, master))
        if (std::string name = master_name_as_read(books, master, id); !name.empty()) return name;
    for (const MasterFacts& m : facts.sheet)
        if (m.kind == kind && m.id == id) return m.name;
    return "";
}
