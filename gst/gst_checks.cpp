/*
 * Checks GST vouchers in two stages. VoucherCheck works out one voucher's findings into a
 * GstVoucherChecks: HSN doubts, findings before the number test, whether the number is checked,
 * and findings after. GstCheckRun takes these in reading order and holds each in an eight-slot
 * ring, so the duplicate-number table is prefetched before its lookup. It then settles them,
 * reporting each item's HSN once and each repeated number on its second voucher. gst_problems runs
 * the four bases through this. When one Regular stretch covers the whole period,
 * each_gst_voucher_checked shares a return's reading with the checks.
 */
#include "gst/gst_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/gstin.h"
#include "core/hsn_list.h"
#include "core/number_text.h"
#include "core/original_invoice.h"
#include "core/text_fold.h"
#include "gst/gst_period_data.h"
#include "gst/period_vouchers.h"
#include "gst/text_counts.h"

namespace {

// One voucher's checks, into c.
class VoucherCheck {
public:
    // Every field of c is reset first, because a GstCheckRun may hand back a GstVoucherChecks
    // still holding an older voucher. The type name falls back to the base when the type id is
    // unknown.
    VoucherCheck(Books& books, const Voucher& voucher, const std::string& base, GstVoucherChecks& c)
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
    GstVoucherChecks& c;
    // Stays null when the voucher's party id finds no ledger; check then records only "noparty".
    const Ledger* party = nullptr;
    // Findings go to `before` until the number is tested and to `after` from then on, so settle
    // can put "dupno" between them.
    std::vector<GstProblem>* into = &c.before;

    // Each finding starts as a copy of `about`, so it carries the voucher's date, type, number and
    // party.
    void add(const std::string& code, const std::string& text, const std::string& hint) {
        GstProblem p = c.about;
        p.text = text;
        p.hint = hint;
        p.code = code;
        into->push_back(std::move(p));
    }

    // Covers every inventory line of every entry. Unknown items and items without GST are skipped,
    // and the HSN/SAC is taken as in force on the voucher date. The same item may be listed more
    // than once here; the run keeps only its first report.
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

    // A missing party stops the checks after "noparty". A party under neither Sundry Debtors nor
    // Sundry Creditors stops them with no finding.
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
        // At most one of three GSTIN findings. A GSTIN in force is tested for its check digit.
        // Failing that, a GSTIN typed on a ledger not Unregistered or Consumer is out of force on
        // this date. Failing that, a Regular or Composition party has none.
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
        // Consumers may lack a state; every other party must have one.
        if (trim(party->state).empty() && reg != "Consumer")
            add("nostate", "Party's state not given (place of supply)", "Enter: give the state in the ledger");
        // Only a voucher with a number is later looked up for repeats.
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

        // Tax lines count by absolute amount, so returns and reversals still show as tax. Lines of
        // an unknown item add to goods but not to untaxed.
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
        // The two cases need opposite answers from is_interstate, so at most one is reported.
        if (igst != 0 && !inter)
            add("igst_local", "IGST charged to a party in your own state",
                "Enter: open the voucher (or correct the party's state) - use CGST + SGST");
        else if (split != 0 && inter)
            add("cgst_inter", "CGST / SGST charged to a party in another state",
                "Enter: open the voucher (or correct the party's state) - use IGST");

        const bool taxed = igst != 0 || split != 0;
        // Outward under Composition must carry no tax. Outward otherwise must carry tax when some
        // goods are taxable: goods 1000 with untaxed 1000 is fine, but untaxed 400 with no tax
        // gives "notax". Inward tax without reverse charge is faulted only when the party is
        // neither Regular nor Composition.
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

// Upper-cased first, so a GSTIN typed in lower case still passes.
bool gstin_passes(const std::string& gstin) { return gstin_valid(upper(gstin)); }

void gst_voucher_checks(Books& books, const Voucher& v, const std::string& base, GstVoucherChecks& c) {
    // The temporary does all its work in its constructor and leaves nothing behind but c.
    VoucherCheck{books, v, base, c};
}

// What a run carries from voucher to voucher.
struct GstCheckRun::Met {
    // The number table is sized for the expected vouchers up front.
    explicit Met(size_t expected) : numbers(expected) {}
    // Ids of items whose "nohsn" finding has already been given.
    std::unordered_set<int64_t> reported_items;
    TextCounts numbers;  // type name "|" number -> vouchers met
    std::string key;     // the text looked up, kept for its room
    // The vouchers taken and not yet settled, oldest at `next` once the ring is full, each with
    // its number's hash; a number is looked up a ring's length after it is fetched, which hides
    // the wait for a table of megabytes read at random.
    static constexpr size_t kWaiting = 8;
    std::array<GstVoucherChecks, kWaiting> waiting;
    std::array<uint64_t, kWaiting> hashes{};
    std::array<bool, kWaiting> filled{};
    size_t next = 0;

    // Reuses one buffer. The returned reference is overwritten by the next call, so it must be
    // used at once.
    const std::string& key_of(const GstVoucherChecks& c) {
        return key.assign(c.about.vtype).append("|").append(c.about.number);
    }
};

GstCheckRun::GstCheckRun(size_t expected) : met_(std::make_unique<Met>(expected)) {}
GstCheckRun::~GstCheckRun() = default;

// The voucher goes into the ring and c comes back with the slot's previous occupant, the voucher
// taken eight takes earlier, along with its hash. The first eight takes settle nothing; the ninth
// settles the first, so order is kept.
void GstCheckRun::take(GstVoucherChecks& c) {
    Met& m = *met_;
    uint64_t hash = 0;
    if (c.number_checked) {
        hash = TextCounts::hash_of(m.key_of(c));
        m.numbers.prefetch(hash);
    }
    std::swap(c, m.waiting[m.next]);
    std::swap(hash, m.hashes[m.next]);
    const bool filled = std::exchange(m.filled[m.next], true);
    m.next = (m.next + 1) % Met::kWaiting;
    // Only a slot that was filled holds a voucher to settle; an empty slot's swapped-out contents
    // are ignored.
    if (filled) settle(c, hash);
}

// Starts at `next`, the oldest slot when the ring is full. With fewer than eight taken, the slots
// from `next` on are empty and the wrap reaches slot 0 first, so settling stays in taking order.
// Each slot is marked empty as it is settled.
std::vector<GstProblem> GstCheckRun::finish() {
    Met& m = *met_;
    for (size_t i = 0; i < Met::kWaiting; ++i, m.next = (m.next + 1) % Met::kWaiting)
        if (std::exchange(m.filled[m.next], false)) settle(m.waiting[m.next], m.hashes[m.next]);
    return std::move(found_);
}

// Findings leave in a fixed order: new HSN items, the findings before the number, "dupno", then
// the rest.
void GstCheckRun::settle(GstVoucherChecks& c, uint64_t number_hash) {
    Met& m = *met_;
    for (GstVoucherChecks::HsnDoubt& d : c.hsn) {
        if (!m.reported_items.insert(d.item).second) continue;
        GstProblem p = c.about;
        p.item = d.item;
        p.text = std::move(d.text);
        p.hint = std::move(d.hint);
        p.code = "nohsn";
        found_.push_back(std::move(p));
    }
    for (GstProblem& p : c.before) found_.push_back(std::move(p));
    // The key is rebuilt here because later takes overwrite the buffer. Only a count of exactly 2
    // reports, so a number met three times is told once.
    if (c.number_checked && m.numbers.meet(m.key_of(c), number_hash) == 2) {
        GstProblem p = c.about;
        p.text = "Duplicate voucher number " + p.number;
        p.hint = "Enter: open the voucher and change the number";
        p.code = "dupno";
        found_.push_back(std::move(p));
    }
    for (GstProblem& p : c.after) found_.push_back(std::move(p));
}

const std::vector<std::string>& gst_check_bases() {
    // The order here is the order of gst_problems' findings.
    static const std::vector<std::string> bases = {"Sales", "Credit Note", "Purchase", "Debit Note"};
    return bases;
}

namespace {

// The checks of one base's vouchers dated from..to, taken into the run. Only a note's checks read
// the file (the invoice it names), and the notes are read in turn; the other vouchers are checked
// on the reading threads.
void check_base(Books& books, int32_t from, int32_t to, const std::string& base, GstCheckRun& run) {
    each_period_voucher_made<GstVoucherChecks>(
        books, from, to, base, [&](const Voucher& v, GstVoucherChecks& c) { gst_voucher_checks(books, v, base, c); },
        [&](GstVoucherChecks& c) { run.take(c); });
}

}  // namespace

std::vector<GstProblem> gst_problems(Books& books, int32_t from, int32_t to) {
    // The estimate covers all four bases, so the table is sized once for the whole run.
    GstCheckRun run(period_voucher_estimate(books, from, to, gst_check_bases()));
    for (const std::string& base : gst_check_bases()) check_base(books, from, to, base, run);
    return run.finish();
}

void each_gst_voucher_checked(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                              const GstBaseVisit& visit, const NumberedVisit* numbered,
                              std::vector<GstProblem>* checks) {
    // The shared path needs findings to be wanted and a single Regular stretch equal to the whole
    // period. Otherwise each Regular stretch is visited base by base, and the checks read every
    // base again on their own.
    const std::vector<std::pair<int32_t, int32_t>> regular = books.reg_periods(from, to, "Regular");
    if (!checks || regular.size() != 1 || regular[0] != std::pair{from, to}) {
        for (const auto& [first, last] : regular)
            for (const std::string& base : bases)
                each_gst_voucher(
                    books, first, last, {base}, "Regular", [&](GstVoucher& v) { visit(base, v); }, nullptr, numbered);
        if (checks) *checks = gst_problems(books, from, to);
        return;
    }
    // Bases the return does not read are only checked. Those it reads are read once, with the
    // return's voucher and its checks made together.
    GstCheckRun run(period_voucher_estimate(books, from, to, gst_check_bases()));
    struct Read {
        GstVoucher gst;
        GstVoucherChecks checked;
    };
    for (const std::string& base : gst_check_bases()) {
        if (std::find(bases.begin(), bases.end(), base) == bases.end()) {
            check_base(books, from, to, base, run);
            continue;
        }
        each_period_voucher_made<Read>(
            books, from, to, base,
            [&](const Voucher& v, Read& r) {
                r.gst = gst_voucher(books, v, base);
                gst_voucher_checks(books, v, base, r.checked);
            },
            [&](Read& r) {
                // The return sees each voucher before the run takes its checks, both in reading
                // order.
                visit(base, r.gst);
                run.take(r.checked);
            },
            numbered);
    }
    *checks = run.finish();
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
    // An unknown code is shown as it stands.
    return it == labels.end() ? code : it->second;
}

void gst_problem_summary(Books& books, int32_t from, int32_t to, RTable& out) {
    gst_problem_summary(gst_problems(books, from, to), out);
}

void gst_problem_summary(const std::vector<GstProblem>& found, RTable& out) {
    // Counts every finding. Labels follow each code's first appearance: codes nono, dupno, nono
    // give "voucher no. missing 2,  duplicate voucher no. 1".
    out.corrections = static_cast<int32_t>(found.size());
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    for (const GstProblem& p : found)
        if (counts[p.code]++ == 0) order.push_back(p.code);
    for (const std::string& code : order) {
        if (!out.corrections_note.empty()) out.corrections_note += ",  ";
        out.corrections_note += gst_problem_label(code) + " " + int_text(counts[code]);
    }
}

void gst_fix_list(RTable& out, Books& books, const RQuery& query) {
    out.title = "GST - Correction Needed";
    out.subtitle = books.info.name + "   " + date_text(query.from) + " to " + date_text(query.to);
    RPart part({"Date", "Vch Type", "Vch No.", "Party", "Problem", "How to correct"}, {2, 2, 1, 4, 6, 6}, "llllll");
    for (const GstProblem& p : gst_problems(books, query.from, query.to)) {
        // The filter is case-insensitive over the party name joined to the sentence.
        if (!query.arg.empty() && !contains_ci(p.party_name + " " + p.text, query.arg)) continue;
        // Each row's link carries the voucher, party and item ids and the code, with 0 where a
        // finding has no party or item.
        part.rows.emplace_back(
            std::vector<std::string>{date_text(p.date), p.vtype, p.number, p.party_name, p.text, p.hint}, 0, false,
            "gstfix:" + std::to_string(p.voucher) + ":" + std::to_string(p.party) + ":" + std::to_string(p.item) + ":" +
                p.code);
    }
    // With no rows, whether none were found or the filter hid them all, one row says there is
    // nothing to correct.
    if (part.rows.empty()) part.rows.emplace_back(std::vector<std::string>{"", "", "", "", "Nothing to correct", ""});
    out.parts.push_back(std::move(part));
}
