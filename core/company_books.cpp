#include "core/company_books.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "core/db.h"
#include "core/db_fault.h"

std::string not_company_books_refusal(const std::string& path) {
    return "The file " + path + " is not a company's books; it was left as it is";
}

namespace {

// Whether a failure to read the file says it is no company's books; false for the machine's
// faults and a busy file, which the caller tells as they are.
bool failure_says_none(const std::exception& failure) {
    if (const auto* e = dynamic_cast<const SqlFailure*>(&failure)) {
        // The program never writes with a rollback journal: a file left half written by one is
        // another program's.
        if (e->code == SQLITE_READONLY_ROLLBACK) return true;
        return db_fault_reason(e->code, e->system_errno).empty();
    }
    // A layout SQLite cannot read into statements is none of the program's.
    return std::string(failure.what()) != kCompanyBusy;
}

}  // namespace

bool holds_company_books(Db& db) {
    try {
        // Every company's books have had these tables from the program's first layout on.
        return db.scalar("SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                         "('meta','groups','ledgers','vtypes','vouchers','entries'))=6 AND (SELECT COUNT(*) FROM "
                         "pragma_table_info('meta') WHERE name IN ('k','v'))=2") == 1;
    } catch (const std::runtime_error& e) {
        if (!failure_says_none(e)) throw;
        return false;
    }
}

bool look_at_books(Db& db, const std::string& path) {
    try {
        db.open_to_read(path);  // reads the file's layout already
    } catch (const SqlFailure& e) {
        if (!failure_says_none(e)) throw;
        db.close();
        return false;
    }
    return holds_company_books(db);
}

void open_company_books(Db& db, const std::string& path) {
    if (!look_at_books(db, path)) {
        db.close();
        throw std::runtime_error(not_company_books_refusal(path));
    }
    db.allow_writing(path);
}
