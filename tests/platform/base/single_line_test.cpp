// Outside text shown on one line: each kind of line break becomes one space.
#include "platform/base/single_line.h"

#include <gtest/gtest.h>

using namespace kestrune;

TEST(SingleLine, EveryLineBreakBecomesOneSpace)
{
    const struct {
        QString text;
        QString line;
    } cases[] = {
        {"Ada Lovelace", "Ada Lovelace"},
        {"Ada\nLovelace", "Ada Lovelace"},
        {"Ada\r\nLovelace", "Ada Lovelace"},
        {"Ada\rLovelace", "Ada Lovelace"},
        {"a\n\nb", "a  b"},
        {QString::fromUtf16(u"a\u2028b\u2029c\u0085d\ve\ff"), "a b c d e f"},
        {"\ttabs stay\t", "\ttabs stay\t"},
        {"\n", " "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(singleLine(c.text), c.line) << c.text.toStdString();
}

TEST(SingleLine, ANameWithNothingToShowGivesWayToItsNeighbour)
{
    const struct {
        QString name;
        QString fallback;
        QString shown;
    } cases[] = {
        {"Ada", "ada", "Ada"},
        {"", "ada", "ada"},
        {" \n\t ", "ada", "ada"},
        // Zero-width space, direction marks, an isolate: nothing that draws.
        {QString::fromUtf16(u"\u200b\u200e\u2068\u2069"), "ada", "ada"},
        {"Ada\nLovelace", "ada", "Ada Lovelace"},
        {"", "line\nbreak", "line break"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(singleLineOr(c.name, c.fallback), c.shown) << c.name.toStdString();
}

TEST(SingleLine, ARightToLeftNameIsIsolatedAndCannotLeakItsDirection)
{
    const QString arabic = QString::fromUtf16(u"\u062e\u0627\u0644\u062f");
    const QString hebrew = QString::fromUtf16(u"\u05d3\u05e0\u05d4");
    const QString fsi(QChar(0x2068));
    const QString pdi(QChar(0x2069));
    const struct {
        QString name;
        QString isolatedForm;
    } cases[] = {
        // Left-to-right names, digits and punctuation change nothing around them: left as they are.
        {"alee", "alee"},
        {"ann-lee_42", "ann-lee_42"},
        {"", ""},
        {arabic, fsi + arabic + pdi},
        {"ann " + hebrew, fsi + "ann " + hebrew + pdi},
        // An override that would turn the rest of the line round ends with the isolate.
        {QString::fromUtf16(u"\u202eevil"), fsi + QString::fromUtf16(u"\u202eevil") + pdi},
        // A pop of its own would end the isolate early: left out.
        {arabic + pdi + "x", fsi + arabic + "x" + pdi},
        // An isolate the name opens is closed inside ours.
        {QString::fromUtf16(u"\u2067") + arabic, fsi + QString::fromUtf16(u"\u2067") + arabic + pdi + pdi},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isolated(c.name), c.isolatedForm) << c.name.toStdString();
    // Laid out in a left-to-right line, the isolated name decides nothing about its direction.
    EXPECT_TRUE(arabic.isRightToLeft());
    EXPECT_FALSE(("@" + isolated(arabic) + " - 100% FTE").isRightToLeft());
}
