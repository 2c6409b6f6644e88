#pragma once
// Writing documents downloaded from the office server into the books: each creates a row,
// updates the row with its uid, takes over a local row with the same natural key, or deletes
// a row. Everything runs in one savepoint with the outbox triggers quiet, so nothing applied
// is queued for upload again.
#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/online_records.h"
#include "online/sync_documents.h"

namespace docsync {

struct ApplyResult {
    int applied = 0;   // settings documents and created, updated or adopted rows
    int deleted = 0;   // existing rows removed by deleted documents
    // One text per document that failed: the record in words (never its uid), ": " and the
    // reason.
    std::vector<std::string> errors;
    // The documents that failed and must be tried again (a later round, or once what they
    // refer to has arrived). A delete of a master that records here still use is no failure:
    // the master stays and is queued for upload, so every copy gets it back and the copy that
    // deleted it is told.
    std::vector<Doc> failed;
    // Vouchers given another number because this call brought a second voucher of their type
    // with the same one, each as "Journal No. 2 is now No. 5".
    std::vector<std::string> renumbered;
    // Records this copy had changed that another copy's version replaced, deleted or brought
    // back, each as "Receipt No. 1 now holds 3,000.00 (yours was 2,000.00)" or "Ledger Rent
    // came back: a voucher of another copy uses it"; the history keeps this copy's version.
    std::vector<std::string> replaced;
};

// Applies the documents in kind order (settings first, masters before vouchers, deletions
// last in the reverse order). With skip_local, documents whose kind and uid wait in the local
// outbox are left alone: the local change goes up and wins, saying it did not see them. Raises only when the application
// as a whole fails, and then nothing of it remains.
//
// Two copies that numbered vouchers apart meet here with one number on two vouchers of a type
// numbered automatically. Every copy settles it alike: the voucher whose uid sorts first keeps
// the number, the others take the next free numbers of their type in the order of their old
// number and uid, and go up again as changes. Manually numbered types are left as they are.
ApplyResult apply(Db& db, std::vector<Doc> docs, bool skip_local);

// The revision a caller may record as applied after pulling up to pulled_rev: below every
// failed document's, so the office sends those again.
int64_t applied_rev(const ApplyResult& result, int64_t pulled_rev);


}  // namespace docsync
