/*
 * Tests for the Json value type: parsing, dumping, member access, escaping and the cursor-level
 * readers, each checked against exact output text or exact error messages. Numbers are held as
 * their source text, so a parse followed by a dump is expected to give back the same digits. Small
 * helpers build values by setting kind and text directly, which lets the tests hand dump texts the
 * parser would refuse. Failures are compared as whole message strings, so a change to any message
 * wording must be matched here.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace json_test {

namespace {


// Json::dump writes into an out-parameter; starting from an empty string makes the result exactly
// the dumped text, ready for EXPECT_EQ.
std::string dumped(const Json& v) {
    std::string out;
    Json::dump(out, v);
    return out;
}

// The parsed value is thrown away; only the message error_of reports for the parse is returned, so
// each case can be compared as one string.
std::string parse_error(const std::string& text) {
    return error_of([&] { Json::parse(text); });
}

// Sets kind and text by hand instead of parsing, so dump's own number check can be reached with
// texts such as "nan" or "00" that parse would reject.
Json number(const std::string& text) {
    Json v;
    v.kind = Json::Number;
    v.text = text;
    return v;
}

// text holds the decoded bytes; escaping happens only when the value is dumped.
Json string_value(const std::string& text) {
    Json v;
    v.kind = Json::String;
    v.text = text;
    return v;
}

// One shape serves several tables: input text and compact output, escaped input and decoded bytes,
// or bad input and its error message.
struct Case {
    std::string in;
    std::string out;
};

TEST(JsonTest, ParseThenDumpGivesCompactText) {
    const std::vector<Case> cases = {
        {" [ ] ", "[]"},
        {"{ }", "{}"},
        {"null", "null"},
        {"true", "true"},
        {"false", "false"},
        {"\t\r\n 7 \n", "7"},
        // numbers keep their exact text, however a double would have written them
        {"12.50", "12.50"},
        {"1.50", "1.50"},
        {"-0", "-0"},
        {"1e400", "1e400"},
        {"-1.5E+07", "-1.5E+07"},
        {"2e-3", "2e-3"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"[1, 2 ,3]", "[1,2,3]"},
        {"[[[]],{}]", "[[[]],{}]"},
        {"{\"b\":1,\"a\":2,\"b\":3}", "{\"b\":1,\"a\":2,\"b\":3}"},
        {"{ \"a\" : [ true , null , \"x\" ] , \"\" : {} }", "{\"a\":[true,null,\"x\"],\"\":{}}"},
        // escapes are resolved on reading and written back in the compact form
        {R"("a\/b")", R"("a/b")"},
        {R"("\b\f\n\r\t\"\\")", R"("\u0008\u000c\n\r\t\"\\")"},
        {R"("\u0041\u00e9\u20B9")", "\"A\xC3\xA9\xE2\x82\xB9\""},
        {R"("\u0000")", R"("\u0000")"},
        {R"("\u001F")", R"("\u001f")"},
        {R"({"k\u0022":"v"})", R"({"k\"":"v"})"},
        // raw bytes inside a string, control characters included, are taken as they are
        {"\"\x01 tab\there \xE2\x82\xB9\"", "\"\\u0001 tab\\there \xE2\x82\xB9\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        Json v;
        ASSERT_NO_THROW(v = Json::parse(c.in));
        EXPECT_EQ(dumped(v), c.out);
        // Parsing the compact output again must give the same text, so dumping is a fixed point;
        // for example " [ ] " dumps as "[]", and "[]" dumps as "[]" again.
        EXPECT_EQ(dumped(Json::parse(c.out)), c.out);  // the written text reads back the same
    }
}

TEST(JsonTest, StringEscapesDecodeToUtf8) {
    const std::vector<Case> cases = {
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u00E9")", "\xC3\xA9"},
        {R"("\u007f\u0080\u07ff\u0800\uffff")", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\uD800\uDC00")", "\xF0\x90\x80\x80"},
        {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},
        {R"("x\ud83d\ude00y")", "x\xF0\x9F\x98\x80y"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        Json v = Json::parse(c.in);
        EXPECT_EQ(v.kind, Json::String);
        EXPECT_EQ(v.text, c.out);
    }
    Json nul = Json::parse(R"("a\u0000b")");
    // The expected string is built with an explicit length of 3, because a plain literal would end
    // at the NUL.
    EXPECT_EQ(nul.text, std::string("a\0b", 3));
}

// The first fault met decides the message: "truex" parses true and then reports trailing data,
// while inside an array the same bytes give "expected , or ]", because the byte after a literal is
// judged by whoever called the reader.
TEST(JsonTest, EveryFaultFailsWithItsMessage) {
    const std::vector<Case> cases = {
        {"", "JSON: unexpected end"},
        {"   ", "JSON: unexpected end"},
        {"[", "JSON: unexpected end"},
        {"[1,", "JSON: unexpected end"},
        {"{\"a\":", "JSON: unexpected end"},
        {"tru", "JSON: unexpected character"},
        {"nul", "JSON: unexpected character"},
        {"fals", "JSON: unexpected character"},
        {"nulx", "JSON: unexpected character"},
        {"[1,]", "JSON: unexpected character"},
        {"[,1]", "JSON: unexpected character"},
        {"]", "JSON: unexpected character"},
        {"'a'", "JSON: unexpected character"},
        {"true false", "JSON: trailing data"},
        {"truex", "JSON: trailing data"},
        {"{} {}", "JSON: trailing data"},
        {"1 x", "JSON: trailing data"},
        {"{\"a\":1,}", "JSON: expected string"},
        {"{a:1}", "JSON: expected string"},
        {"{", "JSON: expected string"},
        {"{\"a\":1,", "JSON: expected string"},
        {"{\"a\" 1}", "JSON: expected :"},
        {"{\"a\"", "JSON: expected :"},
        {"{\"a\":1 \"b\":2}", "JSON: expected , or }"},
        {"{\"a\":1", "JSON: expected , or }"},
        {"{\"a\":1]", "JSON: expected , or }"},
        {"[1 2]", "JSON: expected , or ]"},
        {"[1", "JSON: expected , or ]"},
        {"[truex]", "JSON: expected , or ]"},
        {"[1}", "JSON: expected , or ]"},
        {"\"abc", "JSON: unterminated string"},
        {"\"", "JSON: unterminated string"},
        {"[\"a\\\"]", "JSON: unterminated string"},
        {R"("\x")", "JSON: bad escape"},
        {R"("\U0041")", "JSON: bad escape"},
        {R"("\')", "JSON: bad escape"},
        {"\"\\", "JSON: bad escape"},
        {"\"\\u12", "JSON: bad escape"},
        {R"("\u12")", "JSON: bad escape"},
        {R"("\u12G4")", "JSON: bad hex"},
        {R"("\u 123")", "JSON: bad hex"},
        {R"("\ud83d\uzzzz")", "JSON: bad hex"},
        // numbers outside the JSON grammar could not be written back as JSON
        {"-", "JSON: bad number"},
        {"+5", "JSON: bad number"},
        {"1.2.3", "JSON: bad number"},
        {"01", "JSON: bad number"},
        {"-01", "JSON: bad number"},
        {"1.", "JSON: bad number"},
        {".5", "JSON: bad number"},
        {"1e", "JSON: bad number"},
        {"1e+", "JSON: bad number"},
        {"1-2", "JSON: bad number"},
        {"e5", "JSON: bad number"},
        {"--1", "JSON: bad number"},
        {"[-]", "JSON: bad number"},
        // surrogates that do not form a pair have no UTF-8 form
        {R"("\ud83d")", "JSON: bad surrogate"},
        {R"("\ud83dx")", "JSON: bad surrogate"},
        {R"("\ud83d\n")", "JSON: bad surrogate"},
        {R"("\ud83d\u0041")", "JSON: bad surrogate"},
        {R"("\ud83d\ud83d")", "JSON: bad surrogate"},
        {R"("\ude00")", "JSON: bad surrogate"},
        {R"("\udfff\ud800")", "JSON: bad surrogate"},
        {"\"\\ud83d\\ude0", "JSON: bad surrogate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(parse_error(c.in), c.out);
    }
}

TEST(JsonTest, NestingIsBoundedAtTheDepthLimit) {
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        s += "1";
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    const int limit = Json::kMaxDepth;
    EXPECT_EQ(limit, 256);
    // per is the number of depth levels one opener adds; "[{\"k\":" opens an array and an object,
    // so 128 copies reach the limit of 256 and 129 go past it.
    for (auto [open, close] : {std::pair{"[", "]"}, std::pair{"{\"k\":", "}"}, std::pair{"[{\"k\":", "}]"}}) {
        int per = std::string(open) == "[{\"k\":" ? 2 : 1;
        SCOPED_TRACE(open);
        std::string ok = nested(limit / per, open, close);
        Json v;
        ASSERT_NO_THROW(v = Json::parse(ok));
        EXPECT_EQ(dumped(v), ok);
        EXPECT_EQ(parse_error(nested(limit / per + 1, open, close)), "JSON: nested too deeply");
    }
    // far past the limit fails the same way, without exhausting the stack
    EXPECT_EQ(parse_error(std::string(100000, '[')), "JSON: nested too deeply");
    // The first 257 bytes of the nested text are all '[' with no closer, and the depth error is
    // reported before the input runs out.
    EXPECT_EQ(parse_error(nested(limit + 1, "[", "]").substr(0, limit + 1)), "JSON: nested too deeply");
}

// Members stay a list in input order, duplicates included, and get returns the first member whose
// key matches.
TEST(JsonTest, ObjectKeepsMemberOrderAndDuplicates) {
    Json v = Json::parse("{\"b\":1,\"a\":2,\"b\":3}");
    ASSERT_EQ(v.kind, Json::Object);
    ASSERT_EQ(v.members.size(), 3u);
    EXPECT_EQ(v.members[0].first, "b");
    EXPECT_EQ(v.members[1].first, "a");
    EXPECT_EQ(v.members[2].first, "b");
    EXPECT_EQ(v.members[2].second.text, "3");
    EXPECT_EQ(v.get("b").text, "1");
    // str on a number gives its stored text.
    EXPECT_EQ(v.get("a").str(), "2");
    EXPECT_EQ(v.get("B").kind, Json::Null);  // keys compare exactly
    EXPECT_EQ(v.get("").kind, Json::Null);
    EXPECT_EQ(dumped(v), "{\"b\":1,\"a\":2,\"b\":3}");

    // keys with the same prefix or an embedded NUL are told apart by length and bytes
    Json w = Json::parse(R"({"ab":1,"a":2,"a\u0000":3})");
    EXPECT_EQ(w.get("a").text, "2");
    EXPECT_EQ(w.get(std::string("a\0", 2)).text, "3");
}

TEST(JsonTest, GetAndStrOnEveryKind) {
    Json arr = Json::parse("[{\"a\":1}]");
    EXPECT_EQ(arr.get("a").kind, Json::Null);  // an array has no members
    // missing is held past the end of the temporary it came from; the address check against
    // Json().get("y") shows that lookups finding nothing all refer to one shared null.
    const Json& missing = Json::parse("{}").get("x");
    EXPECT_EQ(&missing, &Json().get("y"));     // one shared null
    EXPECT_EQ(missing.kind, Json::Null);
    EXPECT_TRUE(missing.members.empty());

    // Strings and numbers give their text and booleans their literal; null, arrays and objects
    // give the default passed to str.
    const std::vector<Case> cases = {
        {"true", "true"},   {"false", "false"}, {"null", "dflt"}, {"[1]", "dflt"},
        {"{\"a\":1}", "dflt"}, {"\"s\"", "s"},  {"\"\"", ""},      {"1.50", "1.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Json::parse(c.in).str("dflt"), c.out);
    }
    EXPECT_EQ(Json().str(), "");
}

// set overwrites the first member with that key and keeps its position; a key not yet present is
// appended at the end.
TEST(JsonTest, SetReplacesFirstMatchOrAppends) {
    Json body;
    body.kind = Json::Object;
    body.set("action", string_value("login"));
    body.set("p_user", string_value("ram"));
    body.set("action", string_value("logout"));  // replaces in place
    EXPECT_EQ(dumped(body), R"({"action":"logout","p_user":"ram"})");

    Json dup = Json::parse(R"({"a":1,"a":2})");
    dup.set("a", number("9"));
    EXPECT_EQ(dumped(dup), R"({"a":9,"a":2})");

    // a null becomes an object; anything else would silently lose the member when written
    Json fresh;
    fresh.set("x", Json());
    EXPECT_EQ(dumped(fresh), R"({"x":null})");
    Json arr = Json::parse("[]");
    EXPECT_EQ(error_of([&] { arr.set("x", Json()); }), "JSON: not an object");
    EXPECT_TRUE(arr.members.empty());
}

// Dump checks each number text with json_number_ok. The array below holds a valid "1" ahead of the
// bad text, yet out still reads "kept" afterwards, so dump writes nothing into out when any part
// of the value fails.
TEST(JsonTest, BuiltNumbersAreWrittenOnlyWhenTheyAreJsonNumbers) {
    // An empty number text is written as 0.
    EXPECT_EQ(dumped(number("")), "0");
    EXPECT_EQ(dumped(number("12.50")), "12.50");
    EXPECT_EQ(dumped(number("-9223372036854775808")), "-9223372036854775808");
    for (std::string bad : {"nan", "inf", "-", "+5", "1.2.3", " 1", "1 ", "0x10", "1,5", "1e", "00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(json_number_ok(bad));
        Json arr;
        arr.kind = Json::Array;
        arr.items.push_back(number("1"));
        arr.items.push_back(number(bad));
        std::string out = "kept";
        EXPECT_EQ(error_of([&] { Json::dump(out, arr); }), "JSON: bad number");
        EXPECT_EQ(out, "kept");  // nothing half-written is left behind
    }
    // "1e400" passes: the text is checked only against the JSON grammar, not against the range of
    // a double.
    for (std::string good : {"0", "-0", "1.50", "1e400", "1E+2", "0.0e-0", "10"}) {
        EXPECT_TRUE(json_number_ok(good)) << good;
    }

    // 6 matches none of the kinds used in these tests; dump rejects it with "bad kind" and leaves
    // out empty.
    Json odd;
    odd.kind = 6;
    std::string out;
    EXPECT_EQ(error_of([&] { Json::dump(out, odd); }), "JSON: bad kind");
    EXPECT_EQ(out, "");
}

TEST(JsonTest, EscapeWritesOnlyTheNeededEscapes) {
    std::string all_low;
    for (int c = 0; c < 0x20; ++c) all_low += static_cast<char>(c);
    const std::vector<Case> cases = {
        {"", "\"\""},
        {"plain / text", "\"plain / text\""},
        {"\t\"\\\x01\xE2\x82\xB9", "\"\\t\\\"\\\\\\u0001\xE2\x82\xB9\""},
        {"\x7F\x80\xFF", "\"\x7F\x80\xFF\""},
        {all_low,
         "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\u0008\\t\\n\\u000b\\u000c\\r"
         "\\u000e\\u000f\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019"
         "\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        std::string out = ">";
        json_escape(out, c.in);
        EXPECT_EQ(out, ">" + c.out);  // appended, never replacing
        EXPECT_EQ(Json::parse(c.out).text, c.in);
    }
}

// read_value moves the cursor to just past its value and leaves the whitespace after it,
// json_skip_ws moves over whitespace, and json_parse_string consumes through the closing quote, as
// the check p == end shows.
TEST(JsonTest, CursorReadersStopJustPastTheirValue) {
    std::string text = "  {\"a\":[1]} , \"next\"";
    const char* p = text.data();
    const char* end = p + text.size();
    Json v = Json::read_value(p, end);
    EXPECT_EQ(dumped(v), "{\"a\":[1]}");
    EXPECT_EQ(std::string(p, end), " , \"next\"");
    json_skip_ws(p, end);
    EXPECT_EQ(*p, ',');
    ++p;
    json_skip_ws(p, end);
    EXPECT_EQ(json_parse_string(p, end), "next");
    EXPECT_EQ(p, end);

    std::string literal = "nullx";
    p = literal.data();
    EXPECT_EQ(Json::read_value(p, p + literal.size()).kind, Json::Null);
    EXPECT_EQ(*p, 'x');  // the byte after a literal is left to the caller

    std::string num = "-12.5e3,";
    p = num.data();
    EXPECT_EQ(Json::read_value(p, p + num.size()).text, "-12.5e3");
    EXPECT_EQ(*p, ',');

    std::string not_string = "x";
    p = not_string.data();
    EXPECT_EQ(error_of([&] { json_parse_string(p, p + 1); }), "JSON: expected string");

    std::string ws = " \t\r\n\f";
    p = ws.data();
    json_skip_ws(p, p + ws.size());
    // Form feed is not skipped, and a top-level parse of "\f1" fails on it.
    EXPECT_EQ(*p, '\f');  // only the four JSON whitespace bytes are skipped
    EXPECT_EQ(parse_error("\f1"), "JSON: unexpected character");
}

// A copy shares nothing with its source: changing an item in b leaves a as it was. Moving leaves
// the source's members and text empty, and a default Json is Null and dumps as "null".
TEST(JsonTest, CopyIsDeepAndMoveEmptiesTheSource) {
    Json a = Json::parse(R"({"x":[1,"s"],"y":{"z":true}})");
    Json b = a;
    b.members[0].second.items[1].text = "changed";
    EXPECT_EQ(dumped(a), R"({"x":[1,"s"],"y":{"z":true}})");

    Json c = std::move(a);
    EXPECT_EQ(dumped(c), R"({"x":[1,"s"],"y":{"z":true}})");
    EXPECT_TRUE(a.members.empty());  // NOLINT(bugprone-use-after-move)

    Json s = string_value("text");
    Json t;
    t = std::move(s);
    EXPECT_EQ(t.text, "text");
    EXPECT_EQ(s.text, "");  // NOLINT(bugprone-use-after-move)

    Json d;
    EXPECT_EQ(d.kind, Json::Null);
    EXPECT_EQ(dumped(d), "null");
}

}  // namespace

}  // namespace json_test
