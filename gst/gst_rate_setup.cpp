/*
 * Fills the "GST Rate Setup" table from the current masters: a part with the stock items, then a
 * part with the ledgers that take part in GST. Each row carries a drill key to the alteration
 * screen of its item or ledger. The subtitle reads an empty registration type as Regular and, when
 * no GSTIN is set, points to F11.
 */
#include "gst/gst_rate_setup.h"

#include "core/number_text.h"
#include "reports/report_lines.h"

void gst_rate_setup(RTable& out, Books& books) {
    const CompanyInfo& co = books.info;
    out.title = "GST Rate Setup";
    out.subtitle = co.name + "   Registration: " + (co.gst_reg_type.empty() ? "Regular" : co.gst_reg_type) +
                   (co.gstin.empty() ? "   (no GSTIN set - F11)" : "   GSTIN " + co.gstin);

    // The column headers come with relative widths and a per-column alignment string, so only the
    // GST % column is right-aligned.
    RPart items({"Stock Item", "HSN/SAC", "GST %", "Unit", "UQC"}, {5, 2, 1, 1, 1}, "llrll");
    for (const StockItem& it : books.items) {
        const Unit* unit = books.unit_by_id(it.unit);
        // A rate of 0 is shown as "(not set)", the same as a missing HSN/SAC, and colours the row
        // the same way.
        RLine line({it.name, it.hsn.empty() ? "(not set)" : it.hsn, it.gst_rate == 0 ? "(not set)" : qty_text(it.gst_rate, ""),
                    unit ? unit->symbol : "", unit ? unit->uqc : ""},
                   0, false, drill_key("ialter", it.id));
        // Marked in the warning colour: the item still lacks what its invoices need.
        if (it.hsn.empty() || it.gst_rate == 0) line.colours = "rrrrr";
        items.rows.push_back(std::move(line));
    }
    RPart ledgers({"Ledger", "Group", "GST", "Rate / Head"}, {5, 3, 1, 2}, "lllr");
    for (const Ledger& l : books.ledgers) {
        // A ledger appears only if GST is applicable to it or it has a duty head. Tax ledgers show
        // their head; other ledgers show their rate, or "as per items" when the rate is 0.
        if (!l.gst_applicable && l.duty_head.empty()) continue;
        const Group* g = books.group_by_id(l.grp);
        std::string head = l.duty_head;
        if (head.empty()) head = l.gst_rate != 0 ? qty_text(l.gst_rate, "") + "%" : "as per items";
        ledgers.rows.emplace_back(
            std::vector<std::string>{l.name, g ? g->name : "", l.duty_head.empty() ? "Applicable" : "Tax ledger", head}, 0,
            false, drill_key("lalter", l.id));
    }
    out.parts.push_back(std::move(items));
    out.parts.push_back(std::move(ledgers));
}
