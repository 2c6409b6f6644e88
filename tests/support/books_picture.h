#pragma once
// Two copies of one company compared as the documents they would send: every master, voucher
// and setting, keyed by kind and uid, and the kept ledger totals; and what a copy's history
// says happened.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/sync_outbox.h"
#include "online/sync_documents.h"

// Every document of the copy as text, keyed by kind and uid, and the kept ledger totals.
inline std::map<std::string, std::string> books_picture(Books& books) {
    std::map<std::string, std::string> out;
    docsync::IdCache cache(books.db);
    Json settings;
    docsync::build_doc(books.db, cache, "meta", "company", settings);
    settings.dump(out["meta"]);
    for (const docsync::DocKind& k : docsync::doc_kinds()) {
        Stmt s(books.db, (std::string("SELECT uid FROM ") + k.table + " WHERE uid IS NOT NULL").c_str());
        while (s.step()) {
            const std::string uid = column_text(s.stmt, 0);
            Json data;
            EXPECT_TRUE(docsync::build_doc(books.db, cache, k.kind, uid, data));
            data.dump(out[std::string(k.kind) + " " + uid]);
        }
    }
    Stmt t(books.db,
           "SELECT l.uid||' '||t.month||' '||t.day||' '||t.lines||' '||t.debit||' '||t.credit FROM "
           "ledger_month_totals t JOIN ledgers l ON l.id=t.ledger ORDER BY 1");
    while (t.step()) out["totals"] += column_text(t.stmt, 0) + "\n";
    return out;
}

inline void expect_same_books(Books& a, Books& b) {
    const auto pa = books_picture(a), pb = books_picture(b);
    for (const auto& [key, text] : pa) {
        auto it = pb.find(key);
        if (it == pb.end()) ADD_FAILURE() << key << " only in the first copy: " << text;
        else EXPECT_EQ(text, it->second) << key;
    }
    for (const auto& [key, text] : pb)
        if (!pa.count(key)) ADD_FAILURE() << key << " only in the second copy: " << text;
}

// The history rows of one action, as "kind | name | info", oldest first.
inline std::vector<std::string> history_rows(Books& books, const std::string& action) {
    std::vector<std::string> out;
    Stmt s(books.db, "SELECT kind||' | '||name||' | '||info FROM history WHERE action=? ORDER BY id");
    s.bind(action);
    while (s.step()) out.push_back(column_text(s.stmt, 0));
    return out;
}
