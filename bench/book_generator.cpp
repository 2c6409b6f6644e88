/*
 * Builds companies for benchmarks from a BookSpec and keeps them on disk by spec. add_masters
 * fills a new company with stock groups, godowns, ledgers in fixed shares and stock items, all
 * drawn from a seeded Draw. add_vouchers then saves vouchers from a VoucherMaker in transactions
 * of kVouchersPerTx, and reports each saved voucher back to the maker so that later receipts and
 * payments settle open bills. cached_books makes each spec's books once, in a staging folder that
 * is renamed into place. copy_of_books copies the kept file into a caller's folder and forces it
 * to disk.
 */
#include "bench/book_generator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/dates.h"
#include "core/gstin.h"
#include "core/number_text.h"

namespace fs = std::filesystem;

namespace {

// Bumped whenever the generator makes different masters or vouchers, so kept books of an
// older make are not measured as if they were the new ones.
constexpr int kMastersMake = 1;
// This value enters spec_key only for specs with vouchers, so raising it remakes the voucher books
// but reuses the masters-only books.
constexpr int kVouchersMake = 3;
// Voucher dates fall within kYearDays days from this yyyymmdd start. Bank opening bills use it as
// their base date too.
constexpr int32_t kYearStart = 20260401;
constexpr int32_t kYearDays = 365;
// The number of vouchers committed in each transaction by add_vouchers.
constexpr int kVouchersPerTx = 1000;

const char* const kSurnames[] = {"Sharma",  "Agarwal", "Gupta",    "Jain",     "Mehta",   "Patel",    "Shah",
                                 "Singh",   "Verma",   "Khandelwal", "Maheshwari", "Bansal", "Goyal",  "Mittal",
                                 "Saxena",  "Joshi",   "Chauhan",  "Rathore",  "Choudhary", "Kumawat", "Soni",
                                 "Mathur",  "Bhatia",  "Kapoor",   "Malhotra", "Arora",   "Sethi",    "Reddy",
                                 "Iyer",    "Nair"};
const char* const kFirmKinds[] = {"Traders",   "Enterprises", "& Sons",      "Agencies",     "Stores",
                                  "Distributors", "Brothers", "Industries", "Trading Co.", "Sales Corporation"};
const char* const kCities[] = {"Jaipur", "Jodhpur", "Udaipur",   "Kota",    "Ajmer",  "Bikaner",  "Alwar",    "Bhilwara",
                               "Sikar",  "Pali",    "Tonk",      "Bharatpur", "Chittorgarh", "Barmer", "Jhunjhunu"};
const char* const kExpenseHeads[] = {
    "Rent",           "Electricity",       "Telephone",      "Salary",          "Wages",
    "Freight Inward", "Carriage Outward",  "Printing & Stationery", "Repairs & Maintenance", "Travelling",
    "Conveyance",     "Office Expenses",   "Advertisement",  "Insurance",       "Bank Charges",
    "Legal Fees",     "Audit Fees",        "Staff Welfare",  "Packing Material", "Postage & Courier",
    "Internet",       "Water Charges",     "Security Charges", "Commission Paid", "Loading & Unloading"};
const char* const kIncomeHeads[] = {"Commission Received", "Interest Received", "Rent Received", "Discount Received",
                                    "Scrap Sales"};
const char* const kBanks[] = {"State Bank of India", "HDFC Bank", "ICICI Bank", "Punjab National Bank", "Axis Bank",
                              "Bank of Baroda", "Kotak Mahindra Bank", "Canara Bank"};
const char* const kBrands[] = {"Shree", "Ganesh", "Laxmi",  "Surya", "Royal", "Krishna", "Tara",  "Navrang", "Mahalaxmi",
                               "Jyoti", "Kamal",  "Apsara", "Vijay", "Sagar", "Shakti",  "Moti",  "Hans",    "Ratna",
                               "Amrit", "Gold"};
const char* const kVariants[] = {"Regular", "Premium", "Super", "Classic", "Special", "Deluxe", "Select", "Value"};

// One row of the product table. gst is a percentage: vouchers charge half of it as CGST and half
// as SGST. rate is scaled by 80 to 140 percent into each item's std_rate.
struct Product {
    const char* name;
    const char* group;
    const char* unit;
    double gst;
    const char* hsn;
    double rate;  // rupees a unit
};
const Product kProducts[] = {
    {"Basmati Rice", "Grocery", "Kg", 5, "10063020", 95},
    {"Wheat Atta", "Grocery", "Kg", 5, "11010000", 42},
    {"Sugar", "Grocery", "Kg", 5, "17019990", 44},
    {"Toor Dal", "Grocery", "Kg", 5, "07136000", 130},
    {"Mustard Oil", "Grocery", "Ltr", 5, "15149120", 165},
    {"Tea", "Grocery", "Kg", 5, "09024020", 420},
    {"Salt", "Grocery", "Kg", 0, "25010020", 20},
    {"Biscuits", "Grocery", "Pac", 18, "19053100", 30},
    {"Bath Soap", "Personal Care", "Nos", 18, "34011190", 35},
    {"Shampoo", "Personal Care", "Btl", 18, "33051090", 180},
    {"Toothpaste", "Personal Care", "Nos", 18, "33061020", 95},
    {"Detergent Powder", "Personal Care", "Kg", 18, "34022010", 110},
    {"Notebook", "Stationery", "Nos", 12, "48202000", 45},
    {"Ball Pen", "Stationery", "Box", 18, "96081019", 100},
    {"A4 Paper", "Stationery", "Pac", 12, "48025690", 280},
    {"LED Bulb", "Electricals", "Nos", 12, "85395000", 90},
    {"Ceiling Fan", "Electricals", "Nos", 18, "84145110", 1850},
    {"Copper Wire", "Electricals", "Roll", 18, "85444999", 1450},
    {"Switch", "Electricals", "Nos", 18, "85365090", 45},
    {"Cement", "Building Material", "Bag", 28, "25232930", 390},
    {"PVC Pipe", "Building Material", "Nos", 18, "39172390", 260},
    {"Wall Paint", "Building Material", "Ltr", 18, "32091090", 320},
    {"Floor Tile", "Building Material", "Box", 18, "69072100", 650},
    {"Door Hinge", "Hardware", "Doz", 18, "83021010", 160},
    {"Padlock", "Hardware", "Nos", 18, "83011000", 210},
};
const char* const kStockGroups[] = {"Grocery", "Personal Care", "Stationery", "Electricals", "Building Material",
                                    "Hardware"};

template <class T, size_t N>
constexpr size_t count_of(const T (&)[N]) {
    return N;
}

// Small deterministic draws over one generator: the standard distributions may differ from
// one library to the next, and the books must not.
class Draw {
public:
    explicit Draw(uint64_t seed) : rng(seed) {}
    // Gives a value in [lo, hi], both ends included, from the generator's raw output modulo the
    // width; hi must be at least lo. chance(30) is true when a draw from 1 to 100 is at most 30.
    int64_t pick(int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(rng() % static_cast<uint64_t>(hi - lo + 1)); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <class T, size_t N>
    const T& one_of(const T (&list)[N]) {
        return list[pick(0, static_cast<int64_t>(N) - 1)];
    }
    std::mt19937_64 rng;
};

// A name not used before: the wanted one, else the wanted one numbered.
std::string unique_name(std::set<std::string>& used, const std::string& wanted) {
    std::string name = wanted;
    // Names are compared in lower case and the set keeps them lowered. A second wanted "Jaipur
    // Warehouse" becomes "Jaipur Warehouse 2", and a third becomes "... 3".
    for (int n = 2; !used.insert(lower(name)).second; ++n) name = wanted + " " + std::to_string(n);
    return name;
}

std::string digits(Draw& d, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + d.pick(0, 9));
    return s;
}

std::string letters(Draw& d, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('A' + d.pick(0, 25));
    return s;
}

// A well-formed Rajasthan GSTIN with its check character.
std::string make_gstin(Draw& d) {
    // Fourteen characters are built here, and the check character makes the fifteenth.
    std::string g = "08" + letters(d, 5) + digits(d, 4) + letters(d, 1) + std::to_string(d.pick(1, 9)) + "Z";
    return g + gstin_check_char(g);
}

// Rounds to whole paise, so 84.1234 becomes 84.12.
double rupees2(double v) { return std::round(v * 100.0) / 100.0; }

std::string spec_key(const BookSpec& s) {
    // For example, ledgers 5000, items 2000, godowns 5, vouchers 100000 and seed 7 give
    // "books-l5000-i2000-g5-v100000-s7-d" followed by the data version, then "-m1.3". A new data
    // version or make therefore never reuses older books.
    return "books-l" + std::to_string(s.ledgers) + "-i" + std::to_string(s.items) + "-g" + std::to_string(s.godowns) +
           "-v" + std::to_string(s.vouchers) + "-s" + std::to_string(s.seed) + "-d" +
           std::to_string(Books::kDataVersion) + "-m" + std::to_string(kMastersMake) +
           (s.vouchers > 0 ? "." + std::to_string(kVouchersMake) : std::string());
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

BookSpec masters_spec() { return BookSpec{}; }

BookSpec year_spec() {
    BookSpec s;
    s.vouchers = 100000;
    return s;
}

BookSpec million_spec() {
    BookSpec s;
    s.vouchers = 1000000;
    return s;
}

bool million_wanted() {
    // The variable must be exactly "1"; any other value, or none, gives false.
    const char* v = std::getenv("BEXLA_BENCH_MILLION");
    return v && std::string(v) == "1";
}

BookMasters find_masters(const Books& books) {
    BookMasters m;
    // Each ledger goes to the first list whose group contains it, in the order checked here.
    // Round-off and reserved ledgers are left out.
    for (const Ledger& l : books.ledgers) {
        if (l.roundoff || l.reserved) continue;
        if (books.ledger_within(l.id, "Sundry Debtors")) {
            m.debtors.push_back(l.id);
        } else if (books.ledger_within(l.id, "Sundry Creditors")) {
            m.creditors.push_back(l.id);
        } else if (books.ledger_within(l.id, "Indirect Expenses") || books.ledger_within(l.id, "Direct Expenses")) {
            m.expenses.push_back(l.id);
        } else if (books.ledger_within(l.id, "Indirect Incomes")) {
            m.incomes.push_back(l.id);
        } else if (books.ledger_within(l.id, "Bank Accounts")) {
            m.banks.push_back(l.id);
        }
    }
    for (const StockItem& it : books.items) m.items.push_back(it.id);
    for (const Godown& g : books.godowns) m.godowns.push_back(g.id);
    auto id_of = [&](const char* name) {
        const Ledger* l = books.ledger_by_name(name);
        // These five ledgers must exist by exact name, or the masters cannot be used.
        if (!l) throw std::runtime_error(std::string("the company has no ledger ") + name);
        return l->id;
    };
    m.cash = id_of("Cash");
    m.sales = id_of("Sales");
    m.purchase = id_of("Purchase");
    m.cgst = id_of("CGST");
    m.sgst = id_of("SGST");
    if (m.debtors.empty() || m.creditors.empty() || m.expenses.empty() || m.items.empty())
        throw std::runtime_error("the company has too few masters to make vouchers from");
    // A company with no bank ledger uses Cash as its only bank, so receipts and payments always
    // have somewhere to go.
    if (m.banks.empty()) m.banks.push_back(m.cash);
    return m;
}

// --- vouchers ---

VoucherMaker::VoucherMaker(const Books& books, uint64_t seed, int spread)
    : books_(books), m_(find_masters(books)), rng_(seed), spread_(spread > 0 ? spread : 1) {
    auto type = [&](const char* name) {
        const VoucherType* t = books.vtype_by_name(name);
        // Every one of the five voucher types must exist, or construction throws.
        if (!t) throw std::runtime_error(std::string("the company has no voucher type ") + name);
        return t->id;
    };
    sales_type_ = type("Sales");
    purchase_type_ = type("Purchase");
    receipt_type_ = type("Receipt");
    payment_type_ = type("Payment");
    journal_type_ = type("Journal");
    // An item with no positive standard rate is priced at 100 rupees.
    for (const StockItem& it : books.items) item_rate_[it.id] = it.std_rate > 0 ? it.std_rate : 100.0;
}

int64_t VoucherMaker::pick(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(rng_() % static_cast<uint64_t>(hi - lo + 1));
}

int64_t VoucherMaker::any(const std::vector<int64_t>& ids) { return ids[pick(0, static_cast<int64_t>(ids.size()) - 1)]; }

int64_t VoucherMaker::party(const std::vector<int64_t>& ids) {
    // A few key accounts (the first hundredth) take almost a third of the trade, as in most
    // businesses, so the busiest ledgers are long.
    if (pick(1, 100) <= 30) return ids[pick(0, std::max<int64_t>(1, static_cast<int64_t>(ids.size()) / 100) - 1)];
    return any(ids);
}

int32_t VoucherMaker::date_of(int64_t n) const {
    // Spreads voucher numbers evenly over the year. With spread 100000, voucher 50000 falls 50000
    // * 365 / 100000 = 182 days after kYearStart. Vouchers past the spread wrap back to the start.
    return add_days(kYearStart, static_cast<int32_t>((n % spread_) * kYearDays / spread_));
}

Voucher VoucherMaker::next() {
    const int32_t date = date_of(made_++);
    // The shares are: 40 percent sales, 15 purchases, 20 receipts, 17 payments and 8 journals.
    const int64_t roll = pick(1, 100);
    if (roll <= 40) return sale(date);
    if (roll <= 55) return purchase(date);
    if (roll <= 75) return receipt(date);
    if (roll <= 92) return payment(date);
    return journal(date);
}

std::vector<InvLine> VoucherMaker::lines(bool buying, int64_t& taxable, int64_t& tax_half) {
    std::vector<InvLine> out;
    taxable = 0;
    tax_half = 0;
    const int64_t n = pick(1, 5);
    for (int64_t i = 0; i < n; ++i) {
        InvLine l;
        l.item = any(m_.items);
        l.godown = any(m_.godowns);
        l.qty = static_cast<double>(pick(1, buying ? 200 : 40));
        const double base = item_rate_[l.item];
        // Buying is at 85 percent of the base rate. Selling is at 95 to 110 percent, and the extra
        // pick is drawn only on the selling branch.
        l.rate = rupees2(base * (buying ? 0.85 : 0.95 + static_cast<double>(pick(0, 15)) / 100.0));
        l.amount = to_paise(l.qty * l.rate);
        taxable += l.amount;
        // Intra-state: half the item's rate as CGST and half as SGST, each rounded per line.
        const StockItem* item = books_.item_by_id(l.item);
        const double rate = item ? item->gst_rate : 0;
        // rate / 200 gives half the tax. For example, 10000 paise at 18 percent gives 900 paise
        // each for CGST and SGST.
        tax_half += std::llround(static_cast<double>(l.amount) * rate / 200.0);
        out.push_back(std::move(l));
    }
    return out;
}

Voucher VoucherMaker::sale(int32_t date) {
    Voucher v;
    v.vtype = sales_type_;
    v.date = date;
    v.party = party(m_.debtors);
    int64_t taxable = 0, tax = 0;
    LedgerEntry sales;
    sales.ledger = m_.sales;
    sales.inv = lines(false, taxable, tax);
    sales.amount = -taxable;
    // The entries sum to zero: party +(taxable + 2 * tax), sales -taxable, each tax -tax.
    v.entries.push_back(LedgerEntry{0, v.party, taxable + 2 * tax, {}, {}, {}});
    v.entries.push_back(std::move(sales));
    if (tax != 0) {
        v.entries.push_back(LedgerEntry{0, m_.cgst, -tax, {}, {}, {}});
        v.entries.push_back(LedgerEntry{0, m_.sgst, -tax, {}, {}, {}});
    }
    return v;
}

Voucher VoucherMaker::purchase(int32_t date) {
    Voucher v;
    v.vtype = purchase_type_;
    v.date = date;
    v.party = party(m_.creditors);
    // Supplier bills are numbered SB/1, SB/2 and so on across the maker's life. saved() uses this
    // ref_no to name the open bill.
    v.ref_no = "SB/" + std::to_string(++supplier_bill_);
    v.ref_date = date;
    int64_t taxable = 0, tax = 0;
    LedgerEntry purchase;
    purchase.ledger = m_.purchase;
    purchase.inv = lines(true, taxable, tax);
    purchase.amount = taxable;
    v.entries.push_back(LedgerEntry{0, v.party, -(taxable + 2 * tax), {}, {}, {}});
    v.entries.push_back(std::move(purchase));
    if (tax != 0) {
        v.entries.push_back(LedgerEntry{0, m_.cgst, tax, {}, {}, {}});
        v.entries.push_back(LedgerEntry{0, m_.sgst, tax, {}, {}, {}});
    }
    return v;
}

// Pays the party's oldest open bills, one to three of them, the last perhaps only in half;
// sign is the direction of the party's entry (-1 a receipt from a debtor, +1 a payment to a
// creditor). False when the party has nothing open.
bool VoucherMaker::settle(LedgerEntry& party_entry, std::deque<OpenBill>& bills, int64_t sign) {
    if (bills.empty()) return false;
    const int64_t count = pick(1, 3);
    for (int64_t i = 0; i < count && !bills.empty(); ++i) {
        OpenBill& bill = bills.front();
        int64_t paid = bill.amount;
        // Only the last bill of the draw can be paid in half, rounded down, and only when it is at
        // least 200 paise. For example, 1001 paise is paid 500; the 501 left stays at the front.
        if (i == count - 1 && bill.amount >= 200 && pick(1, 100) <= 30) paid = bill.amount / 2;
        party_entry.amount += sign * paid;
        party_entry.bills.push_back(BillAlloc{0, "Agst Ref", bill.name, 0, sign * paid});
        bill.amount -= paid;
        if (bill.amount == 0) bills.pop_front();
    }
    return true;
}

// A party with open bills, found among the ids of those that had some (the list is tidied of
// settled ones as it is searched): the key accounts first, as they are billed most.
int64_t VoucherMaker::owing(std::vector<int64_t>& list, std::unordered_map<int64_t, std::deque<OpenBill>>& open,
                            const std::vector<int64_t>& all) {
    // The first pick leans toward key accounts. After that, up to four random ids are tried from
    // list. An id with no bills is swapped with the last and popped, so the list loses its order
    // but not other ids. open[id] adds an empty deque for an id not yet seen.
    const int64_t key = party(all);
    auto it = open.find(key);
    if (it != open.end() && !it->second.empty()) return key;
    for (int tries = 0; tries < 4 && !list.empty(); ++tries) {
        const size_t at = static_cast<size_t>(pick(0, static_cast<int64_t>(list.size()) - 1));
        const int64_t id = list[at];
        if (!open[id].empty()) return id;
        list[at] = list.back();
        list.pop_back();
    }
    return 0;
}

Voucher VoucherMaker::receipt(int32_t date) {
    Voucher v;
    v.vtype = receipt_type_;
    v.date = date;
    LedgerEntry payer;
    // Mostly from a customer with open invoices; the rest on account.
    if (pick(1, 100) <= 85) {
        payer.ledger = owing(debtors_owing_, owed_to_us_, m_.debtors);
        if (payer.ledger != 0) settle(payer, owed_to_us_[payer.ledger], -1);
    }
    // The receipt becomes one on account when no owing debtor was found or the 15 percent branch
    // was taken.
    if (payer.amount == 0) {
        payer.ledger = party(m_.debtors);
        payer.amount = -pick(500, 50000) * 100;
    }
    // 75 percent of receipts go into a bank, the rest into cash.
    const int64_t into = pick(1, 100) <= 75 ? any(m_.banks) : m_.cash;
    v.entries.push_back(LedgerEntry{0, into, -payer.amount, {}, {}, {}});
    v.entries.push_back(std::move(payer));
    return v;
}

Voucher VoucherMaker::payment(int32_t date) {
    Voucher v;
    v.vtype = payment_type_;
    v.date = date;
    const int64_t from = pick(1, 100) <= 70 ? any(m_.banks) : m_.cash;
    LedgerEntry to;
    // Suppliers' bills, else an expense paid as it falls.
    if (pick(1, 100) <= 60) {
        to.ledger = owing(creditors_owed_, owed_by_us_, m_.creditors);
        if (to.ledger != 0) settle(to, owed_by_us_[to.ledger], +1);
    }
    if (to.amount == 0) {
        to.ledger = any(m_.expenses);
        to.amount = pick(200, 40000) * 100;
    }
    v.entries.push_back(std::move(to));
    // The bank or cash side is the negative of the first entry, so the payment balances.
    v.entries.push_back(LedgerEntry{0, from, -v.entries.front().amount, {}, {}, {}});
    return v;
}

Voucher VoucherMaker::journal(int32_t date) {
    Voucher v;
    v.vtype = journal_type_;
    v.date = date;
    v.narration = "Expenses booked for the month";
    int64_t total = 0;
    const int64_t heads = pick(1, 3);
    for (int64_t i = 0; i < heads; ++i) {
        const int64_t amount = pick(100, 25000) * 100;
        v.entries.push_back(LedgerEntry{0, any(m_.expenses), amount, {}, {}, {}});
        total += amount;
    }
    // The creditor is credited with the total of the one to three expense debits.
    v.entries.push_back(LedgerEntry{0, party(m_.creditors), -total, {}, {}, {}});
    return v;
}

void VoucherMaker::saved(const Voucher& v) {
    // The first entry is taken as the party. Only billwise ledgers open bills here.
    if (v.entries.empty()) return;
    const LedgerEntry& party = v.entries.front();
    const Ledger* l = books_.ledger_by_id(party.ledger);
    if (!l || !l->billwise) return;
    if (v.vtype == sales_type_) {
        auto& bills = owed_to_us_[party.ledger];
        if (bills.empty()) debtors_owing_.push_back(party.ledger);
        // A sale's bill is named by the voucher number and held at the party's debit.
        bills.push_back(OpenBill{v.number, party.amount});
    } else if (v.vtype == purchase_type_) {
        auto& bills = owed_by_us_[party.ledger];
        if (bills.empty()) creditors_owed_.push_back(party.ledger);
        // A purchase's bill is held at the positive value of the party's credit.
        bills.push_back(OpenBill{v.ref_no, -party.amount});
    }
}

// --- masters ---

void add_masters(Books& books, const BookSpec& spec) {
    Draw d(spec.seed);
    const bool was_quiet = books.quiet;
    // Quiet is set for the whole build and put back to its earlier value once the batch commits.
    books.quiet = true;
    // One savepoint, each save reading back only its own master: linear in the masters.
    MasterBatch batch(books);

    std::set<std::string> names;
    // Existing ledger and group names are seeded into the set, so the new ledgers never clash with
    // them.
    for (const Ledger& l : books.ledgers) names.insert(lower(l.name));
    for (const Group& g : books.groups) names.insert(lower(g.name));

    std::unordered_map<std::string, int64_t> stock_group;
    for (const char* name : kStockGroups) {
        StockGroup g;
        g.name = name;
        stock_group[name] = books.save_stock_group(g);
    }

    std::vector<int64_t> godowns;
    for (const Godown& g : books.godowns) godowns.push_back(g.id);
    std::set<std::string> godown_names;
    for (int i = 0; i < spec.godowns; ++i) {
        Godown g;
        g.name = unique_name(godown_names, std::string(kCities[i % count_of(kCities)]) + " Warehouse");
        g.address = "Industrial Area, " + std::string(kCities[i % count_of(kCities)]);
        godowns.push_back(books.save_godown(g));
    }

    // Shares of the ledgers: parties most, then expense heads, incomes, banks and one
    // capital account that balances the opening balances.
    const int n = spec.ledgers;
    // For example, n = 5000 gives 25 banks, 100 incomes, 600 expenses, 1600 creditors and 2674
    // debtors, plus one capital account: 5000 in all.
    const int banks = std::max(1, n / 200);
    const int incomes = std::max(1, n / 50);
    const int expenses = std::max(1, n * 12 / 100);
    const int creditors = std::max(1, n * 32 / 100);
    const int debtors = std::max(1, n - banks - incomes - expenses - creditors - 1);
    int64_t openings = 0;

    auto party = [&](const char* group, bool debtor) {
        Ledger l;
        const std::string city = d.one_of(kCities);
        l.name = unique_name(names, std::string(d.one_of(kSurnames)) + " " + d.one_of(kFirmKinds) + ", " + city);
        // The named group is dereferenced unchecked, so the company must have it.
        l.grp = books.group_by_name(group)->id;
        l.billwise = d.chance(70);
        if (l.billwise) {
            static const int32_t kDays[] = {0, 15, 30, 45, 60, 90};
            l.credit_days = d.one_of(kDays);
        }
        l.address = std::to_string(d.pick(1, 400)) + ", " + d.one_of(kSurnames) + " Market\n" + city;
        l.state = "Rajasthan";
        l.phone = "9" + digits(d, 9);
        if (d.chance(65)) {
            l.reg_type = "Regular";
            l.gstin = make_gstin(d);
            // The PAN is taken as characters 2 to 11 of the GSTIN.
            l.pan = l.gstin.substr(2, 10);
        } else {
            l.reg_type = debtor && d.chance(50) ? "Consumer" : "Unregistered";
        }
        std::vector<BillAlloc> bills;
        if (d.chance(30)) {
            // Debtors open on the debit side and creditors on the credit side, from 5000 to 200000
            // rupees in paise. A billwise party gets one New Ref bill due credit_days after the
            // year start.
            l.opening = (debtor ? 1 : -1) * d.pick(5000, 200000) * 100;
            openings += l.opening;
            if (l.billwise)
                bills.push_back(BillAlloc{0, "New Ref", "OB/" + std::to_string(d.pick(1, 999)),
                                          add_days(kYearStart, l.credit_days), l.opening});
        }
        books.save_ledger(l, l.billwise ? &bills : nullptr);
    };
    for (int i = 0; i < debtors; ++i) party("Sundry Debtors", true);
    for (int i = 0; i < creditors; ++i) party("Sundry Creditors", false);
    for (int i = 0; i < expenses; ++i) {
        Ledger l;
        l.name = unique_name(names, std::string(d.one_of(kExpenseHeads)) + " - " + d.one_of(kCities));
        l.grp = books.group_by_name(d.chance(25) ? "Direct Expenses" : "Indirect Expenses")->id;
        books.save_ledger(l);
    }
    for (int i = 0; i < incomes; ++i) {
        Ledger l;
        l.name = unique_name(names, std::string(d.one_of(kIncomeHeads)) + " - " + d.one_of(kCities));
        l.grp = books.group_by_name("Indirect Incomes")->id;
        books.save_ledger(l);
    }
    for (int i = 0; i < banks; ++i) {
        Ledger l;
        l.name = unique_name(names, std::string(d.one_of(kBanks)) + " - " + d.one_of(kCities));
        l.grp = books.group_by_name("Bank Accounts")->id;
        l.bank_acno = digits(d, 12);
        l.ifsc = letters(d, 4) + "0" + digits(d, 6);
        l.opening = d.pick(100000, 5000000) * 100;
        openings += l.opening;
        books.save_ledger(l);
    }
    {
        Ledger l;
        l.name = unique_name(names, "Proprietor's Capital");
        l.grp = books.group_by_name("Capital Account")->id;
        // The capital account takes the negative of all the openings, so the openings add up to
        // zero.
        l.opening = -openings;
        books.save_ledger(l);
    }

    std::set<std::string> item_names;
    for (int i = 0; i < spec.items; ++i) {
        const Product& p = d.one_of(kProducts);
        StockItem it;
        it.name = unique_name(item_names, std::string(d.one_of(kBrands)) + " " + p.name + " " + d.one_of(kVariants));
        it.grp = stock_group[p.group];
        // The product's unit symbol must exist in the company.
        it.unit = books.unit_by_symbol(p.unit)->id;
        it.hsn = p.hsn;
        it.gst_rate = p.gst;
        it.std_rate = rupees2(p.rate * static_cast<double>(d.pick(80, 140)) / 100.0);
        it.reorder = static_cast<double>(d.pick(0, 50));
        it.part_no = letters(d, 2) + "-" + digits(d, 5);
        std::vector<ItemOpening> openings_of_item;
        if (d.chance(80)) {
            ItemOpening o;
            o.godown = godowns[static_cast<size_t>(d.pick(0, static_cast<int64_t>(godowns.size()) - 1))];
            o.qty = static_cast<double>(d.pick(20, 500));
            // Opening stock is valued at 85 percent of the standard rate.
            o.rate = rupees2(it.std_rate * 0.85);
            openings_of_item.push_back(o);
        }
        books.save_item(it, &openings_of_item);
    }

    batch.commit();
    books.quiet = was_quiet;
}

void add_vouchers(Books& books, const BookSpec& spec) {
    if (spec.vouchers <= 0) return;
    VoucherMaker maker(books, spec.seed + 1, spec.vouchers);
    const bool was_quiet = books.quiet;
    books.quiet = true;
    // Each transaction commits up to kVouchersPerTx vouchers. The last one commits whatever is
    // left.
    for (int done = 0; done < spec.vouchers;) {
        Tx tx(books.db);
        for (int i = 0; i < kVouchersPerTx && done < spec.vouchers; ++i, ++done) {
            Voucher v = maker.next();
            books.save_voucher(v);
            // This must follow the save, so the maker records bills only for vouchers that were
            // saved.
            maker.saved(v);
        }
        tx.commit();
    }
    books.quiet = was_quiet;
}

std::string generate_books(const std::string& data_folder, const BookSpec& spec) {
    CompanyInfo info;
    info.name = "Bench Traders";
    info.gstin = "08ABCDE1234F1Z";
    info.gstin += gstin_check_char(info.gstin);
    info.gst_from = kYearStart;
    const std::string file = Books::create_company(data_folder, info, 0);
    Books books;
    books.open(file);
    add_masters(books, spec);
    add_vouchers(books, spec);
    books.close();
    return file;
}

std::string cached_books(const BookSpec& spec) {
    const fs::path root = BEXLA_BENCH_DATA;
    const std::string key = spec_key(spec);
    const fs::path kept = root / key;
    if (fs::exists(kept / "books.db")) {
        // Kept books made before a figure the file now keeps gain it here, once, as any older
        // company file does at its first open: every copy then opens as fast as a current file.
        Books books;
        books.open((kept / "books.db").string());
        books.close();
        return (kept / "books.db").string();
    }

    // Made in a folder of this process's own and moved into place whole, so an interrupted
    // run or a second program making the same books never leaves half-made books behind.
    fs::create_directories(root);
    // The pid in the name keeps two processes making the same key out of each other's folders. The
    // remove_all clears what an earlier run of this process id left.
    const fs::path staging = root / (".making-" + key + "-" + std::to_string(getpid()));
    fs::remove_all(staging);
    std::fprintf(stderr, "Making %s (kept for later runs)...\n", key.c_str());
    const auto start = std::chrono::steady_clock::now();
    try {
        fs::path made;
        if (spec.vouchers > 0) {
            // The same masters with vouchers added: start from the kept masters-only books.
            BookSpec masters_only = spec;
            masters_only.vouchers = 0;
            // The masters-only books are first made, or taken from where they are kept, then
            // copied into staging/10000, where the vouchers are added.
            const std::string file = copy_of_books(masters_only, staging.string());
            Books books;
            books.open(file);
            add_vouchers(books, spec);
            books.close();
            made = fs::path(file).parent_path();
        } else {
            made = fs::path(generate_books(staging.string(), spec)).parent_path();
        }
        std::error_code ec;
        fs::rename(made, kept, ec);
        // A failed rename is accepted when books already stand at the kept path, which is what
        // happens when another process finished first. Otherwise the error is raised.
        if (ec && !fs::exists(kept / "books.db")) throw fs::filesystem_error("cannot keep the books", made, kept, ec);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(staging, ec);
        throw;
    }
    // After a successful rename, staging holds nothing that is still needed.
    fs::remove_all(staging);
    std::fprintf(stderr, "Made in %.1f s\n", seconds_since(start));
    return (kept / "books.db").string();
}

std::string copy_of_books(const BookSpec& spec, const std::string& folder) {
    const fs::path from = cached_books(spec);
    // A numbered folder, as the program keeps companies.
    const fs::path to = fs::path(folder) / "10000";
    fs::create_directories(to);
    fs::copy_file(from, to / "books.db", fs::copy_options::overwrite_existing);
    // The copy goes to the disk before anything is timed: the system writing a gigabyte of it
    // back in the background would otherwise run during the first measurement. A disk that
    // fills meanwhile refuses only here, at the write-back; a copy it cut short would later
    // open as a damaged file, so the disk's own reason is told now.
    const std::string copy = (to / "books.db").string();
    const int fd = ::open(copy.c_str(), O_RDONLY);
    const bool written = fd >= 0 && ::fdatasync(fd) == 0;
    // errno is read straight after the open or the sync, before close can change it.
    const int reason = errno;
    if (fd >= 0) ::close(fd);
    if (!written) throw std::runtime_error("cannot copy the books to " + copy + ": " + std::strerror(reason));
    return copy;
}
