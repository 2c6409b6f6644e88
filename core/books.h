#pragma once
// The open company: its database, details, working date and settings. Every subsystem reads
// and changes a company's books through this one object.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/balance_records.h"
#include "core/company_info.h"
#include "core/db.h"
#include "core/master_renames.h"
#include "core/masters.h"
#include "core/stock_records.h"
#include "core/text_fold.h"
#include "core/voucher.h"
#include "core/voucher_numbers.h"

// A voucher type's highest number, kept exact as vouchers are written (see Books::next_number):
// the largest numeric part among its vouchers read with this prefix and suffix, -1 for none.
struct NumberCacheEntry {
    int64_t highest = -1;
    std::string prefix;
    std::string suffix;
};

// One of the seven lines every invoice may carry, and the ledger that fills it.
struct StandardLedger {
    std::string key;
    std::string label;
    bool on = false;
    int64_t ledger = 0;
    bool worked_out = false;
};

using NameIndex = std::map<std::string, size_t>;
using IdIndex = std::unordered_map<int64_t, size_t>;

// Lookups over a (records, index) pair; a stale position gives null rather than a bad pointer.
template <class T>
const T* find_by_name(const std::vector<T>& records, const NameIndex& index, std::string_view text) {
    auto it = index.find(lower(trim(std::string(text))));
    if (it == index.end() || it->second >= records.size()) return nullptr;
    return &records[it->second];
}
template <class T>
const T* find_by_id(const std::vector<T>& records, const IdIndex& index, int64_t id) {
    auto it = index.find(id);
    if (it == index.end() || it->second >= records.size()) return nullptr;
    return &records[it->second];
}

// One taxable line's part of a tax ledger's tax on a voucher: rupees, before rounding and
// before the half that CGST and SGST take; negative for a line against the goods' side.
struct TaxShare {
    size_t entry = 0;  // the voucher entry
    int line = -1;     // its inventory line: the goods, or the goods a rateless charge is spread over;
                       // -1 for a charge taxed at its own rate
    double rate = 0;   // the GST (for a Cess ledger, the cess) rate applied
    double tax = 0;
};

// How a new company's file gets what every company's books begin with: copied page for page
// from the image the process laid out once, or laid out in the file itself.
enum class NewBooksLayout { copied, laid_out };

class Books {
public:
    Books() = default;
    ~Books() = default;  // members go in reverse order: the connection closes last
    Books(const Books&) = delete;
    Books& operator=(const Books&) = delete;

    // --- companies ---
    // Opens the file and loads everything: layout, details, seeding, working date, masters.
    // A missing file, one in the hidden folder of a creation, or one that a look without writing
    // finds to be no company's books (company_books.h), is refused, never made nor changed.
    void open(const std::string& file);
    // The same, going on with `opened`, a connection already open to the file (opening_builds'),
    // instead of opening another: the file's layout is read once.
    void open(const std::string& file, Db& opened);
    // Creates a company in a new numbered folder (0: the next free one from 10000) and
    // returns the path of its books.db. `finish`, when given, works on the new books before
    // they get their folder: its failure leaves nothing behind. Leaves nothing open. The file
    // starts as a copy of the process's image of new books unless `layout` says to lay it out
    // statement by statement (the road a failed copy takes), which makes the same books.
    static std::string create_company(const std::string& data_folder, CompanyInfo& details, int folder,
                                      const std::function<void(Books&)>& finish = nullptr,
                                      NewBooksLayout layout = NewBooksLayout::copied);
    // What every new company's books hold before its details go in, whatever they are: the
    // layout, the default masters and settings, the upgrade's indexes and statistics.
    void lay_out_new_books();
    // Writes the details that differ from the stored ones; an unchanged detail is not
    // written, so it never goes to other copies as a change. With `opened` (stored_details as
    // the form was opened), refuses with kDetailsChangedElsewhere when the file holds others
    // now, checked under the write lock.
    void alter_company(const CompanyInfo& details, const CompanyInfo* opened = nullptr);
    // Reads the company details back from the stored keys (after another copy's settings were
    // applied), so a form opened afterwards starts from what the books hold.
    void read_details();
    // The details as the file holds them, into a record of its own.
    CompanyInfo stored_details();
    void read_details_into(CompanyInfo& details);
    void seed_defaults();
    std::vector<StandardLedger> standard_ledger();
    void default_ledgers();

    // --- masters in memory ---
    void reload();
    // Brings what is kept in memory up to the file when another window (or program) has
    // committed since this was last asked: the company's details are read again, and the
    // masters when another window wrote any. One small read when nothing moved; true when
    // anything was read again. Pointers from lookups are valid until then, as until a reload.
    bool follow_file();
    // A voucher type as the file holds it now, whatever the masters in memory say; none when
    // it is gone.
    std::optional<VoucherType> vtype_from_file(int64_t id);
    // Reads the one saved record back into memory, in place of its old copy or appended to its
    // list (whose order is then the load order no more); everything is read again when an
    // alteration changed its name or alias, or the row is gone.
    void refresh_master(MasterKind kind, int64_t id);
    // How many MasterBatch guards are open: while one is, a master save reads back only its own
    // record (refresh_master), and the batch reads every master once at its end.
    int master_batches = 0;
    const Group* group_by_id(int64_t id) const { return find_by_id(groups, group_ids, id); }
    const Ledger* ledger_by_id(int64_t id) const { return find_by_id(ledgers, ledger_ids, id); }
    const VoucherType* vtype_by_id(int64_t id) const { return find_by_id(vtypes, vtype_ids, id); }
    const StockItem* item_by_id(int64_t id) const { return find_by_id(items, item_ids, id); }
    const Godown* godown_by_id(int64_t id) const { return find_by_id(godowns, godown_ids, id); }
    const CostCentre* cost_centre_by_id(int64_t id) const { return find_by_id(cost_centres, cost_centre_ids, id); }
    const Unit* unit_by_id(int64_t id) const;
    const StockGroup* stock_group_by_id(int64_t id) const;
    const StockCategory* stock_category_by_id(int64_t id) const;
    const Group* group_by_name(std::string_view n) const { return find_by_name(groups, group_names, n); }
    const Ledger* ledger_by_name(std::string_view n) const { return find_by_name(ledgers, ledger_names, n); }
    const VoucherType* vtype_by_name(std::string_view n) const { return find_by_name(vtypes, vtype_names, n); }
    const StockItem* item_by_name(std::string_view n) const { return find_by_name(items, item_names, n); }
    const Unit* unit_by_symbol(std::string_view s) const { return find_by_name(units, unit_symbols, s); }
    const Godown* godown_by_name(std::string_view n) const { return find_by_name(godowns, godown_names, n); }
    const StockGroup* stock_group_by_name(std::string_view n) const {
        return find_by_name(stock_groups, stock_group_names, n);
    }
    const CostCentre* cost_centre_by_name(std::string_view n) const {
        return find_by_name(cost_centres, cost_centre_names, n);
    }
    const StockCategory* stock_category_by_name(std::string_view n) const;

    std::string ledger_name(int64_t id) const;
    // The quantity as the books keep it for that item: rounded to three decimals, or to its
    // unit's decimals where they are more (core/number_text.h).
    double kept_quantity(int64_t item, double qty) const;
    std::string item_unit_symbol(int64_t item) const;
    // mode 0 name, 1 alias (or name), 2 "name (alias)".
    std::string ledger_label(int64_t id, int mode) const;
    // A negative ledger_id tests group names (skipping group_id); a negative group_id tests
    // ledger names (skipping ledger_id).
    bool name_in_use(std::string_view name, int64_t ledger_id, int64_t group_id) const;

    int64_t primary_group(int64_t group) const;
    bool group_within(int64_t group, std::string_view name) const;
    bool ledger_within(int64_t ledger, std::string_view name) const;
    char ledger_nature(int64_t ledger) const;
    std::vector<const Ledger*> ledgers_in_group(int64_t group) const;
    std::vector<const Group*> subgroups(int64_t group) const;
    std::vector<const Ledger*> ledgers_under(int64_t group) const;
    struct Triple {
        int64_t a = 0, b = 0, c = 0;
        bool operator==(const Triple&) const = default;
    };
    Triple group_sum(int64_t group, const std::unordered_map<int64_t, Triple>& figures) const;

    // --- saving and deleting masters ---
    int64_t save_group(Group& g);
    int64_t save_ledger(Ledger& l, const std::vector<BillAlloc>* bills = nullptr);
    void mark_registered(int64_t ledger);
    // With `renumbered` and a stored type, the saved vouchers take the new prefix, width and
    // suffix in the same transaction as the type (see renumber), and their count goes there.
    int64_t save_vtype(VoucherType& t, int* renumbered = nullptr);
    int64_t save_unit(Unit& u);
    int64_t save_stock_category(StockCategory& c);
    int64_t save_stock_group(StockGroup& g);
    int64_t save_godown(Godown& g);
    int64_t save_item(StockItem& it, const std::vector<ItemOpening>* openings = nullptr);
    int64_t save_cost_centre(CostCentre& c);
    void delete_master(std::string_view kind, int64_t id);
    int64_t item_voucher_count(int64_t item);

    // --- vouchers ---
    // Throws when the type's numbers have reached the largest 64-bit number.
    std::string next_number(int64_t vtype);
    // The same for the type as given, already read from the file.
    std::string next_number(const VoucherType& t);
    // The largest number part among the type's vouchers (-1 for none), from the number cache,
    // the file's kept figure or, when neither knows it, the type's numbers.
    int64_t highest_number(const VoucherType& t);
    // Inside a save's transaction: gives the file back the highest number of a type it has lost.
    void keep_number_top(const VoucherType& t);
    // "" when the voucher may be saved, else the first rule it breaks.
    std::string validate_voucher(const Voucher& v);
    // With `opened`, the voucher as its alteration was opened: it is saved only over that
    // version, and refused (kVoucherChangedElsewhere, kVoucherDeletedElsewhere) when the file
    // holds another one, checked under the save's write lock.
    int64_t save_voucher(Voucher& v, const Voucher* opened = nullptr);
    // Inside a save's write: the stored working date moves on to `date` when it lies before it,
    // never back, whichever window saved a later date meanwhile. The date in memory is the
    // caller's to move once the write is kept.
    void keep_today_at_least(int32_t date);
    // save_voucher's two halves, for a caller that holds the write transaction (a bulk import):
    // check_for_save numbers the voucher, checks it and asks the permission hook, writing
    // nothing (it throws the refusal); write_voucher writes its rows, and a failure there may
    // leave some of them behind in the caller's transaction.
    VoucherType check_for_save(Voucher& v);
    void write_voucher(Voucher& v, const VoucherType& type, bool was_new);
    Voucher load_voucher(int64_t id);
    // Whether the file holds a voucher of that id (an id once a voucher's is never another's).
    bool voucher_exists(int64_t id);
    void insert_inv_line(const InvLine& line, int64_t voucher, int64_t entry, int64_t seq);
    std::string voucher_caption(int64_t id);
    void delete_voucher(int64_t id);
    void cancel_voucher(int64_t id);
    int64_t ledger_voucher_count(int64_t ledger);
    // Applies the type's present prefix, width and suffix to its saved numbers; the count changed.
    int renumber(int64_t vtype, const std::string& old_prefix, const std::string& old_suffix);
    // renumber's work inside the caller's transaction, for the type as given.
    int apply_numbering(const VoucherType& t, const std::string& old_prefix, const std::string& old_suffix);
    // Closes the company's file; the number cache goes with it.
    void close();

    // --- GST by date ---
    // Read only the masters in memory; never throw. Histories: core/gst_rates.h.
    double item_gst_rate(const StockItem& item, int32_t date) const;
    std::string item_hsn(const StockItem& item, int32_t date) const;
    double ledger_gst_rate(const Ledger& ledger, int32_t date) const;
    // The GST rate the books tax a stock line at: its item's, or where the item has none, the
    // rate of the ledger the line is booked to (none: nullptr).
    double line_gst_rate(const InvLine& line, const Ledger* ledger, int32_t date) const;
    std::string ledger_hsn(const Ledger& ledger, int32_t date) const;
    std::string ledger_reg_type(const Ledger& ledger, int32_t date) const;
    std::string ledger_gstin(const Ledger& ledger, int32_t date) const;
    // The company's registration type at the date; "Regular" when none is recorded.
    std::string reg_type(int32_t date) const;
    bool is_interstate(int64_t party) const;
    // The rates are those in force at rate_date (0: the voucher's date; a note that names its
    // original invoice passes that invoice's date, see gst_rate_date).
    // Paise, never negative; 0 under reverse charge and for a company under composition (its
    // sales carry no tax and its purchases' tax is part of their cost): the sum of tax_shares,
    // halved for CGST and SGST, rounded once.
    int64_t tax_amount(const Voucher& v, int64_t tax_ledger, int32_t rate_date = 0) const;
    // What each taxable line adds to the tax of the tax ledger on the voucher, in the order
    // tax_amount adds them; empty where tax_amount answers 0 for want of tax.
    std::vector<TaxShare> tax_shares(const Voucher& v, int64_t tax_ledger, int32_t rate_date = 0) const;
    // The tax at the lines' rates, reverse charge and composition disregarded: what the company
    // pays itself on an inward supply under reverse charge, or what a composition company's
    // supplier charges it.
    void voucher_taxes(const Voucher& v, int64_t& igst, int64_t& cgst, int64_t& sgst, int32_t rate_date = 0) const;
    // The (from, to) stretches of the period in which the registration type is exactly type.
    std::vector<std::pair<int32_t, int32_t>> reg_periods(int32_t from, int32_t to, const std::string& type) const;

    // --- balances and statements ---
    // Read only; only the vouchers that pass posted_filter count, except in the order,
    // tracking and register queries, which leave out optional and cancelled ones themselves.
    LedgerBalance ledger_balance(int64_t ledger, int32_t from, int32_t to);
    // Every ledger of the company, and every ledger id with counted entries up to `to`.
    std::map<int64_t, LedgerBalance> all_balances(int32_t from, int32_t to);
    // ledger 0: every ledger. Ordered by bill date.
    std::vector<PendingBill> pending_bills(int64_t ledger, int32_t date);
    // The ledger's open items at the date, netted first in, first out.
    std::vector<PendingBill> ledger_statement(int64_t ledger, int32_t date);
    // ledger_statement of each of the ledgers (those that exist, each with its list, empty
    // when nothing is open): the bills from the kept open bills, the plain parties' lines from
    // the kept party lines, the other plain ledgers' lines looked up one by one.
    std::map<int64_t, std::vector<PendingBill>> ledger_statements(const std::vector<int64_t>& ledgers, int32_t date);
    // The same from one read of every voucher, bill and entry: for a date that many vouchers
    // come after, or many lines of plain ledgers to look up.
    std::map<int64_t, std::vector<PendingBill>> ledger_statements_read_whole(const std::vector<int64_t>& ledgers,
                                                                             int32_t date);
    // base "Sales Order" or "Purchase Order"; party 0: every party.
    std::vector<PendingLine> pending_orders(const std::string& base, int64_t party, int32_t date);
    // base "Delivery Note" or "Receipt Note"; party 0: every party.
    std::vector<PendingLine> pending_tracking(const std::string& base, int64_t party, int32_t date);
    std::vector<BillAlloc> opening_bills(int64_t ledger);
    // item 0: the opening rows of every item, in one read.
    std::vector<ItemOpening> item_openings(int64_t item);
    // base "" / ledger 0 / vtype 0: no filter on it. Without texts the particulars stay empty
    // (registers that only add amounts up).
    std::vector<RegisterRow> voucher_register(int32_t from, int32_t to, const std::string& base, int64_t ledger,
                                              int64_t vtype, bool texts = true);
    // One page of the vouchers of the period, as voucher_register gives them: a long list
    // reads what it shows instead of the whole period.
    std::vector<RegisterRow> voucher_register_page(int32_t from, int32_t to, const RegisterPage& page);
    // The first day of the financial year that holds the date.
    int32_t fy_start(int32_t date) const;
    // Depreciation of the depreciating fixed assets for a period; reads only.
    std::vector<DepreciationRow> depreciation_for(int32_t from, int32_t to);
    // Replaces the period's automatic depreciation journal in one savepoint; its id, 0 when
    // nothing is due.
    int64_t post_depreciation(int32_t from, int32_t to, int32_t journal_date);
    // How many PartyRegroup guards are alive: while one is, the ledgers in memory carry
    // regrouped parents and save_ledger refuses.
    int party_regroups = 0;

    // --- stock ---
    // Worked out afresh at every call from the item's opening rows and inventory lines;
    // optional and cancelled vouchers never count, post-dated ones do.
    // The opening rows first, then the voucher movements dated up to and including `date`.
    std::vector<StockMove> stock_moves(int64_t item, int32_t date);
    // godown 0: every godown; batch "": every batch.
    double stock_qty(int64_t item, int64_t godown, const std::string& batch, int32_t date);
    // Every batch that moved, zero and negative balances and the empty batch included.
    std::map<std::string, double> batch_balances(int64_t item, int64_t godown, int32_t date);
    // The closing value follows the item's valuation method; an unknown item is all zeros.
    StockValue stock_value(int64_t item, int32_t from, int32_t to);
    // stock_value of every item of the list (and of any other item that moved): for the stock
    // summary and the balance sheet. Whole months come from the totals the file keeps
    // (core/stock_month_totals.h) and only the months the period cuts from the stock lines;
    // items valued first in, first out are valued from their lines. With `sales`, each item's
    // sales from `from` to `to` net of credit notes, over the vouchers posted_filter admits
    // (item-wise profit). Without `places`, by_place is left empty.
    std::map<int64_t, StockValue> stock_values(int32_t from, int32_t to,
                                               std::map<int64_t, ItemSales>* sales = nullptr, bool places = true);
    // The valuation of one item's movements (stock_moves up to `to`, in their order).
    StockValue value_moves(int64_t item, std::span<const StockMove> moves, int32_t from, int32_t to);
    // All items valued from the first day of the books to the date.
    int64_t closing_stock_value(int32_t date);

    // --- layout of the file, settings and upgrade ---
    // Creates missing tables, indexes and columns, then the synchronisation objects.
    // Idempotent: on a current file it writes nothing.
    void ensure_schema();
    // The tables of totals kept by triggers (ledger, voucher-month and stock totals): each built
    // afresh from the rows when any of its objects is missing; on a file that has them all,
    // nothing.
    void ensure_kept_tables();
    // For a bulk write that brings many vouchers at once (a large import): the kept tables'
    // triggers go, so the rows go in without per-row upkeep, and ensure_kept_tables, which the
    // writer must call before its transaction ends, builds the tables afresh once.
    void drop_kept_triggers();
    // Brings the list of parties whose lines the file keeps up to date with the groups and
    // ledgers, after a master is saved; nothing while the kept triggers are dropped, as
    // ensure_kept_tables builds the lines afresh.
    void sync_party_lines();
    // True from drop_kept_triggers until ensure_kept_tables: the kept figures are built afresh
    // after the writes, so a save keeps none of them up.
    bool kept_triggers_dropped = false;
    // What opening a file builds that takes longer the more vouchers it holds, and whose books.
    struct OpeningBuilds {
        bool kept_totals = false;  // the kept tables, or an index they search by
        bool lasting_ids = false;  // the tables of books of an earlier build, rebuilt to lasting ids
        std::string company;       // the company's name
        explicit operator bool() const { return kept_totals || lasting_ids; }
    };
    // What opening the file builds that takes longer the more vouchers it holds (the kept tables,
    // or an index they search by; the tables rebuilt to lasting ids) while it holds `vouchers` or
    // more, looked at through `probe`, opened to the file here once a look found a company's
    // books in it. Reads only; nothing for a file it cannot read or that is none, whose opening
    // then says what is wrong. When nothing, `probe` is left open for open(file, probe).
    static OpeningBuilds opening_builds(Db& probe, const std::string& file, int64_t vouchers);
    bool has_column(const std::string& table, const std::string& column);
    // The value under key; "" for a stored NULL; def when the key is missing.
    std::string meta(std::string_view key, std::string_view def = "");
    // Stores the value; a key that already holds it is left alone, so rewriting a setting
    // queues nothing for other copies.
    void set_meta(std::string_view key, std::string_view value);
    int data_version();
    void set_data_version();
    static std::vector<std::string> upgrade_steps();
    void upgrade();
    void seed_units_and_types();
    // One history line unless a bulk run is on; never throws.
    void log_history(std::string_view kind, std::string_view action, std::string_view name,
                     std::string_view info);

    // SQL condition over the vouchers row of the alias: the vouchers that count.
    std::string posted_filter(std::string_view alias) const;

    static constexpr int kDataVersion = 4;

    Db db;
    std::string path;
    CompanyInfo info;
    int32_t today = 0;

    // The masters, each in its table's load order, and their indexes (positions into the
    // vectors). A pointer from a lookup is valid until the next reload.
    std::vector<Group> groups;
    std::vector<Ledger> ledgers;
    std::vector<VoucherType> vtypes;
    std::vector<Unit> units;
    std::vector<StockGroup> stock_groups;
    std::vector<Godown> godowns;
    std::vector<StockItem> items;
    std::vector<CostCentre> cost_centres;
    std::vector<StockCategory> stock_cats;
    NameIndex group_names, ledger_names, vtype_names, item_names, unit_symbols, godown_names,
        stock_group_names, cost_centre_names;
    IdIndex group_ids, ledger_ids, item_ids, godown_ids, cost_centre_ids, vtype_ids;

    bool importing = false;
    bool quiet = false;
    // What follow_file last saw: the file's data_version, and the count of master writes when
    // the masters in memory were read (core/master_writes.h).
    int64_t file_seen_version = -1;
    int64_t masters_read_at = -1;
    // How many times the masters in memory were read (whole or one record): a list or figure kept
    // from them is kept no longer than this stays the same (BooksStamp).
    int64_t masters_reads = 0;
    // What each of those readings found renamed or gone since the one before, in reading order,
    // for the open file (core/master_renames.h).
    std::vector<MasterRename> master_renames;
    std::function<void(const std::string&)> permission_hook;
    std::map<int64_t, NumberCacheEntry> number_cache;
    // What the number cache was last checked against: the file's data_version (moved on by
    // another connection's commit) and the connection's rolled-back guards.
    int64_t number_cache_version = -1;
    int64_t number_cache_rollbacks = -1;
    // Called for every voucher row this connection writes: a number gone (removed) or come
    // (added) for the type; either may be null.
    void number_written(int64_t vtype, const char* removed, const char* added);
    // Closing stock values by date, trusted while the stamp holds: nothing written through
    // this connection or by another one since, and the same books start and year start.
    std::map<int32_t, int64_t> closing_stock_cache;
    std::vector<int64_t> closing_stock_stamp;
    // Set while a run that writes in steps is under way (a bulk deletion between its first and
    // last step, a saver holding its savepoint across slices): the sync round and every other
    // writer wait for its end, so a stop can roll back the run's own work and nothing else.
    bool step_write_open = false;

private:
    // write_voucher's statements, without its words for a master gone meanwhile.
    void write_rows(Voucher& v, const VoucherType& type, bool was_new);
};

// An alteration refused because the voucher is no longer what was opened.
inline constexpr char kVoucherChangedElsewhere[] =
    "This voucher was changed in another window after you opened it - nothing was saved. Esc drops your "
    "alteration; open the voucher again to see that change";
inline constexpr char kVoucherDeletedElsewhere[] =
    "This voucher was deleted in another window after you opened it - nothing was saved. Esc drops your alteration";

inline constexpr char kDetailsChangedElsewhere[] =
    "The company's details were changed in another window after you opened this form - nothing was saved. Esc "
    "drops your changes; open the form again to see that change";

// A bill allocation from a statement row whose columns from `first` on are the bill's id,
// kind, name, due date and amount.
BillAlloc bill_alloc_at(sqlite3_stmt* stmt, int first);

// Many masters saved as one: a savepoint over all of them, each save reading back only its own
// record, and every master read again once at the end, so a batch of n saves costs n small
// reads rather than n reloads. Lookups by name and id see each master as soon as it is saved;
// the lists keep their load order again only after the batch.
class MasterBatch {
public:
    explicit MasterBatch(Books& books);
    // Without commit: rolls back every save of the batch and reads the masters again; never
    // throws.
    ~MasterBatch();
    MasterBatch(const MasterBatch&) = delete;
    MasterBatch& operator=(const MasterBatch&) = delete;
    // Keeps the batch (inside any transaction around it) and reads the masters again.
    void commit();

private:
    Books& books;
    std::unique_ptr<Tx> tx;
};

// The companies in a data folder (one per numbered folder holding a books.db), by name. One
// whose file cannot be read (a full disk, a read-only folder, a damaged file) or is no company's
// books is listed after them with its folder and its `fault`, never left out. Nothing in the
// folder is written, nor removed but what a dead making of a company left (company_staging.h).
std::vector<CompanyInfo> list_companies(const std::string& data_folder);
// The keys the company list shows, read from one company's books.db without writing; throws
// the machine's fault when it cannot be read. A file that may only be read is listed with its
// fault and `read_only`, as is one that is no company's books (kNotCompanyBooks): neither can be
// opened.
CompanyInfo read_listed_company(const std::string& path);

// Company feature switches ("f_" + key); all on by default except "discount".
bool feature_on(Books& books, std::string_view key);
bool party_regroup_on(Books& books);
