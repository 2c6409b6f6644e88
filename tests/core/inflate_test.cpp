#include "core/inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace inflate_test {

namespace {

std::string read_data(const std::string& name) {
    std::ifstream f(std::string(BEXLA_TEST_DATA) + "/deflate/" + name, std::ios::binary);
    if (!f) throw std::runtime_error("missing test data " + name);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Writes DEFLATE bits: plain fields least significant bit first, Huffman codes most
// significant bit first, as RFC 1951 packs them.
class BitWriter {
public:
    BitWriter& bits(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) put((value >> i) & 1);
        return *this;
    }
    BitWriter& code(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) put((value >> i) & 1);
        return *this;
    }
    BitWriter& byte_align() {
        while (count % 8 != 0) put(0);
        return *this;
    }
    BitWriter& raw(const std::string& s) {
        byte_align();
        out += s;
        return *this;
    }
    // Fixed-code symbols (RFC 1951 3.2.6).
    BitWriter& fixed_lit(int sym) {
        if (sym < 144) return code(0x30 + sym, 8);
        if (sym < 256) return code(0x190 + sym - 144, 9);
        if (sym < 280) return code(sym - 256, 7);
        return code(0xC0 + sym - 280, 8);
    }
    BitWriter& fixed_dist(int sym) { return code(sym, 5); }
    std::string done() const { return out; }

private:
    void put(uint32_t bit) {
        if (count % 8 == 0) out.push_back(0);
        if (bit) out.back() = static_cast<char>(out.back() | (1 << (count % 8)));
        ++count;
    }
    std::string out;
    size_t count = 0;
};

// Canonical codes for a set of lengths, so the tests can write dynamic blocks.
std::vector<uint32_t> canonical(const std::vector<int>& lengths) {
    int count[16] = {};
    for (int l : lengths) count[l]++;
    count[0] = 0;
    uint32_t next[16] = {};
    uint32_t c = 0;
    for (int len = 1; len < 16; ++len) {
        c = (c + count[len - 1]) << 1;
        next[len] = c;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    return codes;
}

// A dynamic block header whose code-length code gives every one of its 19 symbols 5 bits,
// so code-length symbol s is written as the 5-bit code s; the caller writes the lengths.
BitWriter& dynamic_header(BitWriter& w, bool last, int hlit, int hdist) {
    w.bits(last, 1).bits(2, 2).bits(hlit - 257, 5).bits(hdist - 1, 5).bits(19 - 4, 4);
    for (int i = 0; i < 19; ++i) w.bits(5, 3);
    return w;
}

void expect_damaged(const std::string& input, const std::string& message, size_t size = 0) {
    try {
        inflate_raw(input, size, false);
        FAIL() << "expected " << message;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), message);
    }
}

TEST(Inflate, DecodesStreamsMadeByZlib) {
    // stored blocks, fixed codes, a dynamic block, several blocks with empty stored blocks
    // between them, and matches near the largest distance
    for (const char* name : {"stored", "fixed", "dynamic", "multiblock", "far"}) {
        SCOPED_TRACE(name);
        std::string stream = read_data(std::string(name) + ".deflate");
        std::string plain = read_data(std::string(name) + ".txt");
        EXPECT_EQ(inflate_raw(stream, 0, false), plain);
        EXPECT_EQ(inflate_raw(stream, plain.size(), false), plain);
        EXPECT_EQ(inflate_raw(stream, 0, true), plain);
        EXPECT_EQ(inflate_raw_limited(stream, plain.size(), false), plain);
        // bytes after the final block are ignored
        EXPECT_EQ(inflate_raw(stream + "trailer", 0, false), plain);
    }
}

TEST(Inflate, ZlibStreamAfterItsHeaderIgnoresTheChecksum) {
    std::string z = read_data("zlib_wrapped.z");
    std::string plain = read_data("fixed.txt");
    EXPECT_EQ(inflate_raw(z.substr(2), 0, false), plain + plain + plain);
}

TEST(Inflate, StoredBlockWithWrongNlenIsAccepted) {
    std::string s = BitWriter().bits(1, 1).bits(0, 2).raw(std::string("\x05\x00\x00\x00", 4) + "hello").done();
    EXPECT_EQ(inflate_raw(s, 0, false), "hello");
}

TEST(Inflate, OverlappingMatchRepeatsTheByte) {
    // 'a', then length 258 at distance 1
    BitWriter w;
    w.bits(1, 1).bits(1, 2).fixed_lit('a').fixed_lit(285).fixed_dist(0).fixed_lit(256);
    EXPECT_EQ(inflate_raw(w.done(), 0, false), std::string(259, 'a'));
    // "ab" then length 5 at distance 2
    BitWriter v;
    v.bits(1, 1).bits(1, 2).fixed_lit('a').fixed_lit('b').fixed_lit(259).fixed_dist(1).fixed_lit(256);
    EXPECT_EQ(inflate_raw(v.done(), 0, false), "abababa");
}

TEST(Inflate, DamagedStreamsFailWithTheirMessage) {
    struct Case {
        const char* what;
        std::string input;
        const char* message;
    };
    auto fixed = [] { return BitWriter().bits(1, 1).bits(1, 2); };
    std::vector<Case> cases = {
        {"empty input", "", "damaged file (deflate data ends early)"},
        {"block type 3", BitWriter().bits(1, 1).bits(3, 2).done(), "damaged file (bad block)"},
        {"distance one past the output", fixed().fixed_lit('a').fixed_lit(257).fixed_dist(1).fixed_lit(256).done(),
         "damaged file (distance too far)"},
        {"match before any output", fixed().fixed_lit(257).fixed_dist(0).fixed_lit(256).done(),
         "damaged file (distance too far)"},
        {"length symbol 286", fixed().fixed_lit('a').fixed_lit(286).done(), "damaged file (bad length)"},
        {"length symbol 287", fixed().fixed_lit('a').fixed_lit(287).done(), "damaged file (bad length)"},
        // the fixed distance code has only 30 codes: 11110 and 11111 lead nowhere
        {"fixed distance code 30", fixed().fixed_lit('a').fixed_lit(257).fixed_dist(30).bits(0x3ff, 10).done(),
         "damaged file (bad deflate code)"},
        {"no end of block", fixed().fixed_lit('a').done(), "damaged file (deflate data ends early)"},
        {"stored header cut", BitWriter().bits(1, 1).bits(0, 2).raw("\x05\x00").done(), "damaged file"},
        {"stored data cut", BitWriter().bits(1, 1).bits(0, 2).raw(std::string("\x05\x00\xfa\xff", 4) + "hell").done(),
         "damaged file"},
    };
    {
        // a repeat of the previous length with nothing before it
        BitWriter w;
        dynamic_header(w, true, 257, 1).code(16, 5).bits(0, 2);
        cases.push_back({"repeat with no previous length", w.done(), "damaged file"});
    }
    {
        // 258 lengths asked for, then 138 zeros written twice
        BitWriter w;
        dynamic_header(w, true, 257, 1).code(18, 5).bits(127, 7).code(18, 5).bits(127, 7);
        cases.push_back({"repeat past the last length", w.done(), "damaged file"});
    }
    {
        // literal 'A' has code 0 and end-of-block code 10: the bits 11... match nothing
        std::vector<int> lengths(258, 0);
        lengths['A'] = 1;
        lengths[256] = 2;
        BitWriter w;
        dynamic_header(w, true, 257, 1);
        for (int i = 0; i < 258; ++i) w.code(lengths[i], 5);
        w.code(0, 1).bits(0x7fff, 15);
        cases.push_back({"no code matches", w.done(), "damaged file (bad deflate code)"});
    }
    for (int sym : {30, 31}) {
        // 32 distance codes of 5 bits each: symbols 30 and 31 decode but mean nothing
        std::vector<int> lit(258, 9);
        BitWriter w;
        dynamic_header(w, true, 258, 32);
        for (int l : lit) w.code(l, 5);
        for (int d = 0; d < 32; ++d) w.code(5, 5);
        std::vector<uint32_t> codes = canonical(lit);
        w.code(codes['a'], 9).code(codes[257], 9).code(sym, 5);
        cases.push_back({sym == 30 ? "distance symbol 30" : "distance symbol 31", w.done(),
                         "damaged file (bad distance)"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_damaged(c.input, c.message);
    }
}

TEST(Inflate, DynamicBlockWrittenByHand) {
    // 'x' and 'y' 2 bits each, 256 and length symbol 258 (4 bytes) 2 bits each; distance 2
    // as the only distance code; the zero runs use symbols 17 and 18.
    std::vector<int> lit(259, 0);
    lit['x'] = lit['y'] = lit[256] = lit[258] = 2;
    BitWriter b;
    dynamic_header(b, true, 259, 2);
    int i = 0;
    auto zeros = [&](int n) {
        while (n >= 11) {
            int k = std::min(n, 138);
            b.code(18, 5).bits(k - 11, 7);
            n -= k;
        }
        if (n >= 3) {
            b.code(17, 5).bits(n - 3, 3);
            n = 0;
        }
        while (n-- > 0) b.code(0, 5);
    };
    std::vector<int> all = lit;
    all.push_back(0);  // distance 0 (distance 1): no code
    all.push_back(1);  // distance symbol 1 (distance 2): 1 bit
    while (i < static_cast<int>(all.size())) {
        if (all[i] == 0) {
            int j = i;
            while (j < static_cast<int>(all.size()) && all[j] == 0) ++j;
            zeros(j - i);
            i = j;
        } else {
            b.code(all[i], 5);
            ++i;
        }
    }
    std::vector<uint32_t> codes = canonical(lit);
    b.code(codes['x'], 2).code(codes['y'], 2).code(codes[258], 2).code(0, 1).code(codes[256], 2);
    EXPECT_EQ(inflate_raw(b.done(), 0, false), "xyxyxy");
}

TEST(Inflate, RepeatOfPreviousLengthCarriesIntoTheDistanceCodes) {
    // Every literal/length symbol has 9 bits, and the run of that length repeated with
    // symbol 16 goes on into the distance lengths.
    BitWriter w;
    dynamic_header(w, true, 257, 3);
    // 1 + 42 * 6 + 3 = 256 literal lengths, then a repeat of 4 crosses into the distances
    w.code(9, 5);
    for (int k = 0; k < 42; ++k) w.code(16, 5).bits(3, 2);
    w.code(16, 5).bits(0, 2);
    w.code(16, 5).bits(1, 2);
    std::vector<int> lit(257, 9);
    std::vector<uint32_t> codes = canonical(lit);
    w.code(codes['q'], 9).code(codes[256], 9);
    EXPECT_EQ(inflate_raw(w.done(), 0, false), "q");
}

TEST(Inflate, LenientModeReturnsWhatWasDecodedBeforeTheDamage) {
    // a first, non-final block, then the input ends
    std::string first = BitWriter().bits(0, 1).bits(0, 2).raw(std::string("\x03\x00\xfc\xff", 4) + "abc").done();
    expect_damaged(first, "damaged file (deflate data ends early)");
    EXPECT_EQ(inflate_raw(first, 0, true), "abc");
    // a final fixed block that goes bad after two literals
    BitWriter w;
    w.bits(1, 1).bits(1, 2).fixed_lit('x').fixed_lit('y').fixed_lit(257).fixed_dist(5).fixed_lit(256);
    EXPECT_EQ(inflate_raw(w.done(), 0, true), "xy");
    EXPECT_EQ(inflate_raw(BitWriter().bits(1, 1).bits(3, 2).done(), 0, true), "");
}

TEST(Inflate, TruncatedAndCorruptedCopiesFailCleanly) {
    for (const char* name : {"stored", "fixed", "dynamic", "multiblock", "far"}) {
        SCOPED_TRACE(name);
        std::string stream = read_data(std::string(name) + ".deflate");
        std::string plain = read_data(std::string(name) + ".txt");
        // Some fifty cuts and places of each stream.
        size_t step = std::max<size_t>(1, stream.size() / 50);
        for (size_t cut = 0; cut < stream.size(); cut += step) {
            std::string part = stream.substr(0, cut);
            try {
                std::string out = inflate_raw(part, 0, false);
                // a cut inside a trailing empty stored block may leave a complete stream
                EXPECT_EQ(out, plain) << "cut " << cut;
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()).rfind("damaged file", 0), 0u) << e.what();
            }
            std::string lenient = inflate_raw(part, 0, true);
            EXPECT_EQ(plain.compare(0, lenient.size(), lenient), 0) << "cut " << cut;
        }
        // Flipped bits: whatever comes out, the only failures are the inflater's own.
        for (size_t at = 0; at < stream.size(); at += step) {
            for (int bit : {0, 3, 7}) {
                std::string bad = stream;
                bad[at] = static_cast<char>(bad[at] ^ (1 << bit));
                try {
                    inflate_raw(bad, plain.size(), false);
                } catch (const std::runtime_error& e) {
                    EXPECT_EQ(std::string(e.what()).rfind("damaged file", 0), 0u) << e.what();
                }
                inflate_raw(bad, 0, true);
            }
        }
    }
}

// Bits for a dynamic block in which literal 0, end-of-block and length 258 have 2-bit codes
// and distance 1 a 1-bit code: each 3 bits give 258 zero bytes.
std::string zero_bomb(size_t matches) {
    std::vector<int> lit(286, 0);
    lit[0] = lit[256] = lit[285] = 2;
    BitWriter w;
    dynamic_header(w, true, 286, 1);
    for (int l : lit) w.code(l, 5);
    w.code(1, 5);
    std::vector<uint32_t> codes = canonical(lit);
    w.code(codes[0], 2);
    for (size_t i = 0; i < matches; ++i) w.code(codes[285], 2).code(0, 1);
    w.code(codes[256], 2);
    return w.done();
}

TEST(Inflate, OutputIsHeldToTheDeclaredSize) {
    std::string plain = read_data("dynamic.txt");
    std::string stream = read_data("dynamic.deflate");
    expect_damaged(stream, "damaged file (too large)", plain.size() - 1);
    EXPECT_EQ(inflate_raw(stream, plain.size() - 1, true), plain.substr(0, plain.size() - 1));
    // a huge declared size is neither trusted for allocation nor needed
    EXPECT_EQ(inflate_raw(stream, size_t{1} << 40, false), plain);
    EXPECT_EQ(inflate_raw(stream, SIZE_MAX, false), plain);
    EXPECT_EQ(inflate_raw(stream, SIZE_MAX, false).capacity() < (size_t{64} << 20), true);

    std::string bomb = zero_bomb(1000);
    EXPECT_EQ(inflate_raw(bomb, 0, false), std::string(1 + 1000 * 258, '\0'));
    expect_damaged(bomb, "damaged file (too large)", 1000 * 258);
    EXPECT_THROW(inflate_raw_limited(read_data("fixed.deflate"), 0, false), std::runtime_error);
    EXPECT_EQ(inflate_raw_limited(BitWriter().bits(1, 1).bits(1, 2).fixed_lit(256).done(), 0, false), "");
}

TEST(Inflate, NoStreamExpandsPastTheLimit) {
    // some 260 KB of input that would expand to just over 256 MiB
    std::string bomb = zero_bomb(kInflateMaxOutput / 258 + 1);
    expect_damaged(bomb, "damaged file (too large)");
    EXPECT_EQ(inflate_raw(bomb, 0, true).size(), 1 + (kInflateMaxOutput - 1) / 258 * 258);
}

}  // namespace

}  // namespace inflate_test
