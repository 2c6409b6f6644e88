// Feeds arbitrary bytes, read as a download page of documents, to the applying of downloaded
// documents on a real company file. Nothing may crash; the quiet flag is down again after
// every call; and whatever was written, the company's documents built for upload afterwards
// are valid JSON that reads back to the same text. Each input is rolled back afterwards, so
// every input meets the same books.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/books.h"
#include "core/sync_outbox.h"
#include "fuzz/fuzz_company.h"
#include "online/document_apply.h"
#include "online/sync_documents.h"

namespace {

// A few rows for documents to meet: a party, an item and a voucher using them.
struct Company : FuzzCompany {
    Company() {
        sql_check(books.db.handle,
                  "INSERT INTO ledgers(name,grp,uid) SELECT 'Party',id,'L1' FROM groups WHERE name='Sundry Debtors';"
                  "INSERT INTO items(name,unit,uid) SELECT 'Soap',id,'I1' FROM units WHERE symbol='Nos';"
                  "INSERT INTO vouchers(vtype,date,uid) SELECT id,20260410,'V1' FROM vtypes WHERE name='Sales';");
        docsync::clear_outbox(books.db);
    }
};

int64_t number_of(const Json& j) {
    if (j.kind != Json::Number) return 0;
    try {
        return std::stoll(j.text);
    } catch (const std::exception&) {
        return 0;
    }
}

// The page's documents as the office client hands them over.
std::vector<docsync::Doc> documents(const Json& page) {
    std::vector<docsync::Doc> out;
    const Json& list = page.kind == Json::Array ? page : page.get("docs");
    for (const Json& item : list.items) {
        docsync::Doc d;
        d.kind = item.get("kind").str("");
        d.uid = item.get("uid").str("");
        d.deleted = item.get("deleted").kind == Json::Boolean && item.get("deleted").flag;
        d.rev = number_of(item.get("rev"));
        d.data = item.get("data");
        out.push_back(std::move(d));
    }
    return out;
}

void check_uploads(Db& db) {
    docsync::queue_all(db);
    int64_t last = 0;
    std::vector<docsync::Doc> batch;
    try {
        batch = docsync::take_batch(db, 100000, last);
    } catch (const std::runtime_error&) {
        return;  // refused with a message (a number that is not finite): never written wrong
    }
    for (const docsync::Doc& d : batch) {
        std::string first, second;
        d.data.dump(first);
        Json::parse(first).dump(second);  // throws, and so fails, on invalid JSON
        if (first != second) {
            std::fprintf(stderr, "unstable document text:\n%s\n%s\n", first.c_str(), second.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Company company;
    Db& db = company.books.db;
    Json page;
    try {
        page = Json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    sql_check(db.handle, "BEGIN");
    try {
        docsync::apply(db, documents(page), true);
    } catch (const std::runtime_error&) {
        // The whole application failed and was rolled back: allowed, with a message.
    }
    if (db.scalar("SELECT applying FROM sync_ctl") != 0) {
        std::fprintf(stderr, "the quiet flag was left set\n");
        std::abort();
    }
    check_uploads(db);
    sql_check(db.handle, "ROLLBACK");
    return 0;
}
