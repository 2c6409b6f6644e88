/*
 * Reads parties and kinds from bank narrations. Two regexes pick apart UPI and IMPS/NEFT/RTGS
 * narrations, and both run on text cut by regex_input. party_key builds a matching key from those
 * patterns, then from a UPI-like token, a mobile number or leading words, and caches the result
 * per thread; upi_id reads that key. party_name gives a display name, classify_narration a kind
 * such as emi, charges or upi, and append_narration_piece joins text pieces into one narration.
 */
#include "bank/narration.h"

#include <cctype>
#include <regex>
#include <set>
#include <unordered_map>
#include <vector>

#include "bank/bounded_regex.h"
#include "bank/statement_values.h"
#include "core/text_fold.h"
#include "core/number_text.h"

namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }


// A word in this list never becomes part of a party name. It is compared after lower-casing.
const std::set<std::string>& name_stopwords() {
    static const std::set<std::string> words = {
        "upi", "neft", "imps", "rtgs", "by", "to", "transfer", "trf", "tfr", "cr", "dr", "dep", "wdl",
        "inb", "p2a", "p2m", "mob", "payment", "from", "ph", "paid", "via", "sent", "using", "the",
        "bank", "ltd", "limited", "pvt", "ref", "no", "utr", "ach", "nach", "ecs", "debit", "credit",
        "ezy", "pay", "phone", "ybl", "axl", "ibl", "okaxis", "oksbi", "okicici", "okhdfcbank", "paytm",
        "navi", "pos", "mespos", "set", "self", "cash", "at", "atm", "chq", "of", "india", "state",
        "baroda", "punjab", "national", "hdfc", "icici", "axis", "kotak", "sbi", "upi/dr", "upi/cr",
        "deposit", "withdrawal", "charges", "chg", "for", "and", "paym", "payme", "paymen", "pa",
        "withinbank", "within", "bill", "cmp", "mandate", "na", "nyes", "airp", "yesb", "utib", "sbin",
        "barb", "rmgb", "indb", "cnrb", "pymt", "rev", "reversal"};
    return words;
}

// This smaller list is used only by the word fallback of the party key. Words shorter than three
// letters are dropped there anyway.
const std::set<std::string>& key_stopwords() {
    static const std::set<std::string> words = {
        "upi", "neft", "imps", "rtgs", "by", "to", "transfer", "trf", "tfr", "cr", "dr", "dep", "wdl", "inb",
        "p2a", "p2m", "mob", "payment", "from", "ph", "paid", "via", "sent", "using", "the", "and", "of",
        "for", "bank", "ltd", "limited", "pvt", "ref", "no", "utr", "ach", "nach", "ecs", "debit", "credit",
        "ezy"};
    return words;
}

// The groups are name, four-letter bank code and account. "UPI/DR/123456/SHOP/ABCD/shop@xyz" gives
// name "SHOP", bank "ABCD" and account "shop".
const std::regex& upi_pattern() {
    static const std::regex re("UPI/(?:CR|DR)/\\d+/([^/]+)/([A-Za-z]{4})/([^/]+)",
                               std::regex::ECMAScript | std::regex::icase);
    return re;
}
// "NEFT/REF1/ABCD-XX1234-SHOP" gives bank "ABCD", visible digits "1234" and name "SHOP".
const std::regex& imps_pattern() {
    static const std::regex re("(?:IMPS|NEFT|RTGS)/\\w+/([A-Za-z]{2,6})-X+(\\d{2,6})-([^/]+)",
                               std::regex::ECMAScript | std::regex::icase);
    return re;
}

std::string title_case(const std::string& text) {
    std::string out = text;
    bool up = true;
    for (auto& c : out) {
        c = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(c))
                                 : std::tolower(static_cast<unsigned char>(c)));
        up = c == ' ' || c == '.';
    }
    return out;
}

// Rule 3 of the party key: a UPI-id-like token (user@domain) in the lower-cased narration.
std::string upi_like_key(const std::string& low) {
    // Every '@' is tried in turn. The user part runs back over letters, digits, '-', '.' and '_',
    // and the domain is the letters that follow. "paid abc-shop@upi" gives "shop@upi", because a
    // dash tail of three or more letters replaces the user.
    for (size_t at = low.find('@'); at != std::string::npos; at = low.find('@', at + 1)) {
        size_t start = at;
        while (start > 0) {
            char c = low[start - 1];
            if (is_letter(c) || is_digit(c) || c == '-' || c == '.' || c == '_')
                --start;
            else
                break;
        }
        size_t end = at + 1;
        while (end < low.size() && is_letter(low[end])) ++end;
        std::string user = low.substr(start, at - start);
        std::string domain = low.substr(at + 1, end - at - 1);
        // The user needs more than two characters, and the domain needs at least two letters.
        if (user.size() <= 2 || domain.size() + 1 <= 2) continue;
        size_t dash = user.rfind('-');
        if (dash != std::string::npos) {
            std::string tail = user.substr(dash + 1);
            if (tail.size() >= 3) {
                user = tail;
            } else if (dash > 0) {
                size_t earlier = user.rfind('-', dash - 1);
                if (earlier != std::string::npos) user = user.substr(earlier + 1);
            }
        }
        size_t lead = user.find_first_not_of('-');
        user = lead == std::string::npos ? "" : user.substr(lead);
        // After leading dashes are dropped, a user of two characters or fewer sends the search on
        // to the next '@'.
        if (user.size() > 2) return user + "@" + domain;
    }
    return "";
}

// Empty words from repeated separators are dropped.
std::vector<std::string> split_words(const std::string& piece) {
    std::vector<std::string> words;
    std::string word;
    for (char c : piece) {
        if (c == ' ' || c == '.') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// A name word has at least two characters, made only of letters, '&' and '\'', and it is not a
// name stopword.
bool good_name_word(const std::string& word) {
    if (word.size() < 2) return false;
    for (char c : word)
        if (!is_letter(c) && c != '&' && c != '\'') return false;
    return !name_stopwords().count(lower(word));
}

}  // namespace

// The match is case-sensitive, so callers pass upper-cased text with upper-case parts.
bool contains_any(const std::string& text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (text.find(p) != std::string::npos) return true;
    return false;
}

bool contains_part(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void append_narration_piece(std::string& text, std::string& previous, const std::string& piece) {
    if (piece.empty()) return;
    auto joining = [](char c) { return c == '*' || c == '-' || c == '/' || c == '@' || c == '_'; };
    // No space is put in when the text ends with a joining mark, when the piece starts with one,
    // or when the previous piece was a single token of twelve or more characters.
    if (text.empty() || joining(text.back()) || joining(piece.front()) ||
        (previous.find(' ') == std::string::npos && previous.size() >= 12))
        text += piece;
    else
        text += " " + piece;
    previous = piece;
}

bool parse_upi_narration(const std::string& narration, NarrationParts& parts) {
    std::smatch m;
    std::string text = regex_input(narration);
    if (!bounded_search(text, m, upi_pattern())) return false;
    parts.name = trim(m[1].str());
    parts.bank = m[2].str();
    // The account is lowered, and any '@domain' is cut off.
    std::string account = lower(trim(m[3].str()));
    size_t at = account.find('@');
    parts.account = at == std::string::npos ? account : account.substr(0, at);
    return true;
}

bool parse_imps_narration(const std::string& narration, NarrationParts& parts) {
    std::smatch m;
    std::string text = regex_input(narration);
    if (!bounded_search(text, m, imps_pattern())) return false;
    parts.bank = m[1].str();
    parts.account = "xx" + m[2].str();
    parts.name = trim(m[3].str());
    return true;
}

namespace {

std::string read_party_key(const std::string& narration) {
    NarrationParts parts;
    // A UPI account under four characters is not used as a key.
    if (parse_upi_narration(narration, parts) && parts.account.size() >= 4) return parts.account;
    // parts is reset because a successful UPI parse with a short account has already filled it.
    parts = {};
    if (parse_imps_narration(narration, parts)) return lower(parts.name) + " " + parts.account;
    std::string low = lower(narration);
    std::string key = upi_like_key(low);
    if (!key.empty()) return key;
    auto mobiles = mobile_numbers(narration);
    if (!mobiles.empty()) return mobiles.front();
    std::string out;
    int taken = 0;
    size_t i = 0;
    // The fallback takes the first three words of three or more letters that are not stopwords.
    // "NEFT PAYMENT FROM ALPHA TRADERS" gives "alpha traders".
    while (i < low.size() && taken < 3) {
        if (!is_letter(low[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < low.size() && is_letter(low[j])) ++j;
        std::string word = low.substr(i, j - i);
        if (word.size() >= 3 && !key_stopwords().count(word)) {
            if (!out.empty()) out += ' ';
            out += word;
            ++taken;
        }
        i = j;
    }
    return out;
}

}  // namespace

std::string party_key(const std::string& narration) {
    // Same-party matching compares every row's key with every other row's, and each reading
    // runs several regexes: a narration's key is read once and remembered (bounded).
    thread_local std::unordered_map<std::string, std::string> known;
    if (auto it = known.find(narration); it != known.end()) return it->second;
    std::string key = read_party_key(narration);
    // At 20000 entries the whole cache is emptied rather than trimmed, which keeps memory bounded.
    if (known.size() >= 20000) known.clear();
    known.emplace(narration, key);
    return key;
}

std::string upi_id(const std::string& narration) {
    std::string key = party_key(narration);
    // The key is returned only when it contains '@'. A bare UPI account or a mobile number gives
    // "".
    return key.find('@') != std::string::npos ? key : "";
}

std::string party_name(const std::string& narration) {
    std::string low = lower(narration);
    // ATM and interest narrations never yield a party name.
    if (low.rfind("atm", 0) == 0 || contains_part(low, "atm cash") || contains_part(low, "interest") || contains_part(low, "int.pd")) return "";
    NarrationParts parts;
    if (parse_upi_narration(narration, parts) || parse_imps_narration(narration, parts))
        return has_letters(parts.name, 1) ? title_case(parts.name) : "";
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : narration) {
        // The narration is split at these separators, and each piece is tried in order.
        // "NEFT-ALPHA TRADERS-REF" gives "Alpha Traders" from the second piece, because "NEFT" has
        // only a stopword.
        if (c == '*' || c == '-' || c == '/' || c == ':' || c == ';' || c == '@' || c == '|') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(piece);
    for (const auto& raw : pieces) {
        std::string p = trim(raw);
        if (p.size() < 4 || p.size() > 160) continue;
        std::vector<std::string> run;
        for (const auto& word : split_words(p)) {
            // Leading bad words are skipped, and the run ends at the first bad word after a good
            // one.
            if (good_name_word(word))
                run.push_back(word);
            else if (!run.empty())
                break;
        }
        size_t letters = 0;
        for (const auto& w : run) letters += w.size();
        // A run is used only with one to five words holding four or more letters in all.
        if (run.empty() || run.size() > 5 || letters < 4) continue;
        std::string name;
        for (const auto& w : run) {
            std::string word = lower(w);
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
            if (!name.empty()) name += ' ';
            name += word;
        }
        if (name.size() > 3) return name;
    }
    return "";
}

bool is_upi_text(const std::string& narration) {
    std::string up = upper(narration);
    return contains_part(up, "UPI") || contains_part(up, "@") || contains_part(up, "BHIM");
}

std::string classify_narration(const BankRow& row) {
    std::string u = upper(row.narration);
    // A zero amount goes to the money-in branch.
    if (row.amount < 0) {
        // EMI words are checked before charges, so "LOAN CHARGES" on money out reads as emi.
        if (contains_any(u, {" EMI", "EMI ", "/EMI", "EMI/", "LOAN", "LN REPAY", "NACH", "ACH D", "ACH/", "ECS",
                        "BAJAJ FIN", "FINANCE", "FINSERV", "HOME FIN", "AUTO DEBIT"}))
            return "emi";
        if (contains_any(u, {"CHG", "CHARGE", "SMS ALERT", "ALRT", "COMMISSION", " FEE", "FEES", "AMC", "MIN BAL",
                        "MINBAL", "NON MAINT", "DEBIT CARD", "DCARD", "ANNUAL", "CHQ BOOK", "CHEQUE BOOK",
                        "GST ON", "IGST ON", "SERVICE TAX", "PENAL", "RETURN CHG", "INSUFF"}))
            return "charges";
    } else {
        // Loan words come before interest words, so "LOAN A/C INTEREST" on money in reads as loan.
        if (contains_any(u, {"LOAN DISB", "DISBURS", "LOAN CR", "LOAN A/C", "LN DISB"})) return "loan";
        if (contains_any(u, {"INT.PD", "INT PD", "INTEREST", "SB INT", "INT CR", "INT.CR"})) return "interest";
    }
    // The cash and UPI checks apply in both directions, after the direction-specific kinds.
    if (contains_any(u, {"ATM WDL", "ATW/", "NWD/", "CASH DEP", "BY CASH", "CASH WDL", "CAM/", "SELF"})) return "cash";
    if (contains_part(u, "CASH") && contains_any(u, {"ATM", "WDL", "WITHDRAW", "DEP"})) return "cash";
    // Any '@' or the word "UPI" or "BHIM" anywhere in the narration marks the row as upi.
    if (is_upi_text(row.narration)) return "upi";
    return "";
}
