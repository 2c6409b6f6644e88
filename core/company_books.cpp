#include "core/company_books.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/books.h"
#include "core/db.h"
#include "core/db_fault.h"

std::string not_company_books_refusal(const std::string& path) {
    return "The file " + path + " is not a company's books; it was left as it is";
}

int read_only_books_code(const std::string& path) {
    if (!folder_is_read_only(path) && ::access(path.c_str(), W_OK) == 0) return 0;
    return folder_is_read_only(path) ? SQLITE_READONLY_DIRECTORY : SQLITE_READONLY;
}

int stored_data_version(Db& db) {
    Stmt s(db, "SELECT v FROM meta WHERE k='cfg.data_ver'");
    return s.step() ? static_cast<int>(std::strtol(column_text(s.stmt, 0).c_str(), nullptr, 10)) : 2;
}

std::string newer_books_refusal(int version) {
    return "This company was saved by a newer version of Bexla ERP (data version " + std::to_string(version) +
           "); open it with that version";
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

namespace {

// What books older than the mark hold, from the program's first layout on: its tables of
// accounts with the columns it reads them by, and its settings with a company's name among them.
const char kOlderBooksLayout[] = R"SQL(
SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN
          ('meta','groups','ledgers','vtypes','vouchers','entries'))=6
   AND (SELECT COUNT(*) FROM pragma_table_info('meta') WHERE name IN ('k','v'))=2
   AND (SELECT COUNT(*) FROM pragma_table_info('groups') WHERE name IN
          ('id','name','alias','parent','nature','gross','reserved','subledger','sortkey'))=9
   AND (SELECT COUNT(*) FROM pragma_table_info('ledgers') WHERE name IN
          ('id','name','alias','grp','opening','billwise','credit_days','cost_centres','roundoff','gstin'))=10
   AND (SELECT COUNT(*) FROM pragma_table_info('vtypes') WHERE name IN
          ('id','name','base','abbr','numbering','prefix','suffix','width','start'))=9
   AND (SELECT COUNT(*) FROM pragma_table_info('vouchers') WHERE name IN
          ('id','vtype','number','date','ref_no','party','narration','posting','optional','cancelled'))=10
   AND (SELECT COUNT(*) FROM pragma_table_info('entries') WHERE name IN ('id','voucher','seq','ledger','amount'))=5
   AND EXISTS(SELECT 1 FROM meta WHERE k='name')
)SQL";

}  // namespace

bool holds_company_books(Db& db) {
    try {
        const int64_t mark = db.scalar("PRAGMA application_id");
        // Books the program has written since it marks them: its own tables are there.
        if (mark == kBooksApplicationId)
            return db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                             "('meta','groups','ledgers','vtypes','vouchers','entries')") == 6;
        // Another program's mark.
        if (mark != 0) return false;
        return db.scalar(kOlderBooksLayout) == 1;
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

void read_company_books(Db& db, const std::string& path) {
    if (!look_at_books(db, path)) {
        db.close();
        throw std::runtime_error(not_company_books_refusal(path));
    }
    // What a newer version wrote may mean what this one cannot know: it is not written to.
    if (const int version = stored_data_version(db); version > Books::kDataVersion) {
        db.close();
        throw std::runtime_error(newer_books_refusal(version));
    }
}

void open_company_books(Db& db, const std::string& path) {
    read_company_books(db, path);
    if (const int read_only = read_only_books_code(path)) {
        db.close();
        throw SqlFailure(db_fault_message(read_only, 0, false), read_only);
    }
    db.allow_writing(path);
}
