#pragma once
// The GST checks of a period: what the vouchers must carry before a return is filed (a party
// with a valid GSTIN, a state, an unrepeated number, HSN/SAC on taxable items, tax lines that
// fit the parties and the registration), each finding with its code, sentence and hint; the
// count and summary a return report shows, and the report "GST - Correction Needed".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/gst_records.h"
#include "core/report_records.h"
#include "gst/period_vouchers.h"

struct GstProblem {
    int64_t voucher = 0;
    int64_t party = 0;  // 0 when the voucher has none
    int64_t item = 0;   // the stock item of "nohsn", else 0
    int32_t date = 0;
    std::string vtype;  // the base name when the type is missing
    std::string number;
    std::string party_name;
    std::string text;
    std::string hint;
    std::string code;  // one of the 15 codes of gst_problem_label
};

// The checks of the Sales, Credit Note, Purchase and Debit Note vouchers dated from..to, in
// that order of bases, by date then id; within a voucher in the order of the checks. Reads only.
std::vector<GstProblem> gst_problems(Books& books, int32_t from, int32_t to);
// Those bases, in that order.
const std::vector<std::string>& gst_check_bases();

// A return's reading with the checks of its period: the vouchers of `bases` (some of the checks'
// bases, in their order) as each_gst_voucher gives them under "Regular", each told to `visit`
// with its base, and with `checks`, the period's findings put there as gst_problems gives them.
// When the company was Regular on every date of the period, the checks take the return's own
// reading of those bases, read only the others, and `visit` follows each_period_voucher_made's
// rules.
using GstBaseVisit = std::function<void(const std::string& base, GstVoucher&)>;
void each_gst_voucher_checked(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                              const GstBaseVisit& visit, const NumberedVisit* numbered,
                              std::vector<GstProblem>* checks);

// What the checks of one voucher find that needs no other voucher: worked out where the voucher
// is read (gst_voucher_checks), then taken in reading order by a GstCheckRun. A reading that
// does other work with the same vouchers runs the checks through these two.
struct GstVoucherChecks {
    GstProblem about;  // the voucher's own fields, which each of its findings carries
    struct HsnDoubt {
        int64_t item;
        std::string text, hint;
    };
    std::vector<HsnDoubt> hsn;              // its items whose HSN/SAC fails, in line order
    std::vector<GstProblem> before, after;  // its findings before and after the repeated number's
    bool number_checked = false;            // its number is given, and checked for repeats
};
// Fills c with the checks of v, read as a voucher of `base`. Uses the books' masters; reads the
// file only for a credit note (the invoice it names).
void gst_voucher_checks(Books& books, const Voucher& v, const std::string& base, GstVoucherChecks& c);

// The findings of the vouchers taken in gst_problems' order: each item's HSN/SAC is told once, on
// its first voucher, and each repeated number once, on its second voucher.
class GstCheckRun {
public:
    // `expected`: about how many vouchers will be taken, for room taken at once.
    explicit GstCheckRun(size_t expected = 0);
    ~GstCheckRun();
    // A voucher's number is looked up a few vouchers after it is taken, while its place in the
    // table of numbers is fetched: c may come back holding a voucher taken before, and is to be
    // filled afresh (gst_voucher_checks) before it is taken again.
    void take(GstVoucherChecks& c);
    // Every finding of the vouchers taken, in order.
    std::vector<GstProblem> finish();

private:
    struct Met;
    std::unique_ptr<Met> met_;
    std::vector<GstProblem> found_;

    void settle(GstVoucherChecks& c, uint64_t number_hash);
};
// The short label of a code ("HSN/SAC missing or wrong" ...); the code itself when unknown.
std::string gst_problem_label(const std::string& code);
// Sets the table's correction count and appends "label count" per code, in the order of each
// code's first finding, joined by ",  ".
void gst_problem_summary(Books& books, int32_t from, int32_t to, RTable& out);
// The same, of findings already made.
void gst_problem_summary(const std::vector<GstProblem>& found, RTable& out);
// The report "GST - Correction Needed" (keys "gstfix" and "gstfix_list"), filtered by the
// request's arg over the party name and the sentence.
void gst_fix_list(RTable& out, Books& books, const RQuery& query);

// The published GSTIN checksum on the text upper-cased: 15 characters whose last is the check
// character of the first fourteen.
bool gstin_passes(const std::string& gstin);
