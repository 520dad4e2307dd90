// The JSON decoder must give exactly the document the general parser gives: same values, same
// kinds of numbers, same key order, and the same verdict on what is not JSON; beyond that it
// refuses deep nesting and NUL bytes.
#include "platform/json/json_decode.h"
#include "support/published_examples.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

using Json = nlohmann::ordered_json;

// Equal as values, equal as text, and every number of the same kind (signed, unsigned, real).
void expectSameDocument(const Json& actual, const Json& expected, const std::string& where)
{
    ASSERT_EQ(actual.type(), expected.type()) << where;
    if (actual.is_object()) {
        ASSERT_EQ(actual.size(), expected.size()) << where;
        auto a = actual.begin();
        for (auto e = expected.begin(); e != expected.end(); ++e, ++a) {
            ASSERT_EQ(a.key(), e.key()) << where;
            expectSameDocument(a.value(), e.value(), where + "." + e.key());
        }
    } else if (actual.is_array()) {
        ASSERT_EQ(actual.size(), expected.size()) << where;
        for (size_t i = 0; i < expected.size(); ++i)
            expectSameDocument(actual[i], expected[i], where + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(actual, expected) << where;
        EXPECT_EQ(actual.dump(), expected.dump()) << where;
    }
}

void expectAsGeneralParser(const std::string& text)
{
    const auto decoded = json::decode(QByteArrayView(text.data(), qsizetype(text.size())));
    const Json expected = Json::parse(text, nullptr, false);
    if (expected.is_discarded()) {
        EXPECT_FALSE(decoded.has_value()) << "accepted: " << text.substr(0, 60);
        return;
    }
    const std::string label = text.size() <= 60 ? text : text.substr(0, 60) + "...";
    ASSERT_TRUE(decoded.has_value()) << "refused: " << label;
    expectSameDocument(*decoded, expected, label);
}

TEST(JsonDecode, ReadsWhatTheGeneralParserReads)
{
    const char* const cases[] = {
        // Scalars and nesting.
        "null",
        "true",
        "false",
        "0",
        "7",
        " 12 ",
        "\n[1, 2.5, -3]\t",
        "[]",
        "{}",
        "[[[[{}]]]]",
        R"({"a":{"b":[1,{"c":null}]},"d":"e"})",
        // Key order as written; a repeated key keeps its first place and its last value.
        R"({"z":1,"a":2,"m":3})",
        R"({"a":1,"b":2,"a":3})",
        R"({"a":{"x":1},"a":[2]})",
        // Numbers: unsigned unless negative, 64-bit limits, reals, exponents, beyond 64 bits.
        "9223372036854775807",
        "9223372036854775808",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "-1",
        "1.0",
        "-0.0",
        "1e2",
        "1E+2",
        "2.5e-3",
        "0.1e-400",
        "123456789012345678901234567890",
        "1e400",
        // Strings: escapes, surrogate pairs, a NUL, multi-byte UTF-8.
        R"("a\"b\\c\/d\b\f\n\r\t")",
        R"("\u00e9\u4e2d\ud83d\ude00")",
        R"("x\u0000y")",
        "\"\xC3\xA9\xE4\xB8\xAD\"",
        // A byte-order mark, which the general parser skips.
        "\xEF\xBB\xBF{\"a\":1}",
        // Not JSON.
        "",
        " ",
        "[1,]",
        "{\"a\":1,}",
        "{'a':1}",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "NaN",
        "[Infinity]",
        "\"\\ud800\"",
        "\"\\udc00x\"",
        "\"\\x\"",
        "\"a\tb\"",
        "\"\xC3\x28\"",
        "\"\xFF\"",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "[1] [2]",
        "{\"a\"}",
        "[\"unterminated",
        "{\"a\":1",
        "nul",
        "tru",
    };
    for (const char* text : cases)
        expectAsGeneralParser(text);
}

std::string nested(int depth, const std::string& inner = "1")
{
    return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']');
}

// `depth` objects around `inner`, each holding the next under "a".
std::string nestedObjects(int depth, const std::string& inner = "null")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"({"a":)";
    return text + inner + std::string(size_t(depth), '}');
}

const std::string byteOrderMark = "\xEF\xBB\xBF";

// Deep nesting is refused before anything recursive could touch the document, by the fast parser
// and by the general one (which reads what follows a byte-order mark) alike.
TEST(JsonDecode, NestingIsBoundedOnBothPaths)
{
    const std::string limit = std::to_string(json::maxDepth);
    for (const std::string& prefix : {std::string(), byteOrderMark}) {
        SCOPED_TRACE(prefix.empty() ? "fast parser" : "general parser");
        // maxDepth levels, whatever the innermost value: a scalar, an empty array or object.
        for (const std::string& text :
             {nested(json::maxDepth), nested(json::maxDepth, ""), nestedObjects(json::maxDepth),
              nestedObjects(json::maxDepth - 1, "{}"), nestedObjects(json::maxDepth - 1, "[]")})
            expectAsGeneralParser(prefix + text);
        const std::string refused[] = {
            nested(json::maxDepth + 1),
            nested(json::maxDepth + 1, ""),
            nestedObjects(json::maxDepth + 1),
            nestedObjects(json::maxDepth, "{}"),
            nestedObjects(json::maxDepth, "[]"),
            // About 24 KB of arrays, as a hostile answer would hold them.
            nested(12'000),
            // A deep value with a member after it (the general parser's objects grow by copying).
            R"({"metadata":)" + nested(12'000) + R"(,"name":"after"})",
            // Deep and broken as well.
            std::string(12'000, '['),
        };
        for (const std::string& text : refused) {
            QString whyNot;
            const std::string bytes = prefix + text;
            EXPECT_FALSE(json::decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())), &whyNot));
            EXPECT_EQ(whyNot, QString::fromStdString("nested deeper than " + limit + " levels")) << text.substr(0, 40);
        }
    }
    // Depth counts containers, not scalars beside them.
    std::string beside = nested(json::maxDepth - 1);
    beside.insert(0, 1, '[');
    beside += R"(,2,{"k":[]}])";
    expectAsGeneralParser(beside);
}

TEST(JsonDecode, BytesAfterANulAndNoBytesAtAllAreRefused)
{
    // The general parser stops reading at a NUL, so without a check of its own "{}\0junk" would pass.
    const std::string cases[] = {std::string("{}\0junk", 7), std::string("[1]\0", 4), std::string("\0", 1),
                                 std::string("[\"a\0b\"]", 7), byteOrderMark + std::string("{}\0", 3)};
    for (const std::string& text : cases) {
        QString whyNot;
        EXPECT_FALSE(json::decode(QByteArrayView(text.data(), qsizetype(text.size())), &whyNot)) << text.size();
        EXPECT_EQ(whyNot, "not valid JSON");
    }
    // No bytes at all, also from a view without a buffer (an empty answer's body has none).
    for (const QByteArrayView empty : {QByteArrayView(), QByteArrayView(QByteArray()), QByteArrayView("", 0)}) {
        QString whyNot;
        EXPECT_FALSE(json::decode(empty, &whyNot));
        EXPECT_EQ(whyNot, "not valid JSON");
    }
    EXPECT_THROW(json::decodeOrThrow(QByteArray()), json::FormatError);
    // An escaped NUL inside a text is JSON.
    EXPECT_EQ(json::decode(R"(["a\u0000b"])"), Json::array({std::string("a\0b", 3)}));
}

TEST(JsonDecode, RepeatedKeysInLargeObjectsKeepTheirRule)
{
    // Beyond the size where keys are found through an index, a repeated key still keeps its first
    // place and its last value, on both paths.
    std::string text = "{";
    for (int i = 0; i < 200; ++i)
        text += "\"k" + std::to_string(i % 150) + "\":" + std::to_string(i) + ",";
    text += R"("k3":{"x":[1]},"k149":"last"})";
    expectAsGeneralParser(text);
    expectAsGeneralParser(byteOrderMark + text);
    const auto decoded = json::decode(QByteArrayView(text.data(), qsizetype(text.size())));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 150u);
    EXPECT_EQ(decoded->begin().key(), "k0");
    EXPECT_EQ((*decoded)["k0"], 150);
    EXPECT_EQ((*decoded)["k3"], (Json{{"x", {1}}}));
}

TEST(JsonDecode, DecodeOrThrowGivesTheFormatError)
{
    EXPECT_EQ(json::decodeOrThrow(R"({"a":[1]})"), (Json{{"a", {1}}}));
    const std::string deep = nested(300);
    const std::pair<std::string, const char*> cases[] = {
        {"{'a':1}", "Invalid JSON: not valid JSON"},
        {deep, "Invalid JSON: nested deeper than 256 levels"},
    };
    for (const auto& [text, message] : cases) {
        try {
            json::decodeOrThrow(QByteArrayView(text.data(), qsizetype(text.size())));
            ADD_FAILURE() << "accepted " << text.substr(0, 20);
        } catch (const json::FormatError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
    EXPECT_EQ(json::decodeText(QStringLiteral("[\"caf\u00e9\"]")), Json::array({"caf\u00e9"}));
}

TEST(JsonDecode, NegativeZeroIntegerIsZero)
{
    // The one documented difference: the general parser keeps "-0" signed, this reads it
    // unsigned; both are the integer 0 and write as "0".
    const auto decoded = json::decode("[-0]");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, Json::parse("[-0]"));
    EXPECT_EQ(decoded->dump(), "[0]");
}

TEST(JsonDecode, LargeDocumentBeyondTheKeptParser)
{
    // Above the size whose parser is kept between calls, a parser of its own reads it.
    std::string big = "[";
    while (big.size() < 1200 * 1024)
        big += R"({"sha":"0123456789abcdef0123456789abcdef01234567","n":12345,"ok":true},)";
    big += "null]";
    expectAsGeneralParser(big);
    // And the kept parser still reads small ones afterwards.
    expectAsGeneralParser(R"({"after":[1,2,3]})");
}

TEST(JsonDecode, PublishedExampleAnswers)
{
    const QString fixtures = test::publishedExamplesPath();
    if (!QDir(fixtures).exists())
        GTEST_SKIP() << test::publishedExamplesMissing(fixtures);
    int read = 0;
    QDirIterator files(fixtures, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        expectAsGeneralParser(file.readAll().toStdString());
        ++read;
    }
    EXPECT_GT(read, 0);
}

TEST(JsonDecode, ASelectionKeepsOnlyTheMembersItNames)
{
    const json::Selection keep{{"sha"}, {"commit", {{"author", {{"name"}}}, {"message"}}}, {"tags"}};
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // Of each object of a list, the named members in the order written, and of those with
        // a selection of their own, what it names.
        {R"([{"url":"u","sha":"a","commit":{"author":{"name":"N","date":"d"},"message":"m","tree":{}},"x":1},
             {"commit":{"message":"only"},"sha":"b"}])",
         R"([{"sha":"a","commit":{"author":{"name":"N"},"message":"m"}},{"commit":{"message":"only"},"sha":"b"}])"},
        // A member named without a selection of its own is kept whole, whatever it holds.
        {R"({"tags":[{"deep":{"x":[1,2]}}],"other":[1]})", R"({"tags":[{"deep":{"x":[1,2]}}]})"},
        // A value that is not an object stays as it is, also where a selection expected one.
        {R"([{"sha":7,"commit":"not an object"},"text",3,null,[{"sha":"nested"}]])",
         R"([{"sha":7,"commit":"not an object"},"text",3,null,[{"sha":"nested"}]])"},
        {R"("just text")", R"("just text")"},
        // A repeated key keeps its first place and its last value; repeats of what is left out
        // change nothing.
        {R"({"sha":"first","x":1,"commit":{"message":"m"},"sha":"last","x":2})",
         R"({"sha":"last","commit":{"message":"m"}})"},
        {R"({"x":{"sha":"inside what is left out"}})", R"({})"},
        {R"([])", R"([])"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const Json expected = Json::parse(c.expected);
        for (const std::string& form : {text, byteOrderMark + text}) {
            // The same on the fast path and on the general parser's (taken for a byte-order mark).
            const auto decoded = json::decode(QByteArrayView(form.data(), qsizetype(form.size())), nullptr, keep);
            ASSERT_TRUE(decoded) << form;
            expectSameDocument(*decoded, expected, text.substr(0, 40));
            Json whole = Json::parse(form);
            json::select(whole, keep);
            expectSameDocument(whole, expected, "select: " + text.substr(0, 40));
        }
    }
    // What the selection leaves out is still read: a document that is not JSON there is refused.
    QString whyNot;
    EXPECT_FALSE(json::decode(R"([{"sha":"a","x":{"y":}}])", &whyNot, keep));
    EXPECT_EQ(whyNot, "not valid JSON");
    // The default selection keeps everything.
    EXPECT_EQ(json::decode(R"({"a":{"b":[1]}})", nullptr, json::Selection()), Json::parse(R"({"a":{"b":[1]}})"));
}

}  // namespace
}  // namespace kestrune
