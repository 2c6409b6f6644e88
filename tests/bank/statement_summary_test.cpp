// The analysis figures of a batch: class sums, rows not matched, monthly repeats.
#include <gtest/gtest.h>

#include "bank/statement_summary.h"

namespace statement_summary_test {

namespace {
// Builds a row whose how defaults to "x" and save to true; the test passes an empty how or a false
// save to change them.
BankRow row(int32_t date, const std::string& narration, int64_t amount, const std::string& how = "x",
            bool save = true) {
    BankRow r;
    r.date = date;
    r.narration = narration;
    r.amount = amount;
    r.how = how;
    r.save = save;
    return r;
}
}  // namespace

// The rent of −2500000 paise appears in the repeat text as 25,000.00 over 2 months, January and
// February. The gym fee falls only in March.
TEST(StatementSummary, ClassSumsNotKnownAndRepeats) {
    BankBatch b;
    b.rows = {
        row(20260105, "SMS ALERT CHG", -1500),
        row(20260106, "SB INT CREDIT", 2000),
        row(20260107, "NACH BAJAJ FINANCE EMI", -300000),
        row(20260108, "LOAN DISBURSED", 5000000),
        row(20260109, "ATM WDL MG ROAD", -200000),
        row(20260110, "BY CASH DEPOSIT", 100000),
        row(20260111, "UPI/DR/1/ABC STORES/SBIN/abcstores@oksbi/x", -4500, ""),
        row(20260112, "UPI/CR/2/ABC STORES/SBIN/abcstores@oksbi/x", 500),
        row(20260115, "RENT TO GOPAL ESTATES", -2500000, ""),
        row(20260215, "RENT TO GOPAL ESTATES", -2500000, ""),
        row(20260216, "RENT TO GOPAL ESTATES", -2500000, "", false),
        row(20260220, "SMS ALERT CHG", 0),  // money in (0): never a charge
        row(20260305, "GYM FEES MONTHLY", -100000),
        row(20260310, "GYM FEES MONTHLY", -100000),
    };
    BankSummary s = summarise_rows(b);
    EXPECT_EQ(s.charges, 1500 + 200000);
    EXPECT_EQ(s.charges_count, 3);
    EXPECT_EQ(s.interest, 2000);
    EXPECT_EQ(s.interest_count, 1);
    EXPECT_EQ(s.emi, 300000);
    EXPECT_EQ(s.emi_count, 1);
    EXPECT_EQ(s.loan, 5000000);
    EXPECT_EQ(s.cash_in, 100000);
    EXPECT_EQ(s.cash_out, 200000);
    EXPECT_EQ(s.upi_in, 500);
    EXPECT_EQ(s.upi_out, 4500);
    EXPECT_EQ(s.upi_count, 2);
    // not_known is expected to sum the saved rows with an empty how: the 45.00 UPI debit and two
    // rents of 25,000.00, that is 4500 + 5000000 paise over 3 rows. The unsaved rent on 16 Feb
    // adds nothing.
    EXPECT_EQ(s.not_known, 4500 + 5000000);
    EXPECT_EQ(s.not_known_count, 3);
    // Same party and amount in January and February repeats; twice in March does not.
    EXPECT_EQ(s.repeats, std::vector<std::string>{"rent gopal estates: 25,000.00 in 2 months"});
}

}  // namespace statement_summary_test
