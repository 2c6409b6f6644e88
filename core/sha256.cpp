/*
 * Computes SHA-256 and HMAC-SHA-256. Hasher keeps the eight chaining words, up to 63 pending bytes
 * and the byte count. feed may be called any number of times with any split of the input, and
 * finish, called last, pads and returns the 32-byte digest. Whole blocks go through sha256_block,
 * and hmac_sha256 runs two Hashers, the second over the first's digest.
 */
#include "core/sha256.h"

#include <cstring>

namespace {

// These are the standard's round constants: round i adds kRound256[i].
constexpr uint32_t kRound256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// These are the chaining words every digest starts from, copied in by Hasher's constructor.
constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Callers pass n from 2 to 25 only, so neither shift reaches 32.
uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The running digest: chaining words, a partial block and the total length.
struct Hasher {
    uint32_t state[8];
    unsigned char buf[64];
    // Counts the bytes waiting in buf, 0 to 63 after each feed.
    size_t used = 0;
    uint64_t total = 0;

    Hasher() { std::memcpy(state, kInitial, sizeof state); }

    // Tops up a partial block first, then compresses whole blocks straight from p and keeps the
    // rest. With used 60 and len 10, 4 bytes finish the block and 6 remain, leaving used at 6.
    void feed(const unsigned char* p, size_t len) {
        if (len == 0) return;  // p may be null then
        total += len;
        if (used > 0) {
            size_t take = len < 64 - used ? len : 64 - used;
            std::memcpy(buf + used, p, take);
            used += take;
            p += take;
            len -= take;
            if (used < 64) return;
            sha256_block(state, buf);
            used = 0;
        }
        for (; len >= 64; p += 64, len -= 64) sha256_block(state, p);
        if (len > 0) std::memcpy(buf, p, len);
        used = len;
    }
    void feed(std::string_view s) { feed(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }

    std::string finish() {
        uint64_t bits = total * 8;
        buf[used++] = 0x80;
        // Fewer than 8 bytes are left for the length here. With 56 bytes pending, the 0x80 makes
        // 57, so a zero-padded block goes out first and the length takes a block of its own.
        if (used > 56) {
            std::memset(buf + used, 0, 64 - used);
            sha256_block(state, buf);
            used = 0;
        }
        std::memset(buf + used, 0, 56 - used);
        // The bit count, big-endian, fills bytes 56 to 63.
        for (int i = 0; i < 8; ++i) buf[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        sha256_block(state, buf);
        std::string out(32, '\0');
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<char>(state[i] >> (24 - 8 * j));
        return out;
    }
};

}  // namespace

void sha256_block(uint32_t state[8], const unsigned char block[64]) {
    uint32_t w[64];
    // Each of the first 16 words is read big-endian from the block; the loop below extends them to
    // 64 from earlier words.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound256[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

std::string sha256(const void* data, size_t len) {
    Hasher h;
    h.feed(static_cast<const unsigned char*>(data), len);
    return h.finish();
}

std::string hmac_sha256(std::string_view key, std::string_view msg) {
    unsigned char k[64] = {};
    // A key over 64 bytes is replaced by its 32-byte digest; shorter keys are zero-padded to 64,
    // and a 64-byte key is used as it is.
    if (key.size() > 64) {
        std::string digest = sha256(key);
        std::memcpy(k, digest.data(), digest.size());
    } else if (!key.empty()) {
        std::memcpy(k, key.data(), key.size());
    }
    unsigned char pad[64];
    for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x36;
    Hasher inner;
    inner.feed(pad, 64);
    inner.feed(msg);
    std::string inner_digest = inner.finish();
    for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x5c;
    Hasher outer;
    outer.feed(pad, 64);
    outer.feed(inner_digest);
    return outer.finish();
}
