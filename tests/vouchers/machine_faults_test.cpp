// Saving a voucher when the machine refuses the write: the user reads what happened and what to
// do, in plain words, and everything typed stays on the screen to be saved again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"
#include "tests/support/voucher_app.h"

namespace machine_faults_test {

namespace {

namespace fs = std::filesystem;

TEST(VoucherOnAFullDisk, SaysSoKeepsWhatWasTypedAndSavesOnceThereIsRoom) {
    TempFolder place;
    SmallDisk disk(place.path() / "disk", 8 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    // The company's file moved onto the small disk before the App opens it.
    VoucherApp v([&](CompanyFixture& c) {
        c.ledger("Rent", "Indirect Expenses");
        c.books.close();
        fs::create_directories(place.path() / "disk" / "10000");
        const fs::path moved = place.path() / "disk" / "10000" / "books.db";
        fs::copy_file(c.file, moved);
        c.file = moved.string();
    });
    ASSERT_TRUE(v.app.company_open);
    ASSERT_EQ(v.app.books.path, (place.path() / "disk" / "10000" / "books.db").string());
    VoucherScreen* s = v.open("Payment");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(v.type("l0:led", "Rent"));
    ASSERT_TRUE(v.type("l0:amt", "500"));
    ASSERT_TRUE(v.type("narr", "Shop rent for June"));
    const int64_t before = v.count("SELECT COUNT(*) FROM vouchers");

    disk.fill();
    v.accept();
    ASSERT_EQ(v.screen(), s);
    EXPECT_EQ(s->error, "The disk is full: nothing was saved; free some space and save again");
    EXPECT_EQ(s->lines[0].ledger, "Rent");
    EXPECT_EQ(s->narration, "Shop rent for June");
    EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), before);

    fs::remove(place.path() / "disk" / "filler");
    v.accept();
    EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), before + 1);
    EXPECT_EQ(v.entries(v.last_voucher()), (std::vector<std::string>{"Rent 50000", "Cash -50000"}));
}

}  // namespace

}  // namespace machine_faults_test
