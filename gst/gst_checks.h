#pragma once
// The GST checks of a period: what the vouchers must carry before a return is filed (a party
// with a valid GSTIN, a state, an unrepeated number, HSN/SAC on taxable items, tax lines that
// fit the parties and the registration), each finding with its code, sentence and hint; the
// count and summary a return report shows, and the report "GST - Correction Needed".
#include <cstdint>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/report_records.h"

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
// The short label of a code ("HSN/SAC missing or wrong" ...); the code itself when unknown.
std::string gst_problem_label(const std::string& code);
// Sets the table's correction count and appends "label count" per code, in the order of each
// code's first finding, joined by ",  ".
void gst_problem_summary(Books& books, int32_t from, int32_t to, RTable& out);
// The report "GST - Correction Needed" (keys "gstfix" and "gstfix_list"), filtered by the
// request's arg over the party name and the sentence.
void gst_fix_list(RTable& out, Books& books, const RQuery& query);

// The published GSTIN checksum on the text upper-cased: 15 characters whose last is the check
// character of the first fourteen.
bool gstin_passes(const std::string& gstin);
