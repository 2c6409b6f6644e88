#include "core/inflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// One DEFLATE symbol needs at least one bit and a length/distance pair at least two, and a
// pair gives at most 258 bytes: no stream expands by more than 1032 times its size.
constexpr size_t kMaxRatio = 1032;

// A canonical Huffman code: how many codes of each bit length (1 to 15) and the symbols in
// code order. Decoding walks it bit by bit, so no code table is needed.
struct Huffman {
    std::array<uint16_t, 16> count{};
    std::array<uint16_t, 320> symbol{};
};

// Builds the code for n symbols (n <= 320) from their code lengths (0: no code). Incomplete
// and over-subscribed sets are taken as they are; decoding stays within the symbols.
void build_code(Huffman& h, const uint8_t* lengths, int n) {
    h.count.fill(0);
    for (int i = 0; i < n; ++i) h.count[lengths[i]]++;
    h.count[0] = 0;
    std::array<uint16_t, 16> next{};
    for (int len = 2; len < 16; ++len) next[len] = static_cast<uint16_t>(next[len - 1] + h.count[len - 1]);
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) h.symbol[next[lengths[s]]++] = static_cast<uint16_t>(s);
}

struct FixedCodes {
    Huffman lit, dist;
    FixedCodes() {
        uint8_t lengths[288];
        for (int i = 0; i < 144; ++i) lengths[i] = 8;
        for (int i = 144; i < 256; ++i) lengths[i] = 9;
        for (int i = 256; i < 280; ++i) lengths[i] = 7;
        for (int i = 280; i < 288; ++i) lengths[i] = 8;
        build_code(lit, lengths, 288);
        std::fill(lengths, lengths + 30, uint8_t{5});
        build_code(dist, lengths, 30);
    }
};

// Built on first use; a function-local static is initialised once even when two threads
// meet here first.
const FixedCodes& fixed_codes() {
    static const FixedCodes codes;
    return codes;
}

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

class Inflater {
public:
    Inflater(std::string_view input, std::string& output, size_t limit)
        : in(reinterpret_cast<const unsigned char*>(input.data())), n(input.size()), out(output), limit(limit) {}

    void run() {
        bool last = false;
        while (!last) {
            last = bits(1) != 0;
            switch (bits(2)) {
            case 0: stored(); break;
            case 1: codes(fixed_codes().lit, fixed_codes().dist); break;
            case 2: dynamic(); break;
            default: fail("damaged file (bad block)");
            }
        }
    }

private:
    // Takes `need` bits (0 to 16), least significant first. Bytes are loaded only as needed,
    // so the bits left over always belong to the byte last loaded.
    uint32_t bits(int need) {
        while (bitcnt < need) {
            if (pos >= n) fail("damaged file (deflate data ends early)");
            bitbuf |= uint32_t{in[pos++]} << bitcnt;
            bitcnt += 8;
        }
        uint32_t v = bitbuf & ((uint32_t{1} << need) - 1);
        bitbuf >>= need;
        bitcnt -= need;
        return v;
    }

    int decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= static_cast<int>(bits(1));
            int count = h.count[len];
            if (code - first < count) return h.symbol[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        fail("damaged file (bad deflate code)");
    }

    void room_for(size_t more) {
        if (more > limit - out.size()) fail("damaged file (too large)");
    }

    void stored() {
        bitbuf = 0;
        bitcnt = 0;
        if (n - pos < 4) fail("damaged file");
        size_t len = size_t{in[pos]} | size_t{in[pos + 1]} << 8;
        pos += 4;  // NLEN is not checked
        if (n - pos < len) fail("damaged file");
        room_for(len);
        out.append(reinterpret_cast<const char*>(in + pos), len);
        pos += len;
    }

    void dynamic() {
        int hlit = static_cast<int>(bits(5)) + 257;
        int hdist = static_cast<int>(bits(5)) + 1;
        int hclen = static_cast<int>(bits(4)) + 4;
        uint8_t cl_lengths[19] = {};
        for (int i = 0; i < hclen; ++i) cl_lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(bits(3));
        Huffman cl;
        build_code(cl, cl_lengths, 19);

        uint8_t lengths[320] = {};
        int total = hlit + hdist, index = 0;
        while (index < total) {
            int sym = decode(cl);
            if (sym < 16) {
                lengths[index++] = static_cast<uint8_t>(sym);
                continue;
            }
            uint8_t len = 0;
            int repeat;
            if (sym == 16) {
                if (index == 0) fail("damaged file");
                len = lengths[index - 1];
                repeat = 3 + static_cast<int>(bits(2));
            } else if (sym == 17) {
                repeat = 3 + static_cast<int>(bits(3));
            } else {
                repeat = 11 + static_cast<int>(bits(7));
            }
            if (index + repeat > total) fail("damaged file");
            while (repeat-- > 0) lengths[index++] = len;
        }
        Huffman lit, dist;
        build_code(lit, lengths, hlit);
        build_code(dist, lengths + hlit, hdist);
        codes(lit, dist);
    }

    void codes(const Huffman& lit, const Huffman& dist) {
        for (;;) {
            int sym = decode(lit);
            if (sym < 256) {
                room_for(1);
                out.push_back(static_cast<char>(sym));
                continue;
            }
            if (sym == 256) return;
            sym -= 257;
            if (sym >= 29) fail("damaged file (bad length)");
            size_t len = kLengthBase[sym] + bits(kLengthExtra[sym]);
            int dsym = decode(dist);
            if (dsym >= 30) fail("damaged file (bad distance)");
            size_t distance = kDistBase[dsym] + bits(kDistExtra[dsym]);
            if (distance > out.size()) fail("damaged file (distance too far)");
            room_for(len);
            // An overlapping match repeats what it has just written: what lies behind the copy
            // repeats every `distance` bytes, so each piece is taken from a whole number of
            // periods back, from bytes already written, and the pieces double in length.
            const size_t at = out.size();
            out.resize(at + len);
            char* p = out.data();
            for (size_t done = 0; done < len;) {
                const size_t from = at - distance + done % distance;
                const size_t piece = std::min(len - done, at + done - from);
                std::memcpy(p + at + done, p + from, piece);
                done += piece;
            }
        }
    }

    const unsigned char* in;
    size_t n;
    size_t pos = 0;
    uint32_t bitbuf = 0;
    int bitcnt = 0;
    std::string& out;
    size_t limit;
};

std::string inflate_with(std::string_view input, size_t reserve, size_t limit, bool lenient) {
    limit = std::min(limit, kInflateMaxOutput);
    size_t possible = input.size() < kInflateMaxOutput ? input.size() * kMaxRatio + 64 : kInflateMaxOutput;
    std::string out;
    out.reserve(std::min({reserve, limit, possible}));
    Inflater inflater(input, out, limit);
    try {
        inflater.run();
    } catch (const std::runtime_error&) {
        if (!lenient) throw;
    }
    // A declared size that the data did not fill must not stay reserved: callers count what
    // they hold by size, and many such streams would otherwise hold terabytes of room.
    if (out.capacity() - out.size() > out.size()) out.shrink_to_fit();
    return out;
}

}  // namespace

std::string inflate_raw(std::string_view input, size_t expected_size, bool lenient) {
    size_t reserve = expected_size;
    if (reserve == 0) reserve = input.size() < kInflateMaxOutput ? input.size() * 4 : kInflateMaxOutput;
    return inflate_with(input, reserve, expected_size != 0 ? expected_size : kInflateMaxOutput, lenient);
}

std::string inflate_raw_limited(std::string_view input, size_t limit, bool lenient) {
    return inflate_with(input, limit, limit, lenient);
}
