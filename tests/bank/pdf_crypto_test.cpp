// The primitives of the PDF security handler against their published test values.
#include <gtest/gtest.h>

#include <string>

#include "bank/pdf/aes.h"
#include "bank/pdf/md5.h"
#include "bank/pdf/rc4.h"
#include "core/sha512.h"
#include "tests/support/hex_text.h"

namespace pdf_crypto_test {

namespace {

TEST(PdfCrypto, Md5Rfc1321) {
    struct Case {
        std::string msg;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths on both sides of the point where the length field needs a second block.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    };
    // Digests are compared as lowercase hex. The message length is printed on failure because the
    // long messages are not readable as text.
    for (const auto& c : cases) EXPECT_EQ(to_hex(pdf::md5(c.msg)), c.digest) << c.msg.size();
}

TEST(PdfCrypto, Sha384AndSha512Fips180) {
    // Fourteen groups of eight letters make 112 bytes, which with padding and the 16-byte length
    // field span two 128-byte blocks.
    const std::string two_blocks =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
    EXPECT_EQ(to_hex(sha512("")),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    EXPECT_EQ(to_hex(sha512("abc")),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(to_hex(sha512(two_blocks)),
              "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
    // SHA-384 works on the same 128-byte blocks but gives 48 bytes, which is 96 hex digits.
    EXPECT_EQ(to_hex(sha384("")),
              "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b");
    EXPECT_EQ(to_hex(sha384("abc")),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
    EXPECT_EQ(to_hex(sha384(two_blocks)),
              "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039");
    // 111 bytes leave room for the length field in the last block; 112 and 128 do not.
    EXPECT_EQ(to_hex(sha512(std::string(111, 'a'))),
              "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760b4beff48404df811b953828274461673c68d04e297b0eb7b2b4d60fc6b566a2");
    // 112 + 1 padding byte + 16 length bytes = 129, one byte over a block, so the length moves to
    // a second block.
    EXPECT_EQ(to_hex(sha512(std::string(112, 'a'))),
              "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a407c8830604b70ca");
    // A full 128-byte message still needs a second block that holds only padding and length.
    EXPECT_EQ(to_hex(sha512(std::string(128, 'a'))),
              "b73d1929aa615934e61a871596b3f3b33359f42b8175602e89f7e06e5f658a243667807ed300314b95cacdd579f3e33abdfbe351909519a846d465c59582f321");
    EXPECT_EQ(to_hex(sha384(std::string(112, 'a'))),
              "187d4e07cb306103c69967bf544d0dfbe9042577599c73c330abc0cb64c61236d5ed565ee19119d8c31779a38f791fcd");
}

TEST(PdfCrypto, Rc4KnownAnswers) {
    // RC4 XORs the data with a key-driven stream, so the cipher text is as long as the plain text:
    // nine bytes give eighteen hex digits.
    EXPECT_EQ(to_hex(pdf::rc4("Key", "Plaintext")), "bbf316e8d940af0ad3");
    EXPECT_EQ(to_hex(pdf::rc4("Wiki", "pedia")), "1021bf0420");
    EXPECT_EQ(to_hex(pdf::rc4("Secret", "Attack at dawn")), "4543cb48deea40ac797757fb1333");
    // An empty key is expected to hand the data back unchanged.
    EXPECT_EQ(pdf::rc4("", "unchanged"), "unchanged");
    // Applying the same stream twice cancels it, so encrypting twice restores the text.
    EXPECT_EQ(pdf::rc4("k", pdf::rc4("k", "round trip")), "round trip");
}

TEST(PdfCrypto, AesFips197SingleBlocks) {
    // One block under a zero vector is the plain cipher of FIPS 197 appendix C.
    const std::string iv(16, '\0');
    const std::string plain = from_hex("00112233445566778899aabbccddeeff");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        std::string key = from_hex(c.key);
        // Encryption adds no padding here, since one 16-byte block in gives exactly 32 hex digits
        // out.
        EXPECT_EQ(to_hex(pdf::aes_cbc_encrypt(key, iv, plain)), c.cipher);
        // false asks for no padding to be stripped, so the whole block comes back.
        EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, from_hex(c.cipher), false), plain);
    }
    // Sixteen-byte keys use 10 rounds and 32-byte keys use 14. The round count for the 24-byte key
    // is not checked.
    EXPECT_EQ(pdf::aes_expand_key(from_hex(cases[0].key)).rounds, 10);
    EXPECT_EQ(pdf::aes_expand_key(from_hex(cases[2].key)).rounds, 14);
}

TEST(PdfCrypto, AesCbcSp800_38a) {
    const std::string iv = from_hex("000102030405060708090a0b0c0d0e0f");
    // from_hex passes over the spaces, giving four 16-byte blocks. Each block is XORed with the
    // previous cipher block, the first with the IV, before it is encrypted.
    const std::string plain = from_hex(
        "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const auto& c : cases) {
        std::string key = from_hex(c.key);
        EXPECT_EQ(to_hex(pdf::aes_cbc_encrypt(key, iv, plain)), c.cipher);
        EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, from_hex(c.cipher), false), plain);
    }
}

TEST(PdfCrypto, AesDecryptEdges) {
    const std::string key(16, 'k'), iv(16, 'v');
    // Builds one block of fifteen x and a chosen last byte, so the padding removal is driven by
    // that byte alone.
    auto block_ending = [&](unsigned char last) {
        std::string plain(15, 'x');
        plain += static_cast<char>(last);
        return pdf::aes_cbc_encrypt(key, iv, plain);
    };
    // Only the last byte decides how much padding goes, whatever the bytes before it hold.
    EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, block_ending(4), true), std::string(12, 'x'));
    // 0, and 0x11 (17, more than a block), strip nothing, so all 16 bytes stay. A last byte of 16
    // strips the whole block.
    EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, block_ending(0), true).size(), 16u);
    EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, block_ending(0x11), true).size(), 16u);
    EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, block_ending(16), true), "");
    // A tail shorter than a block is ignored; less than one block gives nothing.
    std::string forty = pdf::aes_cbc_encrypt(key, iv, std::string(32, 'p')) + std::string(8, 'z');
    EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, forty, false), std::string(32, 'p'));
    EXPECT_EQ(pdf::aes_cbc_decrypt(key, iv, std::string(15, 'z'), true), "");
    // Five key bytes are refused with invalid_argument rather than expanded.
    EXPECT_THROW(pdf::aes_expand_key("short"), std::invalid_argument);
}

}  // namespace

}  // namespace pdf_crypto_test
