/*
 * Tests the contact cleaners with tables of input and expected output. clean_phones and
 * clean_emails turn a whole typed field into a list joined by ", ", while add_phone and add_email
 * append one checked entry to a list held by the caller. A refusal arrives as a
 * std::runtime_error, and error_of turns it into its message so each case compares plain text. The
 * add tests call the adders one after another on one list, so earlier calls shape what later
 * checks expect.
 */
#include "core/contact_clean.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace contact_clean_test {

namespace {

// The message of the runtime_error that f throws, or "no error".
template <class F>
std::string error_of(F f) {
    // Only runtime_error is caught: any other exception leaves the test and fails it, and a call
    // that returns normally gives "no error", so a missing throw shows up as a mismatch.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(CleanPhones, CleansAndJoins) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {" , / ; ", ""},
        {"98765-43210", "9876543210"},
        {"919876543210", "9876543210"},
        {"09876543210", "9876543210"},
        {"+91 98765 43210 / 09876543210", "9876543210, 9876543210"},
        {"011-2345678", "0112345678"},
        {"1234567890,,", "1234567890"},
        {"(022) 2345-6789; 98765 43210", "2223456789, 9876543210"},
        {"(022) 2345-678", "0222345678"},
    };
    // Separators and spaces go, then a leading 91 or 0 is dropped only from a number longer than
    // ten digits. "(022) 2345-6789" gives 02223456789, eleven digits, so the 0 goes and 2223456789
    // is left. "(022) 2345-678" is already ten digits and keeps its 0.
    for (const auto& c : cases) EXPECT_EQ(clean_phones(c.in), c.out) << c.in;
}

TEST(CleanPhones, Errors) {
    const std::string only_digits = "Phone / mobile can have only digits";
    struct Case {
        const char* in;
        std::string message;
    } cases[] = {
        {"98765.43210", only_digits},
        {"98765x43210", only_digits},
        {"98765\t43210", only_digits},
        {"12345", "Phone / mobile should have 10 digits (12345)"},
        {"9876543210, 12345", "Phone / mobile should have 10 digits (12345)"},
        {"+91 98765 432109", "Phone / mobile should have 10 digits (9198765432109)"},
        {"19876543210", "Phone / mobile should have 10 digits (19876543210)"},
        {"929876543210", "Phone / mobile should have 10 digits (929876543210)"},
        {"009876543210", "Phone / mobile should have 10 digits (009876543210)"},
    };
    // The message shows the digits left after spaces and '+' go. Only the prefix 91 is dropped, so
    // "929876543210" stays twelve digits, and "009876543210" still has eleven after one 0 goes.
    for (const auto& c : cases) EXPECT_EQ(error_of([&] { clean_phones(c.in); }), c.message) << c.in;
}

TEST(AddPhone, AppendsToAList) {
    std::string list;
    add_phone(list, "");
    EXPECT_EQ(list, "");
    add_phone(list, "9876543210");
    add_phone(list, "");
    // The leading 91 is dropped before appending, so 1234567890 is what lands in the list.
    add_phone(list, "911234567890");
    EXPECT_EQ(list, "9876543210, 1234567890");
    EXPECT_EQ(error_of([&] { add_phone(list, "123"); }), "Phone / mobile should have 10 digits (123)");
    // Raw text handed straight to add_phone is no phone number either.
    EXPECT_EQ(error_of([&] { add_phone(list, "98765 4321"); }), "Phone / mobile can have only digits");
    // Both refused calls left the list exactly as it was.
    EXPECT_EQ(list, "9876543210, 1234567890");
}

TEST(AddEmail, AcceptsTrimsAndLowerCases) {
    std::string list;
    add_email(list, "   ");
    add_email(list, "");
    EXPECT_EQ(list, "");
    // Spaces around the address are trimmed and it is lower-cased before it joins the list.
    add_email(list, "  Ravi.K@Example.CO.in ");
    add_email(list, "a@b.c");
    EXPECT_EQ(list, "ravi.k@example.co.in, a@b.c");
}

TEST(AddEmail, RejectsMalformedAddresses) {
    struct Case {
        const char* in;
        const char* shown;  // trimmed and lower-cased
    } cases[] = {
        {"@example.com", "@example.com"},     // at sign first
        {"ravi@examplecom", "ravi@examplecom"},  // no '.' after the at sign
        {"ravi@.com", "ravi@.com"},           // '.' directly after the at sign
        {"ravi@example.", "ravi@example."},   // nothing after the '.'
        {"ravi@example.com.", "ravi@example.com."},  // ends in '.'
        {" Ravi K@Example.com ", "ravi k@example.com"},  // space inside
        {"ravi@x@example.com", "ravi@x@example.com"},    // two at signs
        {"ravi.example.com", "ravi.example.com"},        // no at sign
        {"ravi@", "ravi@"},
        {"x@y.", "x@y."},
    };
    for (const auto& c : cases) {
        std::string list = "keep@example.com";
        EXPECT_EQ(error_of([&] { add_email(list, c.in); }),
                  "E-mail should be like name@example.com (" + std::string(c.shown) + ")")
            << c.in;
        // A rejected address must leave the existing entry untouched.
        EXPECT_EQ(list, "keep@example.com");
    }
}

TEST(CleanEmails, SplitsAtCommasAndSemicolons) {
    EXPECT_EQ(clean_emails(""), "");
    EXPECT_EQ(clean_emails(" ; , "), "");
    EXPECT_EQ(clean_emails("Ravi@Example.com ; SALES@Shop.IN"), "ravi@example.com, sales@shop.in");
    EXPECT_EQ(clean_emails("a@b.in,,c@d.in;"), "a@b.in, c@d.in");
    // One bad piece rejects the whole text.
    EXPECT_EQ(error_of([] { clean_emails("a@b.in; bad"); }), "E-mail should be like name@example.com (bad)");
}

}  // namespace

}  // namespace contact_clean_test
