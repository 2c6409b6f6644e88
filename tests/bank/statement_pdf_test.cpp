// Synthetic statements in the layouts of several banks, printed to PDF once (sources and the
// script that made them beside the files), read through the whole road: the PDF reader, the
// text lines and the statement analysis. The transactions must equal the CSV written with
// each statement, row for row, and the balances must chain from the opening.
#include <gtest/gtest.h>

#include <sstream>

#include "bank/pdf/extract.h"
#include "bank/statement_parse.h"
#include "tests/support/pdf_file.h"

namespace statement_pdf_test {

namespace {

struct Expected {
    int32_t date;
    std::string reference;
    int64_t amount;
    int64_t balance;
    std::string narration;
};

// The CSV has no quoted commas except in the narration, which is the last column.
std::vector<Expected> read_csv(const std::string& path) {
    std::vector<Expected> rows;
    std::istringstream in(read_file_bytes(path));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        size_t start = 0;
        for (int i = 0; i < 4; ++i) {
            size_t comma = line.find(',', start);
            f.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        std::string narration = line.substr(start);
        if (narration.size() >= 2 && narration.front() == '"') narration = narration.substr(1, narration.size() - 2);
        rows.push_back({std::stoi(f[0]), f[1], std::stoll(f[2]), std::stoll(f[3]), narration});
    }
    return rows;
}

struct Case {
    const char* pdf;
    const char* csv;
    const char* password;
    const char* account;
    const char* ifsc;
    const char* bank;
};

}  // namespace

TEST(StatementPdf, TransactionsEqualTheCsvAndBalancesChain) {
    const Case cases[] = {
        {"slashed.pdf", "slashed.csv", "", "30123456789", "SBIN0004321", "State Bank of India"},
        {"slashed_aes256.pdf", "slashed.csv", "ledger7", "30123456789", "SBIN0004321", "State Bank of India"},
        {"named_month.pdf", "named_month.csv", "", "XXXXXX5678", "HDFC0000999", "HDFC Bank"},
        {"named_month_rc4.pdf", "named_month.csv", "ledger7", "XXXXXX5678", "HDFC0000999", "HDFC Bank"},
        {"one_column.pdf", "one_column.csv", "", "912010012345678", "UTIB0000111", "Axis Bank"},
    };
    const std::string dir = std::string(BEXLA_TEST_DATA) + "/bank/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdf);
        BankStatement st = parse_statement(pdf::extract(read_file_bytes(dir + c.pdf), c.password), 20260601);
        auto expected = read_csv(dir + c.csv);
        ASSERT_EQ(st.lines.size(), expected.size());
        EXPECT_EQ(st.account, c.account);
        EXPECT_EQ(st.ifsc, c.ifsc);
        EXPECT_EQ(st.bank, c.bank);
        EXPECT_EQ(st.mismatches, 0);
        EXPECT_TRUE(st.messages.empty());
        ASSERT_TRUE(st.has_opening);
        int64_t running = st.opening;
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto& got = st.lines[i];
            const auto& want = expected[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(got.date, want.date);
            EXPECT_EQ(got.reference, want.reference);
            EXPECT_EQ(got.amount, want.amount);
            EXPECT_TRUE(got.has_balance);
            EXPECT_EQ(got.balance, want.balance);
            EXPECT_EQ(got.narration, want.narration);
            EXPECT_EQ(got.note, "");
            running += got.amount;
            EXPECT_EQ(running, got.balance);
        }
        EXPECT_EQ(st.closing, expected.back().balance);
    }
}

TEST(StatementPdf, LockedStatementsNeedTheirPassword) {
    const std::string dir = std::string(BEXLA_TEST_DATA) + "/bank/";
    for (const char* name : {"slashed_aes256.pdf", "named_month_rc4.pdf"}) {
        EXPECT_THROW(pdf::extract(read_file_bytes(dir + name), ""), std::runtime_error) << name;
        EXPECT_THROW(pdf::extract(read_file_bytes(dir + name), "wrong"), std::runtime_error) << name;
    }
}

}  // namespace statement_pdf_test
