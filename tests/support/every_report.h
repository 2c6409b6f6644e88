#pragma once
// The reports a user reaches in a company: every entry of the catalogue, and those reached by
// drilling down (a ledger's and a party's account and their months, a group, an item, the
// sections of GSTR-1), for tests that go through them all.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/report_records.h"
#include "reports/report_catalogue.h"

inline RQuery report_request(const std::string& key, int64_t id = 0, const std::string& text = "") {
    RQuery q;
    q.key = key;
    q.id = id;
    q.text = text;
    return q;
}

// The masters the drilled reports are of.
struct DrilledMasters {
    int64_t ledger = 0, party = 0, group = 0, item = 0;
};

inline std::vector<RQuery> every_report(const DrilledMasters& m) {
    std::vector<RQuery> out;
    for (const ReportDef& d : report_catalogue()) out.push_back(report_request(d.key, 0, d.arg));
    out.push_back(report_request("daybook", 0, "Sales"));
    for (int64_t ledger : {m.ledger, m.party}) {
        out.push_back(report_request("ledger", ledger));
        out.push_back(report_request("lmonth", ledger));
    }
    out.push_back(report_request("group", m.group));
    out.push_back(report_request("item", m.item));
    for (const char* section : {"b2b", "b2cl", "b2cs", "cdnr", "cdnur", "exemp", "hsnb2b", "hsnb2c", "docs"})
        out.push_back(report_request("gstr1sec", 0, section));
    return out;
}

// Whether a report's detailed form (Alt+F5) shows other lines or columns than its condensed one.
inline bool detailed_differs(const std::string& key) {
    static const std::set<std::string> keys = {"daybook", "ledger", "receivable", "payable", "tb",
                                               "bs",      "pl",     "stock",      "group"};
    return keys.count(key) > 0;
}

// Each report reached condensed, then those whose detailed form differs, detailed.
inline void each_report_view(const DrilledMasters& m,
                             const std::function<void(const RQuery&, bool detailed)>& view) {
    for (bool detailed : {false, true})
        for (const RQuery& q : every_report(m))
            if (!detailed || detailed_differs(q.key)) view(q, detailed);
}
