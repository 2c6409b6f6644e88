/*
 * Computes SHA-512 and SHA-384 in one pass over the whole input. sha512_core compresses every full
 * 128-byte block straight from data, then builds one or two padded tail blocks in a local buffer.
 * The two public functions differ only in their starting words and in how many digest bytes they
 * keep.
 */
#include "core/sha512.h"

#include <algorithm>
#include <cstring>

namespace {

// These are the round constants, one for each of the 80 rounds.
constexpr uint64_t kRound512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// These are the starting chaining words of SHA-512; SHA-384 starts from kSha384Initial instead and
// keeps 48 bytes of the result.
constexpr uint64_t kSha512Initial[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                        0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                        0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
constexpr uint64_t kSha384Initial[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                        0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                        0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};

// Callers pass n from 1 to 61 only, so neither shift reaches 64.
uint64_t rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

void compress(uint64_t state[8], const unsigned char* block) {
    uint64_t w[80];
    for (int i = 0; i < 16; ++i) {
        uint64_t v = 0;
        // Each schedule word is 8 block bytes, read big-endian.
        for (int j = 0; j < 8; ++j) v = (v << 8) | block[i * 8 + j];
        w[i] = v;
    }
    for (int i = 16; i < 80; ++i) {
        uint64_t s0 = rotr(w[i - 15], 1) ^ rotr(w[i - 15], 8) ^ (w[i - 15] >> 7);
        uint64_t s1 = rotr(w[i - 2], 19) ^ rotr(w[i - 2], 61) ^ (w[i - 2] >> 6);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 80; ++i) {
        uint64_t t1 = h + (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + ((e & f) ^ (~e & g)) + kRound512[i] + w[i];
        uint64_t t2 = (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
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

}  // namespace

std::string sha512_core(std::string_view data, const uint64_t initial[8], size_t out_len) {
    uint64_t state[8];
    std::memcpy(state, initial, sizeof state);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t n = data.size();
    // The largest multiple of 128 not above n: for n 300, 256 bytes are compressed here and 44 go
    // to the tail.
    size_t whole = n - n % 128;
    for (size_t i = 0; i < whole; i += 128) compress(state, p + i);
    // The last part: the rest of the message, a 1 bit, zeros, and the 128-bit bit length.
    unsigned char tail[256] = {};
    size_t rest = n - whole;
    if (rest) std::memcpy(tail, p + whole, rest);
    tail[rest] = 0x80;
    // The rest, the 0x80 byte and the 16-byte length must fit. Rest 111 needs 128 bytes, one
    // block; rest 112 needs 129, so two blocks.
    size_t tail_len = rest + 1 + 16 <= 128 ? 128 : 256;
    uint64_t bits = static_cast<uint64_t>(n) << 3;
    // n times 8 can exceed 64 bits, so its top 3 bits, n >> 61, go to the high half of the 128-bit
    // length.
    uint64_t high = static_cast<uint64_t>(n) >> 61;
    for (int i = 0; i < 8; ++i) {
        tail[tail_len - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
        // The low half goes in the last 8 bytes and the high half in the 8 before, each
        // big-endian.
        tail[tail_len - 9 - i] = static_cast<unsigned char>(high >> (8 * i));
    }
    for (size_t i = 0; i < tail_len; i += 128) compress(state, tail + i);
    std::string out(64, '\0');
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) out[i * 8 + j] = static_cast<char>(state[i] >> (56 - 8 * j));
    // Keeps the leading bytes: 48 for SHA-384, while an out_len above 64 still gives 64.
    out.resize(std::min<size_t>(out_len, 64));
    return out;
}

std::string sha512(std::string_view data) { return sha512_core(data, kSha512Initial, 64); }
std::string sha384(std::string_view data) { return sha512_core(data, kSha384Initial, 48); }
