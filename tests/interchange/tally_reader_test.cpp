// The Tally XML reader: decoding, the tree, references, number texts, the summary, the damage
// notes by which an import refuses a broken file, and reading in pieces, which must give what
// reading whole gives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/utf16.h"
#include "interchange/tally_reader.h"
#include "tests/support/error_of.h"
#include "tests/support/hex_text.h"
#include "tests/support/temp_folder.h"

namespace tally_reader_test {

namespace {

// The tree of a text read whole into a fresh root.
struct Parsed {
    XNode root;
    XmlDamage damage;
    explicit Parsed(const std::string& text) { damage = parse_xml(text, root); }
    const XNode& first() const { return *root.children.at(0); }
};

// An element and its subtree as one line of text, to compare trees.
std::string dump(const XNode& n) {
    std::string out = "<" + n.name;
    for (const auto& [k, v] : n.attrs) out += " " + k + "=" + v;
    out += ">" + n.text;
    for (const auto& c : n.children) out += dump(*c);
    return out + "</>";
}

// What a reader gives for the text cut in pieces of `piece` bytes: every object, then the
// damage and the number of wrappers.
std::string read_in_pieces(const std::string& text, size_t piece, const std::string& wrapper) {
    TallyXmlReader reader(tally_text_pieces(text, piece), wrapper);
    std::string out;
    while (auto o = reader.next()) out += dump(*o) + "\n";
    const XmlDamage& d = reader.damage();
    return out + "damage " + (d.found() ? std::to_string(d.at) + " line " + std::to_string(d.line) + " " + d.what : "none") +
           ", wrappers " + std::to_string(reader.wrappers());
}

}  // namespace

TEST(TallyReader, DecodesUtf16And8BitText) {
    struct Case {
        std::string bytes, text;
    };
    const std::vector<Case> cases = {
        {from_hex("FF FE 3C 00 41 00 3E 00"), "<A>"},
        {from_hex("EF BB BF 3C 41 3E"), "<A>"},
        {from_hex("3C 00 41 00 3E 00"), "<A>"},                  // UTF-16 without its mark
        {from_hex("FE FF 00 3C 00 41"), "\xFE\xFF<A"},             // no big-endian form
        {from_hex("FF FE 3D D8 00 DE"), "\xF0\x9F\x98\x80"},       // a surrogate pair
        // Half a pair is no character: the replacement character, and the unit after it stays.
        {from_hex("FF FE 41 00 3D D8"), "A\xEF\xBF\xBD"},          // a lone last high surrogate
        {from_hex("FF FE 00 D8 42 00"), "\xEF\xBF\xBD" "B"},       // a high one before a letter
        {from_hex("FF FE FF DB FF FF"), "\xEF\xBF\xBD\xEF\xBF\xBF"},  // before U+FFFF
        {from_hex("FF FE 00 DC 41 00"), "\xEF\xBF\xBD" "A"},       // a lone low one
        {from_hex("FF FE 00 D8 00 D8 00 DC"), "\xEF\xBF\xBD\xF0\x90\x80\x80"},  // two highs, then a low
        {from_hex("FF FE 41 00 04 00 09 00 42 00 43"), "A\tB"},     // control dropped, odd byte ignored
        {std::string("A\x04" "B\r\nC\x1F", 7), "AB\r\nC"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(tally_text_decode(c.bytes), c.text) << to_hex(c.bytes);
}

TEST(TallyReader, ResolvesReferencesAsTallyDoes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A&#4; Primary", "A Primary"},
        {"&#4; Not Applicable", " Not Applicable"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&amp;lt;", "&lt;"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&nbsp;", "&nbsp;"},
        {"&;", "&;"},
        {"AT&T", "AT&T"},
        {"&abcdefghij;", "&abcdefghij;"},  // ';' eleven bytes on: not a reference
        {"&#x20B9;", "\xE2\x82\xB9"},
        {"&#;", ""},                       // no digits: 0, which writes nothing
        {"&#10;&#13;&#9;", "\n\r\t"},
        {"&#12a;x", "x"},                  // 12 is a control character
        {"&#xD800;&#xDC00;", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // half a pair is no character
        {"&#x110000;", "\xEF\xBF\xBD"},                 // past Unicode
        {"&#x7FFFFFF;", "\xEF\xBF\xBD"},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tally_unescape(in), out) << in;
}

TEST(TallyReader, BuildsTheTreeOfMarkup) {
    {
        Parsed p("<A>x<!-- c -->y<?p?>z</A>");
        ASSERT_EQ(p.root.children.size(), 1u);
        EXPECT_EQ(p.first().name, "A");
        EXPECT_EQ(p.first().text, "xyz");
        EXPECT_FALSE(p.damage.found());
    }
    {
        Parsed p("<A b=\"1\" b=\"2\" c = \"&lt;x&gt;\"/>");
        EXPECT_EQ(p.first().attrs.at("b"), "2");
        EXPECT_EQ(p.first().attrs.at("c"), "<x>");
        EXPECT_TRUE(p.first().children.empty());
    }
    {
        Parsed p("<A a='1' b=\"x>y\">t</A>");
        EXPECT_EQ(p.first().name, "A");
        EXPECT_TRUE(p.first().attrs.empty());
        EXPECT_EQ(p.first().text, "y\">t");
    }
    {
        Parsed p("<A a=1 b=\"2\"/>");
        EXPECT_EQ(p.first().attrs.at("a"), "2");
        EXPECT_EQ(p.first().attrs.count("b"), 0u);
    }
    {
        Parsed p("<ns:A\tk=\"v\">t<B/>\n<C>1</C></ns:A>");
        EXPECT_EQ(p.first().name, "ns:A");
        EXPECT_EQ(p.first().attrs.at("k"), "v");
        EXPECT_EQ(p.first().text, "t\n");  // the text between children belongs to the parent
        ASSERT_EQ(p.first().children.size(), 2u);
        EXPECT_EQ(p.first().text_of("C"), "1");
    }
    {
        // Reading stops at the first damage: nothing of the broken element is handed over.
        Parsed p("<A>1</A><B><C>1</D></B>");
        ASSERT_EQ(p.root.children.size(), 1u);
        EXPECT_EQ(p.damage.what, "</D> does not close <C>");
    }
}

TEST(TallyReader, NamesAndChildTexts) {
    Parsed p(
        "<L NAME=\" Cash \"><NAME> Cash\n</NAME></L>"
        "<L><NAME.LIST><NAME>Bank</NAME></NAME.LIST></L>"
        "<L NAME=\"\"><NAME>X</NAME></L>"
        "<L NAME=\"  \"><NAME>Y</NAME></L>"
        "<L/>");
    const auto& c = p.root.children;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0]->text_of("NAME"), "Cash");
    EXPECT_EQ(c[0]->master_name(), "Cash");
    EXPECT_EQ(c[1]->master_name(), "Bank");
    EXPECT_EQ(c[2]->master_name(), "X");
    EXPECT_EQ(c[3]->master_name(), "");
    EXPECT_EQ(c[4]->text_of("NAME"), "");
    EXPECT_EQ(p.root.all("L").size(), 5u);
    EXPECT_TRUE(p.root.all("l").empty());
}

TEST(TallyReader, ReadsNumberTexts) {
    const std::vector<std::pair<std::string, double>> numbers = {
        {" 10 Nos", 10}, {"12.5 kg", 12.5}, {"1,234.50", 1234.5}, {"-2,500.00", -2500}, {"100.00/Nos", 100},
        {"Nos", 0},      {"", 0},           {"1-2", 1},           {"--5", 0},           {".", 0},
        {"Rs\t1,000", 1000}, {"30 Days", 30},
    };
    for (const auto& [text, value] : numbers) EXPECT_DOUBLE_EQ(tally_number(text), value) << text;
}

// Amounts go from their digits to paise; anything that is not a plain decimal is refused, never
// read as some other number ("1e300" once became 1,300.00).
TEST(TallyReader, ReadsAmountsQuantitiesAndRatesAsPlainDecimals) {
    struct Amount {
        std::string text;
        bool ok;
        int64_t paise;
    };
    const std::vector<Amount> amounts = {
        {"-1,234.565", true, -123457},
        {"12.345", true, 1235},
        {"   15000.00", true, 1500000},
        {"999999999999999.99", true, 99999999999999999},
        {"-999999999999999.99", true, -99999999999999999},
        {std::string(25, '9'), true, INT64_MAX},  // past the limit: the save refuses it
        {"", true, 0},
        {"1e300", false, 0},
        {"1.5E2", false, 0},
        {"Rs 100", false, 0},
        {"100 Dr", false, 0},
        {"1,,000", false, 0},
        {",100", false, 0},
        {"12.3.4", false, 0},
        {"inf", false, 0},
    };
    for (const Amount& a : amounts) {
        int64_t paise = 0;
        EXPECT_EQ(tally_amount(a.text, paise), a.ok) << a.text;
        EXPECT_EQ(paise, a.paise) << a.text;
    }
    struct Figure {
        std::string text;
        bool ok;
        double value;
    };
    const std::vector<Figure> quantities = {
        {"  -5 Nos ", true, -5}, {" 10 Nos", true, 10}, {"1,250.5 Kg", true, 1250.5}, {"", true, 0},
        {"7", true, 7},          {"1e300 Nos", false, 0}, {"12kg", false, 0},       {"Nos", false, 0},
    };
    for (const Figure& f : quantities) {
        double q = 0;
        EXPECT_EQ(tally_qty(f.text, q), f.ok) << f.text;
        EXPECT_DOUBLE_EQ(q, f.value) << f.text;
    }
    const std::vector<Figure> rates = {
        {"12.50/Nos", true, 12.5}, {"80", true, 80}, {"", true, 0}, {"1e3/Nos", false, 0}, {"Rs12/Nos", false, 0},
    };
    for (const Figure& f : rates) {
        double r = 0;
        EXPECT_EQ(tally_rate(f.text, r), f.ok) << f.text;
        EXPECT_DOUBLE_EQ(r, f.value) << f.text;
    }
}

TEST(TallyReader, SummaryLine) {
    TallyImportResult r;
    EXPECT_EQ(tally_import_summary(r),
              "Groups 0, Ledgers 0, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, Cost centres 0, "
              "Vouchers 0 (skipped 0, failed 0)");
    r.vouchers = 3;
    r.duplicates = 3;
    EXPECT_EQ(tally_import_summary(r),
              "Groups 0, Ledgers 0, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, Cost centres 0, "
              "Vouchers 3 (skipped 0, failed 0), 3 of them matched vouchers already in the books");
}

TEST(TallyReader, ReadsAFileOrSaysItCannot) {
    TempFolder dir;
    const std::string path = dir.file("day book.xml");
    {
        std::ofstream out(path, std::ios::binary);
        out << from_hex("FF FE 3C 00 41 00 3E 00");
    }
    EXPECT_EQ(read_tally_file(path), "<A>");
    const std::string missing = dir.file("none.xml");
    EXPECT_EQ(error_of([&] { read_tally_file(missing); }), "Cannot open " + missing);
    EXPECT_EQ(error_of([&] { read_tally_file(dir.path().string()); }), "Cannot open " + dir.path().string());
}

// Damaged input is noted where it first goes wrong, with its line; deep nesting, long tags and
// large texts stop at their bounds instead of taking the stack or the memory with them.
TEST(TallyReader, NotesDamage) {
    struct Case {
        std::string text, what;
        size_t at, line;
    };
    const std::string big_attribute = "<A N=\"" + std::string(kMaxXmlTagBytes, 'x') + "\"/>";
    const std::string big_text = "<A>" + std::string(kMaxXmlTextBytes + 1, 'x') + "</A>";
    const std::string big_split_text = "<A>" + std::string(kMaxXmlTextBytes, 'x') + "<B/>xx</A>";
    const std::string no_markup = std::string(kMaxXmlTextBytes + (size_t(1) << 20) + 5, 'x');
    const std::vector<Case> cases = {
        {"<A>Tom & Jerry</A>", "a bare '&'", 7, 1},
        {"<A N=\"R&D\"/>", "a bare '&'", 7, 1},
        {"<A>\n<B>x</B>", "the text ends inside <A> (is the file complete?)", 12, 2},
        {"<A><B x=\"1\"</A>", "the text ends inside <B> (is the file complete?)", 15, 1},
        {"<A>x<!-- y</A>", "a comment is never closed", 4, 1},
        {"<A>\n\nx</A></B>", "</B> closes no element", 10, 3},
        {"<A><B>1</C>2</A>", "</C> does not close <B>", 7, 1},
        {"<A>x</A>\n<B", "a tag is never ended with '>'", 9, 2},
        {"<!DOCTYPE x><A/>", "the text ends inside <!DOCTYPE> (is the file complete?)", 16, 1},
        {big_attribute, "a tag runs past 64 KB", 0, 1},
        {big_text, "more than 4 MB of text without markup", 3, 1},
        {no_markup, "more than 4 MB of text without markup", 0, 1},
        {big_split_text, "<A> holds more than 4 MB of text", 4194311, 1},
        {"<A>&amp;&#4;&nbsp;</A>", "", std::string::npos, 0},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_EQ(p.damage.what, c.what) << c.text.substr(0, 40);
        EXPECT_EQ(p.damage.at, c.at) << c.text.substr(0, 40);
        EXPECT_EQ(p.damage.line, c.line) << c.text.substr(0, 40);
    }

    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<X>";
    Parsed p(deep);
    EXPECT_EQ(p.damage.what, "elements are nested more than 200 levels deep");
    EXPECT_EQ(p.damage.at, 600u);
    EXPECT_TRUE(p.root.children.empty());
}

// The objects of an import are the elements directly inside each TALLYMESSAGE; the rest of the
// document is only checked.
TEST(TallyReader, HandsOverTheObjectsOfEachMessage) {
    const std::string text =
        "<ENVELOPE><HEADER><X>1</X></HEADER><BODY>\n"
        "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\"><LEDGER NAME=\"A\"><TALLYMESSAGE/></LEDGER><GROUP NAME=\"G\"/>"
        "</TALLYMESSAGE><LEDGER NAME=\"outside\"/>\n<TALLYMESSAGE><VOUCHER><DATE>20250401</DATE></VOUCHER>"
        "</TALLYMESSAGE></BODY></ENVELOPE>";
    EXPECT_EQ(read_in_pieces(text, 1 << 20, "TALLYMESSAGE"),
              "<LEDGER NAME=A><TALLYMESSAGE></></>\n<GROUP NAME=G></>\n<VOUCHER><DATE>20250401</></>\n"
              "damage none, wrappers 2");
    // No messages at all: nothing handed over, and the count says so.
    EXPECT_EQ(read_in_pieces("<ENVELOPE><LEDGER NAME=\"A\"/></ENVELOPE>", 1 << 20, "TALLYMESSAGE"),
              "damage none, wrappers 0");
}

// Read in pieces of any size, a text gives exactly what it gives read whole: a tag, a reference,
// a comment or a line end cut by a piece boundary changes nothing, damage positions included.
TEST(TallyReader, ReadingInPiecesGivesWhatReadingWholeGives) {
    const std::vector<std::string> texts = {
        "<ENVELOPE>\r\n<TALLYMESSAGE><LEDGER NAME=\"R &amp; D\"><!-- note --><?pi x?><PARENT>Sundry &#x44;ebtors"
        "</PARENT><ADDRESS.LIST><ADDRESS>1</ADDRESS>\n<ADDRESS>2</ADDRESS></ADDRESS.LIST></LEDGER></TALLYMESSAGE>\n"
        "<TALLYMESSAGE><VOUCHER VCHTYPE=\"Sales\"><AMOUNT>-1.00</AMOUNT></VOUCHER></TALLYMESSAGE></ENVELOPE>\n",
        "<ENVELOPE><TALLYMESSAGE><LEDGER NAME=\"A\"></LEDGER></TALLYMESSAGE>\n<TALLYMESSAGE><GROUP>",
        "<A>\n<B>x & y</B></A>",
        "<A><!-- never closed",
        "<A>1</A>\n</B>",
    };
    for (const std::string& text : texts) {
        const std::string whole = read_in_pieces(text, 1 << 20, "TALLYMESSAGE");
        for (size_t piece : {1, 2, 3, 5, 7, 64})
            EXPECT_EQ(read_in_pieces(text, piece, "TALLYMESSAGE"), whole) << text << " in pieces of " << piece;
    }
}

// The decoder fed a byte at a time gives what it gives for the whole: the form read from the
// first bytes, a surrogate pair or a unit cut between two blocks.
TEST(TallyReader, DecodingInPiecesGivesWhatDecodingWholeGives) {
    const std::vector<std::string> inputs = {
        from_hex("FF FE 3C 00 41 00 3D D8 00 DE 3E 00"), from_hex("EF BB BF 3C 41 3E"), from_hex("3C 00 41 00 3E 00"),
        from_hex("FF FE 41 00 3D D8"),                   from_hex("FF FE 41"),           from_hex("41 42"),
        from_hex("FE FF 00 3C 00 41"),                   from_hex("EF BB"),              std::string("A\x04" "B\r\n", 5),
    };
    for (const std::string& bytes : inputs) {
        TallyDecoder decoder;
        std::string out;
        for (char c : bytes) decoder.feed(std::string_view(&c, 1), out);
        decoder.finish(out);
        EXPECT_EQ(out, tally_text_decode(bytes)) << to_hex(bytes);
    }
}

// A file is read a block at a time: a UTF-16 file of many blocks comes out whole.
TEST(TallyReader, ReadsAFileInBlocks) {
    TempFolder dir;
    const std::string path = dir.file("big.xml");
    std::string text = "<A>";
    while (text.size() < 3 * (size_t(1) << 20)) text += "<B>\u20b9 1,234.50</B>\n";
    text += "</A>";
    {
        std::ofstream out(path, std::ios::binary);
        out << "\xFF\xFE";
        for (char16_t u : utf8_to_utf16(text)) out << static_cast<char>(u & 0xFF) << static_cast<char>(u >> 8);
    }
    TallyPieces pieces = tally_file_pieces(path);
    std::string read;
    int calls = 0;
    while (pieces(read)) ++calls;
    EXPECT_EQ(read, text);
    EXPECT_GT(calls, 4);  // in blocks, not at once
    EXPECT_EQ(error_of([&] { tally_file_pieces(dir.file("none.xml")); }), "Cannot open " + dir.file("none.xml"));
}

// Whatever the bytes, the text handed over is UTF-8: a byte of an 8-bit file that is not, or a
// reference to no character, reads as U+FFFD, counted with the line of the first.
TEST(TallyReader, TextThatCannotBeReadStandsAsTheReplacementCharacterAndIsCounted) {
    const std::string text = "<M>\n<V N=\"Caf\xE9\">ok</V>\n<V>A&#xDC00;B \xC3\x28 \xE2\x82\xB9</V><V>plain</V></M>";
    for (size_t piece : {size_t(3), size_t(1) << 20}) {
        TallyXmlReader reader(tally_text_pieces(text, piece), "M");
        std::vector<std::unique_ptr<XNode>> objects;
        while (auto o = reader.next()) objects.push_back(std::move(o));
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[0]->attrs.at("N"), "Caf\xEF\xBF\xBD");
        EXPECT_EQ(objects[1]->text, "A\xEF\xBF\xBD" "B \xEF\xBF\xBD( \xE2\x82\xB9");
        EXPECT_EQ(objects[2]->text, "plain");
        EXPECT_FALSE(reader.damage().found());
        EXPECT_EQ(reader.replaced(), 3u) << piece;
        EXPECT_EQ(reader.replaced_line(), 2u) << piece;
        for (const auto& o : objects) EXPECT_TRUE(is_clean_utf8(o->text)) << o->text;
    }
}

}  // namespace tally_reader_test
