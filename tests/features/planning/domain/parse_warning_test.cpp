// Parse warnings: their JSON reading with its exact failures, and the stored list text.
#include "features/planning/domain/parse_warning.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

using Json = nlohmann::ordered_json;

// Builds the expected values. Line number and context default to absent, so a case names them only
// when its JSON carries them. The message bytes are read as UTF-8.
ParseWarning warning(ParseWarningSeverity severity, const char* message, std::optional<qint64> line = std::nullopt,
                     std::optional<QString> context = std::nullopt)
{
    return ParseWarning({.severity = severity,
                         .message = QString::fromUtf8(message),
                         .lineNumber = line,
                         .context = std::move(context)});
}

// Compares whole warnings with ==, so a line number or context that should be absent fails a case
// just as a wrong severity does.
TEST(ParseWarning, ReadsNumbersAndOptionalKeys)
{
    // A fractional line number is cut toward zero: 3.9 reads as 3 and -2.5 as -2, where rounding
    // down would give -3. A null optional key reads the same as a missing one, an empty message is
    // accepted and the unknown key "extra" is ignored. The largest qint64 has to come through
    // exactly; a detour through double would turn it into 2^63, which no longer fits.
    const struct {
        const char* json;
        ParseWarning expected;
    } cases[] = {
        {R"({"severity":"info","message":"m"})", warning(ParseWarningSeverity::info, "m")},
        {R"({"severity":"error","message":"Bad date","lineNumber":3,"context":"YYYY-MM-DD"})",
         warning(ParseWarningSeverity::error, "Bad date", 3, QStringLiteral("YYYY-MM-DD"))},
        {R"({"severity":"warning","message":"m","lineNumber":3.9,"context":null})",
         warning(ParseWarningSeverity::warning, "m", 3)},
        {R"({"severity":"warning","message":"m","lineNumber":-2.5})", warning(ParseWarningSeverity::warning, "m", -2)},
        {R"({"severity":"warning","message":"m","lineNumber":null})", warning(ParseWarningSeverity::warning, "m")},
        {R"({"severity":"info","message":"","lineNumber":9223372036854775807,"extra":true})",
         warning(ParseWarningSeverity::info, "", std::numeric_limits<qint64>::max())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWarning::fromJson(Json::parse(c.json)), c.expected) << c.json;
}

// Splits failures into two kinds: a severity that is missing, null or not a known name gives an
// ArgumentError, while a wrong shape elsewhere gives a TypeError. Nothing is coerced, so "3" and
// true are refused as line numbers. Numbers beyond qint64, such as 1e300 and 2^64 - 1, are refused
// too instead of being wrapped or clamped. "Error" fails because names are matched by case.
TEST(ParseWarning, ReadingFailsWithExactMessages)
{
    // The names stand in the order in which the message lists them, so a reordering there breaks
    // these cases.
    const std::string supported = "error, warning, info";
    const struct {
        const char* json;
        bool argument;        // an ArgumentError rather than a TypeError
        std::string message;  // exact when not empty
    } cases[] = {
        {R"({"message":"m"})", true, "A value must be provided. Supported values: " + supported},
        {R"({"severity":null,"message":"m"})", true, "A value must be provided. Supported values: " + supported},
        {R"({"severity":"fatal","message":"m"})", true, "`fatal` is not one of the supported values: " + supported},
        {R"({"severity":"Error","message":"m"})", true, "`Error` is not one of the supported values: " + supported},
        {R"({"severity":"info"})", false, ""},
        {R"({"severity":"info","message":5})", false, ""},
        {R"({"severity":"info","message":"m","lineNumber":"3"})", false, ""},
        {R"({"severity":"info","message":"m","lineNumber":true})", false, ""},
        {R"({"severity":"info","message":"m","lineNumber":1e300})", false, ""},
        {R"({"severity":"info","message":"m","lineNumber":18446744073709551615})", false, ""},
        {R"({"severity":"info","message":"m","context":7})", false, ""},
        {R"(["info","m"])", false, ""},
    };
    for (const auto& c : cases) {
        // Parsed ahead of the try, so that the handlers below deal only with what fromJson throws.
        const Json json = Json::parse(c.json);
        try {
            ParseWarning::fromJson(json);
            // Reached only when fromJson returns. Without it, a case that wrongly reads would pass
            // in silence.
            ADD_FAILURE() << "read " << c.json;
        } catch (const ArgumentError& error) {
            EXPECT_TRUE(c.argument) << c.json << ": " << error.what();
            EXPECT_EQ(error.what(), c.message) << c.json;
        } catch (const TypeError& error) {
            EXPECT_FALSE(c.argument) << c.json << ": " << error.what();
            if (!c.message.empty()) {
                EXPECT_EQ(error.what(), c.message) << c.json;
            }
        }
    }
}

// The message repeats the refused value, so its length has to be bounded for input of unknown
// size.
TEST(ParseWarning, AnUnknownSeverityIsQuotedOnlyShortened)
{
    const std::string supported = "` is not one of the supported values: error, warning, info";
    const std::string longName(500, 'x');
    // The quoted text is cut after 60 characters and "..." is added. A string is quoted bare, so
    // 500 x's leave 60. Another value is quoted as compact JSON, and its punctuation counts: the
    // bracket and quote of the third case take 2 characters, which leaves 58 x's. [1,2] is short
    // enough to stay whole.
    const std::pair<Json, std::string> cases[] = {
        {Json{{"severity", longName}, {"message", "m"}}, "`" + std::string(60, 'x') + "..." + supported},
        {Json{{"severity", Json::array({1, 2})}, {"message", "m"}}, "`[1,2]" + supported},
        {Json{{"severity", Json::array({longName})}, {"message", "m"}},
         "`[\"" + std::string(58, 'x') + "..." + supported},
    };
    for (const auto& [json, message] : cases) {
        try {
            ParseWarning::fromJson(json);
            ADD_FAILURE() << "read";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

// An absent line number or context is written as null, not left out. The comparison is on the
// dumped text, so the order of the keys is fixed as well.
TEST(ParseWarning, WritesEveryKey)
{
    EXPECT_EQ(warning(ParseWarningSeverity::info, "m").toJson().dump(),
              R"({"severity":"info","message":"m","lineNumber":null,"context":null})");
    EXPECT_EQ(warning(ParseWarningSeverity::error, "Bad date", 4, QStringLiteral("Commit: YYYY-MM-DD")).toJson().dump(),
              R"({"severity":"error","message":"Bad date","lineNumber":4,"context":"Commit: YYYY-MM-DD"})");
    // The text form puts the enum's type name before the value, unlike the JSON, which holds the
    // bare name.
    EXPECT_EQ(warning(ParseWarningSeverity::warning, "m", 2).toString(),
              QStringLiteral(
                  "ParseWarning(severity: ParseWarningSeverity.warning, message: m, lineNumber: 2, context: null)"));
}

// The stored text is one JSON array, and reading it back has to give equal warnings in the same
// order.
TEST(ParseWarningsJson, RoundTripsAndDropsWholeListsThatDoNotRead)
{
    EXPECT_EQ(ParseWarningsJson::write({}), QStringLiteral("[]"));
    const QList<ParseWarning> warnings{
        warning(ParseWarningSeverity::error, "Invalid commit date", 3, QStringLiteral("Commit: YYYY-MM-DD")),
        warning(ParseWarningSeverity::info, "No Must issues"),
    };
    const QString text = ParseWarningsJson::write(warnings);
    EXPECT_EQ(text, QStringLiteral(R"([{"severity":"error","message":"Invalid commit date","lineNumber":3,)"
                                   R"("context":"Commit: YYYY-MM-DD"},{"severity":"info","message":"No Must issues",)"
                                   R"("lineNumber":null,"context":null}])"));
    EXPECT_EQ(ParseWarningsJson::read(text), warnings);

    // As the demo data writes it.
    EXPECT_EQ(ParseWarningsJson::read(QStringLiteral(R"([{"severity":"info","message":"Demo"}])")),
              (QList<ParseWarning>{warning(ParseWarningSeverity::info, "Demo")}));

    // One bad entry discards the good ones before it: a bare number, the unknown severity "loud"
    // and a missing message each empty the list. The failures that fromJson throws therefore don't
    // reach the caller of read. A genuine "[]" gives the same result, so an empty list doesn't
    // tell whether the column was readable.
    const std::optional<QString> unreadable[] = {
        std::nullopt,
        QString(),
        QStringLiteral("[]"),
        QStringLiteral("not json"),
        QStringLiteral("null"),
        QStringLiteral(R"({"severity":"info","message":"m"})"),
        QStringLiteral(R"([{"severity":"info","message":"m"},3])"),
        QStringLiteral(R"([{"severity":"info","message":"m"},{"severity":"loud","message":"m"}])"),
        QStringLiteral(R"([{"severity":"info","message":"m"},{"severity":"info"}])"),
    };
    for (const auto& column : unreadable)
        EXPECT_TRUE(ParseWarningsJson::read(column).isEmpty())
            << column.value_or(QStringLiteral("<null>")).toStdString();

    // A severity nested 12,000 deep in a stored text: the decoder refuses the text, so nothing
    // recursive ever sees it, and the list reads as empty. Nested within the limit, the refusal
    // quotes the value shortened.
    const auto nestedSeverity = [](int depth) {
        // The two-argument arg fills both places in one pass. A depth of 1 gives ["info"] as the
        // severity, and each further level adds one bracket on both sides.
        return QStringLiteral(R"([{"severity":%1"info"%2,"message":"m"}])")
            .arg(QString(depth, QLatin1Char('[')), QString(depth, QLatin1Char(']')));
    };
    EXPECT_TRUE(ParseWarningsJson::read(nestedSeverity(12'000)).isEmpty());
    EXPECT_TRUE(ParseWarningsJson::read(nestedSeverity(200)).isEmpty());
}

// Warnings and infos don't count, nor does an empty list. In the last case the error comes second,
// so a check of the first entry alone would fail.
TEST(ParseWarningList, HasErrorsOnlyForErrorSeverity)
{
    using S = ParseWarningSeverity;
    EXPECT_FALSE(ParseWarningListExtension::hasErrors({}));
    EXPECT_FALSE(ParseWarningListExtension::hasErrors({warning(S::warning, "a"), warning(S::info, "b")}));
    EXPECT_TRUE(ParseWarningListExtension::hasErrors({warning(S::info, "a"), warning(S::error, "b")}));
}

}  // namespace
}  // namespace kestrune
