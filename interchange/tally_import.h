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

// Imports a text read twice from its start through `open`: once whole to check it and keep its
// masters, then for its vouchers one at a time, so a large file is never held whole. A damaged
// text, or one without Tally's messages, is refused before anything is written. With
// new_company (books made for this import) the books take the company details the text
// carries: state, address, GSTIN, financial year. Whatever way it ends, the books leave import
// mode, and after a failure their masters and details are read back from the file, so nothing
// rolled back stays in memory.
TallyImportResult import_tally(Books& books, const std::function<TallyPieces()>& open, TallyProgress progress,
                               bool new_company = false);
// Reads the export file a block at a time and imports it; "Reading " + path is reported first.
TallyImportResult import_tally_file(Books& books, const std::string& path, TallyProgress progress,
                                    bool new_company = false);
// Imports the text (UTF-8, as tally_text_decode gives it).
TallyImportResult import_tally_text(Books& books, std::string xml, TallyProgress progress, bool new_company = false);

// Tally writes a debit negative, the books keep it positive; the most negative amount, past the
// limit anyway, stays past it.
inline int64_t books_sign(int64_t amount) { return amount == INT64_MIN ? INT64_MAX : -amount; }
// The absolute value of an amount, the most negative one held at the largest.
inline int64_t amount_magnitude(int64_t amount) { return amount == INT64_MIN ? INT64_MAX : (amount < 0 ? -amount : amount); }

// Value texts.
bool tally_yes(const std::string& text);
// The leading digits of the trimmed text as a real yyyymmdd date; else 0.
int32_t tally_date(const std::string& text);
// The trimmed text without Tally's mark of its own values; "" for "not applicable", "any" and
// "primary" (the top level) in any case.
std::string tally_parent(const std::string& text);
// "IGST", "CGST", "SGST/UTGST", "Cess" or "" for a Tally duty head text.
std::string tally_duty_head(const std::string& text);
// The financial year's start of a Tally company: its STARTINGFROM when that lies before its
// BOOKSFROM, else the BOOKSFROM.
int32_t tally_year_start(int32_t starting_from, int32_t books_from);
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
// The company's own details from its COMPANY objects (state, address, PIN, contacts, PAN,
// GSTIN, financial year), for books made for the import; what cannot be taken is an issue.
void take_company_details(Books& books, const std::vector<const XNode*>& objects, TallyImportResult& result);
// Vouchers dated before the books' beginning (earliest, 0 for none) move it back to the start
// of their financial year (1 April).
void move_books_beginning(Books& books, int32_t earliest);
// One VOUCHER object saved, or counted as skipped or failed with its issue. `known_before`:
// voucher ids up to this one were in the books before the run. Each voucher is saved in a
// savepoint of its own, so a failure while writing it leaves nothing of it behind and the run
// goes on; with `bulk` (a large text, in one transaction that ends all-or-nothing) its rows go
// straight into the run's transaction, which is far cheaper over a hundred thousand vouchers,
// and a failure while writing them (the checks before it write nothing) ends the whole run.
void import_tally_voucher(Books& books, const XNode& voucher, TallyImportResult& result, int64_t known_before,
                          bool bulk);

// The figures of one object read with the plain-decimal readers of tally_reader.h. A figure
// that is none reads as 0 and leaves the first such fault, as an issue text, in `fault`.
struct TallyFigures {
    std::string fault;
    int64_t amount(const std::string& text);
    double qty(const std::string& text);
    double rate(const std::string& text);
};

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
    TallyFigures& figures;
    const VoucherType& vtype;
    Voucher& voucher;
    bool stock_only = false;
    EntryIndex& index;
};

// Turns one inventory entry of a voucher into stock lines (role 0 ordinary, 1 consumed,
// 2 produced), with its accounting allocations added to the ledger entries.
void add_inventory_entry(InventoryContext& context, const XNode* entry, int role);
