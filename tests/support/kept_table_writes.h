#pragma once
// Writes that every table the file keeps by triggers must follow, whatever it keeps: a
// renumbering, a bulk delete stopped half way and one run to the end, and the file reopened
// as a copy of itself (a restore).
#include <filesystem>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/bulk_delete.h"
#include "tests/support/company_fixture.h"

inline void renumber_with_prefix(Books& books, const std::string& type, const std::string& prefix) {
    VoucherType t = *books.vtype_by_name(type);
    t.prefix = prefix;
    books.save_vtype(t);
    books.renumber(t.id, "", "");
}

inline void bulk_delete_cancelled_half_way(Books& books, const std::vector<int64_t>& ids) {
    BulkDelete run(books, ids);
    run.step(2);
    run.cancel();
}

inline void bulk_delete(Books& books, const std::vector<int64_t>& ids) {
    BulkDelete run(books, ids);
    while (run.step(1)) {
    }
}

inline void reopen_as_copy(CompanyFixture& f) {
    f.books.close();
    const std::string copy = f.dir.file("copy.db");
    std::filesystem::copy_file(f.file, copy);
    f.books.open(copy);
}
