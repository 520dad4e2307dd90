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
