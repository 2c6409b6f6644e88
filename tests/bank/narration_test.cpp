// The narration readers as tables: party keys, UPI ids, party names and keyword classes.
#include <gtest/gtest.h>

#include "bank/narration.h"

namespace narration_test {

namespace {
// Only the narration and amount are set. classify_narration reads the amount's sign, so the same
// interest text is "interest" at +100 and has no class at -100.
BankRow row(const std::string& narration, int64_t amount) {
    BankRow r;
    r.narration = narration;
    r.amount = amount;
    return r;
}
}  // namespace

TEST(Narration, KeysIdsNamesAndClasses) {
    struct Case {
        const char* narration;
        int64_t amount;
        const char* key;
        const char* upi;
        const char* name;
        const char* cls;
    };
    const Case cases[] = {
        {"UPI/DR/4123/ABC STORES/SBIN/abcstores@oksbi/Payment", -100, "abcstores", "", "Abc Stores", "upi"},
        {"upi/cr/1/ab/SBIN/abc@ybl/x", 100, "abc@ybl", "abc@ybl", "Ab", "upi"},
        {"NEFT/N1234/HDFC-XXXX1234-ABC STORES", 100, "abc stores xx1234", "", "Abc Stores", ""},
        {"ATM WDL 12345 MG ROAD", -100, "atm road", "", "", "cash"},
        {"SB INTEREST CREDITED", 100, "interest credited", "", "", "interest"},
        {"SB INTEREST CREDITED", -100, "interest credited", "", "", ""},
        {"ab@x.com paid", -100, "com", "", "", "upi"},
        {"MOB 9876543210 TRANSFER TO RAMESH", -100, "9876543210", "", "Ramesh", ""},
        {"IMPS-P2A-mohan.k-1@okaxis", 100, "mohan.k-1@okaxis", "mohan.k-1@okaxis", "Mohan", "upi"},
        {"NACH DR BAJAJ FINANCE", -100, "bajaj finance", "", "Bajaj Finance", "emi"},
        {"SMS ALERT CHG QTR", -100, "sms alert chg", "", "Sms Alert", "charges"},
        {"LOAN DISBURSED A/C 1234", 100, "loan disbursed", "", "Loan Disbursed", "loan"},
        {"BY CASH DEPOSIT", 100, "cash deposit", "", "", "cash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(party_key(c.narration), c.key) << c.narration;
        EXPECT_EQ(upi_id(c.narration), c.upi) << c.narration;
        EXPECT_EQ(party_name(c.narration), c.name) << c.narration;
        EXPECT_EQ(classify_narration(row(c.narration, c.amount)), c.cls) << c.narration;
    }
}

TEST(Narration, NamesFromPiecesAreBounded) {
    std::string long_piece(161, 'a');
    // Spaces at 10, 21, … 153 split the 161 letters into fifteen words, fourteen of ten letters
    // and one of seven. Text like that must yield no name.
    for (size_t i = 10; i < long_piece.size(); i += 11) long_piece[i] = ' ';
    EXPECT_EQ(party_name(long_piece), "");
    // Six short words give no name while five come back whole, so the word count alone is enough
    // to refuse a name.
    EXPECT_EQ(party_name("Ramu Shyam Mohan Sohan Gita Rita"), "");
    EXPECT_EQ(party_name("Ramu Shyam Mohan Sohan Gita"), "Ramu Shyam Mohan Sohan Gita");
}

TEST(Narration, PiecesJoinAsPrinted) {
    std::string text, previous;
    append_narration_piece(text, previous, "UPI/DR/123456789012/");
    append_narration_piece(text, previous, "SHOPNAME/HDFC");
    EXPECT_EQ(text, "UPI/DR/123456789012/SHOPNAME/HDFC");
    // A long token without a space is taken as wrapped and continues without one.
    append_narration_piece(text, previous, "");
    // This still joins without a space after the empty piece, so the empty piece did not take the
    // place of the long previous token.
    append_narration_piece(text, previous, "grocery");
    EXPECT_EQ(text, "UPI/DR/123456789012/SHOPNAME/HDFCgrocery");
    // The short "grocery" is now the previous piece, so "store" gets a space.
    append_narration_piece(text, previous, "store");
    EXPECT_EQ(text, "UPI/DR/123456789012/SHOPNAME/HDFCgrocery store");
    // With `previous` set by hand to twelve letters, "MN" joins with no space although the text
    // ends in "NEFT". The choice rests on the previous piece, not on the text built so far.
    text = "NEFT";
    previous = "ABCDEFGHIJKL";
    append_narration_piece(text, previous, "MN");
    EXPECT_EQ(text, "NEFTMN");
}

// Two hundred thousand digits in one field must make the UPI parse fail and must leave the key and
// name readers without an exception.
TEST(Narration, HostileLongTextIsAMissNotACrash) {
    std::string text = "UPI/DR/";
    text += std::string(200000, '1');
    text += "/A/SBIN/x";
    NarrationParts parts;
    EXPECT_FALSE(parse_upi_narration(text, parts));
    EXPECT_NO_THROW(party_key(text));
    EXPECT_NO_THROW(party_name(std::string(300000, '/')));
}

}  // namespace narration_test
