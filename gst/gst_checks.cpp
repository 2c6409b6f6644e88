#include "gst/gst_checks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/dates.h"
#include "core/gstin.h"
#include "core/hsn_list.h"
#include "core/original_invoice.h"
#include "core/text_fold.h"
#include "gst/period_vouchers.h"

namespace {

// What the checks of one voucher find that needs no other voucher: worked out where the voucher
// is read (on the reading threads for all but the notes), then taken in order by CheckRun.
struct Checked {
    GstProblem about;  // the voucher's own fields, which each of its findings carries
    struct HsnDoubt {
        int64_t item;
        std::string text, hint;
    };
    std::vector<HsnDoubt> hsn;              // its items whose HSN/SAC fails, in line order
    std::vector<GstProblem> before, after;  // its findings before and after the repeated number's
    bool number_checked = false;            // its number is given, and checked for repeats
};

// One voucher's checks, into c.
class VoucherCheck {
public:
    VoucherCheck(Books& books, const Voucher& voucher, const std::string& base, Checked& c)
        : books(books), v(voucher), c(c) {
        const VoucherType* type = books.vtype_by_id(voucher.vtype);
        c.hsn.clear();
        c.before.clear();
        c.after.clear();
        c.number_checked = false;
        c.about = GstProblem{};
        c.about.voucher = voucher.id;
        c.about.date = voucher.date;
        c.about.vtype = type ? type->name : base;
        c.about.number = voucher.number;
        party = books.ledger_by_id(voucher.party);
        if (party) {
            c.about.party = party->id;
            c.about.party_name = party->name;
        }
        check_hsn();
        check(base);
    }

private:
    Books& books;
    const Voucher& v;
    Checked& c;
    const Ledger* party = nullptr;
    std::vector<GstProblem>* into = &c.before;

    void add(const std::string& code, const std::string& text, const std::string& hint) {
        GstProblem p = c.about;
        p.text = text;
        p.hint = hint;
        p.code = code;
        into->push_back(std::move(p));
    }

    void check_hsn() {
        for (const LedgerEntry& e : v.entries)
            for (const InvLine& line : e.inv) {
                const StockItem* item = books.item_by_id(line.item);
                if (!item || !item->gst_app) continue;
                const std::string code = trim(books.item_hsn(*item, v.date));
                const std::string message = hsn_check(code, item->kind == "Services");
                if (message.empty()) continue;
                if (code.empty())
                    c.hsn.push_back({item->id, "HSN/SAC not given for item " + item->name,
                                     "Enter: alter the stock item and give HSN/SAC"});
                else
                    c.hsn.push_back({item->id, "Item " + item->name + ": " + message,
                                     "Enter: alter the stock item and correct the HSN/SAC"});
            }
    }

    void check(const std::string& base) {
        const Voucher& voucher = v;
        const bool outward = base == "Sales" || base == "Credit Note";
        const bool composition = books.reg_type(voucher.date) == "Composition";

        if (!party) {
            add("noparty", "No party ledger", "Open the voucher and choose the party");
            return;
        }
        // Cash and other ledgers that are no trading party get no further tests.
        if (!books.ledger_within(party->id, "Sundry Debtors") && !books.ledger_within(party->id, "Sundry Creditors"))
            return;

        const std::string gstin = books.ledger_gstin(*party, voucher.date);
        const std::string reg = books.ledger_reg_type(*party, voucher.date);
        const bool registered = reg == "Regular" || reg == "Composition";
        if (!gstin.empty()) {
            if (!gstin_passes(gstin))
                add("bad_gstin", "Invalid GSTIN " + gstin + " (check digit)", "Enter: correct the GSTIN in the ledger");
        } else if (!trim(party->gstin).empty() && party->reg_type != "Unregistered" && party->reg_type != "Consumer") {
            add("gstin_dates", "The party's GSTIN (" + party->gstin + ") is not in force on this date",
                "Enter: apply the GSTIN to all dates");
        } else if (registered) {
            add("regular_nogstin", "Party is " + reg + " but has no GSTIN",
                "Enter: add the GSTIN in the ledger (or make it Unregistered / Consumer)");
        }
        if (voucher.rcm && gstin.empty() && outward)
            add("rcm_nogstin", "Reverse charge on a sale to a party without GSTIN",
                "Enter: add the party's GSTIN, or set Reverse Charge = No and charge GST");
        if (trim(party->state).empty() && reg != "Consumer")
            add("nostate", "Party's state not given (place of supply)", "Enter: give the state in the ledger");
        if (trim(voucher.number).empty())
            add("nono", "Voucher number not given", "Enter: open the voucher and give a number");
        else
            c.number_checked = true;
        into = &c.after;

        // Without its invoice a note to an unregistered buyer in another state cannot be placed
        // beside it (B2C Large or B2C Others) in GSTR-1.
        if (base == "Credit Note" && gstin.empty() && books.is_interstate(party->id) &&
            !original_invoice(books, voucher))
            add("note_noinv", "Credit note names no original invoice",
                "Enter: open the note and give the invoice's number in Reference No. (or settle its bill)");

        int64_t igst = 0, split = 0, goods = 0, untaxed = 0;
        const int32_t rate_date = gst_rate_date(books, voucher);
        for (const LedgerEntry& e : voucher.entries) {
            const Ledger* l = books.ledger_by_id(e.ledger);
            if (!l || l->id == party->id) continue;
            if (l->duty_head == "IGST") igst += std::llabs(e.amount);
            if (l->duty_head == "CGST" || l->duty_head == "SGST/UTGST" || l->duty_head == "SGST")
                split += std::llabs(e.amount);
            for (const InvLine& line : e.inv) {
                goods += line.amount;
                const StockItem* item = books.item_by_id(line.item);
                if (item && (!item->gst_app || books.item_gst_rate(*item, rate_date) == 0)) untaxed += line.amount;
            }
        }
        const bool inter = books.is_interstate(party->id);
        if (igst != 0 && !inter)
            add("igst_local", "IGST charged to a party in your own state",
                "Enter: open the voucher (or correct the party's state) - use CGST + SGST");
        else if (split != 0 && inter)
            add("cgst_inter", "CGST / SGST charged to a party in another state",
                "Enter: open the voucher (or correct the party's state) - use IGST");

        const bool taxed = igst != 0 || split != 0;
        if (outward && composition) {
            if (taxed)
                add("comp_tax", "GST charged while the company is under Composition",
                    "Enter: open the voucher and remove the tax lines");
        } else if (outward) {
            if (!voucher.rcm && goods != 0 && goods != untaxed && !taxed)
                add("notax", "No GST charged on this sale",
                    "Enter: check the items' GST rate / tax ledgers (or mark exempt)");
        } else if (!registered && taxed && !voucher.rcm) {
            add("itc_unreg", "Tax claimed on a purchase from an unregistered supplier",
                "Enter: set Reverse Charge = Yes, or remove the tax lines");
        }
    }
};

// How many times each text was met, for the hundreds of thousands of numbers of a year: each
// text kept once in one buffer after its count and size, and a small table of slots (part of its
// hash, and where it is kept), so that a number met for the first time costs one look into the
// table instead of a node and a text of its own.
class TextCounts {
public:
    // The count of `text` with this meeting.
    int meet(std::string_view text) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        const uint64_t hash = std::hash<std::string_view>{}(text);
        const auto mark = static_cast<uint32_t>(hash >> 32);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            if (slot.kept == kEmpty) {
                slot = {mark, static_cast<uint32_t>(kept_.size())};
                Head head{1, static_cast<uint32_t>(text.size())};
                kept_.append(reinterpret_cast<const char*>(&head), sizeof head).append(text);
                ++used_;
                return 1;
            }
            if (slot.mark != mark) continue;
            Head head;
            std::memcpy(&head, kept_.data() + slot.kept, sizeof head);
            if (std::string_view(kept_).substr(slot.kept + sizeof head, head.size) != text) continue;
            ++head.count;
            std::memcpy(kept_.data() + slot.kept, &head, sizeof head);
            return head.count;
        }
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint32_t mark = 0;        // the hash's high half
        uint32_t kept = kEmpty;   // where its text's head is kept
    };
    struct Head {
        uint32_t count, size;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(1u << 12);
    size_t used_ = 0;
    std::string kept_;

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.kept == kEmpty) continue;
            Head head;
            std::memcpy(&head, kept_.data() + slot.kept, sizeof head);
            const uint64_t hash =
                std::hash<std::string_view>{}(std::string_view(kept_).substr(slot.kept + sizeof head, head.size));
            size_t at = hash & (slots_.size() - 1);
            while (slots_[at].kept != kEmpty) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }
};

// What one run of the checks carries from voucher to voucher: each item's HSN/SAC is reported
// once, on its first voucher, and each repeated number once, on its second voucher.
struct CheckRun {
    std::vector<GstProblem> found;
    std::unordered_set<int64_t> reported_items;
    TextCounts numbers;  // type name "|" number -> vouchers met
    std::string key;     // the text looked up, kept for its room

    void take(Checked& c) {
        for (Checked::HsnDoubt& d : c.hsn) {
            if (!reported_items.insert(d.item).second) continue;
            GstProblem p = c.about;
            p.item = d.item;
            p.text = std::move(d.text);
            p.hint = std::move(d.hint);
            p.code = "nohsn";
            found.push_back(std::move(p));
        }
        for (GstProblem& p : c.before) found.push_back(std::move(p));
        if (c.number_checked) {
            key.assign(c.about.vtype).append("|").append(c.about.number);
            if (numbers.meet(key) == 2) {
                GstProblem p = c.about;
                p.text = "Duplicate voucher number " + p.number;
                p.hint = "Enter: open the voucher and change the number";
                p.code = "dupno";
                found.push_back(std::move(p));
            }
        }
        for (GstProblem& p : c.after) found.push_back(std::move(p));
    }
};

}  // namespace

bool gstin_passes(const std::string& gstin) { return gstin_valid(upper(gstin)); }

std::vector<GstProblem> gst_problems(Books& books, int32_t from, int32_t to) {
    CheckRun run;
    // Only a note's checks read the file (the invoice it names), and the notes are read in turn;
    // the other vouchers are checked on the reading threads.
    for (const std::string base : {"Sales", "Credit Note", "Purchase", "Debit Note"})
        each_period_voucher_made<Checked>(
            books, from, to, base, [&](const Voucher& v, Checked& c) { VoucherCheck{books, v, base, c}; },
            [&](Checked& c) { run.take(c); });
    return std::move(run.found);
}

std::string gst_problem_label(const std::string& code) {
    static const std::map<std::string, std::string> labels = {
        {"nohsn", "HSN/SAC missing or wrong"},
        {"noparty", "no party"},
        {"gstin_dates", "GSTIN not in force"},
        {"regular_nogstin", "registered party without GSTIN"},
        {"bad_gstin", "invalid GSTIN"},
        {"rcm_nogstin", "reverse charge without GSTIN"},
        {"nostate", "party state missing"},
        {"nono", "voucher no. missing"},
        {"dupno", "duplicate voucher no."},
        {"igst_local", "IGST in own state"},
        {"cgst_inter", "CGST/SGST to other state"},
        {"comp_tax", "GST under Composition"},
        {"notax", "no GST charged"},
        {"itc_unreg", "ITC from unregistered"},
        {"note_noinv", "note without original invoice"},
    };
    auto it = labels.find(code);
    return it == labels.end() ? code : it->second;
}

void gst_problem_summary(Books& books, int32_t from, int32_t to, RTable& out) {
    const std::vector<GstProblem> found = gst_problems(books, from, to);
    out.corrections = static_cast<int32_t>(found.size());
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    for (const GstProblem& p : found)
        if (counts[p.code]++ == 0) order.push_back(p.code);
    for (const std::string& code : order) {
        if (!out.corrections_note.empty()) out.corrections_note += ",  ";
        out.corrections_note += gst_problem_label(code) + " " + std::to_string(counts[code]);
    }
}

void gst_fix_list(RTable& out, Books& books, const RQuery& query) {
    out.title = "GST - Correction Needed";
    out.subtitle = books.info.name + "   " + date_text(query.from) + " to " + date_text(query.to);
    RPart part({"Date", "Vch Type", "Vch No.", "Party", "Problem", "How to correct"}, {2, 2, 1, 4, 6, 6}, "llllll");
    for (const GstProblem& p : gst_problems(books, query.from, query.to)) {
        if (!query.arg.empty() && !contains_ci(p.party_name + " " + p.text, query.arg)) continue;
        part.rows.emplace_back(
            std::vector<std::string>{date_text(p.date), p.vtype, p.number, p.party_name, p.text, p.hint}, 0, false,
            "gstfix:" + std::to_string(p.voucher) + ":" + std::to_string(p.party) + ":" + std::to_string(p.item) + ":" +
                p.code);
    }
    if (part.rows.empty()) part.rows.emplace_back(std::vector<std::string>{"", "", "", "", "Nothing to correct", ""});
    out.parts.push_back(std::move(part));
}
