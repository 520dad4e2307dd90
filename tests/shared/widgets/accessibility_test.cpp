// The shared widgets as a screen reader meets them, through Qt's accessible interfaces (offscreen,
// over a small fixture): fields named by their labels with the hint or the error as description,
// a masked field that never hands out what was typed, values within their ranges, the press action
// doing what a click does, and a modal dialog named by its title that takes what it covers (the
// page, a dialog under it) out of the tree.
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>

namespace kestrune::test {
namespace {

QUrl accessibilityFixture()
{
    return QUrl::fromLocalFile(
        QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/shared/widgets/fixtures/AccessibilityFixture.qml"));
}

// Every interface reachable from `node` down, by its object.
void reachable(QAccessibleInterface* node, QList<QObject*>& into, int depth = 0)
{
    // The depth limit ends the walk even if the interfaces form a loop; a null child is skipped.
    if (!node || depth > 100)
        return;
    into.append(node->object());
    for (int i = 0; i < node->childCount(); ++i)
        reachable(node->child(i), into, depth + 1);
}

class WidgetAccessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // root.
        ASSERT_TRUE(ui.loadScreen(accessibilityFixture(), nullptr, QSize(600, 900)));
        // The fixture's root item, whose properties count the presses that the tests read back.
        root = ui.window()->contentItem()->childItems().first();
    }

    // Asks Qt for the item's interface directly, whether or not a reader could reach it from the
    // window. Tests that care about reachability must therefore check tree() as well. The result
    // is null when no item has that name, so callers assert before they use it.
    QAccessibleInterface* accessible(const QString& name) const
    {
        QQuickItem* item = ui.find(name);
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }
    // Walks afresh from the window at every call, so the result shows the tree as it is now; a
    // list kept from before a dialog opens or closes is out of date.
    QList<QObject*> tree() const
    {
        QList<QObject*> objects;
        reachable(QAccessible::queryAccessibleInterface(ui.window()), objects);
        return objects;
    }

    ScreenHarness ui;
    QQuickItem* root = nullptr;
};

TEST_F(WidgetAccessibility, FieldsAreEditableTextsNamedByTheirLabels)
{
    // An empty description is an expectation too: the token field must report none.
    const struct {
        const char* input;
        const char* name;
        const char* description;
    } cases[] = {
        {"fixture.title.input", "Title", "e.g. Payments hardening"},
        {"fixture.points.input", "Points", "Enter a whole number"},
        {"fixture.token.input", "GitHub Token", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        QAccessibleInterface* field = accessible(c.input);
        ASSERT_NE(field, nullptr);
        // Having an interface is not enough, as the field must also be reachable from the window.
        EXPECT_TRUE(tree().contains(field->object()));
        EXPECT_EQ(field->role(), QAccessible::EditableText);
        EXPECT_EQ(field->text(QAccessible::Name), c.name);
        EXPECT_EQ(field->text(QAccessible::Description), c.description);
        EXPECT_TRUE(field->state().editable);
    }
}

TEST_F(WidgetAccessibility, AMaskedFieldNeverHandsOutWhatWasTyped)
{
    ui.type("fixture.token.input", "ghp_secret7");
    // Makes sure that the item itself holds the plain text, so that the bullets below come from
    // masking and not from typing that went wrong.
    ASSERT_EQ(ui.find("fixture.token.input")->property("text").toString(), "ghp_secret7");

    QAccessibleInterface* field = accessible("fixture.token.input");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(tree().contains(field->object()));
    EXPECT_TRUE(field->state().passwordEdit);
    EXPECT_TRUE(field->state().focused);
    EXPECT_EQ(field->text(QAccessible::Name), "GitHub Token");
    // One bullet for each of the 11 typed characters: the length is given out, the text is not.
    EXPECT_EQ(field->text(QAccessible::Value), QString(11, QChar(0x2022)));
    // A text interface would let a reader fetch the characters by position, so a masked field must
    // offer none.
    EXPECT_EQ(field->textInterface(), nullptr);
}

TEST_F(WidgetAccessibility, ValuesComeWithTheirRangesAndNames)
{
    // Each value is in the unit of its own range: the indicator reports 86 on a scale of 0 to 100,
    // the slider 0.8 between 0.5 and 1.0.
    const struct {
        const char* item;
        QAccessible::Role role;
        const char* name;
        double value, minimum, maximum;
    } cases[] = {
        {"fixture.health", QAccessible::ProgressBar, "Activity, Good", 86, 0, 100},
        {"fixture.slider", QAccessible::Slider, "Focus Factor", 0.8, 0.5, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAccessibleInterface* node = accessible(c.item);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), c.role);
        EXPECT_EQ(node->text(QAccessible::Name), c.name);
        QAccessibleValueInterface* value = node->valueInterface();
        // Null for an interface without a value, and the lines below dereference it.
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.value);
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), c.minimum);
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), c.maximum);
    }
}

TEST_F(WidgetAccessibility, ThePressActionDoesWhatAClickDoes)
{
    // The counter is the name of a root property; each control has its own, so one press cannot be
    // mistaken for another.
    const struct {
        const char* control;
        const char* counter;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {"fixture.tap", "taps", QAccessible::Button, "Open the tile"},
        {"fixture.button", "presses", QAccessible::Button, "Save"},
        {"fixture.iconButton", "iconPresses", QAccessible::Button, "Sync"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        QAccessibleInterface* control = accessible(c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->role(), c.role);
        EXPECT_EQ(control->text(QAccessible::Name), c.name);
        ASSERT_NE(control->actionInterface(), nullptr);
        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Exactly 1: a press that did nothing leaves 0, and one handled twice would give 2.
        EXPECT_EQ(root->property(c.counter).toInt(), 1);
    }

    QAccessibleInterface* check = accessible("fixture.check");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->role(), QAccessible::CheckBox);
    // The starting state, without which the checks after the press would not prove a change.
    EXPECT_FALSE(check->state().checked);
    check->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The item and its interface are checked apart, because the press must change the control and
    // the reader must hear of it.
    EXPECT_TRUE(ui.find("fixture.check")->property("checked").toBool());
    EXPECT_TRUE(check->state().checked);
}

TEST_F(WidgetAccessibility, AModalDialogIsNamedByItsTitleAndHidesWhatItCovers)
{
    // The button has to be in the tree first, or its absence under the dialog would prove nothing.
    EXPECT_TRUE(tree().contains(ui.find("fixture.button")));
    accessible("fixture.open")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.dialog.cancel"); }));

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(ui.window());
    // The dialog has to be the window's only child; the page is no longer listed beside it. Fatal,
    // because child(0) is used next.
    ASSERT_EQ(window->childCount(), 1);
    QAccessibleInterface* dialog = window->child(0);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), "Edit Milestone");
    EXPECT_TRUE(dialog->state().modal);
    const QList<QObject*> shown = tree();
    EXPECT_TRUE(shown.contains(ui.find("fixture.dialog.cancel")));
    EXPECT_FALSE(shown.contains(ui.find("fixture.button")));
    EXPECT_FALSE(shown.contains(ui.find("fixture.title.input")));

    // A dialog opened from it covers it in turn, until it closes.
    ui.click("fixture.dialog.pick");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.confirm.ok"); }));
    // Still one child with two dialogs open: the upper one takes the place of the lower instead of
    // joining it.
    ASSERT_EQ(window->childCount(), 1);
    EXPECT_EQ(window->child(0)->text(QAccessible::Name), "Select Commit Date");
    EXPECT_FALSE(tree().contains(ui.find("fixture.dialog.cancel")));
    ui.click("fixture.confirm.ok");
    // Waits on the tree and not on what is shown, since the return of the lower dialog to the
    // reader is what is tested.
    ASSERT_TRUE(ui.waitUntil([&] { return tree().contains(ui.find("fixture.dialog.cancel")); }));
    EXPECT_EQ(window->child(0)->text(QAccessible::Name), "Edit Milestone");

    ui.click("fixture.dialog.cancel");
    // With the last dialog closed, the page itself must come back into the tree.
    ASSERT_TRUE(ui.waitUntil([&] { return tree().contains(ui.find("fixture.button")); }));
}

}  // namespace
}  // namespace kestrune::test
