#include "core/file_name_part.h"

#include <gtest/gtest.h>

#include <string>

namespace file_name_part_test {

namespace {

// A name part is cut only as far as the tail needs, and never inside a UTF-8 character.
TEST(FileNamePart, CutsOnWholeCharactersToLeaveRoomForTheTail) {
    const std::string ka = "\xE0\xA4\x95";  // three bytes
    const std::string long_ascii(300, 'a');
    std::string long_hindi;
    for (int i = 0; i < 100; ++i) long_hindi += ka;  // 300 bytes
    struct Case {
        std::string name;
        size_t tail;
        size_t bytes;
    } cases[] = {
        {"Sharma Traders", 20, 14},  // short names stay whole
        {long_ascii, 0, 255},
        {long_ascii, 20, 235},
        {long_hindi, 20, 234},  // 235 would split a character: 78 whole ones
        {long_hindi, 21, 234},
        {long_hindi, 22, 231},
        {"ab", 255, 0},
        {"ab", 400, 0},
        {"", 10, 0},
    };
    for (const Case& c : cases) {
        const std::string part = file_name_part(c.name, c.tail);
        EXPECT_EQ(part.size(), c.bytes) << c.name.size() << " " << c.tail;
        EXPECT_EQ(c.name.compare(0, part.size(), part), 0);
        EXPECT_LE(part.size() + c.tail, std::max<size_t>(kFileNameBytes, c.tail));
    }
}

}  // namespace

}  // namespace file_name_part_test
