/*
 * Implements AES block encryption and decryption and the CBC chaining built on them. The S-boxes
 * are built once on first use and shared by key expansion and both block directions.
 * aes_expand_key turns a 16, 24 or 32-byte key into 10, 12 or 14 rounds of round-key words. A Cbc
 * value checks the initialisation vector, expands the key and sizes the output to the whole blocks
 * of the input. The two CBC functions then walk those blocks: decryption XORs each decrypted block
 * with the previous ciphertext block, and encryption feeds each ciphertext block back as the next
 * chaining value.
 */
#include "bank/pdf/aes.h"

#include <cstring>
#include <stdexcept>

namespace pdf {

namespace {

// The S-box and its inverse, computed once (a function-local static is thread-safe to fill).
struct SBoxes {
    unsigned char fwd[256];
    unsigned char inv[256];
    SBoxes() {
        // Walk the field with the generator 3 and its inverse to get each element's inverse.
        unsigned char p = 1, q = 1;
        // Zero has no multiplicative inverse, so its entry is only the affine constant. The walk
        // below never reaches zero, so this entry must be set here.
        fwd[0] = 0x63;
        do {
            // Multiplies p by 3 (x xor 2x, reducing with 0x1b when the top bit falls out). This
            // visits all 255 nonzero elements before p returns to 1, which ends the loop.
            p = static_cast<unsigned char>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1b : 0));
            // Divides q by 3 in step with p, so q is always the multiplicative inverse of the
            // current p.
            q ^= static_cast<unsigned char>(q << 1);
            q ^= static_cast<unsigned char>(q << 2);
            q ^= static_cast<unsigned char>(q << 4);
            if (q & 0x80) q ^= 0x09;
            auto rotl8 = [](unsigned char x, int s) { return static_cast<unsigned char>((x << s) | (x >> (8 - s))); };
            // The affine transform of the inverse gives the S-box entry for p.
            fwd[p] = static_cast<unsigned char>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
        } while (p != 1);
        // Reverses the finished table; this is only valid because fwd is a permutation of 0..255.
        for (int i = 0; i < 256; ++i) inv[fwd[i]] = static_cast<unsigned char>(i);
    }
};

const SBoxes& sboxes() {
    static const SBoxes boxes;
    return boxes;
}

// Multiplies by 2 in the AES field: shift left, then reduce with 0x1b when bit 7 was set.
unsigned char xtime(unsigned char x) { return static_cast<unsigned char>((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

// Shift-and-add multiplication built from xtime. Decryption uses it with the constants 9, 11, 13
// and 14.
unsigned char mul(unsigned char a, unsigned char b) {
    unsigned char r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

void add_round_key(unsigned char st[16], const AesKeySchedule& ks, int round) {
    for (int c = 0; c < 4; ++c) {
        uint32_t w = ks.words[round * 4 + c];
        // The word's most significant byte goes to row 0. State byte c*4+r is row r of column c,
        // so the key bytes line up with the column-major state.
        for (int r = 0; r < 4; ++r) st[c * 4 + r] ^= static_cast<unsigned char>(w >> (24 - 8 * r));
    }
}

void encrypt_block(const AesKeySchedule& ks, unsigned char st[16]) {
    const auto& sb = sboxes();
    add_round_key(st, ks, 0);
    for (int round = 1; round <= ks.rounds; ++round) {
        for (int i = 0; i < 16; ++i) st[i] = sb.fwd[st[i]];
        unsigned char t[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t[c * 4 + r] = st[((c + r) % 4) * 4 + r];
        // The final round leaves out MixColumns.
        if (round != ks.rounds) {
            for (int c = 0; c < 4; ++c) {
                unsigned char* col = t + c * 4;
                unsigned char a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                unsigned char all = a0 ^ a1 ^ a2 ^ a3;
                // a0 ^ all ^ 2(a0^a1) works out to 2a0 ^ 3a1 ^ a2 ^ a3, which is one row of
                // MixColumns, computed without a general multiply.
                col[0] = static_cast<unsigned char>(a0 ^ all ^ xtime(a0 ^ a1));
                col[1] = static_cast<unsigned char>(a1 ^ all ^ xtime(a1 ^ a2));
                col[2] = static_cast<unsigned char>(a2 ^ all ^ xtime(a2 ^ a3));
                col[3] = static_cast<unsigned char>(a3 ^ all ^ xtime(a3 ^ a0));
            }
        }
        std::memcpy(st, t, 16);
        add_round_key(st, ks, round);
    }
}

void decrypt_block(const AesKeySchedule& ks, unsigned char st[16]) {
    const auto& sb = sboxes();
    // Runs the rounds backwards, starting from the last round key.
    add_round_key(st, ks, ks.rounds);
    for (int round = ks.rounds - 1; round >= 0; --round) {
        unsigned char t[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t[((c + r) % 4) * 4 + r] = st[c * 4 + r];
        for (int i = 0; i < 16; ++i) st[i] = sb.inv[t[i]];
        add_round_key(st, ks, round);
        // Inverse MixColumns follows AddRoundKey and is skipped at round 0. This mirrors the
        // missing MixColumns of encryption's last round.
        if (round != 0) {
            for (int c = 0; c < 4; ++c) {
                unsigned char* col = st + c * 4;
                unsigned char a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = static_cast<unsigned char>(mul(a0, 14) ^ mul(a1, 11) ^ mul(a2, 13) ^ mul(a3, 9));
                col[1] = static_cast<unsigned char>(mul(a0, 9) ^ mul(a1, 14) ^ mul(a2, 11) ^ mul(a3, 13));
                col[2] = static_cast<unsigned char>(mul(a0, 13) ^ mul(a1, 9) ^ mul(a2, 14) ^ mul(a3, 11));
                col[3] = static_cast<unsigned char>(mul(a0, 11) ^ mul(a1, 13) ^ mul(a2, 9) ^ mul(a3, 14));
            }
        }
    }
}

// What both directions of CBC start from: the key schedule, the chaining block (the
// initialisation vector) and an output as long as the whole blocks of the input.
struct Cbc {
    AesKeySchedule ks;
    unsigned char prev[16];
    std::string out;
    // The key is expanded in the initialiser, so a bad key throws before the initialisation vector
    // is checked.
    Cbc(std::string_view key, std::string_view iv, std::string_view data) : ks(aes_expand_key(key)) {
        if (iv.size() != 16) throw std::invalid_argument("AES initialisation vector must be 16 bytes");
        std::memcpy(prev, iv.data(), 16);
        // A 40-byte input gives a 32-byte output; the trailing 8 bytes are never read.
        out.assign(data.size() - data.size() % 16, '\0');
    }
};

}  // namespace

AesKeySchedule aes_expand_key(std::string_view key) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw std::invalid_argument("AES key must be 16, 24 or 32 bytes");
    const auto& sb = sboxes();
    // nk is the number of key words: 4, 6 or 8. The rounds come to 10, 12 or 14, and the total
    // words to 44, 52 or 60.
    int nk = static_cast<int>(key.size() / 4);
    AesKeySchedule ks;
    ks.rounds = nk + 6;
    int total = 4 * (ks.rounds + 1);
    ks.words.resize(total);
    for (int i = 0; i < nk; ++i)
        ks.words[i] = (uint32_t{static_cast<unsigned char>(key[4 * i])} << 24) |
                      (uint32_t{static_cast<unsigned char>(key[4 * i + 1])} << 16) |
                      (uint32_t{static_cast<unsigned char>(key[4 * i + 2])} << 8) |
                      uint32_t{static_cast<unsigned char>(key[4 * i + 3])};
    auto sub_word = [&](uint32_t w) {
        return (uint32_t{sb.fwd[w >> 24]} << 24) | (uint32_t{sb.fwd[(w >> 16) & 255]} << 16) |
               (uint32_t{sb.fwd[(w >> 8) & 255]} << 8) | uint32_t{sb.fwd[w & 255]};
    };
    unsigned char rcon = 1;
    for (int i = nk; i < total; ++i) {
        uint32_t t = ks.words[i - 1];
        // The first word of each nk-word group is rotated, substituted and XORed with rcon. rcon
        // doubles in the field: 1, 2, 4, …, 0x80, 0x1b, 0x36.
        if (i % nk == 0) {
            t = sub_word((t << 8) | (t >> 24)) ^ (uint32_t{rcon} << 24);
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            t = sub_word(t);
        }
        ks.words[i] = ks.words[i - nk] ^ t;
    }
    return ks;
}

std::string aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data, bool strip_padding) {
    Cbc c(key, iv, data);
    std::string& out = c.out;
    for (size_t i = 0; i < out.size(); i += 16) {
        unsigned char block[16];
        // The ciphertext block is kept apart because it becomes the next chaining value after st
        // is decrypted in place.
        std::memcpy(block, data.data() + i, 16);
        unsigned char st[16];
        std::memcpy(st, block, 16);
        decrypt_block(c.ks, st);
        for (int k = 0; k < 16; ++k) out[i + k] = static_cast<char>(st[k] ^ c.prev[k]);
        std::memcpy(c.prev, block, 16);
    }
    if (strip_padding && !out.empty()) {
        // A last byte of 4 removes 4 bytes. A last byte of 0 or above 16 leaves the output whole.
        // Only this last byte is examined.
        unsigned pad = static_cast<unsigned char>(out.back());
        if (pad >= 1 && pad <= 16 && pad <= out.size()) out.resize(out.size() - pad);
    }
    return out;
}

std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data) {
    Cbc c(key, iv, data);
    for (size_t i = 0; i < c.out.size(); i += 16) {
        // The plaintext is XORed into the chaining block and encrypted in place, so the result is
        // both this block's output and the next block's chaining value.
        for (int k = 0; k < 16; ++k) c.prev[k] ^= static_cast<unsigned char>(data[i + k]);
        encrypt_block(c.ks, c.prev);
        std::memcpy(c.out.data() + i, c.prev, 16);
    }
    return c.out;
}

}  // namespace pdf
