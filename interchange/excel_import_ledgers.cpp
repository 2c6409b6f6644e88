// Planning the rows of a ledger sheet: group by name, alias, plural or synonym, bill-wise,
// credit period, address, state, contacts, PAN, registration type, GSTIN and opening balance.
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "core/books.h"
#include "core/contact_clean.h"
#include "core/gstin.h"
#include "core/number_text.h"
#include "core/indian_states.h"
#include "core/text_fold.h"
#include "core/xlsx_reader.h"
#include "interchange/excel_import_plan.h"

namespace import_xl {

namespace {

// A credit period is whole days; a figure beyond a few lifetimes is a typing slip, not terms.
constexpr double kMaxCreditDays = 99999;

// Drops only the plain space character, so "ABCDE 1234 F" reads as "ABCDE1234F". A tab or any
// other blank stays in and fails the shape or length checks that follow.
std::string without_spaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }

// Checks the layout only. Places 0 to 4 and 9 must be capitals A to Z and places 5 to 8 digits, so
// "ABCDE1234F" passes, while "abcde1234f" fails unless it is upper-cased first, as the caller
// does.
bool pan_shape(const std::string& pan) {
    if (pan.size() != 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool letter_place = i < 5 || i == 9;
        if (letter_place ? !is_upper_letter(pan[i]) : !is_digit(pan[i])) return false;
    }
    return true;
}

// Tries one reading after another and returns the first group found: the key itself, the key plus
// "s", the key less a trailing "s", the key plus "accounts", a synonym's group, and last the
// earliest group in the books' order whose key begins with it.
const Group* find_group(const Books& books, const std::string& key) {
    if (const Group* g = group_by_key(books, key)) return g;
    if (const Group* g = group_by_key(books, key + "s")) return g;
    if (key.size() > 3 && key.back() == 's')
        if (const Group* g = group_by_key(books, key.substr(0, key.size() - 1))) return g;
    if (const Group* g = group_by_key(books, key + "accounts")) return g;
    // A synonym helps only when the books hold a group under exactly the mapped name, since that
    // lookup is by name and not by key.
    for (const auto& [word, group] : group_synonyms())
        if (key == word)
            if (const Group* g = books.group_by_name(group)) return g;
    // The prefix search needs more than three characters, so a very short key never matches a
    // group by its first letters. When several groups share the prefix, the earliest in the books
    // wins.
    if (key.size() > 3)
        for (const Group& g : books.groups)
            if (name_key(g.name).starts_with(key)) return &g;
    return nullptr;
}

// An empty type is "Regular" when the row has a GSTIN and "" otherwise. "unreg" is tested before
// "reg" because "unregistered" also contains "reg" and would otherwise read as Regular. Any
// unmatched text gives "", which the caller reports as not understood.
std::string derive_reg_type(const std::string& key, bool has_gstin) {
    if (key.empty()) return has_gstin ? "Regular" : "";
    if (key.find("unreg") != std::string::npos || key == "urd" || key == "ur") return "Unregistered";
    if (key.find("consum") != std::string::npos) return "Consumer";
    if (key.find("compo") != std::string::npos) return "Composition";
    if (key.find("unknown") != std::string::npos) return "Unknown";
    if (key.find("reg") != std::string::npos || key == "normal" || key == "b2b") return "Regular";
    return "";
}

// A credit period: a number cut toward zero, or the whole number the text begins with
// ("30 days"). Only 0 to kMaxCreditDays days are taken.
void plan_credit_days(const std::string& text, PlanRow& row) {
    double days = 0;
    const auto [value, ok] = parse_number(text);
    // A figure is cut toward zero, so "45.9" gives 45, and "-3" gives -3, which the range test
    // below refuses.
    if (ok) {
        days = std::trunc(value);
    } else {
        const std::string low = lower(text);
        // Otherwise only the leading digits count, "30 days" giving 30. The loop stops once the
        // total passes the limit, so a long run of digits ends as an out-of-range figure instead
        // of growing further.
        for (size_t i = 0; i < low.size() && is_digit(low[i]) && days <= kMaxCreditDays; ++i)
            days = days * 10 + (low[i] - '0');
    }
    // The negated range sends anything outside 0 to 99999 to the error; a value that passes fits
    // int32_t.
    if (!(days >= 0 && days <= kMaxCreditDays)) {
        add_error(row, "Credit period '" + text + "' should be 0 to 99999 days");
        return;
    }
    row.ledger.credit_days = static_cast<int32_t>(days);
}

// The opening balance with its side: a side in the text or the Dr/Cr column wins; without
// one a negative figure, or one in brackets, is credit, and a positive one follows the nature
// of the ledger's group.
void plan_opening(const Books& books, const std::string& text, std::string side, PlanRow& row) {
    const std::string low = lower(text);
    // The text's own side beats the Dr/Cr column. "cr" is looked for first, so a text holding both
    // marks reads as credit.
    if (low.find("cr") != std::string::npos) {
        side = "cr";
    } else if (low.find("dr") != std::string::npos) {
        side = "dr";
    }
    // A currency word before the figure ("Rs. 5,000", "INR 5000") is no part of it: its point
    // would otherwise read as a decimal point.
    const std::string t = trim(text);
    // The walk stops at the first digit, '-' or '(', or at a point with a digit after it and no
    // letter before it. In "Rs. 5,000" the point follows "s" and is passed over, while ".50"
    // starts at its point.
    size_t start = 0;
    for (; start < t.size(); ++start) {
        const char c = t[start];
        if (is_digit(c) || c == '-' || c == '(') break;
        const bool after_word = start > 0 && std::isalpha(static_cast<unsigned char>(t[start - 1]));
        if (c == '.' && !after_word && start + 1 < t.size() && is_digit(t[start + 1])) break;
    }
    // Only digits, '-' and '.' are kept from the start on, so commas, brackets and a trailing "Cr"
    // fall away: "5,000.50 Cr" becomes "5000.50".
    std::string kept;
    for (size_t i = start; i < t.size(); ++i)
        if (is_digit(t[i]) || t[i] == '-' || t[i] == '.') kept += t[i];
    auto [value, ok] = parse_paise(kept);
    if (!ok) {
        add_error(row, "Opening balance '" + text + "' is not a number");
        return;
    }
    // Accounts write a credit figure in brackets: "(5000)" is -5000, not 5000.
    const size_t open = t.find('('), close = t.rfind(')');
    // Only a positive figure is negated, so "(-5000)" stays negative instead of flipping back.
    if (open != std::string::npos && close != std::string::npos && open < close && value > 0) value = -value;
    // w is the size without sign. INT64_MIN has no positive counterpart, so it is held at
    // INT64_MAX instead of overflowing.
    const int64_t w = value < 0 ? (value == INT64_MIN ? INT64_MAX : -value) : value;
    // With a side known, the figure's own sign is dropped: "-5000" with "Dr" in the Dr/Cr column
    // is stored as a positive debit.
    if (!side.empty()) {
        row.ledger.opening = side[0] == 'c' ? -w : w;
        return;
    }
    if (value < 0) {
        row.ledger.opening = -w;
    } else if (value > 0) {
        char nature = 'A';
        if (row.ledger.grp != 0) {
            const Group* primary = books.group_by_id(books.primary_group(row.ledger.grp));
            if (primary) nature = primary->nature;
        }
        // Debit is stored positive and credit negative. A positive figure under a primary group of
        // nature 'L' or 'I' turns negative; with no group, or no primary group found, 'A' keeps it
        // a debit.
        row.ledger.opening = nature == 'L' || nature == 'I' ? -w : w;
    } else {
        row.ledger.opening = 0;
    }
}

void plan_gstin(const std::string& gstin, PlanRow& row) {
    Ledger& l = row.ledger;
    // This runs after the registration type is set. A Consumer or Unregistered party has the
    // sheet's GSTIN left out with a note, not an error, and keeps any GSTIN the ledger already
    // had.
    if (l.reg_type == "Consumer" || l.reg_type == "Unregistered") {
        add_note(row, "GSTIN left out (" + l.reg_type + ")");
        return;
    }
    // The length is tested before the check digit, so a short or long entry gets its own message.
    if (gstin.size() != 15) {
        add_error(row, "GSTIN '" + gstin + "' should have 15 characters");
        return;
    }
    if (!gstin_valid(gstin)) {
        add_error(row, "GSTIN '" + gstin + "' is wrong (check digit does not match)");
        return;
    }
    l.gstin = gstin;
    // Places 2 to 11 of the GSTIN become the PAN only when none is set. A PAN from the sheet, read
    // earlier, or from the existing ledger stays.
    if (l.pan.empty()) l.pan = gstin.substr(2, 10);
}

// The party's state from its State cell and the GSTIN it keeps: the GSTIN's state when it names
// one (said when the cell named another), else the state the cell names; a cell that names no
// Indian state, with no GSTIN to decide, makes the row an error naming the cell.
void plan_state(const std::vector<std::string>& cells, const ColumnMap& map, PlanRow& row) {
    Ledger& l = row.ledger;
    std::string given;
    std::string cell;
    // Only the first non-blank State column is used. Its address, letters for the 0-based column
    // plus 1 followed by the sheet row number, goes into the error message.
    if (auto it = map.fields.find("state"); it != map.fields.end())
        for (int32_t c : it->second)
            if (c >= 0 && static_cast<size_t>(c) < cells.size() && !trim(cells[static_cast<size_t>(c)]).empty()) {
                given = trim(cells[static_cast<size_t>(c)]);
                cell = xlsx_column_letters(static_cast<size_t>(c) + 1) + std::to_string(row.row);
                break;
            }
    const std::string named = state_name(given);
    // named is what the cell alone gives and kept what party_state settles on with the GSTIN. When
    // they differ, the GSTIN has overruled the cell.
    const std::string kept = party_state(given, l.gstin);
    if (!kept.empty()) {
        if (!given.empty() && kept != named)
            add_note(row, "GSTIN is of " + kept + ", state '" + given + "' taken as " + kept);
        l.state = kept;
    } else if (!given.empty()) {
        add_error(row, "State in " + cell + ": '" + given + "' is not an Indian state");
        l.state = given;  // shown as read; an error row is never saved
    }
}

// Starts from a copy of any existing ledger of the same name, so a blank cell keeps its current
// value and each field below is written only when its cell has text. The result tells plan_rows
// whether the row alters or creates.
bool plan_ledger_row(const Books& books, const std::vector<std::string>& cells, const ColumnMap& map, PlanRow& row) {
    auto field = [&](const char* key) { return field_text(cells, map, key); };
    const Ledger* existing = books.ledger_by_name(row.name);
    if (existing) {
        row.ledger = *existing;
    } else {
        row.ledger.name = row.name;
    }
    Ledger& l = row.ledger;

    if (const std::string alias = field("alias"); !alias.empty()) l.alias = alias;

    const std::string group = field("group");
    if (!group.empty()) {
        const std::string key = name_key(group);
        // A group text whose key folds to nothing is reported as not found without a search.
        const Group* g = key.empty() ? nullptr : find_group(books, key);
        if (!g) {
            add_error(row, "Group '" + group + "' not found");
        } else if (!(existing && existing->reserved)) {
            l.grp = g->id;
        }
    } else if (!existing) {
        // A blank group is an error only for a new ledger; an existing one keeps its group.
        add_error(row, "Group is blank");
    }

    if (const std::string bill = field("billwise"); !bill.empty()) {
        const std::string key = name_key(bill);
        // Any other non-empty text, "no" or "maybe" alike, turns bill-wise off.
        l.billwise = key == "yes" || key == "y" || key == "true" || key == "1" || key == "applicable";
    }

    if (const std::string days = field("credit_days"); !days.empty()) plan_credit_days(days, row);

    std::string address = field("address");
    const std::string pin = field("pin");
    // A PIN follows the address after " - ", so "X" and "123456" give "X - 123456". A PIN alone
    // becomes the address.
    if (!pin.empty()) address = address.empty() ? pin : address + " - " + pin;
    if (!address.empty()) l.address = address;

    if (const std::string phone = field("phone"); !phone.empty()) {
        try {
            // When clean_phones throws, its message becomes the row's error and the ledger's phone
            // stays as it was.
            l.phone = clean_phones(phone);
        } catch (const std::exception& e) {
            add_error(row, e.what());
        }
    }
    if (const std::string email = field("email"); !email.empty()) {
        try {
            l.email = clean_emails(email);
        } catch (const std::exception& e) {
            add_error(row, e.what());
        }
    }

    if (const std::string pan_text = field("pan"); !pan_text.empty()) {
        const std::string pan = upper(without_spaces(pan_text));
        if (!pan.empty()) {
            if (pan_shape(pan)) {
                l.pan = pan;
            } else {
                add_error(row, "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
            }
        }
    }

    // The order matters. The PAN comes before the GSTIN so the sheet's PAN is not replaced, the
    // type before plan_gstin, which tests it, the GSTIN before plan_state, which uses it, and the
    // group before the opening balance, whose side may follow the group's nature.
    const std::string gstin = upper(without_spaces(field("gstin")));
    const std::string regtype = field("regtype");
    // A blank type cell with a GSTIN derives "Regular", which replaces the existing ledger's type.
    const std::string reg = derive_reg_type(name_key(regtype), !gstin.empty());
    if (!regtype.empty() && reg.empty()) add_note(row, "registration type '" + regtype + "' not understood");
    if (!reg.empty()) l.reg_type = reg;
    if (!gstin.empty()) plan_gstin(gstin, row);
    plan_state(cells, map, row);

    const std::string opening = field("opening");
    // The Dr/Cr cell is lowered so plan_opening can tell credit by its first letter 'c'.
    if (!opening.empty()) plan_opening(books, opening, lower(field("drcr")), row);

    if (const std::string acno = field("acno"); !acno.empty()) l.bank_acno = acno;
    if (const std::string ifsc = field("ifsc"); !ifsc.empty()) l.ifsc = upper(ifsc);
    return existing != nullptr;
}

}  // namespace

const Group* group_by_key(const Books& books, const std::string& key) {
    for (const Group& g : books.groups)
        if (name_key(g.name) == key || (!g.alias.empty() && name_key(g.alias) == key)) return &g;
    return nullptr;
}

// Built once on first call. Each left word is compared whole with a name_key key, and each right
// name is looked up as an exact group name.
const std::vector<std::pair<const char*, const char*>>& group_synonyms() {
    static const std::vector<std::pair<const char*, const char*>> pairs = {
        {"debtor", "Sundry Debtors"},      {"debtors", "Sundry Debtors"},       {"customer", "Sundry Debtors"},
        {"customers", "Sundry Debtors"},   {"creditor", "Sundry Creditors"},    {"creditors", "Sundry Creditors"},
        {"supplier", "Sundry Creditors"},  {"suppliers", "Sundry Creditors"},   {"vendor", "Sundry Creditors"},
        {"bank", "Bank Accounts"},         {"banks", "Bank Accounts"},          {"cash", "Cash-in-Hand"},
        {"cashinhand", "Cash-in-Hand"},    {"sale", "Sales Accounts"},          {"sales", "Sales Accounts"},
        {"purchase", "Purchase Accounts"}, {"purchases", "Purchase Accounts"},  {"expense", "Indirect Expenses"},
        {"expenses", "Indirect Expenses"}, {"income", "Indirect Incomes"},      {"tax", "Duties & Taxes"},
        {"taxes", "Duties & Taxes"},       {"dutiestaxes", "Duties & Taxes"},   {"dutiesandtaxes", "Duties & Taxes"},
        {"gst", "Duties & Taxes"},         {"capital", "Capital Account"},      {"loan", "Loans (Liability)"},
        {"loans", "Loans (Liability)"},    {"fixedasset", "Fixed Assets"},      {"od", "Bank OD A/c"},
        {"bankod", "Bank OD A/c"},         {"provision", "Provisions"},
    };
    return pairs;
}

// The books are captured by reference for the row check, which runs only inside plan_rows.
Plan plan_ledgers(const Books& books, const SheetRows& rows, const std::vector<XlsxCellRef>& uncalculated) {
    return plan_rows(
        rows, "ledgers", ledger_rules(),
        [&books](const std::vector<std::string>& cells, const ColumnMap& map, PlanRow& row) {
            return plan_ledger_row(books, cells, map, row);
        },
        uncalculated);
}

}  // namespace import_xl
