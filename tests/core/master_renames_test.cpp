// Names kept by a window follow their masters through the renames that reading the masters
// again finds, another window's included; a master deleted elsewhere is told as deleted.
#include <gtest/gtest.h>

#include <string>

#include "core/books.h"
#include "tests/support/company_fixture.h"
#include "tests/support/master_rename.h"

namespace master_renames_test {

namespace {

std::string followed(Books& b, MasterKind kind, int64_t since, const std::string& name, bool* gone = nullptr) {
    return followed_name(b.master_renames, kind, since, name, gone);
}

}  // namespace

// The other window renames, swaps and chains names between this window's readings: each kept
// name comes to its own master's present name, whatever case it was kept in; names of another
// kind and names nobody renamed stay as they are.
TEST(MasterRenames, KeptNamesFollowTheirMastersAcrossReadings) {
    CompanyFixture c;
    c.ledger("South", "Sundry Debtors");
    for (const char* name : {"North", "South", "East"}) {
        Godown g;
        g.name = name;
        c.books.save_godown(g);
    }
    Books other;
    other.open(c.file);
    const int64_t first = c.books.masters_reads;

    // Two godowns swap names in writes the next reading sees at once.
    rename_master(other, MasterKind::godown, "North", "Spare");
    rename_master(other, MasterKind::godown, "South", "North");
    rename_master(other, MasterKind::godown, "Spare", "South");
    ASSERT_TRUE(c.books.follow_file());
    const int64_t second = c.books.masters_reads;
    EXPECT_EQ(followed(c.books, MasterKind::godown, first, "North"), "South");
    EXPECT_EQ(followed(c.books, MasterKind::godown, first, "south"), "North");
    EXPECT_EQ(followed(c.books, MasterKind::godown, first, "East"), "East");
    EXPECT_EQ(followed(c.books, MasterKind::ledger, first, "South"), "South");
    EXPECT_EQ(followed(c.books, MasterKind::godown, second, "North"), "North");  // read after the swap

    // Renamed again at a later reading: a name kept since the first follows both renames.
    rename_master(other, MasterKind::godown, "South", "Old North");
    ASSERT_TRUE(c.books.follow_file());
    EXPECT_EQ(followed(c.books, MasterKind::godown, first, "North"), "Old North");
    EXPECT_EQ(followed(c.books, MasterKind::godown, second, "South"), "Old North");

    std::string kept = "EAST";
    EXPECT_FALSE(follow_name(c.books.master_renames, MasterKind::godown, first, kept));
    EXPECT_EQ(kept, "EAST");
}

// Deleted in the other window, a master is told as deleted there; deleted by this window's own
// hand, or never there, it is a name not found. A company opened afresh keeps none of it.
TEST(MasterRenames, AMasterDeletedElsewhereIsToldAsDeleted) {
    CompanyFixture c;
    c.ledger("Kapoor Stores", "Sundry Debtors");
    c.ledger("Mehta Traders", "Sundry Debtors");
    Books other;
    other.open(c.file);
    const int64_t since = c.books.masters_reads;
    other.delete_master("ledger", other.ledger_by_name("Kapoor Stores")->id);
    ASSERT_TRUE(c.books.follow_file());
    bool gone = false;
    EXPECT_EQ(followed(c.books, MasterKind::ledger, since, "Kapoor Stores", &gone), "Kapoor Stores");
    EXPECT_TRUE(gone);
    followed(c.books, MasterKind::ledger, since, "Mehta Traders", &gone);
    EXPECT_FALSE(gone);
    const auto& renames = c.books.master_renames;
    EXPECT_EQ(missing_master_text(renames, MasterKind::ledger, "Ledger", "Kapoor Stores"),
              "Ledger 'Kapoor Stores' was deleted in another window - choose another ledger");
    EXPECT_EQ(missing_master_text(renames, MasterKind::item, "Stock item", "Kapoor Stores"),
              "Stock item not found: Kapoor Stores");

    c.books.delete_master("ledger", c.books.ledger_by_name("Mehta Traders")->id);
    EXPECT_EQ(missing_master_text(c.books.master_renames, MasterKind::ledger, "Ledger", "Mehta Traders"),
              "Ledger not found: Mehta Traders");

    c.books.close();
    c.books.open(c.file);
    EXPECT_TRUE(c.books.master_renames.empty());
}

}  // namespace master_renames_test
