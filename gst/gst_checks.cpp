#include "gst/gst_checks.h"

#include <cstdlib>
#include <map>
#include <set>

#include "core/dates.h"
#include "core/gstin.h"
#include "core/hsn_list.h"
#include "core/original_invoice.h"
#include "core/text_fold.h"
#include "gst/period_vouchers.h"

namespace {

// What one run of the checks carries from voucher to voucher.
struct CheckRun {
    explicit CheckRun(Books& b) : books(b) {}

    Books& books;
    std::vector<GstProblem> found;
    std::set<int64_t> reported_items;
    std::map<std::string, int> numbers;  // type name "|" number -> vouchers met

    // The voucher under examination.
    const Voucher* v = nullptr;
    std::string type_name;
    const Ledger* party = nullptr;

    void add(const std::string& code, const std::string& text, const std::string& hint, int64_t item = 0) {
        GstProblem p;
        p.voucher = v->id;
        p.party = party ? party->id : 0;
        p.item = item;
        p.date = v->date;
        p.vtype = type_name;
        p.number = v->number;
        p.party_name = party ? party->name : "";
        p.text = text;
        p.hint = hint;
        p.code = code;
        found.push_back(std::move(p));
    }

    void check_hsn() {
        for (const LedgerEntry& e : v->entries)
            for (const InvLine& line : e.inv) {
                const StockItem* item = books.item_by_id(line.item);
                if (!item || reported_items.count(item->id) || !item->gst_app) continue;
                const std::string code = trim(books.item_hsn(*item, v->date));
                const std::string message = hsn_check(code, item->kind == "Services");
                if (message.empty()) continue;
                reported_items.insert(item->id);
                if (code.empty())
                    add("nohsn", "HSN/SAC not given for item " + item->name,
                        "Enter: alter the stock item and give HSN/SAC", item->id);
                else
                    add("nohsn", "Item " + item->name + ": " + message,
                        "Enter: alter the stock item and correct the HSN/SAC", item->id);
            }
    }

    void check(const Voucher& voucher, const std::string& base) {
        v = &voucher;
        const VoucherType* type = books.vtype_by_id(voucher.vtype);
        type_name = type ? type->name : base;
        party = books.ledger_by_id(voucher.party);
        const bool outward = base == "Sales" || base == "Credit Note";
        const bool composition = books.reg_type(voucher.date) == "Composition";

        check_hsn();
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
        if (trim(voucher.number).empty()) {
            add("nono", "Voucher number not given", "Enter: open the voucher and give a number");
        } else if (++numbers[type_name + "|" + voucher.number] == 2) {
            // Each repeated number once, on its second voucher.
            add("dupno", "Duplicate voucher number " + voucher.number, "Enter: open the voucher and change the number");
        }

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

}  // namespace

bool gstin_passes(const std::string& gstin) { return gstin_valid(upper(gstin)); }

std::vector<GstProblem> gst_problems(Books& books, int32_t from, int32_t to) {
    CheckRun run(books);
    // Only a note's checks read the file (the invoice it names), and the notes are read in turn.
    for (const char* base : {"Sales", "Credit Note", "Purchase", "Debit Note"})
        each_period_voucher_ahead(books, from, to, base, [&](const Voucher& v) { run.check(v, base); });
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
