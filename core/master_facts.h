#pragma once
// What a document's figures take from the masters it names, as one reading of them found it:
// each master's id, name and the aspects its figures depend on (a GST rate, a state ...) as
// text. A screen keeps the facts of the reading its figures were worked out from; when a later
// reading works them out differently, comparing the two says which master changed and how, in
// the user's words ("Widget's GST rate was changed in another window").
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/master_renames.h"

class Books;
struct Godown;
struct Ledger;
struct StockItem;
struct VoucherType;

struct MasterFacts {
    std::string kind;  // "company", "ledger", "item", "vtype", "godown"
    int64_t id = 0;    // 0 for the company
    std::string name;  // as the user knows it; "the company" for the company
    std::vector<std::pair<std::string, std::string>> aspects;  // (what, value), in a fixed order
};
using FactSheet = std::vector<MasterFacts>;

// The aspects that figures are worked out from, as the books have them at `date`.
MasterFacts company_facts(Books& books, int32_t date);
MasterFacts ledger_facts(const Books& books, const Ledger& ledger, int32_t date);
MasterFacts item_facts(const Books& books, const StockItem& item, int32_t date);
MasterFacts vtype_facts(const VoucherType& type);
// A godown gives figures nothing but the place it names.
MasterFacts godown_facts(const Godown& godown);

// The same over the dates of figures worked out on many days (a run of invoices), `dates`
// ascending: each aspect reads as its value on the first date, followed by "; from <date>
// <value>" at each later date on which it differs. No date reads as the earliest.
MasterFacts company_facts_over(Books& books, const std::vector<int32_t>& dates);
MasterFacts ledger_facts_over(const Books& books, const Ledger& ledger, const std::vector<int32_t>& dates);
MasterFacts item_facts_over(const Books& books, const StockItem& item, const std::vector<int32_t>& dates);

// The facts of the masters of `before` as the books have them now, over `dates`: each master
// found by its id, or, that gone, by its name (one made again under it); one found by neither
// is left out, as changed_facts expects.
FactSheet facts_now(Books& books, const FactSheet& before, const std::vector<int32_t>& dates);

// Adds the facts unless the sheet holds that master already.
void add_facts(FactSheet& sheet, MasterFacts facts);

// What became of the masters of `before` in `after`, one clause each, in `before`'s order:
// "Widget's GST rate was changed", "Gupta Traders' state and GSTIN were changed", "Copper Wire
// was deleted and made again"; a rename alone changes nothing figures take from a master. A
// master found in `after` by its id, or else by its name, is the same master; one `after` lacks
// is left out (what names it is refused by name at the save) and sets `lost`, and one only
// `after` holds is left out too.
std::vector<std::string> changed_facts(const FactSheet& before, const FactSheet& after, bool* lost = nullptr);

// A clause for each master of `before` that `after` holds neither by id nor by name, naming it
// as it was last known (its name when it was found deleted, where `renames` hold it):
// "ledger 'Gupta Traders' was deleted", "stock item 'Widget' was deleted", "godown 'Back Store'
// was deleted".
std::vector<std::string> deleted_facts(const FactSheet& before, const FactSheet& after,
                                       const std::vector<MasterRename>& renames);

// The clauses as one sentence with a capital: "A and B"; empty for no clause.
std::string changed_facts_text(const std::vector<std::string>& clauses);

// "Widget's", "Gupta Traders'".
std::string possessive(const std::string& name);
