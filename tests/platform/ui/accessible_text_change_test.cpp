// What a change of a text field's text is reported to a screen reader as.
#include "platform/ui/accessibility.h"

#include <gtest/gtest.h>

namespace kestrune::ui {
namespace {

// What a change of a field's text is reported as: the least text removed and inserted at one place.
TEST(AccessibleTextChange, IsTheLeastTextRemovedAndInsertedAtOnePlace)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");       // one character, two code units
    const QString otherFace = QString::fromUtf8("\xF0\x9F\x98\x81");  // same first code unit
    const struct {
        QString before, after;
        TextChange change;
    } cases[] = {
        {"", "a", {0, "", "a"}},          {"a", "ab", {1, "", "b"}},
        {"ab", "a", {1, "b", ""}},        {"Payments", "Pay ments", {3, "", " "}},
        {"aaa", "aa", {2, "a", ""}},      {"Title", "Q", {0, "Title", "Q"}},
        {"same", "same", {4, "", ""}},    {"a" + face, "a" + otherFace, {1, face, otherFace}},
        {face + "b", "b", {0, face, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.before + " -> " + c.after).toStdString());
        const TextChange change = textChange(c.before, c.after);
        EXPECT_EQ(change.position, c.change.position);
        EXPECT_EQ(change.removed, c.change.removed);
        EXPECT_EQ(change.inserted, c.change.inserted);
    }
}

}  // namespace
}  // namespace kestrune::ui
