/*
 * Turns a guessed BankBatch into vouchers and keeps the ledger choices made on its rows.
 * set_row_ledger and the party ledger makers give rows a ledger, spreading it to the other rows
 * with the same party key. post_statement builds one two-entry voucher for each row to be saved.
 * save_bank_rules remembers chosen ledgers by party key in the "bank_rules" meta for the next
 * guess. Every path refuses the bank ledger as a row's own ledger, since such a row would post
 * bank to bank.
 */
#include "bank/bank_posting.h"

#include <map>
#include <stdexcept>

#include "bank/ledger_guess.h"
#include "bank/narration.h"
#include "bank/statement_values.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/master_references.h"
#include "core/number_text.h"
#include "core/text_fold.h"

namespace {

// The stored rules text is kept to this many bytes. The text is cut from its front, and the text
// is sorted by key, so the rules with the smallest keys are dropped first.
constexpr size_t kRulesLimit = 200000;

// Both sides are wrapped in commas so that only whole ids match. For example, "a,bc" wrapped gives
// ",a,bc,", which contains ",bc," but not ",b,".
bool lists_id(const std::string& upi, const std::string& id) {
    return ("," + upi + ",").find("," + id + ",") != std::string::npos;
}

// Adds the UPI id to the ledger's list and saves it, unless it is listed already.
void add_upi_id(Books& books, int64_t ledger, const std::string& id) {
    const Ledger* l = books.ledger_by_id(ledger);
    if (!l || id.empty() || lists_id(l->upi, id)) return;
    Ledger copy = *l;
    if (!copy.upi.empty()) copy.upi += ",";
    copy.upi += id;
    books.save_ledger(copy);
}

// A new party ledger of that name: a debtor for money in, a creditor for money out.
Ledger new_party(Books& books, const BankRow& row, const std::string& name) {
    // The row's sign chooses the group: a positive amount (money in) gives Sundry Debtors,
    // anything else gives Sundry Creditors.
    const Group* g = books.group_by_name(row.amount > 0 ? "Sundry Debtors" : "Sundry Creditors");
    if (!g) throw std::runtime_error("Group Sundry Debtors / Creditors is missing");
    Ledger l;
    l.name = name;
    l.grp = g->id;
    l.state = books.info.state;
    return l;
}

// Saves a new party ledger and gives it to the row and its party; every row on it is marked new.
int64_t save_new_party(Books& books, BankBatch& batch, size_t index, Ledger& l) {
    // set_row_ledger spreads the new ledger first, and then every row on it is marked "new
    // ledger". save_bank_rules learns only "chosen" and "same party" rows, so it skips these.
    int64_t id = books.save_ledger(l);
    set_row_ledger(books, batch, index, id, true);
    for (auto& r : batch.rows)
        if (r.ledger == id) r.how = "new ledger";
    return id;
}

}  // namespace

// An index past the end is ignored. Ledger 0 clears the row, and only a non-zero ledger equal to
// the bank's throws BankLedgerRefused. The row's voucher type is worked out again from the ledger
// and the row's sign.
void set_row_ledger(Books& books, BankBatch& batch, size_t index, int64_t ledger, bool same_party) {
    if (index >= batch.rows.size()) return;
    if (ledger != 0 && ledger == batch.bank) throw BankLedgerRefused();
    auto& chosen = batch.rows[index];
    chosen.ledger = ledger;
    chosen.how = "chosen";
    chosen.vtype = voucher_type_for(books, ledger, chosen.amount);
    if (!same_party) return;
    const std::string key = party_key(chosen.narration);
    // Rows whose narration gives no party key are never spread to, or every such row would take
    // this ledger.
    if (key.empty()) return;
    for (size_t i = 0; i < batch.rows.size(); ++i) {
        auto& r = batch.rows[i];
        if (i == index || party_key(r.narration) != key) continue;
        r.ledger = ledger;
        r.how = "same party";
        r.vtype = voucher_type_for(books, ledger, r.amount);
    }
}

int64_t make_party_ledger(Books& books, BankBatch& batch, size_t index, const std::string& typed_name) {
    if (index >= batch.rows.size()) return 0;
    const BankRow& row = batch.rows[index];
    // An existing ledger of that name is reused. If it is the bank ledger, set_row_ledger throws
    // BankLedgerRefused, and no ledger is saved.
    std::string name = trim(typed_name.empty() ? party_name(row.narration) : typed_name);
    if (name.empty()) throw std::runtime_error("No name found in this row: type one (Alt+C)");
    if (const Ledger* l = books.ledger_by_name(name)) {
        int64_t id = l->id;
        set_row_ledger(books, batch, index, id, true);
        return id;
    }
    Ledger l = new_party(books, row, name);
    l.reg_type = "Unregistered";
    return save_new_party(books, batch, index, l);
}

int64_t make_upi_party_ledger(Books& books, BankBatch& batch, size_t index, const std::string& typed_name) {
    if (index >= batch.rows.size()) return 0;
    const BankRow& row = batch.rows[index];
    std::string name = trim(typed_name);
    std::string u = upi_id(row.narration);
    std::string key = party_key(row.narration);
    // With no UPI id in the narration, a party key longer than three characters with no space is
    // used as the id.
    if (u.empty() && key.size() > 3 && key.find(' ') == std::string::npos) u = key;
    if (name.empty()) name = party_name(row.narration);
    if (name.empty()) name = u;
    if (name.empty()) throw std::runtime_error("Type a name for the ledger");
    if (const Ledger* l = books.ledger_by_name(name)) {
        int64_t id = l->id;
        // Checked before the UPI id is added: the bank ledger must not collect a party's id.
        if (id == batch.bank) throw BankLedgerRefused();
        add_upi_id(books, id, u);
        set_row_ledger(books, batch, index, id, true);
        return id;
    }
    Ledger l = new_party(books, row, name);
    l.upi = u;
    // A new party with a UPI id is saved as "Consumer", and one without as "Unregistered". The
    // first mobile number in the narration becomes its phone.
    l.reg_type = u.empty() ? "Unregistered" : "Consumer";
    auto phones = mobile_numbers(row.narration);
    if (!phones.empty()) l.phone = phones.front();
    return save_new_party(books, batch, index, l);
}

// Works only on rows to be saved that have no ledger yet (an empty how) and whose narration gives
// a UPI id or a name. Only ledgers newly created are counted, by the growth of books.ledgers;
// reusing a ledger by name adds nothing.
int make_party_ledgers(Books& books, BankBatch& batch) {
    int made = 0;
    for (size_t i = 0; i < batch.rows.size(); ++i) {
        const auto& r = batch.rows[i];
        if (!r.save || !r.how.empty()) continue;
        if (upi_id(r.narration).empty() && party_name(r.narration).empty()) continue;
        size_t before = books.ledgers.size();
        try {
            make_upi_party_ledger(books, batch, i, "");
        } catch (const BankLedgerRefused&) {
            continue;  // the party's name is the bank ledger's: the row keeps what it had
        }
        if (books.ledgers.size() > before) ++made;
    }
    return made;
}

// The rules already stored are merged with this batch's choices. A key seen again takes the newer
// ledger name, and keys of three characters or fewer are never learned.
void save_bank_rules(Books& books, const BankBatch& batch) {
    std::map<std::string, std::string> rules;
    for (const auto& [key, name] : load_bank_rules(books)) rules.emplace(key, name);
    for (const auto& r : batch.rows) {
        if (!r.save || (r.how != "chosen" && r.how != "same party")) continue;
        // A choice of the bank ledger itself is never learned: it would post bank to bank.
        const Ledger* l = books.ledger_by_id(r.ledger);
        if (!l || l->id == batch.bank) continue;
        std::string key = party_key(r.narration);
        if (key.size() > 3) rules[key] = l->name;
        std::string u = upi_id(r.narration);
        // A UPI id is added to the chosen ledger only when it is a party under Sundry Debtors or
        // Sundry Creditors.
        if (!u.empty() && (books.ledger_within(l->id, "Sundry Debtors") || books.ledger_within(l->id, "Sundry Creditors")))
            add_upi_id(books, l->id, u);
    }
    std::string text;
    for (const auto& [key, name] : rules) text += key + "\t" + name + "\n";
    if (text.size() > kRulesLimit) {
        // Keep whole rules only: a rule whose key was cut would match some other party.
        size_t cut = text.size() - kRulesLimit;
        if (text[cut - 1] != '\n') {
            size_t next = text.find('\n', cut);
            cut = next == std::string::npos ? text.size() : next + 1;
        }
        text.erase(0, cut);
    }
    books.set_meta("bank_rules", text);
}

std::vector<Voucher> post_statement(Books& books, const BankBatch& batch) {
    // A voucher type is found by its name, else as the first active type whose base is that name,
    // else 0.
    auto type_for = [&](const char* name) -> int64_t {
        if (const VoucherType* t = books.vtype_by_name(name)) return t->id;
        for (const auto& t : books.vtypes)
            if (t.active && t.base == name) return t.id;
        return 0;
    };
    const int64_t receipt = type_for("Receipt"), payment = type_for("Payment"), contra = type_for("Contra");
    std::vector<Voucher> out;
    // A bank id that no longer names a ledger stops the whole posting, so no voucher is made
    // without its bank side.
    if (batch.bank != 0 && !books.ledger_by_id(batch.bank)) {
        const std::string name = master_name_as_read(books, MasterKind::ledger, batch.bank);
        throw std::runtime_error(name.empty() ? "The bank ledger was deleted after the statement was read - nothing was saved"
                                              : "The bank ledger '" + name +
                                                    "' was deleted in another window after the statement was read - "
                                                    "nothing was saved");
    }
    for (const auto& r : batch.rows) {
        if (!r.save) continue;
        // The label shows the amount without its sign, so both directions read alike in the errors
        // below.
        const std::string row = "Row of " + date_text(r.date) + " (" +
                                money_text(r.amount < 0 ? -r.amount : r.amount, true) + ")";
        // A row on the bank ledger itself would be "Dr bank / Cr bank": it has no ledger.
        if (r.ledger == 0 || r.ledger == batch.bank) throw std::runtime_error(row + " has no ledger");
        // Deleted (in another window) after it was chosen: the row is never saved to nothing.
        if (!books.ledger_by_id(r.ledger)) {
            const std::string name = master_name_as_read(books, MasterKind::ledger, r.ledger);
            throw std::runtime_error(row + (name.empty() ? std::string(": its ledger was deleted after it was chosen")
                                                         : ": ledger '" + name + "' was deleted in another window") +
                                     " - Enter on the row chooses another");
        }
        Voucher v;
        // Any type other than "Contra" or "Receipt", including an empty one, posts as a Payment.
        v.vtype = r.vtype == "Contra" ? contra : r.vtype == "Receipt" ? receipt : payment;
        v.date = r.date;
        v.ref_no = r.reference;
        v.party = r.ledger;
        v.narration = r.narration;
        LedgerEntry bank_entry, other;
        bank_entry.ledger = batch.bank;
        bank_entry.amount = r.amount;
        other.ledger = r.ledger;
        other.amount = -r.amount;
        // Both entries carry the row's amount with opposite signs, so they always sum to zero. For
        // example, an amount of 500 gives bank +500 first, then the other ledger −500. An amount
        // of −500 gives the other ledger +500 first, then bank −500.
        if (r.amount > 0) {
            v.entries = {bank_entry, other};
        } else {
            v.entries = {other, bank_entry};
        }
        out.push_back(std::move(v));
    }
    return out;
}

// The voucher type is worked out again for each row whose ledger still exists. A row with no
// ledger, or a deleted one, is left as it was. The indexes of the rows whose type changed are
// returned in row order.
std::vector<size_t> retype_rows(const Books& books, BankBatch& batch) {
    std::vector<size_t> changed;
    for (size_t i = 0; i < batch.rows.size(); ++i) {
        BankRow& r = batch.rows[i];
        if (r.ledger == 0 || !books.ledger_by_id(r.ledger)) continue;
        const std::string now = voucher_type_for(books, r.ledger, r.amount);
        if (now == r.vtype) continue;
        r.vtype = now;
        changed.push_back(i);
    }
    return changed;
}

// Among bank and OD ledgers, the first whose account number and name hold the statement account's
// last four digits wins at once. Otherwise the first whose name holds the opening eight characters
// of the folded bank name is used, and failing that the first ledger under Bank Accounts.
int64_t find_bank_ledger(Books& books, const BankStatement& statement) {
    const std::string d_all = digits_of(statement.account);
    const std::string bank_key = name_key(statement.bank).substr(0, 8);
    int64_t candidate = 0;
    for (const auto& l : books.ledgers) {
        if (!books.ledger_within(l.id, "Bank Accounts") && !books.ledger_within(l.id, "Bank OD A/c")) continue;
        std::string d = digits_of(l.bank_acno + " " + l.name);
        // Both digit strings need at least four digits, so a short or missing account number never
        // matches by digits.
        if (d_all.size() > 3 && d.size() > 3 && d.find(d_all.substr(d_all.size() - 4)) != std::string::npos)
            return l.id;
        if (!candidate && !statement.bank.empty() && name_key(l.name).find(bank_key) != std::string::npos)
            candidate = l.id;
    }
    if (candidate) return candidate;
    return first_ledger_under(books, "Bank Accounts");
}
