// The Tally XML reader: decoding, the tolerant tree, references, number texts, the summary,
// and the damage notes by which an import refuses a broken file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "interchange/tally_reader.h"
#include "tests/support/error_of.h"
#include "tests/support/hex_text.h"
#include "tests/support/temp_folder.h"

namespace {

// The tree of a text read whole into a fresh root.
struct Parsed {
    XNode root;
    XmlDamage damage;
    explicit Parsed(const std::string& text) {
        size_t pos = 0;
        parse_xml(text, pos, text.size(), &root, &damage);
    }
    const XNode& first() const { return *root.children.at(0); }
};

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
        {from_hex("FF FE 41 00 3D D8"), "A\xED\xA0\xBD"},          // a lone last high surrogate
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
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tally_unescape(in), out) << in;
}

TEST(TallyReader, BuildsTheTreeOfTolerantMarkup) {
    {
        Parsed p("<A>x<!-- c -->y<?p?>z</A>");
        ASSERT_EQ(p.root.children.size(), 1u);
        EXPECT_EQ(p.first().name, "A");
        EXPECT_EQ(p.first().text, "xyz");
        EXPECT_FALSE(p.damage.found());
    }
    {
        // Any closing tag ends the element it meets; the damage note names the mismatch.
        Parsed p("<A><B>1</C>2</A>");
        const XNode& a = p.first();
        ASSERT_EQ(a.children.size(), 1u);
        EXPECT_EQ(a.children[0]->name, "B");
        EXPECT_EQ(a.children[0]->text, "1");
        EXPECT_EQ(a.text, "2");
        EXPECT_EQ(p.damage.what, "</C> does not close <B>");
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
        Parsed p("<!DOCTYPE x><A/>");
        EXPECT_EQ(p.first().name, "!DOCTYPE");
        ASSERT_EQ(p.first().children.size(), 1u);
        EXPECT_EQ(p.first().children[0]->name, "A");
    }
    {
        Parsed p("<ns:A\tk=\"v\">t</ns:A>");
        EXPECT_EQ(p.first().name, "ns:A");
        EXPECT_EQ(p.first().attrs.at("k"), "v");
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
        {"Rs\t1,000", 1000},
    };
    for (const auto& [text, value] : numbers) EXPECT_DOUBLE_EQ(tally_number(text), value) << text;
    const std::vector<std::pair<std::string, int64_t>> amounts = {
        {"-1,234.565", -123457},
        {"12.345", 1235},
        {std::string(25, '9'), 9000000000000000000LL},
        {"-" + std::string(25, '9'), -9000000000000000000LL},
        {"   15000.00", 1500000},
    };
    for (const auto& [text, paise] : amounts) EXPECT_EQ(tally_amount(text), paise) << text;
    EXPECT_DOUBLE_EQ(tally_rate("12.50/Nos"), 12.5);
    EXPECT_DOUBLE_EQ(tally_rate("80"), 80);
    EXPECT_DOUBLE_EQ(tally_qty("  -5 Nos "), -5);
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

// Damaged input is noted where it first goes wrong; deep nesting stops at the bound instead
// of taking the stack with it.
TEST(TallyReader, NotesDamage) {
    struct Case {
        std::string text, what;
        size_t at;
    };
    const std::vector<Case> cases = {
        {"<A>Tom & Jerry</A>", "a bare '&'", 7},
        {"<A N=\"R&D\"/>", "a bare '&'", 7},
        {"<A><B>x</B>", "<A> is never closed", 11},
        {"<A><B x=\"1\"</A>", "<B> is never closed", 15},
        {"<A>x<!-- y</A>", "a comment is never closed", 4},
        {"<A>x</A></B>", "</B> closes no element", 8},
        {"<A>&amp;&#4;&nbsp;</A>", "", std::string::npos},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_EQ(p.damage.what, c.what) << c.text;
        EXPECT_EQ(p.damage.at, c.at) << c.text;
    }

    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<X>";
    Parsed p(deep);
    EXPECT_EQ(p.damage.what, "elements are nested more than 200 levels deep");
    int depth = 0;
    for (const XNode* n = &p.root; !n->children.empty(); n = n->children[0].get()) ++depth;
    EXPECT_EQ(depth, kMaxXmlDepth);
}
