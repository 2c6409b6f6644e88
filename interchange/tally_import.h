#pragma once
// The import of a Tally XML export (a masters file, a transactions file or a live reply) into
// the open company: masters first, parents before children, then vouchers with their bills,
// cost centres and stock lines, all in one transaction. Problems with single objects become
// issue texts and the run goes on; a damaged text is refused before anything is written.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/books.h"
#include "interchange/tally_reader.h"

using TallyProgress = std::function<void(const std::string&)>;

// Reads the export file and imports it; "Reading " + path is reported first.
TallyImportResult import_tally_file(Books& books, const std::string& path, TallyProgress progress);
// Imports the text (UTF-8, as tally_text_decode gives it). Whatever way it ends, the books
// leave import mode, and after a failure their masters and details are read back from the
// file, so nothing rolled back stays in memory.
TallyImportResult import_tally_text(Books& books, std::string xml, TallyProgress progress);

// Value texts.
bool tally_yes(const std::string& text);
// The leading digits of the trimmed text as a real yyyymmdd date; else 0.
int32_t tally_date(const std::string& text);
// The trimmed text; "" for "not applicable" and "any" in any case.
std::string tally_parent(const std::string& text);
// "IGST", "CGST", "SGST/UTGST", "Cess" or "" for a Tally duty head text.
std::string tally_duty_head(const std::string& text);
// The base type of a Tally voucher type, following parents through the table (name to its
// PARENT text) at most 10 steps; "" when no base is reached.
std::string tally_vtype_base(const std::map<std::string, std::string>& parents, const std::string& name);

// Creates the objects of a kind whose parent is a master of the same kind, in passes until a
// pass changes nothing. A save that throws gives the issue "<element> <name>: <text>". Gives
// back the objects whose parent was never found.
std::vector<const XNode*> create_in_passes(TallyImportResult& result, const std::vector<const XNode*>& objects,
                                           const std::function<bool(const std::string&)>& exists,
                                           const std::function<void(const XNode*, const std::string&)>& save);

// The phases that import_tally_text runs in order, each over its objects in document order.
void import_tally_ledgers(Books& books, const std::vector<const XNode*>& objects, TallyImportResult& result);
void import_tally_items(Books& books, const std::vector<const XNode*>& objects, TallyImportResult& result);
// `known_before`: voucher ids up to this one were in the books before the run.
void import_tally_vouchers(Books& books, const std::vector<const XNode*>& objects, TallyImportResult& result,
                           const TallyProgress& progress, int64_t known_before);

// Where stock goes when the file names no godown the books know: the first godown in name
// order; 0 when the books hold none (a line or opening row may then stand without one).
int64_t first_godown(const Books& books);

// Adds an issue of a voucher while the list is below its cap.
void add_voucher_issue(TallyImportResult& result, const std::string& text);
inline constexpr size_t kMaxVoucherIssues = 300;

// Ledger id to the position of its one entry in the voucher being built.
class EntryIndex {
public:
    explicit EntryIndex(Voucher& voucher) : v(voucher) {}
    // The position of the ledger's entry in v.entries, appended (amount 0) when missing.
    // Positions stay good as entries are appended; references into the list would not.
    size_t position(int64_t ledger);
    LedgerEntry& entry(int64_t ledger) { return v.entries[position(ledger)]; }

private:
    Voucher& v;
    std::map<int64_t, size_t> at;
};

// What add_inventory_entry works on, for one voucher.
struct InventoryContext {
    Books& books;
    std::string& error;
    const VoucherType& vtype;
    Voucher& voucher;
    bool stock_only = false;
    EntryIndex& index;
};

// Turns one inventory entry of a voucher into stock lines (role 0 ordinary, 1 consumed,
// 2 produced), with its accounting allocations added to the ledger entries.
void add_inventory_entry(InventoryContext& context, const XNode* entry, int role);
