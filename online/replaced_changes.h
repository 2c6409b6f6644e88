#pragma once
// Changes of this copy that a download replaces. Every uploaded document carries the office
// revision its copy had applied ("_seen") and a mark of its own ("_v"); this copy keeps the
// mark and revision of what it sent. A document from another copy that was made without
// seeing this copy's version (its "_seen" below that version's revision) replaced a change of
// ours: the user is told which record and what it now holds, and the history keeps ours.
#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/online_records.h"

namespace docsync {

// Marks each document of a batch about to go up. What a document says it has seen is what
// this copy applied of it: below any other copy's version passed over while the change waited
// here. A master kept here against another copy's deletion says what uses it ("_kept_for").
void stamp_batch(Db& db, std::vector<Doc>& batch);
// Records the batch as sent; top_rev is the office's revision after it (0: unknown), from
// which each document's own revision is taken in batch order. What was noted for the next
// upload of these documents has gone with them.
void note_sent(Db& db, const std::vector<Doc>& batch, int64_t top_rev);

// A downloaded document not applied because a change of this copy to it waits for upload:
// that change must not claim to have seen it. Our own version coming back is no such document.
void note_passed_over(Db& db, const Doc& doc);
// Another copy deleted a master that a record of this copy (of kind used_by) still uses: the
// master stays and goes up again, saying why, so the copy that deleted it is told.
void keep_master(Db& db, const std::string& kind, const std::string& uid, const std::string& used_by);

enum class Arrival {
    other,     // nothing of ours is waiting for it
    echo,      // our own version coming back
    replaces,  // another copy's version made without seeing ours
    kept,      // a master deleted here, kept by another copy whose records use it
};
// What a downloaded document is to this copy; an echo records its revision, and any other
// version of a document we sent ends our record of it.
Arrival arrival(Db& db, const Doc& doc);
// What the copy that kept the master says uses it, from a document that arrived as kept.
std::string kept_for(const Doc& doc);

// The record a document is about, as the history and the user name it ("Receipt No. 1",
// "Ledger Rent", "Setting gstin"; never by its uid), and what it holds now in a few words ("2,000.00", "under
// Indirect Expenses, opening 500.00 Dr", "is deleted"; "" for a master with no figure to show).
std::string record_name(Db& db, const std::string& kind, const std::string& uid);
// With detail, a voucher's date and entries follow its amount (for the history).
std::string record_holds(Db& db, const std::string& kind, const std::string& uid, bool detail);
// The record's whole version as its document would carry it ("" when it is not here): what
// tells two versions apart, and what the history keeps of a master.
std::string record_version(Db& db, const std::string& kind, const std::string& uid);
// What the history keeps of a replaced version: a voucher's figures, a master's document.
std::string record_kept(Db& db, const std::string& kind, const std::string& uid);
// The history's kind for a document kind ("Voucher", "Ledger" ...).
std::string history_kind(const std::string& kind);
// A record of a kind in running words: "a voucher", "a stock item".
std::string kind_words(const std::string& kind);
// A downloaded document named for the user without its uid: by the row it has here, else by
// what it carries ("Receipt No. 4", "Ledger Gupta Stores", "A ledger").
std::string document_name(Db& db, const Doc& doc);

}  // namespace docsync
