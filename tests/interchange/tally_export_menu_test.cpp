// The data menu's Export to Tally row in the running program: the two files in the Exports
// folder and the closing message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "interchange/tally_export.h"
#include "tests/support/master_app.h"

namespace tally_export_menu_test {

namespace fs = std::filesystem;

TEST(TallyExportMenu, DataMenuRowWritesBothFilesAndSaysWhere) {
    MasterApp s;
    // The export row is installed before any key is sent, so the two presses below reach the data
    // menu and its Export to Tally row.
    install_tally_export(s.app);
    s.app.key(Key{'Y', 0, false, true, false});
    s.app.key(Key{0, u'e', false, false, false});
    // The folder path is read from the app rather than written out, because the closing message
    // carries it exactly as the app holds it.
    const std::string exports = s.app.exports_path;
    EXPECT_EQ(s.app.message_text, "Saved Sharma_Traders-Masters.xml and -Vouchers.xml in " + exports +
                                      ". In Tally: Import > Masters, then Import > Transactions.");
    EXPECT_FALSE(s.app.message_error);
    EXPECT_TRUE(fs::is_regular_file(fs::path(exports) / "Sharma_Traders-Masters.xml"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(exports) / "Sharma_Traders-Vouchers.xml"));
    // After the action the app is back at its first screen; top() is checked for null first so the
    // title call never runs on a null pointer.
    ASSERT_NE(s.app.top(), nullptr);
    EXPECT_EQ(s.app.top()->title(), "Home");
}

TEST(TallyExportMenu, AFailureIsShownAsAnError) {
    MasterApp s;
    install_tally_export(s.app);
    std::error_code ec;
    // Passing an error_code makes remove_all report rather than throw, so the test goes on even
    // when the folder is not there yet.
    fs::remove_all(s.app.exports_path, ec);
    { std::ofstream(s.app.exports_path) << "not a folder"; }
    s.app.key(Key{'Y', 0, false, true, false});
    s.app.key(Key{0, u'e', false, false, false});
    // A plain file now stands where the folder should be, so making the folder fails with ENOTDIR
    // and the message carries the system's wording.
    EXPECT_EQ(s.app.message_text, "Cannot make the folder " + s.app.exports_path + ": Not a directory");
    EXPECT_TRUE(s.app.message_error);
}

}  // namespace tally_export_menu_test
