/*
 * Writes the books' masters as one Tally envelope of Create messages. Each kind of master has its
 * own element builder, which escapes names and uses the shared XML helpers. tally_masters_xml
 * calls these builders in a fixed order, so groups, units, stock groups and godowns come before
 * the ledgers and items that name them. Trees go through parents_first so that a parent comes
 * before its children. Records that cannot be written are counted in a TallyLeftOut, which the
 * caller may leave out.
 */
#include "interchange/tally_masters.h"

#include <cctype>
#include <unordered_set>
#include <vector>

#include "core/books.h"
#include "core/stock_records.h"
#include "core/text_fold.h"
#include "interchange/tally_left_out.h"
#include "interchange/tally_xml_text.h"

namespace {

// The records of a tree in the books' order, each after its parent and each once. A record is
// marked as it joins the chain of parents, before the parent is looked at, so a cycle of
// parents in damaged books ends the chain instead of running for ever; the walk is a loop, so
// no chain depth can run the stack out.
template <class T, class Find, class Skip>
std::vector<const T*> parents_first(const std::vector<T>& records, Find find, Skip skip) {
    // For example, with records C (parent B), B (parent A) and A, the chain from C is C,B,A and is
    // written reversed as A,B,C; B and A are then already in written, so their chains stay empty.
    // A skipped record or a parent that is not found cuts the chain, and the children before it
    // are still written.
    std::unordered_set<int64_t> written;
    std::vector<const T*> order, chain;
    for (const T& record : records) {
        chain.clear();
        for (const T* cur = &record; cur && !skip(*cur) && written.insert(cur->id).second;
             cur = cur->parent != 0 ? find(cur->parent) : nullptr)
            chain.push_back(cur);
        order.insert(order.end(), chain.rbegin(), chain.rend());
    }
    return order;
}

std::string open_tag(const char* kind, const std::string& name) {
    // Every element asks Tally to create the master under its escaped name.
    return std::string("<") + kind + " NAME=\"" + xml_escape(name) + "\" ACTION=\"Create\">";
}

std::string close_tag(const char* kind) { return std::string("</") + kind + ">"; }

std::string name_list(const std::string& name, const std::string& alias = "") {
    std::string names = xml_tag("NAME", xml_escape(name));
    // The alias is added as a second NAME only when it is set.
    if (!alias.empty()) names += xml_tag("NAME", xml_escape(alias));
    return xml_tag("NAME.LIST", names);
}

// Dates are yyyymmdd integers and are written as their plain digits.
std::string date_digits(int32_t date) { return std::to_string(date); }

std::string hsn_details(const std::string& hsn, int32_t from) {
    return "<HSNDETAILS.LIST>" + xml_tag("APPLICABLEFROM", date_digits(from)) + xml_tag("HSNCODE", xml_escape(hsn)) +
           "</HSNDETAILS.LIST>";
}

// "NOS-NUMBERS" for a code of the GST list; "" for none ("Not Applicable" is no code).
std::string uqc_text(const std::string& code) {
    // An unknown code, or a code listed with an empty name, gives "".
    for (const auto& [c, name] : uqc_names()) {
        if (c != code || name.empty()) continue;
        return c + "-" + upper(name);
    }
    return {};
}

std::string group_element(const Books& books, const Group& g) {
    std::string out = open_tag("GROUP", g.name);
    out += name_list(g.name, g.alias);
    // A top-level group writes an empty PARENT element.
    out += xml_tag("PARENT", g.parent != 0 ? tally_name(books.group_by_id(g.parent)) : std::string());
    out += xml_tag("ISSUBLEDGER", tally_flag(g.subledger));
    return out + close_tag("GROUP");
}

std::string unit_element(const Unit& u) {
    std::string out = open_tag("UNIT", u.symbol);
    out += xml_tag("NAME", xml_escape(u.symbol));
    out += xml_tag("ORIGINALNAME", xml_escape(u.formal));
    out += xml_tag("ISSIMPLEUNIT", "Yes");
    out += xml_tag("DECIMALPLACES", std::to_string(u.decimals));
    const std::string uqc = uqc_text(u.uqc);
    // GSTREPUOM is written only when the unit's code maps to a name.
    if (!uqc.empty()) out += xml_tag("GSTREPUOM", xml_escape(uqc));
    return out + close_tag("UNIT");
}

std::string stock_group_element(const Books& books, const StockGroup& s) {
    std::string out = open_tag("STOCKGROUP", s.name);
    out += name_list(s.name);
    out += xml_tag("PARENT", s.parent != 0 ? tally_name(books.stock_group_by_id(s.parent)) : std::string());
    out += xml_tag("ISADDABLE", tally_flag(s.addable));
    return out + close_tag("STOCKGROUP");
}

std::string godown_element(const Books& books, const Godown& g) {
    std::string out = open_tag("GODOWN", g.name);
    out += name_list(g.name);
    out += xml_tag("PARENT", g.parent != 0 ? tally_name(books.godown_by_id(g.parent)) : std::string());
    return out + close_tag("GODOWN");
}

std::string ledger_gst_block(const Books& books, const Ledger& l, int32_t from) {
    // under tests the ledger's group against a named group through group_within.
    const auto under = [&](const char* group) { return books.group_within(l.grp, group); };
    std::string out;
    if (!l.gst_applicable) {
        // A ledger without GST still gets the GSTAPPLICABLE tag when it sits under sales or
        // purchase accounts, and nothing else from this block.
        if (under("Sales Accounts") || under("Purchase Accounts")) out += xml_tag("GSTAPPLICABLE", "&#4; Applicable");
        return out;
    }
    out += xml_tag("GSTAPPLICABLE", "&#4; Applicable");
    // Ledgers under sales, purchase or fixed assets count as goods; every other GST ledger counts
    // as services.
    const bool goods = under("Sales Accounts") || under("Purchase Accounts") || under("Fixed Assets");
    out += xml_tag("GSTTYPEOFSUPPLY", goods ? "Goods" : "Services");
    // With a rate, the rate details and any HSN are written. With no rate, a ledger that neither
    // affects stock nor carries a duty head gets the GST appropriation tags instead.
    if (l.gst_rate > 0) {
        out += tally_gst_details(l.gst_rate, from);
        if (!l.hsn.empty()) out += hsn_details(l.hsn, from);
    } else if (!l.inventory && l.duty_head.empty()) {
        out += xml_tag("APPROPRIATEFOR", "GST");
        out += xml_tag("GSTAPPROPRIATETO", "&#4; Goods and Services");
        out += xml_tag("EXCISEALLOCTYPE", "&#4; Based on Value");
    }
    return out;
}

std::string ledger_party_block(const Books& books, const Ledger& l, int32_t from) {
    const bool party = books.group_within(l.grp, "Sundry Debtors") || books.group_within(l.grp, "Sundry Creditors");
    // For example, a sundry debtor with no GSTIN and no reg_type is written as Unregistered, and
    // one with a GSTIN but no reg_type as Regular.
    if (!party && l.state.empty() && l.gstin.empty()) return {};
    const std::string reg = xml_escape(!l.reg_type.empty() ? l.reg_type : !l.gstin.empty() ? "Regular" : "Unregistered");
    const std::string state = xml_escape(l.state);
    const std::string gstin = xml_escape(l.gstin);
    // The address block is built once and written twice: at ledger level and inside the mailing
    // details.
    const std::string address = l.address.empty() ? std::string()
                                                   : "<ADDRESS.LIST TYPE=\"String\">" +
                                                         xml_tag("ADDRESS", xml_escape(l.address)) + "</ADDRESS.LIST>";
    std::string out = xml_tag("COUNTRYNAME", "India");
    out += xml_tag("LEDSTATENAME", state);
    out += xml_tag("GSTREGISTRATIONTYPE", reg);
    if (!l.gstin.empty()) out += xml_tag("PARTYGSTIN", gstin);
    out += address;
    // The mailing and registration details both apply from `from`, the books' start date.
    out += "<LEDMAILINGDETAILS.LIST>" + xml_tag("APPLICABLEFROM", date_digits(from)) + address;
    out += xml_tag("MAILINGNAME", xml_escape(l.name)) + xml_tag("STATE", state) + xml_tag("COUNTRY", "India");
    out += "</LEDMAILINGDETAILS.LIST>";
    out += "<LEDGSTREGDETAILS.LIST>" + xml_tag("APPLICABLEFROM", date_digits(from));
    out += xml_tag("GSTREGISTRATIONTYPE", reg) + xml_tag("PLACEOFSUPPLY", state);
    if (!l.gstin.empty()) out += xml_tag("GSTIN", gstin);
    out += "</LEDGSTREGDETAILS.LIST>";
    return out;
}

std::string ledger_element(Books& books, const Ledger& l, int32_t from) {
    std::string out = open_tag("LEDGER", l.name);
    out += name_list(l.name, l.alias);
    out += xml_tag("PARENT", tally_name(books.group_by_id(l.grp)));
    out += xml_tag("OPENINGBALANCE", tally_amount(l.opening));
    out += xml_tag("ISBILLWISEON", tally_flag(l.billwise));
    out += xml_tag("AFFECTSSTOCK", tally_flag(l.inventory));
    out += xml_tag("ISCOSTCENTRESON", tally_flag(l.cost_centres));
    if (l.credit_days != 0) out += xml_tag("BILLCREDITPERIOD", std::to_string(l.credit_days) + " Days");
    if (!l.duty_head.empty()) {
        // For example, duty head SGST goes out as SGST/UTGST and other heads as they are. Only
        // Cess writes its own rate, and only when that rate is nonzero.
        const std::string head = l.duty_head == "SGST" ? "SGST/UTGST" : l.duty_head;
        out += xml_tag("TAXTYPE", "GST");
        out += xml_tag("GSTDUTYHEAD", xml_escape(head));
        if (head == "Cess" && l.duty_rate != 0) out += xml_tag("RATEOFTAXCALCULATION", tally_number(l.duty_rate));
    } else if (!l.tax_type.empty() && l.tax_type != "GST") {
        out += xml_tag("TAXTYPE", xml_escape(l.tax_type));
    }
    if (l.roundoff) {
        out += xml_tag("TYPEOFLEDGER", "Invoice Rounding");
        out += xml_tag("ROUNDINGMETHOD", "Normal Rounding");
        out += xml_tag("ROUNDINGLIMIT", "1");
    }
    out += ledger_gst_block(books, l, from);
    out += ledger_party_block(books, l, from);
    if (!l.pan.empty()) out += xml_tag("INCOMETAXNUMBER", xml_escape(l.pan));
    // A bank ledger's account: the number and IFSC under Tally's own names, read back by the import.
    if (!l.bank_acno.empty()) out += xml_tag("BANKDETAILS", xml_escape(l.bank_acno));
    if (!l.ifsc.empty()) out += xml_tag("IFSCODE", xml_escape(l.ifsc));
    // Opening bills are written only for bill-wise ledgers with a nonzero opening balance, and
    // each bill is dated at the books' start.
    if (l.billwise && l.opening != 0)
        for (const BillAlloc& b : books.opening_bills(l.id))
            out += "<BILLALLOCATIONS.LIST>" + xml_tag("NAME", xml_escape(b.name)) +
                   xml_tag("BILLDATE", date_digits(from)) + xml_tag("OPENINGBALANCE", tally_amount(b.amount)) +
                   "</BILLALLOCATIONS.LIST>";
    return out + close_tag("LEDGER");
}

std::string item_opening_stock(Books& books, const StockItem& it, const std::string& unit) {
    // The totals sum every opening row, across godowns and batches.
    const std::vector<ItemOpening> rows = books.item_openings(it.id);
    double qty = 0;
    int64_t value = 0;
    for (const ItemOpening& r : rows) {
        qty += r.qty;
        value += r.amount;
    }
    // A net quantity of zero writes no opening stock, even when rows or values exist, which also
    // keeps the rate division below from dividing by zero.
    if (qty == 0) return {};
    std::string out = xml_tag("OPENINGBALANCE", " " + tally_number(qty) + " " + unit);
    out += xml_tag("OPENINGVALUE", tally_amount(value));
    // The value is divided by 100 before dividing by the quantity; for example, a value of 150000
    // over a quantity of 10 gives a rate of 150 per unit.
    out += xml_tag("OPENINGRATE", tally_number(static_cast<double>(value) / 100 / qty) + "/" + unit);
    for (const ItemOpening& r : rows) {
        out += "<BATCHALLOCATIONS.LIST>";
        out += xml_tag("GODOWNNAME", tally_name(books.godown_by_id(r.godown)));
        // A row without a batch goes under "Primary Batch".
        out += xml_tag("BATCHNAME", r.batch.empty() ? std::string("Primary Batch") : xml_escape(r.batch));
        out += xml_tag("OPENINGBALANCE", " " + tally_number(r.qty) + " " + unit);
        out += xml_tag("OPENINGVALUE", tally_amount(r.amount));
        out += xml_tag("OPENINGRATE", tally_number(r.rate) + "/" + unit);
        out += "</BATCHALLOCATIONS.LIST>";
    }
    return out;
}

std::string item_element(Books& books, const StockItem& it, int32_t from) {
    const Unit* u = books.unit_by_id(it.unit);
    // When the unit is not found, BASEUNITS is empty and the opening quantities carry no unit.
    const std::string unit = u ? xml_escape(u->symbol) : std::string();
    std::string out = open_tag("STOCKITEM", it.name);
    out += name_list(it.name, it.alias);
    out += xml_tag("PARENT", it.grp != 0 ? tally_name(books.stock_group_by_id(it.grp)) : std::string());
    out += xml_tag("BASEUNITS", unit);
    out += xml_tag("COSTINGMETHOD", xml_escape(it.valuation));
    out += xml_tag("ISBATCHWISEON", tally_flag(it.batches));
    // Every item is written as GST-applicable goods; the rate details and HSN follow only when
    // they are set.
    out += xml_tag("GSTAPPLICABLE", "&#4; Applicable");
    out += xml_tag("GSTTYPEOFSUPPLY", "Goods");
    if (it.gst_rate > 0) out += tally_gst_details(it.gst_rate, from);
    if (!it.hsn.empty()) out += hsn_details(it.hsn, from);
    out += item_opening_stock(books, it, unit);
    return out + close_tag("STOCKITEM");
}

std::string vtype_element(const VoucherType& t) {
    std::string out = open_tag("VOUCHERTYPE", t.name);
    out += name_list(t.name);
    out += xml_tag("PARENT", xml_escape(t.base));
    // Any numbering method other than Manual is written as Automatic.
    out += xml_tag("NUMBERINGMETHOD", t.numbering == "Manual" ? "Manual" : "Automatic");
    out += xml_tag("ISACTIVE", tally_flag(t.active));
    return out + close_tag("VOUCHERTYPE");
}

// Vouchers name their cost centres in allocations, which Tally refuses for a centre it does
// not know; so the centres go out with the other masters.
std::string cost_centre_element(const Books& books, const CostCentre& c) {
    std::string out = open_tag("COSTCENTRE", c.name);
    out += name_list(c.name);
    out += xml_tag("PARENT", c.parent != 0 ? tally_name(books.cost_centre_by_id(c.parent)) : std::string());
    out += xml_tag("CATEGORY", "Primary Cost Category");
    return out + close_tag("COSTCENTRE");
}

}  // namespace

std::string tally_masters_xml(Books& books, const std::string& company, TallyLeftOut* left_out) {
    TallyLeftOut ignored;
    // When the caller passes no left_out, the counts go to a local tally that is discarded.
    TallyLeftOut& missed = left_out ? *left_out : ignored;
    // The books-from date is the applicable-from date for the GST, HSN, mailing, registration and
    // opening-bill entries.
    const int32_t from = books.info.books_from;
    std::string body;

    const auto group = [&](int64_t id) { return books.group_by_id(id); };
    // Reserved groups are never written, and the parent walk stops at them; their child groups
    // still name them as PARENT.
    for (const Group* g : parents_first(books.groups, group, [](const Group& g) { return g.reserved; }))
        body += tally_message(group_element(books, *g));

    // Only units that some item uses are written, and each unit is checked against every item.
    for (const Unit& u : books.units) {
        bool used = false;
        for (const StockItem& it : books.items) used = used || it.unit == u.id;
        if (used) body += tally_message(unit_element(u));
    }

    const auto stock_group = [&](int64_t id) { return books.stock_group_by_id(id); };
    for (const StockGroup* s : parents_first(books.stock_groups, stock_group, [](const StockGroup&) { return false; }))
        body += tally_message(stock_group_element(books, *s));

    // Tally has a "Main Location" of its own. A godown follows its parent, so Tally knows the
    // parent by the time it reads the child.
    const auto godown = [&](int64_t id) { return books.godown_by_id(id); };
    for (const Godown* g : parents_first(books.godowns, godown, [](const Godown& g) { return g.name == "Main Location"; }))
        body += tally_message(godown_element(books, *g));

    for (const Ledger& l : books.ledgers) {
        // Reserved ledgers and ledgers without a group are not written, so each one with a nonzero
        // opening balance is counted as left out.
        if (!l.reserved && l.grp != 0)
            body += tally_message(ledger_element(books, l, from));
        else if (l.opening != 0)
            missed.add("opening balance of a predefined ledger", "opening balances of predefined ledgers");
    }

    for (const StockItem& it : books.items) body += tally_message(item_element(books, it, from));

    // A voucher type whose name equals its base is not written; only types with their own name are
    // created under that base.
    for (const VoucherType& t : books.vtypes)
        if (t.name != t.base) body += tally_message(vtype_element(t));

    const auto centre = [&](int64_t id) { return books.cost_centre_by_id(id); };
    // Employee cost centres are not written; each one is counted as left out below.
    for (const CostCentre* c : parents_first(books.cost_centres, centre, [](const CostCentre& c) { return c.employee; }))
        body += tally_message(cost_centre_element(books, *c));

    for (const CostCentre& c : books.cost_centres)
        if (c.employee) missed.add("employee", "employees");
    // Stock categories are never written, and each one adds one to the left-out count.
    for (size_t i = 0; i < books.stock_cats.size(); ++i) missed.add("stock category", "stock categories");

    // Every message is wrapped in one envelope, "All Masters" for the given company.
    return tally_envelope("All Masters", company, body);
}
