// The tokenizer: references, strings, names, hex strings, dictionaries, arrays, keywords, and
// input cut short or nested past the bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/pdf/object.h"

namespace pdf_lexer_test {

namespace {

using pdf::Obj;
using pdf::ObjPtr;

// scan_token returns null at the end of the input, which ends the loop.
std::vector<ObjPtr> tokens(const std::string& src) {
    pdf::Lexer lx{src, 0};
    std::vector<ObjPtr> out;
    while (ObjPtr o = pdf::scan_token(lx)) out.push_back(o);
    return out;
}

ObjPtr first(const std::string& src) {
    pdf::Lexer lx{src, 0};
    return pdf::scan_token(lx);
}

// A compact picture of a token: kind letter and value.
std::string show(const ObjPtr& o) {
    switch (o->kind) {
    case Obj::Null: return "null";
    case Obj::Bool: return o->num != 0 ? "true" : "false";
    case Obj::Number: {
        std::string s = std::to_string(o->num);
        // std::to_string prints six decimals. Trailing zeros are cut and then a bare dot, so
        // 12.000000 becomes "12" and -0.500000 becomes "-0.5".
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return "N" + s;
    }
    case Obj::String: return "S(" + o->text + ")";
    case Obj::Name: return "/" + o->text;
    case Obj::Ref: return "R" + std::to_string(o->ref_num) + "." + std::to_string(o->ref_gen);
    case Obj::Keyword: return "K" + o->text;
    case Obj::Array: return "[" + std::to_string(o->items.size()) + "]";
    // Dictionaries, and any kind not listed above, show their entry count.
    default: return "<<" + std::to_string(o->dict.size()) + ">>";
    }
}

std::string shown(const std::string& src) {
    std::string out;
    for (const auto& o : tokens(src)) out += (out.empty() ? "" : " ") + show(o);
    return out;
}

TEST(PdfLexer, TokenSequences) {
    struct Case {
        const char* src;
        const char* expect;
    } cases[] = {
        {"12 0 R", "R12.0"},
        {"12 0 obj", "N12 N0 Kobj"},
        {"+12 0 R", "N12 N0 KR"},
        {"12.0 0 R", "N12 N0 KR"},
        {"12 0 R/Type", "R12.0 /Type"},
        {"12 0 RG", "N12 N0 KRG"},
        {"-.5 5. 007", "N-0.5 N5 N7"},
        {"true false null", "true false null"},
        {"- + .", "K- K+ K."},
        {"1.2.3 --5", "K1.2.3 K--5"},
        {"> 5", "N5"},
        {") ] { }", "K) K] K{ K}"},
        {"/A#42 /A#4 /", "/AB /A#4 /"},
        {"1 % comment\n2", "N1 N2"},
        {"% only a comment", ""},
        // An object number beyond 32 bits stays a number and never becomes a reference.
        {"99999999999 0 R", "N99999999999 N0 KR"},
        {"1 99999999999 R", "N1 N99999999999 KR"},
    };
    // A reference forms only from two unsigned integers, each within 32 bits, followed by R as a
    // whole word. A sign, a decimal point or "RG" leaves numbers and a keyword. A stray ">" is
    // skipped, and "#" takes two hex digits or stays as it is.
    for (const auto& c : cases) EXPECT_EQ(shown(c.src), c.expect) << c.src;
}

TEST(PdfLexer, ObjLeavesPositionAfterTheNumber) {
    std::string src = "12 0 obj";
    pdf::Lexer lx{src, 0};
    pdf::scan_token(lx);
    // After the lookahead for "gen R" fails, the position goes back to just after the first
    // number, 2.
    EXPECT_EQ(lx.pos, 2u);
}

TEST(PdfLexer, LiteralStrings) {
    struct Case {
        std::string src;
        std::string text;
    } cases[] = {
        {"(a(b)c)", "a(b)c"},
        {"(a\\)b) x", "a)b"},
        {"(\\101\\101\\101)", "AAA"},
        {"(\\1012)", "A2"},
        {"(\\q)", "q"},
        {"(\\n\\r\\t\\b\\f)", "\n\r\t\b\f"},
        {"(a\\\r\nb)", "ab"},
        {"(a\\\nb)", "ab"},
        {"(a\r\nb)", "a\r\nb"},
        {"(\\777)", std::string(1, '\xff')},
        {"(open to the end", "open to the end"},
        {"(ends in \\", "ends in \\"},
    };
    // "\101" is octal for A, and at most three digits are read, so "\1012" gives A then 2. "\777"
    // (511) keeps only its low byte, 0xFF. An unknown escape drops its backslash, and a backslash
    // before a line break joins the lines.
    for (const auto& c : cases) {
        ObjPtr o = first(c.src);
        ASSERT_TRUE(o) << c.src;
        EXPECT_EQ(o->kind, Obj::String) << c.src;
        EXPECT_EQ(o->text, c.text) << c.src;
    }
}

TEST(PdfLexer, HexStrings) {
    EXPECT_EQ(first("<41 4 2>")->text, "AB");
    // Whitespace is skipped and an odd last digit is padded with 0, so 414 gives 0x41 and 0x40.
    EXPECT_EQ(first("<414>")->text, std::string("A@"));
    // The non-hex g is skipped, leaving 4 and 1, which give 0x41.
    EXPECT_EQ(first("<4g1>")->text, "A");
    std::string open = "<4142";
    // Position 1 is just past the "<". For an unclosed string the position ends one past the end
    // of the input.
    pdf::Lexer lx{open, 1};
    EXPECT_EQ(pdf::read_hex_string(lx)->text, "AB");
    EXPECT_EQ(lx.pos, open.size() + 1);
    std::string closed = "<41>x";
    pdf::Lexer lx2{closed, 1};
    pdf::read_hex_string(lx2);
    EXPECT_EQ(lx2.pos, 4u);
}

TEST(PdfLexer, DictionariesAndArrays) {
    ObjPtr d = first("<</A 1 /A 2 /B [1 2 (x)] /C <</D 4 0 R>>>>");
    ASSERT_EQ(d->kind, Obj::Dict);
    // When a key repeats, the later value replaces the earlier one.
    EXPECT_EQ(d->get("A")->num, 2);
    EXPECT_EQ(d->get("B")->items.size(), 3u);
    EXPECT_EQ(d->get("C")->get("D")->ref_num, 4);
    EXPECT_EQ(d->get("missing"), nullptr);

    // A key that is not a name is dropped, and the reading goes on with the next item.
    ObjPtr dropped = first("<<1 /A 5>>");
    EXPECT_EQ(dropped->dict.size(), 1u);
    EXPECT_EQ(dropped->get("A")->num, 5);

    // Input cut short keeps the complete pairs and items: /B, which has no value, is left out.
    ObjPtr cut = first("<</A 1 /B");
    EXPECT_EQ(cut->dict.size(), 1u);
    ObjPtr cut_array = first("[1 2");
    EXPECT_EQ(cut_array->items.size(), 2u);
}

TEST(PdfLexer, NestingPastTheBoundEndsTheInput) {
    // Within the bound nesting reads normally; past it the construct ends as if the input ended,
    // with no deep recursion.
    std::string ok = std::string(pdf::kMaxNesting, '[') + std::string(pdf::kMaxNesting, ']');
    ObjPtr o = first(ok);
    int depth = 0;
    // The depth is counted by following the first item of each nested array.
    for (Obj* p = o.get(); p && p->kind == Obj::Array; p = p->items.empty() ? nullptr : p->items[0].get()) ++depth;
    EXPECT_EQ(depth, pdf::kMaxNesting);

    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += i % 2 ? "[" : "<</K ";
    deep += " 1 2 3";
    pdf::Lexer lx{deep, 0};
    ObjPtr top = pdf::scan_token(lx);
    ASSERT_TRUE(top);
    // The whole deep input, including " 1 2 3", is used up by the first token, so nothing is left
    // to scan.
    EXPECT_EQ(pdf::scan_token(lx), nullptr);
}

// A huge array keeps its first items and is read past whole, so what follows it is read as ever.
TEST(PdfLexer, AnArrayKeepsItsFirstItemsAndIsReadPast) {
    std::string src = "[";
    for (size_t i = 0; i < pdf::kMaxArrayItems + 10; ++i) src += std::to_string(i % 7) + " 0 R ";
    src += "] /After";
    pdf::Lexer lx{src};
    ObjPtr array = pdf::scan_token(lx);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->items.size(), pdf::kMaxArrayItems);
    // The last item kept is item kMaxArrayItems - 1, whose number is that index mod 7.
    EXPECT_EQ(array->items.back()->ref_num, static_cast<int32_t>((pdf::kMaxArrayItems - 1) % 7));
    ObjPtr after = pdf::scan_token(lx);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text, "After");
}

TEST(PdfLexer, ClampedIntegers) {
    EXPECT_EQ(pdf::clamp_int(1e300, 0, 100), 100);
    EXPECT_EQ(pdf::clamp_int(-1e300, 0, 100), 0);
    // NaN gives 0, and values are cut toward zero, so -7.9 gives -7.
    EXPECT_EQ(pdf::clamp_int(0.0 / 0.0, -5, 5), 0);
    EXPECT_EQ(pdf::clamp_int(-7.9, -100, 100), -7);
    EXPECT_EQ(pdf::int32_of(1e12), INT32_MAX);
}

}  // namespace

}  // namespace pdf_lexer_test
