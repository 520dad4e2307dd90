// The fast JSON decoder must give exactly the document the general parser gives: same values,
// same kinds of numbers, same key order, and the same verdict on what is not JSON.
#include "platform/json/json_decode.h"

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
        "null", "true", "false", "0", "7", " 12 ", "\n[1, 2.5, -3]\t", "[]", "{}", "[[[[{}]]]]",
        R"({"a":{"b":[1,{"c":null}]},"d":"e"})",
        // Key order as written; a repeated key keeps its first place and its last value.
        R"({"z":1,"a":2,"m":3})", R"({"a":1,"b":2,"a":3})", R"({"a":{"x":1},"a":[2]})",
        // Numbers: unsigned unless negative, 64-bit limits, reals, exponents, beyond 64 bits.
        "9223372036854775807", "9223372036854775808", "18446744073709551615", "18446744073709551616",
        "-9223372036854775808", "-9223372036854775809", "-1", "1.0", "-0.0", "1e2", "1E+2", "2.5e-3",
        "0.1e-400", "123456789012345678901234567890", "1e400",
        // Strings: escapes, surrogate pairs, a NUL, multi-byte UTF-8.
        R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u00e9\u4e2d\ud83d\ude00")", R"("x\u0000y")", "\"\xC3\xA9\xE4\xB8\xAD\"",
        // A byte-order mark, which the general parser skips.
        "\xEF\xBB\xBF{\"a\":1}",
        // Not JSON.
        "", " ", "[1,]", "{\"a\":1,}", "{'a':1}", "[01]", "[1.]", "[.5]", "[+1]", "NaN", "[Infinity]",
        "\"\\ud800\"", "\"\\udc00x\"", "\"\\x\"", "\"a\tb\"", "\"\xC3\x28\"", "\"\xFF\"", "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "[1] [2]", "{\"a\"}",
        "[\"unterminated", "{\"a\":1", "nul", "tru",
    };
    for (const char* text : cases)
        expectAsGeneralParser(text);
}

TEST(JsonDecode, NestingDeeperThanTheFastParserTakesStillReads)
{
    const std::string deep = std::string(3000, '[') + std::string(3000, ']');
    expectAsGeneralParser(deep);
    expectAsGeneralParser(std::string(3000, '[') + std::string(2999, ']'));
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
    const QString fixtures = QStringLiteral(KESTRUNE_FIXTURES_DIR);
    if (!QDir(fixtures).exists())
        GTEST_SKIP() << "no example answers beside the project";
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

}  // namespace
}  // namespace kestrune
