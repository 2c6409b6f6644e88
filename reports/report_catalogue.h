#pragma once
// The fixed list of reports (Go To, titles) and the one road from a request to a result.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/party_regroup.h"
#include "core/report_records.h"
#include "reports/list_window.h"

struct ReportDef {
    std::string title;
    std::string key;
    std::string arg;    // the voucher type of a register entry
    std::string group;  // the heading the Go To picker lists it under
};

// The 44 entries in their order; built once, kept for the life of the process.
const std::vector<ReportDef>& report_catalogue();
// The title of the first entry with exactly this key; the key itself when none has it.
std::string report_title(const std::string& key);
// The title of the request's report: a report of one master names it as this window last read
// it, gone or not ("Ledger Vouchers: Gupta Traders"); any other, report_title of its key.
std::string report_title(const Books& books, const RQuery& q);
// Whether the builder of the key is in the program yet. A key that no builder knows counts
// as available: it answers with the "Unknown report" table.
bool report_available(const std::string& key);
// A builder that a folder above this one supplies for a key of the dispatch table (the GST
// returns); set at start-up, before any report is built. Until it is set, the key answers
// "Not available yet".
using ReportBuilder = std::function<RTable(Books&, const RQuery&)>;
void set_report_builder(const std::string& key, ReportBuilder builder);
// The builder of the request's key; "Unknown report" (no parts) for a key no builder knows.
RTable dispatch_report(Books& books, const RQuery& q);
// The one place that decides which reports see each party on the side of its balance, and at
// which date: every report that shows or uses Sundry Debtors and Sundry Creditors apart. Null
// for the others.
std::unique_ptr<PartyRegroup> party_sides_for(Books& books, const RQuery& q);
// dispatch_report with the party ledgers shown by their balance side (party_sides_for), and
// the request's key, id and period stamped into the result.
RTable build_report(Books& books, const RQuery& q);
// The request's list read a window at a time when it is a plain long list (the Day Book, a
// ledger's account); null when it is built whole.
std::unique_ptr<ListWindow> list_window(Books& books, const RQuery& q);

// Refuses a report of one master (a ledger's account, an item's vouchers, a group's or stock
// group's summary ...)
// whose master the books no longer hold, by the name it had: deleted in another window, "<What>
// '<name>' was deleted in another window". An id once a master's is never another's, so the
// report never shows another master's figures either way.
void require_report_master(Books& books, const RQuery& q);

// The two small reports the dispatcher builds itself.
RTable stock_item_vouchers(Books& books, const RQuery& q);
RTable godown_summary(Books& books, const RQuery& q);
