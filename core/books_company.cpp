/*
 * Finds, reads, opens and creates company books, each kept as a books.db file in a numbered folder
 * under a data folder. list_companies walks the data folder, clears dead staging folders and reads
 * each file through read_listed_company; a read that throws still lists the file, with the failure
 * given in words. Books::open checks the file, takes over or opens a connection and refuses a
 * database SQLite reports read-only. It then reads the company details from the meta table, works
 * out today and reloads the masters. create_company builds a new file inside a CompanyStaging
 * folder, from a copied image or by laying out schema and seeds, and moves it into a numbered
 * folder once it is complete. The standard ledger roles tie ledgers to jobs such as tax heads and
 * round off, and default_ledgers makes the ledgers a switched-on role still lacks.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "core/books.h"
#include "core/company_books.h"
#include "core/company_staging.h"
#include "core/db_fault.h"
#include "core/dates.h"
#include "core/new_books_image.h"
#include "core/number_text.h"
#include "core/sync_outbox.h"
#include "core/utf16.h"

namespace fs = std::filesystem;

namespace {

// Companies created in the ordinary way take their folder numbers from here up.
constexpr int kFirstCompanyFolder = 10000;

// strtol reads the leading decimal digits after optional whitespace and sign and stops at the
// first other character, so "20260401x" gives 20260401 and text without digits gives 0.
int32_t decimal(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// The number a data folder's name stands for; 0 when it does not begin with digits.
int32_t folder_number(const fs::path& folder) { return decimal(folder.filename().string()); }

// One group of the default tree; gross and subledger go into the groups columns of the same names
// as 0 or 1.
struct SeedGroup {
    const char* name;
    const char* parent;  // nullptr for a primary group
    const char* nature;
    int gross;
    int subledger;
    int sortkey;
};

// Primary groups come before the groups under them, because seed_defaults finds a parent only
// among groups already inserted; a sub-group listed before its parent would be stored with parent
// 0. A sub-group's sortkey follows its parent's, e.g. Reserves & Surplus 11 under Capital Account
// 10.
const SeedGroup kGroups[] = {
    {"Capital Account", nullptr, "L", 0, 0, 10},
    {"Loans (Liability)", nullptr, "L", 0, 0, 20},
    {"Current Liabilities", nullptr, "L", 0, 0, 30},
    {"Branch / Divisions", nullptr, "L", 0, 0, 40},
    {"Suspense A/c", nullptr, "L", 0, 0, 50},
    {"Fixed Assets", nullptr, "A", 0, 0, 110},
    {"Investments", nullptr, "A", 0, 0, 120},
    {"Current Assets", nullptr, "A", 0, 0, 130},
    {"Misc. Expenses (ASSET)", nullptr, "A", 0, 0, 140},
    {"Sales Accounts", nullptr, "I", 1, 0, 210},
    {"Direct Incomes", nullptr, "I", 1, 0, 220},
    {"Indirect Incomes", nullptr, "I", 0, 0, 230},
    {"Purchase Accounts", nullptr, "E", 1, 0, 310},
    {"Direct Expenses", nullptr, "E", 1, 0, 320},
    {"Indirect Expenses", nullptr, "E", 0, 0, 330},
    {"Reserves & Surplus", "Capital Account", "L", 0, 0, 11},
    {"Bank OD A/c", "Loans (Liability)", "L", 0, 0, 21},
    {"Secured Loans", "Loans (Liability)", "L", 0, 0, 22},
    {"Unsecured Loans", "Loans (Liability)", "L", 0, 0, 23},
    {"Duties & Taxes", "Current Liabilities", "L", 0, 0, 31},
    {"Provisions", "Current Liabilities", "L", 0, 0, 32},
    {"Sundry Creditors", "Current Liabilities", "L", 0, 1, 33},
    {"Bank Accounts", "Current Assets", "A", 0, 0, 131},
    {"Cash-in-Hand", "Current Assets", "A", 0, 0, 132},
    {"Deposits (Asset)", "Current Assets", "A", 0, 0, 133},
    {"Loans & Advances (Asset)", "Current Assets", "A", 0, 0, 134},
    {"Stock-in-Hand", "Current Assets", "A", 0, 0, 135},
    {"Sundry Debtors", "Current Assets", "A", 0, 1, 136},
};

// key also forms the meta switch "inv_" + key, and on_default is the text used when that switch is
// not stored.
struct Role {
    const char* key;
    const char* label;
    const char* on_default;
    bool worked_out;
    std::vector<const char*> words;  // name words for the first three roles
};

// standard_ledger returns its rows in this order; the tax and round-off roles are on by default,
// the others off.
const Role kRoles[] = {
    {"discount", "Discount", "0", false, {"discount"}},
    {"labour", "Labour / Wages", "0", false, {"labour", "labor", "wages"}},
    {"freight", "Freight / Transport", "0", false, {"freight", "transport", "cartage"}},
    {"cgst", "CGST", "1", true, {}},
    {"sgst", "SGST / UTGST", "1", true, {}},
    {"igst", "IGST", "1", true, {}},
    {"roundoff", "Round Off", "1", true, {}},
};

// Tax roles match on the ledger's duty head, with sgst taking either "SGST/UTGST" or "SGST";
// roundoff matches the ledger's flag. The remaining roles need the ledger under one of four income
// or expense groups and its name_key containing one of the role's words, so a key containing
// "cartage" fits freight.
bool role_fits(const Books& b, const Role& role, const Ledger& l) {
    const std::string key = role.key;
    if (key == "cgst") return l.duty_head == "CGST";
    if (key == "sgst") return l.duty_head == "SGST/UTGST" || l.duty_head == "SGST";
    if (key == "igst") return l.duty_head == "IGST";
    if (key == "roundoff") return l.roundoff;
    bool in_group = false;
    for (const char* g : {"Indirect Expenses", "Direct Expenses", "Indirect Incomes", "Direct Incomes"})
        in_group = in_group || b.group_within(l.grp, g);
    if (!in_group) return false;
    const std::string k = name_key(l.name);
    return std::any_of(role.words.begin(), role.words.end(),
                       [&](const char* w) { return k.find(w) != std::string::npos; });
}

// The details a company may be stored with; the first fault as its message.
void check_company_details(const CompanyInfo& d) {
    require(is_clean_utf8(d.name), "Company name contains characters that cannot be stored");
    require(valid_date(d.books_from), "Invalid books beginning date");
    require(valid_date(d.fy_from), "Invalid financial year beginning date");
    // A GST date of 0 means none is set and passes without a date check.
    require(d.gst_from == 0 || valid_date(d.gst_from), "Invalid GST applicable date");
}

// Why a company file that could not be read is listed without its details, in words.
std::string listing_fault(const std::exception& e) {
    // A SQLite failure with a known reason gives that reason; an empty reason falls through to the
    // checks below.
    if (const auto* failure = dynamic_cast<const SqlFailure*>(&e)) {
        const std::string reason = db_fault_reason(failure->code, failure->system_errno);
        if (!reason.empty()) return reason;
    }
    // Matches only when the message is exactly kCompanyBusy.
    if (std::string(e.what()) == kCompanyBusy) return "the company is busy in another window";
    // Any other failure is reported with the reason given for a corrupt database.
    return db_fault_reason(SQLITE_CORRUPT, 0);  // not a company's database we can read
}

}  // namespace

// Reads the company keys that the company list shows, on a connection that writes nothing.
CompanyInfo read_listed_company(const std::string& path) {
    const fs::path file(path);
    CompanyInfo c;
    c.path = file.string();
    // 0 when the parent folder's name does not begin with digits.
    c.folder = folder_number(file.parent_path());
    std::error_code ec;
    // A folder named books.db is listed with the kBooksFolder fault rather than opened.
    if (fs::is_directory(file, ec)) {
        c.books_from = 0;
        c.fault = kBooksFolder;
        return c;
    }
    Db db;
    // A file that the look does not find to be company books is listed with the kNotCompanyBooks
    // fault and none of its keys.
    if (!look_at_books(db, c.path)) {
        c.books_from = 0;
        c.fault = kNotCompanyBooks;
        return c;
    }
    // A file whose meta has no cfg.data_ver is compared with Books::kDataVersion as version 2.
    int version = 2;
    // Keys not named below are ignored; if a key appears twice, the last row read wins.
    Stmt s(db, "SELECT k,v FROM meta");
    while (s.step()) {
        const std::string k = column_text(s.stmt, 0);
        std::string v = column_text(s.stmt, 1);
        if (k == "name") c.name = std::move(v);
        else if (k == "fy_from") c.fy_from = decimal(v);
        else if (k == "books_from") c.books_from = decimal(v);
        else if (k == "sync_company") c.sync_company = std::move(v);
        else if (k == "gstin") c.gstin = std::move(v);
        else if (k == "proprietor") c.proprietor = std::move(v);
        else if (k == "city") c.city = std::move(v);
        else if (k == "branch") c.branch = std::move(v);
        else if (k == "business_id") c.business_id = std::move(v);
        else if (k == "state") c.state = std::move(v);
        else if (k == "cfg.data_ver") version = decimal(v);
    }
    // Both flags are false only when the version equals Books::kDataVersion.
    c.old_data = version < Books::kDataVersion;
    c.newer_data = version > Books::kDataVersion;
    // A read-only file keeps the keys read above and carries the reason as its fault.
    if (const int read_only = read_only_books_code(c.path)) {
        c.fault = db_fault_reason(read_only, 0);
        c.read_only = true;
    }
    try {
        // A failure here leaves last_date at 0 but still lists the company.
        c.last_date = static_cast<int32_t>(db.scalar("SELECT COALESCE(MAX(date),0) FROM vouchers"));
    } catch (const std::exception&) {
        c.last_date = 0;  // still listed
    }
    return c;
}

std::vector<CompanyInfo> list_companies(const std::string& data_folder) {
    std::vector<CompanyInfo> out;
    std::error_code ec;
    // A missing or unreadable data folder gives an empty list.
    if (!fs::is_directory(data_folder, ec)) return out;
    // An iteration error ends the walk; the companies found up to then are still returned.
    for (fs::directory_iterator it(data_folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_company_staging(it->path())) {
            remove_dead_staging(it->path());  // a creation or restore that was killed
            continue;
        }
        fs::path candidate = it->path() / "books.db";
        std::error_code exists_ec;
        // Subfolders without books.db are skipped, as is one whose existence check fails.
        if (!fs::exists(candidate, exists_ec)) continue;
        try {
            out.push_back(read_listed_company(candidate.string()));
        } catch (const std::exception& e) {
            // Listed all the same, so no one creates a company over it thinking the folder empty.
            CompanyInfo c;
            c.path = candidate.string();
            c.folder = folder_number(it->path());
            c.books_from = 0;
            c.fault = listing_fault(e);
            out.push_back(std::move(c));
        }
    }
    // Readable companies come first, ordered by lowercased name so "acme" and "Acme" sort alike;
    // companies with a fault follow, ordered by path.
    std::sort(out.begin(), out.end(), [](const CompanyInfo& a, const CompanyInfo& b) {
        if (a.fault.empty() != b.fault.empty()) return a.fault.empty();
        if (!a.fault.empty()) return a.path < b.path;
        return lower(a.name) < lower(b.name);
    });
    return out;
}

// An empty Db makes the two-argument open open the file itself.
void Books::open(const std::string& file) {
    Db none;
    open(file, none);
}

void Books::open(const std::string& file, Db& opened) {
    // Cached voucher numbers belong to the file they were read from.
    number_cache.clear();
    // Cleared before any check, so an open that fails still drops the previous file's closing
    // stock figures.
    closing_stock_cache.clear();
    closing_stock_stamp.clear();
    std::error_code ec;
    // The folder check comes first so a folder gets its own message rather than "does not exist".
    require(!fs::is_directory(file, ec), "The company file " + file + " is a folder, not a company's books");
    require(fs::is_regular_file(file, ec), "The company file " + file + " does not exist");
    // A file inside a staging folder belongs to a creation or restore that never finished.
    require(!is_company_staging(fs::path(file).parent_path()),
            "The company in " + file + " was never finished and cannot be opened");
    // `opened` was opened once a look found the company's books in the file (opening_builds).
    if (opened.is_open())
        db.take_over(opened);
    else
        open_company_books(db, file);
    // A copy of the file cut short by a kill (an upgrade's) is never left to lie beside it.
    remove_dead_parts(fs::path(file).parent_path().string());
    // Refused before it was opened for writing; SQLite may still find it so (a disk gone read-only).
    if (sqlite3_db_readonly(db.handle, "main") == 1) {
        // Falls back to SQLITE_READONLY when read_only_books_code finds no reason of its own; the
        // connection is closed before throwing, and path is not yet set.
        int read_only = read_only_books_code(file);
        if (read_only == 0) read_only = SQLITE_READONLY;
        db.close();
        throw SqlFailure(db_fault_message(read_only, 0, false), read_only);
    }
    // The schema is ensured before any meta key is read.
    ensure_schema();
    path = file;
    info.path = file;
    read_details();
    fs::path parent = fs::path(file).parent_path();
    if (!parent.empty()) info.folder = folder_number(parent);
    seed_units_and_types();
    // today comes from meta, then the latest voucher date, then the books beginning date: with no
    // stored today and no vouchers, books_from 20260401 gives today 20260401.
    today = decimal(meta("today", "0"));
    if (today == 0) today = static_cast<int32_t>(db.scalar("SELECT COALESCE(MAX(date),0) FROM vouchers"));
    if (today == 0) today = info.books_from;
    reload();
    // The masters of the file open before were no renames of this file's.
    master_renames.clear();
    // Kept as the data_version seen at the end of this open.
    file_seen_version = db.scalar("PRAGMA data_version");
}

// Only raises the stored today: a date equal to or before it changes nothing, and the member today
// is left as it is.
void Books::keep_today_at_least(int32_t date) {
    if (date > decimal(meta("today", "0"))) set_meta("today", std::to_string(date));
}

// Keys not stored take the defaults given here, e.g. gst_reg_type "Regular" and fy_from 20260401;
// f_inventory is true only when the stored value is "1".
void Books::read_details_into(CompanyInfo& c) {
    c.name = meta("name", "");
    c.mailing = meta("mailing", "");
    c.address = meta("address", "");
    c.state = meta("state", "");
    c.country = meta("country", "");
    c.pin = meta("pin", "");
    c.phone = meta("phone", "");
    c.email = meta("email", "");
    c.gstin = meta("gstin", "");
    c.pan = meta("pan", "");
    c.gst_reg_type = meta("gst_reg_type", "Regular");
    c.gst_period = meta("gst_period", "Monthly");
    c.tan = meta("tan", "");
    c.cin = meta("cin", "");
    c.gst_from = decimal(meta("gst_from", "0"));
    c.gst_reg_hist = meta("gst_reg_hist", "");
    c.gst_comp_rate = std::strtod(meta("gst_comp_rate", "1").c_str(), nullptr);
    c.fy_from = decimal(meta("fy_from", "20260401"));
    c.books_from = decimal(meta("books_from", "20260401"));
    c.f_inventory = meta("f_inventory", "1") == "1";
    c.proprietor = meta("proprietor", "");
    c.city = meta("city", "");
    c.branch = meta("branch", "");
    c.business_id = meta("business_id", "");
}

void Books::read_details() { read_details_into(info); }

// Reads the details as stored now, leaving info as it is; alter_company compares a form's details
// against this.
CompanyInfo Books::stored_details() {
    CompanyInfo c;
    read_details_into(c);
    return c;
}

std::string Books::create_company(const std::string& data_folder, CompanyInfo& details, int folder,
                                  const std::function<void(Books&)>& finish, NewBooksLayout layout) {
    // A name made only of spaces counts as blank.
    require(!trim(details.name).empty(), "Company name cannot be blank");
    check_company_details(details);
    require(folder >= 0, "Invalid data folder number " + std::to_string(folder));
    // The file is built in a hidden folder of its own and moved into place only when it is
    // complete, so a failure or a kill never leaves a half-made company in the list.
    CompanyStaging staging(data_folder);
    // What is this company's own in new books: its details and the ledgers they call for.
    const auto fill = [&details](Books& b) {
        // Writes the details to meta and sets info.
        b.alter_company(details);
        // Reloaded so default_ledgers finds the groups that were laid out or copied.
        b.reload();
        Tx tx(b.db);
        docsync::set_applying(b.db, true);
        b.quiet = true;
        b.default_ledgers();
        b.quiet = false;
        // Gives these ledgers fixed uids, e.g. "Round Off" becomes "sys-l-round off"; names not
        // present are left alone.
        sql_check(b.db.handle,
                  "UPDATE ledgers SET uid='sys-l-'||lower(name) WHERE name IN "
                  "('Sales','Purchase','CGST','SGST','IGST','Round Off')");
        docsync::set_applying(b.db, false);
        tx.commit();
    };
    {
        // b lives in its own block, which ends before the file is moved into place.
        Books b;
        b.db.open(staging.file());
        b.path = staging.file();
        // When the copy fails, or another layout is asked for, the books are laid out here and
        // filled.
        if (layout == NewBooksLayout::copied && copy_new_books_image(b.db, staging.file(), fill)) {
            // Filled in the image: this connection has not read the layout, and needs it only
            // for `finish`.
            if (finish) {
                // info comes from details directly, since this connection has not read the meta of
                // the copied image.
                b.info = details;
                b.info.path = b.path;
                b.reload();
            }
        } else {
            b.lay_out_new_books();
            fill(b);
        }
        // finish runs after the filling in either way.
        if (finish) finish(b);
        checkpoint_wal(b.db);  // the file alone then holds everything
    }
    // details.path receives where the file finally lies.
    details.path = staging.place(folder, kFirstCompanyFolder);
    return details.path;
}

// Schema first, then the seeded masters, then upgrade.
void Books::lay_out_new_books() {
    ensure_schema();
    seed_defaults();
    upgrade();
}

void Books::alter_company(const CompanyInfo& d, const CompanyInfo* opened) {
    if (permission_hook) permission_hook("alter_company");
    check_company_details(d);
    {
        Tx tx(db);
        // A form's details go only over the details it was opened on.
        if (opened && !(stored_details() == *opened)) throw std::runtime_error(kDetailsChangedElsewhere);
        set_meta("name", d.name);
        set_meta("mailing", d.mailing);
        set_meta("address", d.address);
        set_meta("state", d.state);
        set_meta("country", d.country);
        set_meta("pin", d.pin);
        set_meta("phone", d.phone);
        set_meta("email", d.email);
        set_meta("gstin", d.gstin);
        set_meta("pan", d.pan);
        set_meta("gst_reg_type", d.gst_reg_type);
        set_meta("gst_period", d.gst_period);
        set_meta("tan", d.tan);
        set_meta("cin", d.cin);
        // Numbers are stored as decimal text and read back with decimal.
        set_meta("gst_from", std::to_string(d.gst_from));
        set_meta("gst_reg_hist", d.gst_reg_hist);
        set_meta("gst_comp_rate", qty_text(d.gst_comp_rate, ""));
        set_meta("fy_from", std::to_string(d.fy_from));
        set_meta("books_from", std::to_string(d.books_from));
        set_meta("f_inventory", d.f_inventory ? "1" : "0");
        set_meta("proprietor", d.proprietor);
        set_meta("city", d.city);
        set_meta("branch", d.branch);
        set_meta("business_id", d.business_id);
        tx.commit();
    }
    // info changes only after the commit, and keeps the file's own path over the one in d.
    info = d;
    if (!path.empty()) info.path = path;
}

void Books::seed_defaults() {
    Tx tx(db);
    docsync::set_applying(db, true);
    {
        // Each seeded group's name mapped to its new rowid, which the sub-groups and Cash take as
        // their parent group.
        std::map<std::string, int64_t> made;
        Stmt ins(db,
                 "INSERT INTO groups(name,parent,nature,gross,reserved,subledger,sortkey) VALUES(?,?,?,?,1,?,?)");
        for (const SeedGroup& g : kGroups) {
            int64_t parent = 0;
            if (g.parent) {
                auto it = made.find(g.parent);
                parent = it == made.end() ? 0 : it->second;
            }
            // Every seeded group is stored with reserved set to 1.
            ins.bind(g.name).bind(parent).bind(g.nature).bind(g.gross).bind(g.subledger).bind(g.sortkey);
            ins.run();
            made[g.name] = sqlite3_last_insert_rowid(db.handle);
        }
        Stmt led(db, "INSERT INTO ledgers(name,grp,reserved) VALUES(?,?,?)");
        // Cash goes under Cash-in-Hand; Profit & Loss A/c has no group and is reserved.
        led.bind("Cash").bind(made["Cash-in-Hand"]).bind(0);
        led.run();
        led.bind("Profit & Loss A/c").bind(0).bind(1);
        led.run();
        Stmt vt(db, "INSERT INTO vtypes(name,base,abbr,numbering,single_entry) VALUES(?,?,?,?,?)");
        for (const std::string& base : voucher_bases()) {
            // Payment, Receipt and Contra are single-entry; abbreviations are the first four
            // letters, e.g. "Paym" and "Rece".
            const bool single = base == "Payment" || base == "Receipt" || base == "Contra";
            vt.bind(base).bind(base).bind(base.substr(0, 4)).bind("Automatic").bind(single ? 1 : 0);
            vt.run();
        }
    }
    sql_check(db.handle, "INSERT INTO godowns(name) VALUES('Main Location')");
    // INSERT OR REPLACE overwrites any feature switches already stored.
    sql_check(db.handle,
              "INSERT OR REPLACE INTO meta(k,v) VALUES('f_billwise','1'),('f_costcentre','0'),('f_interest','0'),"
              "('f_payroll','0'),('f_cdnotes','1'),('f_optional','1'),('f_godowns','0'),('f_batches','0'),"
              "('f_orders','0'),('f_tracking','0'),('f_rejections','0'),('f_discount','0'),('f_gst','1'),"
              "('f_tds','0'),('f_tcs','0')");
    docsync::fix_reserved_uids(db);
    docsync::set_applying(db, false);
    tx.commit();
    // Runs after the commit, outside the transaction.
    seed_units_and_types();
}

// Each row's ledger is the first ledger in ledgers order that fits the role; when none fits it
// keeps StandardLedger's default. A role is on when meta "inv_" + key, e.g. "inv_cgst", is "1".
std::vector<StandardLedger> Books::standard_ledger() {
    std::vector<StandardLedger> out;
    for (const Role& role : kRoles) {
        StandardLedger row;
        row.key = role.key;
        row.label = role.label;
        row.on = meta(std::string("inv_") + role.key, role.on_default) == "1";
        row.worked_out = role.worked_out;
        for (const Ledger& l : ledgers) {
            if (role_fits(*this, role, l)) {
                row.ledger = l.id;
                break;
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

void Books::default_ledgers() {
    auto group_id = [&](const char* name) {
        const Group* g = group_by_name(name);
        return g ? g->id : 0;
    };
    // Skipped when the group is missing, when a ledger of that name exists, or when any ledger
    // already sits within the group.
    auto ensure_trading = [&](const char* ledger_name, const char* group_name) {
        const int64_t grp = group_id(group_name);
        if (grp == 0 || ledger_by_name(ledger_name)) return;
        for (const Ledger& l : ledgers)
            if (group_within(l.grp, group_name)) return;
        Ledger l;
        l.name = ledger_name;
        l.grp = grp;
        l.inventory = true;
        save_ledger(l);
    };
    ensure_trading("Sales", "Sales Accounts");
    ensure_trading("Purchase", "Purchase Accounts");

    struct Made {
        const char* key;
        const char* name;
        const char* group;
        const char* duty_head;  // nullptr: not a tax ledger
        bool roundoff;
    };
    static const Made kMade[] = {
        {"cgst", "CGST", "Duties & Taxes", "CGST", false},
        {"sgst", "SGST", "Duties & Taxes", "SGST/UTGST", false},
        {"igst", "IGST", "Duties & Taxes", "IGST", false},
        {"roundoff", "Round Off", "Indirect Expenses", nullptr, true},
        {"discount", "Discount", "Indirect Expenses", nullptr, false},
        {"labour", "Labour Charges", "Indirect Incomes", nullptr, false},
        {"freight", "Freight Charges", "Indirect Expenses", nullptr, false},
    };
    // Only roles that are on and have no fitting ledger get one; the made ledger is skipped if its
    // group is missing or its name is taken. SGST is stored with duty head "SGST/UTGST", which
    // role_fits accepts.
    for (const StandardLedger& row : standard_ledger()) {
        if (!row.on || row.ledger != 0) continue;
        for (const Made& m : kMade) {
            if (row.key != m.key) continue;
            Ledger l;
            l.name = m.name;
            l.grp = group_id(m.group);
            if (m.duty_head) {
                l.tax_type = "GST";
                l.duty_head = m.duty_head;
            }
            l.roundoff = m.roundoff;
            if (l.grp != 0 && !ledger_by_name(l.name)) save_ledger(l);
        }
    }
}
