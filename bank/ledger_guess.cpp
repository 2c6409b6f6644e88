/*
 * Proposes a ledger and a voucher type for each statement row in a date range and returns them as
 * a BankBatch. guess_ledgers first reads the bank ledger's booked entries so it can mark rows
 * already in the books. For each row it then tries known_ledger, whose steps go from remembered
 * rules through UPI ids, account digits, masked numbers, phones, names and keywords. If none match
 * and the row is within the big limit, the row's class may find or make a charges, interest, loan,
 * cash or common UPI ledger, and the in/out defaults come last. KnownLedgers caches what those
 * steps read of the ledger list. In "each" UPI mode a second pass makes party ledgers for UPI
 * rows.
 */
#include "bank/ledger_guess.h"

#include <sqlite3.h>

#include <cctype>
#include <optional>
#include <map>
#include <regex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bank/bank_posting.h"
#include "bank/bounded_regex.h"
#include "bank/narration.h"
#include "bank/statement_values.h"
#include "core/books.h"
#include "core/text_fold.h"

namespace {

// A party is any ledger under Sundry Debtors or Sundry Creditors. Only parties have their account
// numbers matched, and they are matched by name from five characters rather than seven.
bool is_party(const Books& books, int64_t ledger) {
    return books.ledger_within(ledger, "Sundry Debtors") || books.ledger_within(ledger, "Sundry Creditors");
}

// known_ledger looks ledgers up by these lists, and guess_ledgers makes ledgers from the same
// lists. A ledger made for one row is therefore found by the keyword step for later rows.
const std::vector<std::string> kChargeNames = {"Bank Charges", "Bank Charge", "Bank Charges A/c"};
const std::vector<std::string> kInterestNames = {"Bank Interest", "Interest Received", "Interest on Bank",
                                                 "Interest Income"};
const std::vector<std::string> kLoanNames = {"Loan Account", "Loan A/c", "Bank Loan"};

// What the ledger steps read of every ledger, worked out once per import rather than once per
// row: the name keys, account digits and party flag of each ledger the rows may be given, in
// the order of the books' list (an earlier ledger wins a tie). Made again when a ledger is
// added on the way (a charges or interest ledger made for an earlier row).
class KnownLedgers {
public:
    // Nothing is built here; the first call to any accessor builds the tables.
    KnownLedgers(Books& books, int64_t bank) : books_(books), bank_(bank) {}

    struct Account {
        std::string digits;
        int64_t id = 0;
    };
    struct Text {
        std::string text;
        int64_t id = 0;
    };
    struct NameKey {
        std::string key;
        int64_t id = 0;
        size_t order = 0;
    };
    // Parties with an account number of more than eight characters, by its digits.
    const std::vector<Account>& accounts() { return current().accounts_; }
    const std::vector<Text>& upis() { return current().upis_; }
    const std::vector<Text>& phones() { return current().phones_; }
    // The longest name or alias key found in the narration's key (ties: the earlier ledger,
    // its name before its alias); 0 for none.
    int64_t longest_name_in(const std::string& k) {
        // Every accessor calls current() first, so the tables match the ledger list as it is now.
        current();
        size_t best = 0, best_order = 0;
        int64_t best_id = 0;
        // A narration key shorter than the prefix cannot hold any stored key, because every stored
        // key is at least kPrefix long.
        if (k.size() < kPrefix) return 0;
        // Each position of k is looked up by its five-character prefix, and only keys in that
        // bucket are compared in full. Suppose k is "xxabcdefgyy" and the stored keys are "abcde"
        // (order 0) and "abcdefg" (order 2). At i = 2 both keys match, and the 7-character key
        // replaces the 5-character one.
        for (size_t i = 0; i + kPrefix <= k.size(); ++i) {
            auto found = by_prefix_.find(std::string_view(k).substr(i, kPrefix));
            if (found == by_prefix_.end()) continue;
            for (size_t at : found->second) {
                const NameKey& n = names_[at];
                // A key is skipped when it is shorter than the best so far, or the same length
                // with a later order. A same-length key with an earlier order, found at a later
                // position, still replaces the best.
                if (n.key.size() < best || (n.key.size() == best && n.order > best_order)) continue;
                // When the key runs past the end of k, compare sees a shorter substring and
                // reports a mismatch, so there is no out-of-range read.
                if (k.compare(i, n.key.size(), n.key) != 0) continue;
                best = n.key.size();
                best_order = n.order;
                best_id = n.id;
            }
        }
        return best_id;
    }

private:
    // Names shorter than this are never matched (five for parties, seven for others).
    static constexpr size_t kPrefix = 5;

    KnownLedgers& current() {
        // A rebuild happens only when the list changes size or its storage moves, as when a ledger
        // is added. A ledger edited in place keeps its old entries here.
        if (built_ && size_ == books_.ledgers.size() && data_ == books_.ledgers.data()) return *this;
        built_ = true;
        size_ = books_.ledgers.size();
        data_ = books_.ledgers.data();
        accounts_.clear();
        upis_.clear();
        phones_.clear();
        names_.clear();
        by_prefix_.clear();
        for (const auto& l : books_.ledgers) {
            // The ledger with id 0 and the bank ledger itself are never offered.
            if (l.id == 0 || l.id == bank_) continue;
            const bool party = is_party(books_, l.id);
            // The UPI text is wrapped in commas so that a search for ",id," in known_ledger
            // matches only a whole entry of the list.
            if (!l.upi.empty()) upis_.push_back({"," + l.upi + ",", l.id});
            if (!l.phone.empty()) phones_.push_back({l.phone, l.id});
            if (party && l.bank_acno.size() > 8) accounts_.push_back({digits_of(l.bank_acno), l.id});
            // A reserved ledger can still be matched by UPI, phone or account number, but never by
            // its name or alias.
            if (l.reserved) continue;
            const size_t least = party ? 5 : 7;
            for (const std::string* text : {&l.name, &l.alias}) {
                std::string key = name_key(*text);
                // order is the key's index in names_. Earlier ledgers therefore rank before later
                // ones, and a name ranks before its alias, when keys tie in length.
                if (key.size() >= least) names_.push_back({std::move(key), l.id, names_.size()});
            }
        }
        // The index is built only after names_ is complete. The string_views point into names_'
        // keys, and a push_back during the index build could move them.
        for (size_t i = 0; i < names_.size(); ++i)
            by_prefix_[std::string_view(names_[i].key).substr(0, kPrefix)].push_back(i);
        return *this;
    }

    Books& books_;
    int64_t bank_;
    bool built_ = false;
    size_t size_ = 0;
    const Ledger* data_ = nullptr;
    std::vector<Account> accounts_;
    std::vector<Text> upis_, phones_;
    std::vector<NameKey> names_;
    // Views into names_' keys, which stay put until the next build.
    std::unordered_map<std::string_view, std::vector<size_t>> by_prefix_;
};

// Steps 7 to 13: a ledger from what the books know; 0 when nothing matches.
int64_t known_ledger(Books& books, KnownLedgers& known, const BankRow& row,
                     const std::vector<std::pair<std::string, std::string>>& rules, int64_t bank, std::string& how) {
    const std::string p = party_key(row.narration);
    const std::string k = name_key(row.narration);
    const std::string u_text = upper(row.narration);
    auto usable = [&](int64_t id) { return id != 0 && id != bank; };

    // The first remembered rule whose key equals the party key wins, but only if its named ledger
    // still exists and is neither id 0 nor the bank ledger. Otherwise the search goes on to the
    // next rule.
    if (!p.empty())
        for (const auto& [key, name] : rules) {
            if (key != p) continue;
            const Ledger* l = books.ledger_by_name(name);
            if (l && usable(l->id)) {
                how = "remembered";
                return l->id;
            }
        }

    std::string u = upi_id(row.narration);
    // When no UPI id is found, a single-word party key longer than three characters, such as a
    // mobile number or a UPI account part, is tried as a UPI handle.
    if (u.empty() && p.size() > 3 && p.find(' ') == std::string::npos) u = p;
    if (!u.empty()) {
        // h is the handle before '@'. A ledger matches on the full id, on any entry with the same
        // handle and any domain (",h@"), or on an entry that is the bare handle.
        std::string h = u.substr(0, u.find('@'));
        for (const auto& [list, id] : known.upis()) {
            if (contains_part(list, ("," + u + ",").c_str()) || contains_part(list, ("," + h + "@").c_str()) ||
                contains_part(list, ("," + h + ",").c_str())) {
                how = "UPI " + u;
                return id;
            }
        }
    }

    {
        // Each run of digits longer than eight is compared whole with the parties' account digits.
        // The first exact match wins.
        size_t i = 0;
        const std::string& n = row.narration;
        while (i < n.size()) {
            if (n[i] < '0' || n[i] > '9') {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < n.size() && n[j] >= '0' && n[j] <= '9') ++j;
            std::string run = n.substr(i, j - i);
            i = j;
            if (run.size() <= 8) continue;
            for (const auto& [digits, id] : known.accounts())
                if (digits == run) {
                    how = "A/c " + run;
                    return id;
                }
        }
    }
    {
        // A masked number such as "XX1234" yields its visible tail. The tail is used only when
        // exactly one party account ends with it; an ambiguous tail moves on to the next masked
        // match in the narration.
        static const std::regex masked("X{2,}(\\d{3,6})", std::regex::ECMAScript | std::regex::icase);
        const std::string text = regex_input(row.narration);
        try {
            for (std::sregex_iterator it(text.begin(), text.end(), masked), end; it != end; ++it) {
                std::string tail = (*it)[1].str();
                int64_t found = 0;
                int count = 0;
                for (const auto& [d, id] : known.accounts()) {
                    // Every stored account has more than eight digits, and the tail has at most
                    // six, so the start offset cannot underflow.
                    if (d.size() > 8 && d.compare(d.size() - tail.size(), tail.size(), tail) == 0) {
                        found = id;
                        ++count;
                    }
                }
                if (count == 1) {
                    how = "A/c ..." + tail;
                    return found;
                }
            }
        } catch (const std::exception&) {
            // The engine gave up on this narration: no masked number is read from it.
        }
    }
    for (const auto& number : mobile_numbers(row.narration))
        for (const auto& [phone, id] : known.phones())
            if (contains_part(phone, number.c_str())) {
                how = "phone " + number;
                return id;
            }
    if (int64_t id = known.longest_name_in(k)) {
        how = "name";
        return id;
    }

    // Cash needs "CASH" together with a withdrawal or deposit word, or one of the ATM codes alone.
    // The row then goes to the first Cash-in-Hand ledger, if there is one.
    if ((contains_part(u_text, "CASH") && contains_any(u_text, {"ATM", "WDL", "WITHDRAW", "DEP", "BY CASH", "SELF", "CAM/", "PAID"})) ||
        contains_any(u_text, {"ATM WDL", "ATW/", "NWD/"})) {
        int64_t id = first_ledger_under(books, "Cash-in-Hand");
        if (usable(id)) {
            how = "cash";
            return id;
        }
    }
    // Charges are looked for only on money out, and interest only on money in.
    if (row.amount < 0 && contains_any(u_text, {"CHG", "CHARGE", "SMS ALERT", "ALRT", "COMMISSION", "FEE"})) {
        int64_t id = ledger_by_names(books, kChargeNames);
        if (usable(id)) {
            how = "charges";
            return id;
        }
    }
    if (row.amount > 0 && contains_any(u_text, {"INT.PD", "INT PD", "INTEREST", "CREDIT INTEREST", "SB INT"})) {
        std::vector<std::string> names = kInterestNames;
        // A bare "Interest" ledger is accepted when found, but guess_ledgers never makes one under
        // that name.
        names.push_back("Interest");
        int64_t id = ledger_by_names(books, names);
        if (usable(id)) {
            how = "interest";
            return id;
        }
    }
    return 0;
}

// A limit of 0 turns the check off. Otherwise the size of the amount is compared, so with big =
// 1000000 a row of -1500000 is above it.
bool above_big(const BankRow& row, const BankOptions& options) {
    return options.big > 0 && (row.amount < 0 ? -row.amount : row.amount) > options.big;
}

}  // namespace

// A cash, bank or overdraft ledger makes a Contra. Any other row, including one with ledger 0,
// takes Receipt for a positive amount, and Payment for zero or a negative amount.
std::string voucher_type_for(const Books& books, int64_t ledger, int64_t amount) {
    if (ledger != 0 && (books.ledger_within(ledger, "Cash-in-Hand") || books.ledger_within(ledger, "Bank Accounts") ||
                        books.ledger_within(ledger, "Bank OD A/c")))
        return "Contra";
    return amount > 0 ? "Receipt" : "Payment";
}

// Each line is "key<TAB>ledger name". The name is everything after the first tab, a line with no
// tab is skipped, and a trailing newline adds no rule.
std::vector<std::pair<std::string, std::string>> load_bank_rules(Books& books) {
    std::vector<std::pair<std::string, std::string>> rules;
    const std::string text = books.meta("bank_rules", "");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        rules.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return rules;
}

BankBatch guess_ledgers(Books& books, const BankStatement& statement, int64_t bank, int32_t from, int32_t to,
                        int64_t in_ledger, int64_t out_ledger, const BankOptions& options) {
    BankBatch batch;
    batch.bank = bank;
    batch.from = from;
    batch.to = to;
    const auto rules = load_bank_rules(books);
    KnownLedgers known(books, bank);

    // Booked bank entries are kept by date. Each one is erased when a row matches it, so two equal
    // rows on one date mark two booked entries, not one entry twice.
    std::multimap<int32_t, int64_t> booked;
    {
        Stmt q(books.db,
               "SELECT v.date, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=? AND "
               "v.date BETWEEN ? AND ? AND v.cancelled=0 AND v.optional=0");
        q.bind(bank).bind(from).bind(to);
        while (q.step())
            booked.emplace(static_cast<int32_t>(sqlite3_column_int(q.stmt, 0)), sqlite3_column_int64(q.stmt, 1));
    }
    // A default ledger that is the bank ledger would make a "Dr bank / Cr bank" voucher.
    if (in_ledger == bank) in_ledger = 0;
    if (out_ledger == bank) out_ledger = 0;

    for (const auto& line : statement.lines) {
        // Lines outside from..to make no row at all.
        if (line.date < from || line.date > to) continue;
        BankRow row;
        row.date = line.date;
        row.narration = line.narration;
        row.reference = line.reference;
        row.amount = line.amount;
        row.balance = line.balance;
        row.has_balance = line.has_balance;
        row.page = line.page;
        row.note = line.note;
        if (line.direction_in_doubt) {
            row.save = false;
            row.status = "check in or out";
        }
        auto [lo, hi] = booked.equal_range(row.date);
        for (auto it = lo; it != hi; ++it)
            if (it->second == row.amount) {
                // The iterator is dead after erase, which is why the loop breaks at once.
                booked.erase(it);
                row.save = false;
                row.status = "already in the books";
                break;
            }

        std::string how;
        int64_t ledger = known_ledger(books, known, row, rules, bank, how);
        // Class-based ledgers are tried only when no known ledger matched and the row is within
        // the big limit. Big unmatched rows fall straight to the defaults.
        if (ledger == 0 && !above_big(row, options)) {
            // When analysis is off and UPI mode is "none", no class is read, so the classify step
            // costs nothing.
            std::string cls = (!options.analyse && options.upi_mode == "none") ? "" : classify_narration(row);
            int64_t id = 0;
            std::string class_how;
            if (options.analyse) {
                if (cls == "charges") {
                    id = find_or_make_ledger(books, kChargeNames, "Indirect Expenses", "");
                    class_how = "bank charges";
                } else if (cls == "interest") {
                    id = find_or_make_ledger(books, kInterestNames, "Indirect Incomes", "");
                    class_how = "interest";
                } else if (cls == "emi" || cls == "loan") {
                    id = find_or_make_ledger(books, kLoanNames, "Loans (Liability)", "");
                    class_how = cls == "emi" ? "EMI" : "loan";
                } else if (cls == "cash") {
                    id = first_ledger_under(books, "Cash-in-Hand");
                    class_how = "cash";
                }
            }
            // The common UPI ledger is used here only when analysis gave no ledger. In "each" mode
            // the common ledger is left to the pass after the loop.
            if (class_how.empty() && cls == "upi" && options.upi_mode == "common") {
                id = upi_common_ledger(books);
                class_how = "UPI (common)";
            }
            // A class ledger that is 0 or the bank ledger is dropped, and the row keeps its empty
            // how.
            if (id != 0 && id != bank) {
                ledger = id;
                how = class_how;
            }
        }
        // The defaults have already been cleared when they equal the bank ledger, so a row may end
        // with ledger 0.
        if (ledger == 0) ledger = row.amount > 0 ? in_ledger : out_ledger;
        row.ledger = ledger;
        row.how = how;
        row.vtype = voucher_type_for(books, ledger, row.amount);
        batch.rows.push_back(std::move(row));
    }

    if (options.upi_mode == "each") {
        auto taking_part = [&](const BankRow& r) {
            return r.how.empty() && !above_big(r, options) && classify_narration(r) == "upi";
        };
        for (size_t i = 0; i < batch.rows.size(); ++i) {
            // r is read only before make_upi_party_ledger is called, which receives the whole
            // batch.
            const auto& r = batch.rows[i];
            // Rows with neither a UPI id nor a readable party name have nothing to name a party
            // ledger after, so they skip this pass.
            if (!taking_part(r) || (upi_id(r.narration).empty() && party_name(r.narration).empty())) continue;
            try {
                make_upi_party_ledger(books, batch, i, "");
            } catch (const BankLedgerRefused&) {
                // The party's name is the bank ledger's: the row goes to the common UPI ledger.
            }
        }
        // Found or made once, on the first row that needs it.
        std::optional<int64_t> common;
        // Every row that still has no how and is a UPI row within the limit takes the common
        // ledger. This includes rows whose party ledger was refused.
        for (auto& r : batch.rows) {
            if (!taking_part(r)) continue;
            if (!common) common = upi_common_ledger(books);
            const int64_t id = *common;
            if (id == 0 || id == bank) continue;
            r.ledger = id;
            r.how = "UPI (common)";
            r.vtype = voucher_type_for(books, id, r.amount);
        }
    }

    // The books' opening for the bank ledger is its balance at the start of from, or 0 when it has
    // no balance.
    auto balances = books.all_balances(from, from);
    auto it = balances.find(bank);
    batch.books_opening = it == balances.end() ? 0 : it->second.opening;
    batch.statement_opening = statement.balance_before(from);
    return batch;
}
