#include "platform/program_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/hsn_list.h"

namespace program_resources_test {

namespace {

class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override { hsn_load(""); }
    void TearDown() override { hsn_load(""); }
};

uint32_t size_field(std::string_view blob) {
    const auto* b = reinterpret_cast<const unsigned char*>(blob.data());
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

TEST_F(ProgramResources, UnknownNameIsAbsent) {
    EXPECT_TRUE(program_resource("NO_SUCH_RESOURCE").empty());
    EXPECT_TRUE(program_resource("").empty());
    EXPECT_TRUE(program_resource("hsnsac").empty());  // names are exact
}

TEST_F(ProgramResources, BuiltInHsnListUnpacksToTheWholeList) {
    std::string_view blob = program_resource("HSNSAC");
    // The list ships inside the project, so only a build told to leave it out may lack it.
    if (std::string_view(BEXLA_HSN_LIST_PATH).empty()) GTEST_SKIP() << "built without an HSN/SAC list";
    ASSERT_GT(blob.size(), 4u) << "the HSN/SAC list was not packed from " << BEXLA_HSN_LIST_PATH;
    EXPECT_EQ(size_field(blob), 1429349u);

    ASSERT_TRUE(hsn_load_packed(blob));
    ASSERT_TRUE(hsn_loaded());
    EXPECT_EQ(hsn_search("", 100000).size(), 22614u);

    const HsnEntry* service = hsn_find("996541");  // the last line of the list
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->kind, 'S');
    const HsnEntry* goods = hsn_find("52083110");  // the one line with no description
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->kind, 'H');
    EXPECT_EQ(goods->description, "");
    EXPECT_EQ(hsn_check("52083110", false), "");
    EXPECT_EQ(hsn_check("12345678", false), "12345678 is not in the GST portal's HSN/SAC list");
}

TEST_F(ProgramResources, DamagedOrShortBlobLeavesTheListEmpty) {
    hsn_load("H\t1001\tWheat\n");  // a list loaded before must not survive a failed load
    // Size 16, then a block of type 3, which no stream may hold.
    const std::string bad_block("\x10\x00\x00\x00\xff\xff", 6);
    // Size 16, then a fixed-code block that ends in the middle.
    const std::string cut_short("\x10\x00\x00\x00\x4b", 5);
    const std::string cases[] = {bad_block, cut_short, std::string("\x10\x00\x00\x00", 4), "", "abc"};
    for (const std::string& blob : cases) {
        bool loaded = true;
        EXPECT_NO_THROW(loaded = hsn_load_packed(blob));
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(hsn_loaded());
        EXPECT_EQ(hsn_check("12345678", false), "");  // with no list every well-formed code passes
    }
}

TEST_F(ProgramResources, PackedTextLoads) {
    // "H\t1001\tWheat\n" as one stored block: BFINAL=1, BTYPE=0, LEN=13, NLEN=~13.
    const std::string text = "H\t1001\tWheat\n";
    std::string blob("\x0d\x00\x00\x00\x01\x0d\x00\xf2\xff", 9);
    blob += text;
    EXPECT_TRUE(hsn_load_packed(blob));
    const HsnEntry* e = hsn_find("1001");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->description, "Wheat");
}

}  // namespace

}  // namespace program_resources_test
