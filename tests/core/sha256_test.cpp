/*
 * Checks the SHA-256 digest and its HMAC against known vectors: whole messages up to a million
 * bytes, lengths on either side of the padding boundaries of the 64-byte block, one compression of
 * a block padded by hand, and HMAC keys shorter than, equal to and longer than a block. Digests
 * are compared as lowercase hex through to_hex, and the pointer-and-length overload is checked
 * against the string_view one.
 */
#include "core/sha256.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/hex_text.h"

namespace sha256_test {

namespace {

// A message whose bytes differ from each other, so a misplaced byte changes the digest.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    // Because 7 and 256 share no factor, i * 7 + 1 takes a different value for each of any 256
    // consecutive i: bytes 1, 8, 15 and so on.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 1) & 0xff);
    return s;
}

TEST(Sha256, Fips180Vectors) {
    struct Case {
        std::string msg;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstn"
         "opqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_hex(sha256(c.msg)), c.digest) << "length " << c.msg.size();
        // Both overloads must agree for every case, the empty message included.
        EXPECT_EQ(sha256(c.msg.data(), c.msg.size()), sha256(std::string_view(c.msg)));
    }
    // A null pointer with length zero must hash as an empty view does.
    EXPECT_EQ(sha256(nullptr, 0), sha256(std::string_view()));
    // The raw digest is 32 bytes; to_hex turns it into 64 characters.
    EXPECT_EQ(sha256("abc").size(), 32u);
}

// 55 bytes leave room for the length in one block, 56 to 63 do not, 64 and 65 spill the
// message itself into a second block; 119/120 repeat the boundary one block later.
TEST(Sha256, PaddingBoundaries) {
    struct Case {
        size_t len;
        const char* digest;
    } cases[] = {
        {55, "16fa57a0a3423a715d594516339f36189d6b5f93754a9714fef202616a9fabfe"},
        {56, "c37b44e5f1b18554b36966f4f8e08bfbf3164c4b6c10374d12d89850892073c5"},
        {63, "bbba992d2c85af960fb2987a1fd05e0aa82a3db3c740dd8982a9e273b75e36a3"},
        {64, "66bd4633ed6f71c4ecfa4763bf7ba1c8ec7612de9aa6c0578a7b675207c71e0b"},
        {65, "9f7dc47107b750a1f3d35db5d9547f24ef40da5b731b9540d4f43710a154f6c9"},
        {119, "a3ed307b730fa77c07531300c6e4a282330011d4d4caf6bb7b63ae05950f4b66"},
        {120, "8e3b15d9fea7472655aa069620b7f8c2e55ee1499f763200a7515fe826e99d20"},
        {128, "e462c130fef8c97e34f7dc3ff3ad2f8b3533ab849af21c10531552a2852387a4"},
    };
    // Each length gets its own prefix of the pattern, so the digest depends on every byte
    // position.
    for (const auto& c : cases) EXPECT_EQ(to_hex(sha256(pattern(c.len))), c.digest) << "length " << c.len;
}

TEST(Sha256, BlockCompressesOnePaddedBlock) {
    // "abc" padded by hand into its single block gives the published digest's words.
    unsigned char block[64] = {'a', 'b', 'c', 0x80};
    // The 3 bytes of "abc" are 24 bits; 0x80 marks the end of the message, and the bit count goes
    // big-endian into the last 8 bytes, here fitting in the final byte alone.
    block[63] = 24;  // length in bits
    // SHA-256's starting state; sha256_block updates it in place, so after this one block it holds
    // the digest as eight words.
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    sha256_block(state, block);
    const uint32_t expected[8] = {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223,
                                  0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad};
    // Word i must equal the i-th big-endian group of four bytes of the "abc" digest in the vector
    // test.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(state[i], expected[i]) << "word " << i;
}

TEST(HmacSha256, Rfc4231Vectors) {
    std::string key4;
    // key4 is the 25 bytes 1 through 25.
    for (int i = 1; i <= 25; ++i) key4 += static_cast<char>(i);
    const std::string big_key(131, '\xaa');
    struct Case {
        int number;
        std::string key, msg;
        const char* mac;  // case 5 is published truncated to 128 bits
    } cases[] = {
        {1, std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {2, "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {3, std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {4, key4, std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {5, std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {6, big_key, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {7, big_key,
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) {
        std::string mac = to_hex(hmac_sha256(c.key, c.msg));
        // Comparing only the first strlen(c.mac) hex characters lets case 5 check its 32
        // characters while the other cases check all 64.
        EXPECT_EQ(mac.substr(0, std::strlen(c.mac)), c.mac) << "case " << c.number;
        // The full 64-character MAC is produced even where the expected value is shorter.
        EXPECT_EQ(mac.size(), 64u);
    }
}

// A key of exactly one block is used as it is; one byte more and it is hashed first.
TEST(HmacSha256, KeyLengthAtBlockSize) {
    auto key = [](size_t n) {
        std::string k(n, '\0');
        // Key bytes run 0, 1, 2 and so on, so the 64- and 65-byte keys differ only by their last
        // byte.
        for (size_t i = 0; i < n; ++i) k[i] = static_cast<char>(i);
        return k;
    };
    const std::string msg = "key of exactly one block";
    EXPECT_EQ(to_hex(hmac_sha256(key(64), msg)), "9b56baaf04d2ab336830b1e8a0a14bade386e94a82ac8fd7837b72054396ba26");
    EXPECT_EQ(to_hex(hmac_sha256(key(65), msg)), "9ac5ec69cba3fbf0261917cd75f00491d24536c11464ed04110347eb6fc0a1ab");
    // An empty key and an empty message are accepted and still give a full MAC.
    EXPECT_EQ(to_hex(hmac_sha256("", "")), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

}  // namespace

}  // namespace sha256_test
