// Stream filters: Flate with and without a zlib header, the PNG predictors, LZW with and
// without early change, ASCII85, ASCIIHex, chains, unsupported filters, and the bounds on
// decoded size and predictor rows. Compressed data was made with Python's zlib and a small
// LZW encoder.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "bank/pdf/filters.h"
#include "tests/support/hex_text.h"

namespace pdf_filters_test {

namespace {

using pdf::Obj;

const std::string kText = "Hello, PDF stream! Hello, PDF stream! Hello, PDF stream! ";
const char* kZlib = "789cf348cdc9c9d75108707153282e294a4dcc5554f0204a080011f51216";
const char* kRawDeflate = "f348cdc9c9d75108707153282e294a4dcc5554f0204a0800";

// A stream object of a document of no objects: the dictionary as written, the data as given.
struct Stream {
    pdf::Doc doc{""};
    std::string dict_src;
    pdf::ObjPtr obj;
    Stream(const std::string& dict, const std::string& data) : dict_src(dict) {
        pdf::Lexer lx{dict_src, 0};
        obj = pdf::scan_token(lx);
        obj->is_stream = true;
        obj->data = data;
    }
    std::string decode() { return pdf::decode_stream(doc, *obj); }
};

std::string decoded(const std::string& dict, const std::string& data) { return Stream(dict, data).decode(); }

TEST(PdfFilters, Flate) {
    EXPECT_EQ(decoded("<</Filter /FlateDecode>>", from_hex(kZlib)), kText);
    EXPECT_EQ(decoded("<</Filter /Fl>>", from_hex(kRawDeflate)), kText);
    EXPECT_EQ(decoded("<<>>", "as stored"), "as stored");
    // Cut in the middle: what decoded before the cut, and no error.
    std::string cut = from_hex(kZlib).substr(0, 14);
    std::string part = decoded("<</Filter /FlateDecode>>", cut);
    EXPECT_FALSE(part.empty());
    EXPECT_EQ(kText.substr(0, part.size()), part);
}

TEST(PdfFilters, PngPredictors) {
    const std::string in = from_hex("00010203040201010101010a01010103040404040401020304020909");
    const std::string out = from_hex("01020304020304050a0b0c0d090e11130a101418");
    const std::string flate = from_hex("789c6360646266616204012e2066660101b01827270003c10054");
    EXPECT_EQ(decoded("<</Filter /FlateDecode /DecodeParms <</Predictor 12 /Columns 4>>>>", flate), out);
    // The TIFF predictor and a missing Predictor leave the bytes as inflated.
    EXPECT_EQ(decoded("<</Filter /FlateDecode /DecodeParms <</Predictor 2 /Columns 4>>>>", flate), in);
    EXPECT_EQ(decoded("<</Filter [/FlateDecode] /DecodeParms [<</Columns 4>>]>>", flate), in);
    // Parameters reached through an array at the filter's own position.
    EXPECT_EQ(decoded("<</Filter [/FlateDecode] /DecodeParms [<</Predictor 15 /Columns 4>>]>>", flate), out);
}

TEST(PdfFilters, PredictorRowsFromTheFileAreBounded) {
    auto params = [](const std::string& src) {
        static std::string keep;
        keep = src;
        pdf::Lexer lx{keep, 0};
        return pdf::scan_token(lx);
    };
    auto huge = params("<</Predictor 12 /Columns 99999999999999 /Colors 99999999 /BitsPerComponent 99999>>");
    EXPECT_THROW(pdf::apply_predictor("\x00\x01", huge.get()), std::length_error);
    auto negative = params("<</Predictor 12 /Columns -100>>");
    EXPECT_THROW(pdf::apply_predictor("\x00\x01", negative.get()), std::length_error);
    auto slightly_negative = params("<</Predictor 12 /Columns -1>>");
    EXPECT_EQ(pdf::apply_predictor(std::string("\x00\x01", 2), slightly_negative.get()), "");
    // Columns as large as the clamp allows, but more than the data holds: nothing, at once.
    auto wide = params("<</Predictor 12 /Columns 999999999999>>");
    EXPECT_EQ(pdf::apply_predictor(std::string(100, '\x01'), wide.get()), "");
}

TEST(PdfFilters, Lzw) {
    // The example of the PDF reference: -----A---B with early change.
    EXPECT_EQ(decoded("<</Filter /LZWDecode>>", from_hex("800b6050220c0c8501")), "-----A---B");
    std::string plain;
    for (int i = 0; i < 700; ++i) plain += static_cast<char>((i * 7 + i / 13) % 251);
    const std::string early = from_hex(
        "800000e0e0a870462a188e07e4626950b863351c4f07f43235289b512a560b85fb199ad46db89d2f07b80c14110c8804e2e1a8f0864a"
        "28960be66369d4f88345245309f532b568bb61325a2d86fb99daf4814120c2a190e48047271561f1189a191c954e28d54b18e47a40e2"
        "753c5f0040584a532b9690c96522c980ce6e9b4e2749f53ab96abc61b2a8745a3800100f0b074482ba6d3ea25c321ace4794021eaf59"
        "adae180c767355b8e3b0d8eca19108a05e361e912d76db79d4fa8445a4932a0baddef2d16cb81ceee7a806ff81c18c874412413cac5d"
        "c4e2f1a8e4b27548ab592e72795cbba9e4f902830261acee7f424b29968c268379db4fa9d5a9d5eb65eb1196d2d8ecf6a080805c3c25"
        "160cf77bddf990d8733d205108fe2f1f9260190679ac6e9c875b9ee8ba6108521806e1f08a263b2edbba3e90a461264d142543c6f2bc"
        "e6c9c2741de7b00404bdaf7be21d084248a02b8bc32beefcbf64b13c529585997460c0301c0a791f40301a0a0361141706c1e298b631"
        "0d2380ee3f42b0bc325796e5f18a661a66d43f10c46080300f84c168681dc5315c5a360e83d904449204bc671ac6e641a06b9bc729d8"
        "79c7b1fc8214a1285a1b23c932590a8b2308d4a329caa70a4692a4f2dcbb2f884982649a4cb33cd24f27a9fa8337ce3399f481a0a83c"
        "f2860a82da2089229402325816e8ea3e90d0e930220c2549625d47266368e89ba729dd2aa019268288a32914e29618a9ca82a551aaa4"
        "6ab0ad2b9552be74ac4b22cd58ad2252d8b72e15c2e6532ecbc2f55fafa03b00c130962b0e31b14c631d65ab6808");
    const std::string late = from_hex(
        "800000e0e0a870462a188e07e4626950b863351c4f07f43235289b512a560b85fb199ad46db89d2f07b80c14110c8804e2e1a8f0864a"
        "28960be66369d4f88345245309f532b568bb61325a2d86fb99daf4814120c2a190e48047271561f1189a191c954e28d54b18e47a40e2"
        "753c5f0040584a532b9690c96522c980ce6e9b4e2749f53ab96abc61b2a8745a3800100f0b074482ba6d3ea25c321ace4794021eaf59"
        "adae180c767355b8e3b0d8eca19108a05e361e912d76db79d4fa8445a4932a0baddef2d16cb81ceee7a806ff81c18c874412413cac5d"
        "c4e2f1a8e4b27548ab592e72795cbba9e4f902830261acee7f424b29968c268379db4fa9d5a9d5eb65eb1196d2d8ecf6a080805c3c25"
        "160cf77bddf990d8733d205108fe2f1f92c0320cf358dd390eb73dd174c210a4300dc3e1144c765db7747d2148c24c9a284a878de579"
        "cd9384e83bcf6008097b5ef7c43a1084914057178657ddf97ec96278a52b0b32e8c180603814f23e8060341406c2282e0d83c5316c62"
        "1a4701dc7e85617864af2dcbe314cc34cda87e2188c100601f0982d0d03b8a62b8b46c1d07b20889240978ce358dcc8340d7378e53b0"
        "f38f63f904294250b436479264b215164611a94653954e148d2549e5b9765f109304c934996679a49e4f53f5066f9c6733e903415079"
        "e50c1505b4411245280464b02dd1d47d21a1d26044184a92c4ba8e4cc6d1d1374e53ba5540324d0511465229c52c315395054aa35548"
        "d5615a572aa57ce95896459ab15a44a5b16e5c2b85cca65d9785eabf5f40760182612c561c636298c63acb56d010");
    EXPECT_EQ(decoded("<</Filter /LZWDecode>>", early), plain);
    EXPECT_EQ(decoded("<</Filter /LZW /DecodeParms <</EarlyChange 0>>>>", late), plain);
    // The same codes read with the other setting widen at the wrong code and go astray.
    EXPECT_NE(decoded("<</Filter /LZWDecode>>", late), plain);
    // A code past the table with nothing before it stops the output.
    EXPECT_EQ(pdf::lzw_decode(from_hex("ff80"), true), "");
}

TEST(PdfFilters, Ascii85AndHex) {
    EXPECT_EQ(decoded("<</Filter /ASCII85Decode>>", "87cURD_\n*#?@<6!\n&3&L[9!\n!\"/c~>ignored"),
              std::string("Hello, base 85\0\0\0\0!!", 20));
    EXPECT_EQ(decoded("<</Filter /A85>>", "z87cURDZ~>"), std::string("\0\0\0\0Hello", 9));
    // A z inside an open group is ignored; a single leftover digit gives nothing.
    EXPECT_EQ(decoded("<</Filter /A85>>", "87czURDZ"), "Hello");
    EXPECT_EQ(decoded("<</Filter /A85>>", "87cUR9"), "Hell");
    EXPECT_EQ(decoded("<</Filter /ASCIIHexDecode>>", "48 65 6c6C 6f>4142"), "Hello");
    EXPECT_EQ(decoded("<</Filter /AHx>>", "48656c6c6f7"), "Hellop");
}

TEST(PdfFilters, RunLength) {
    const struct {
        std::string data, expected;
    } cases[] = {
        {std::string("\x02" "abc", 4), "abc"},
        {std::string("\xFE" "x", 2), "xxx"},                             // 257 - 254 repeats
        {std::string("\x01" "ab" "\x80" "\x00" "z", 6), "ab"},            // 128 ends the data
        {std::string("\x04" "ab", 3), "ab"},                             // a cut copy keeps what is there
        {std::string("\xFF", 1), ""},                                    // a repeat with no byte
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded("<</Filter /RunLengthDecode>>", c.data), c.expected);
    EXPECT_EQ(decoded("<</Filter [/AHx /RL]>>", "02616263"), "abc");
    // 129 repeats 128 bytes out of every 2 in: held to the stream cap.
    std::string bomb;
    for (int i = 0; i < 400000; ++i) bomb += "\x81" "z";
    EXPECT_EQ(pdf::run_length_decode(bomb).size(), pdf::kMaxDecodedStream);
}

TEST(PdfFilters, ChainsAndUnsupportedFilters) {
    // The first filter is applied first.
    EXPECT_EQ(decoded("<</Filter [/ASCIIHexDecode /FlateDecode]>>", kZlib), kText);
    EXPECT_EQ(decoded("<</Filter /DCTDecode>>", "jpeg"), "");
    EXPECT_EQ(decoded("<</Filter [/FlateDecode /DCTDecode]>>", from_hex(kZlib)), "");
    EXPECT_EQ(decoded("<</Filter /Crypt>>", "kept"), "kept");
    EXPECT_EQ(decoded("<</Filter []>>", "kept"), "kept");
    EXPECT_EQ(decoded("<</Filter 5>>", "kept"), "kept");
    EXPECT_EQ(decoded("<</Filter [5 /AHx]>>", "4142"), "AB");
    std::string many = "<</Filter [";
    for (size_t i = 0; i <= pdf::kMaxFilters; ++i) many += "/AHx ";
    EXPECT_EQ(decoded(many + "]>>", "41"), "");
}

TEST(PdfFilters, DecompressionBombsStopAtTheCap) {
    // 40 MB of zeros as one DEFLATE stream: fixed-Huffman length-258 copies, a few bits each.
    std::string raw;
    {
        // Stored block of one zero byte, then a fixed block of repeated 258-byte copies.
        std::string bits;
        auto put = [&](unsigned value, int count, bool msb_first) {
            for (int i = 0; i < count; ++i) {
                int shift = msb_first ? count - 1 - i : i;
                bits += ((value >> shift) & 1) ? '1' : '0';
            }
        };
        put(1, 1, false);        // final block
        put(1, 2, false);        // fixed Huffman
        put(0x30, 8, true);      // literal 0
        const size_t copies = (size_t{40} << 20) / 258;
        for (size_t i = 0; i < copies; ++i) {
            put(0xC5, 8, true);  // length code 285: 258 bytes
            put(0, 5, true);     // distance code 0: one back
        }
        put(0, 7, true);         // end of block
        for (size_t i = 0; i < bits.size(); i += 8) {
            unsigned char byte = 0;
            for (size_t k = 0; k < 8 && i + k < bits.size(); ++k)
                if (bits[i + k] == '1') byte |= static_cast<unsigned char>(1u << k);
            raw += static_cast<char>(byte);
        }
    }
    std::string out = decoded("<</Filter /FlateDecode>>", raw);
    EXPECT_LE(out.size(), pdf::kMaxDecodedStream);
    EXPECT_GT(out.size(), pdf::kMaxDecodedStream - 300);
    // Base-85 zero groups, four bytes out for every byte in, stop at the same cap.
    EXPECT_LE(pdf::ascii85_decode(std::string(20u << 20, 'z')).size(), pdf::kMaxDecodedStream + 4);
    // LZW codes 258 to 4095, each naming the entry just made (one byte longer each time): the
    // table, held to the entries a 12-bit code can name, still decodes up to the last one.
    std::string codes;
    {
        uint32_t acc = 0;
        int bits = 0;
        auto put = [&](uint32_t code, int width) {
            acc = (acc << width) | code;
            bits += width;
            while (bits >= 8) {
                codes += static_cast<char>(acc >> (bits - 8));
                bits -= 8;
            }
            acc &= (1u << bits) - 1;
        };
        put('a', 9);
        for (uint32_t c = 258, width = 9; c < 4096; ++c) {
            put(c, static_cast<int>(width));
            if (c + 2 > 511 && width == 9) width = 10;
            else if (c + 2 > 1023 && width == 10) width = 11;
            else if (c + 2 > 2047 && width == 11) width = 12;
        }
        if (bits) codes += static_cast<char>(acc << (8 - bits));
    }
    std::string lzw = pdf::lzw_decode(codes, true);
    EXPECT_EQ(lzw.size(), size_t{3839} * 3840 / 2);
}

}  // namespace

}  // namespace pdf_filters_test
