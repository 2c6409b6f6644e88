/*
 * Checks the two-place money text, the JSON item arrays built from invoice rate lines and HSN
 * rows, and string escaping. Hostile HSN text must still give a document that both the program's
 * Json parser and Python's json module read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "print/gstr1_json_rows.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace gstr1_json_rows_test {

namespace {

// The JSON and the workbook write an amount alike: rounded to paise as the books round,
// halves (also exact binary halves, which printf would round to even) away from zero.
TEST(Gstr1JsonRows, MoneyAndFixedTexts) {
    const std::vector<std::pair<double, std::string>> cases = {
        {2.675, "2.68"},   {0.125, "0.13"},       {220.625, "220.63"}, {-0.125, "-0.13"}, {1.375, "1.38"},
        {2.5, "2.50"},     {-1.005, "-1.00"},     {0, "0.00"},         {-0.001, "0.00"},  {1234567.891, "1234567.89"},
        {-0.004, "0.00"},  {99999.995, "100000.00"}};
    // -0.001 and -0.004 print as 0.00 with no minus, and 99999.995 carries into 100000.00.
    for (const auto& [value, text] : cases) EXPECT_EQ(fixed2_text(value), text) << value;
}

TEST(Gstr1JsonRows, ItemsInterAndIntraState) {
    GstInvoice inv;
    // An interstate invoice carries only iamt. The intrastate one below carries camt and samt
    // instead, and each line is numbered from 1.
    inv.interstate = true;
    inv.rates = {GstRateLine{18, 1000, 180, 0, 0, 0}, GstRateLine{0.1, 10, 0.01, 0, 0, 0}};
    // The rate is printed as given (18, 0.1, 0), while amounts always take two places.
    EXPECT_EQ(gstr1_json_items(inv),
              "[{\"num\":1,\"itm_det\":{\"txval\":1000.00,\"rt\":18,\"iamt\":180.00,\"csamt\":0.00}},"
              "{\"num\":2,\"itm_det\":{\"txval\":10.00,\"rt\":0.1,\"iamt\":0.01,\"csamt\":0.00}}]");
    inv.interstate = false;
    inv.rates = {GstRateLine{0, 1000, 0, 90, 90, 0}};
    EXPECT_EQ(gstr1_json_items(inv),
              "[{\"num\":1,\"itm_det\":{\"txval\":1000.00,\"rt\":0,\"camt\":90.00,\"samt\":90.00,\"csamt\":0.00}}]");
    EXPECT_EQ(gstr1_json_items(GstInvoice{}), "[]");
    EXPECT_EQ(gstr1_json_hsn_items({}), "[]");
}

TEST(Gstr1JsonRows, HsnRows) {
    GstHsnRow r;
    r.hsn = "1001";
    r.uqc = "KGS";
    r.qty = 12.5;
    r.rate = 5;
    r.taxable = 100;
    r.igst = 5;
    EXPECT_EQ(gstr1_json_hsn_items({r}),
              "[{\"num\":1,\"hsn_sc\":\"1001\",\"uqc\":\"KGS\",\"qty\":12.50,\"rt\":5,\"txval\":100.00,"
              "\"iamt\":5.00,\"camt\":0.00,\"samt\":0.00,\"csamt\":0.00}]");
}

// Hostile texts: quotes, backslashes, control characters, a 4-byte character cut short.
TEST(Gstr1JsonRows, HostileTextsStayValidJson) {
    EXPECT_EQ(json_quote_escape("a\"b\\c"), "a\\\"b\\\\c");
    EXPECT_EQ(json_quote_escape("l1\nl2\x01"), "l1\\nl2\\u0001");
    GstHsnRow r;
    r.hsn = "\"]}\\\n\x1f\xf0\x9f\x98";
    r.uqc = "\xe0\xa4\x95";
    // The row goes in twice, so Python can check both the count and the num of the second item.
    const std::string doc = "{\"data\":" + gstr1_json_hsn_items({r, r}) + "}";
    const Json parsed = Json::parse(doc);
    EXPECT_EQ(parsed.kind, Json::Object);
    TempFolder dir;
    const Shell py = run("python3 -c \"import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8')); "
                         "print(len(d['data']), d['data'][1]['num'], ascii(d['data'][0]['hsn_sc']))\" '" +
                         saved(dir, "h.json", doc) + "'");
    EXPECT_EQ(py.status, 0) << py.out;
    // The cut-short character reaches Python as replacement characters, and the control byte
    // arrives escaped.
    EXPECT_EQ(py.out, "2 2 '\"]}\\\\\\n\\x1f\\ufffd\\ufffd\\ufffd'\n");
}

}  // namespace

}  // namespace gstr1_json_rows_test
