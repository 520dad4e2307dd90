// The shared controls as a desktop user drives them, over small fixture screens: a drop-down shows
// its entries from a list of texts or a model's role, and when open follows the wheel, a drag and
// its scroll bar, and marks one entry only; Return, Enter and Space run every button-like control
// and Tab shows its focus ring; a dialog gives the focus back to its opener; the page keys scroll
// the list; a list keeps its place while its header changes height; a selectable text copies; a
// click anywhere in a text field's frame focuses it; colours and glyphs asked by name; and a QML
// warning fails the test that caused it.
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "support/screen/qml_warnings.h"
#include "support/screen/screen_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

namespace kestrune::test {
namespace {

QUrl fixture(const char* name)
{
    return QUrl::fromLocalFile(QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/shared/widgets/fixtures/")
                               + QLatin1String(name));
}

qreal number(const QQuickItem* item, const char* property)
{
    return item->property(property).toReal();
}

QPointF centreOf(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// One notch of a mouse wheel (120), or a touchpad's move in pixels, at `at`.
void wheel(QQuickWindow* window, QPointF at, QPoint angle, QPoint pixels = {})
{
    // Each later than the one before, as a wheel's notches come.
    static ulong timestamp = 1000;
    timestamp += 50;
    QWheelEvent event(at, window->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    event.setTimestamp(timestamp);
    QGuiApplication::sendEvent(window, &event);
}

// The drop-down with its own entries, with entries of a screen's own, and in a modal dialog.
class DropDownTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.loadScreen(fixture("DropDownFixture.qml"), nullptr, QSize(600, 600)));
        ui.window()->contentItem()->childItems().first()->setProperty("shown", name());
        ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown(name()); }));
        ui.click(name());
        ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown(name() + ".list"); }));
        list = ui.find(name() + ".list");
        // Open and at rest.
        QObject* popup = ui.find(name())->property("popup").value<QObject*>();
        ASSERT_TRUE(ui.waitUntil([&] { return popup->property("opened").toBool() && list->height() > 200; }));
    }
    bool atEnd() const { return list->property("atYEnd").toBool(); }
    QString name() const { return QString::fromLatin1(GetParam()); }

    ScreenHarness ui;
    QQuickItem* list = nullptr;
};

TEST_P(DropDownTest, TheWheelScrollsAnOpenListToItsEnd)
{
    // The pointer rests on the list: the entry under it is highlighted as the list moves.
    const QPointF over = centreOf(list);
    QTest::mouseMove(ui.window(), over.toPoint());
    // The window tells the entry under a resting pointer that it is hovered as the list moves; the
    // offscreen one does so when the pointer moves.
    int jiggle = 0;
    const auto settled = [&] {
        return ui.waitUntil([&] {
            QTest::mouseMove(ui.window(), (over + QPointF(++jiggle % 2, 0)).toPoint());
            return !list->property("moving").toBool();
        });
    };
    for (int notch = 0; notch < 5; ++notch)
        wheel(ui.window(), over, QPoint(0, -120));
    ASSERT_TRUE(settled());
    const qreal afterFive = number(list, "contentY");
    EXPECT_GE(afterFive, 5 * 48);
    // At rest, the entry under the pointer is the highlighted one (the pointer moves a little).
    QTest::mouseMove(ui.window(), (over + QPointF(3, 0)).toPoint());
    const QPointF inList = list->mapFromScene(over);
    int under = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, under), Q_ARG(qreal, inList.x()),
                              Q_ARG(qreal, inList.y() + number(list, "contentY")));
    EXPECT_GT(under, 5);
    EXPECT_EQ(ui.find(name())->property("highlightedIndex").toInt(), under);
    for (int batch = 0; batch < 20 && !atEnd(); ++batch) {
        for (int notch = 0; notch < 10; ++notch)
            wheel(ui.window(), over, QPoint(0, -120));
        ASSERT_TRUE(settled());
    }
    EXPECT_TRUE(atEnd());
    EXPECT_TRUE(ui.isShown(name() + ".scrollBar"));

    // A touchpad scrolls by pixels, back up.
    const qreal before = number(list, "contentY");
    wheel(ui.window(), over, QPoint(0, 60), QPoint(0, 60));
    ASSERT_TRUE(settled());
    EXPECT_LT(number(list, "contentY"), before);
}

TEST_P(DropDownTest, ADragMovesTheListWithThePointer)
{
    const QPointF start = centreOf(list);
    QTest::mousePress(ui.window(), Qt::LeftButton, {}, start.toPoint());
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(ui.window(), (start - QPointF(0, 20 * step)).toPoint());
    QTest::mouseRelease(ui.window(), Qt::LeftButton, {}, (start - QPointF(0, 200)).toPoint());
    // The list follows the pointer, less the few pixels a drag needs to start.
    EXPECT_GT(number(list, "contentY"), 150);
}

TEST_P(DropDownTest, ItsScrollBarCanBeDragged)
{
    QQuickItem* bar = ui.find(name() + ".scrollBar");
    ASSERT_NE(bar, nullptr);
    const QPointF top = bar->mapToScene(QPointF(bar->width() / 2, 10));
    QTest::mousePress(ui.window(), Qt::LeftButton, {}, top.toPoint());
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(ui.window(), (top + QPointF(0, 20 * step)).toPoint());
    QTest::mouseRelease(ui.window(), Qt::LeftButton, {}, (top + QPointF(0, 200)).toPoint());
    EXPECT_GT(number(list, "contentY"), 500);
}

TEST_P(DropDownTest, TheKeysKeepTheHighlightedEntryInView)
{
    QQuickItem* box = ui.find(name());
    // The pointer away from the list, which would highlight the entry under it.
    QTest::mouseMove(ui.window(), QPoint(500, 300));
    for (int i = 0; i < 30; ++i)
        ui.press(Qt::Key_Down);
    const int highlighted = box->property("highlightedIndex").toInt();
    ASSERT_GE(highlighted, 25);
    // The entry's row lies within the list's view.
    const qreal rowHeight = list->property("contentHeight").toReal() / 100;
    const qreal rowTop = highlighted * rowHeight - number(list, "contentY") + number(list, "originY");
    EXPECT_GE(rowTop, -1);
    EXPECT_LE(rowTop + rowHeight, list->height() + 1);
}

// The keys move the highlight away from the entry under the resting pointer: that entry shows
// nothing of its own, so one entry is marked, the one Return would choose.
TEST_P(DropDownTest, OneEntryIsMarkedWhenTheKeysMoveAwayFromThePointer)
{
    QQuickItem* box = ui.find(name());
    const auto entry = [&](int index) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    };
    ASSERT_TRUE(entry(2));
    QTest::mouseMove(ui.window(), centreOf(entry(2)).toPoint());
    ASSERT_TRUE(ui.waitUntil([&] { return box->property("highlightedIndex").toInt() == 2; }));
    for (int i = 0; i < 3; ++i)
        ui.press(Qt::Key_Down);
    ASSERT_EQ(box->property("highlightedIndex").toInt(), 5);
    ASSERT_TRUE(entry(2)->property("hovered").toBool());
    QList<int> marked;
    for (int i = 0; i < 8; ++i) {
        const QQuickItem* row = entry(i);
        ASSERT_TRUE(row);
        const auto* background = row->property("background").value<QObject*>();
        if (row->property("highlighted").toBool() || background->property("rippleActive").toBool())
            marked.append(i);
    }
    EXPECT_EQ(marked, QList<int>{5});
}

INSTANTIATE_TEST_SUITE_P(OwnAndScreensEntries, DropDownTest,
                         ::testing::Values("fixture.dropDown", "fixture.rolesDropDown", "fixture.customDropDown",
                                           "fixture.dialogDropDown"));

// The drop-down's own entries show their text from a list of texts and from a model's role alike.
using DropDownEntryTextTest = DropDownTest;

TEST_P(DropDownEntryTextTest, EachEntryShowsItsRowsText)
{
    for (int i : {0, 1, 7}) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->property("text").toString(), QStringLiteral("Feature %1").arg(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(OwnEntries, DropDownEntryTextTest,
                         ::testing::Values("fixture.dropDown", "fixture.rolesDropDown", "fixture.dialogDropDown"));

// A control of the fixture and whether Return also toggles it.
struct Control {
    const char* name;
    bool checkable;
};

TEST(ButtonKeys, ReturnEnterAndSpaceRunEachControlAndTabShowsItsRing)
{
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(fixture("ControlsFixture.qml"), nullptr, QSize(600, 700)));
    QObject* root = ui.window()->contentItem()->childItems().first();
    const auto clicks = [&](const char* name) {
        return root->property("clicks").toMap().value(QString::fromLatin1(name)).toInt();
    };
    const Control controls[] = {{"fixture.fab", false},
                                {"fixture.filled", false},
                                {"fixture.text", false},
                                {"fixture.checkBox", true},
                                {"fixture.switch", true}};
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        ASSERT_TRUE(ui.tabTo(name));
        EXPECT_TRUE(ui.isShown(name + ".focusRing"));
        ui.press(Qt::Key_Return);
        EXPECT_EQ(clicks(c.name), 1);
        if (c.checkable) {
            EXPECT_TRUE(ui.find(name)->property("checked").toBool());
        }
        ui.press(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicks(c.name), 2);
        ui.press(Qt::Key_Space);
        EXPECT_EQ(clicks(c.name), 3);
        if (c.checkable) {
            EXPECT_TRUE(ui.find(name)->property("checked").toBool());
        }
    }
    // The slider's ring shows as soon as Tab reaches it, before it is moved.
    ASSERT_TRUE(ui.tabTo("fixture.slider"));
    EXPECT_TRUE(ui.isShown("fixture.slider.focusRing"));
}

TEST(DialogFocus, TheOpenerGetsTheFocusBackWithItsRingOnlyWhenClosedFromTheKeyboard)
{
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(fixture("ControlsFixture.qml"), nullptr, QSize(600, 700)));
    QQuickItem* opener = ui.find("fixture.iconButton");
    ASSERT_TRUE(ui.tabTo("fixture.iconButton"));
    EXPECT_TRUE(ui.isShown("fixture.iconButton.focusRing"));

    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.dialog.cancel"); }));
    ui.press(Qt::Key_Escape);
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.isShown("fixture.dialog.cancel"); }));
    ASSERT_TRUE(ui.waitUntil([&] { return opener->hasActiveFocus() && opener->property("visualFocus").toBool(); }));
    EXPECT_TRUE(ui.isShown("fixture.iconButton.focusRing"));

    // Opened and closed with the mouse: the focus comes back, without the ring.
    ui.click("fixture.iconButton");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.dialog.cancel"); }));
    ui.click("fixture.dialog.cancel");
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.isShown("fixture.dialog.cancel"); }));
    ASSERT_TRUE(ui.waitUntil([&] { return opener->hasActiveFocus(); }));
    EXPECT_FALSE(opener->property("visualFocus").toBool());
    EXPECT_FALSE(ui.isShown("fixture.iconButton.focusRing"));
}

// The list's own header and footer, and in a bound file the screen's items in ListEnds.
class HeaderListTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.loadScreen(fixture(GetParam()), nullptr, QSize(500, 500)));
        ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.row.0"); }));
        root = ui.window()->contentItem()->childItems().first();
        list = ui.find("fixture.list");
    }
    qreal contentY() const { return number(list, "contentY"); }
    qreal top() const { return number(list, "originY"); }
    // Where row `index` stands in the view.
    qreal rowY(int index) const
    {
        return ui.find(QStringLiteral("fixture.row.%1").arg(index))->mapToItem(list, QPointF()).y();
    }

    ScreenHarness ui;
    QObject* root = nullptr;
    QQuickItem* list = nullptr;
};

TEST_P(HeaderListTest, AtItsTopTheListStaysAtItsTopWhenTheHeaderGrowsOrShrinks)
{
    EXPECT_EQ(contentY(), top());
    root->setProperty("chartShown", true);
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.chart"); }));
    EXPECT_EQ(contentY(), top());
    EXPECT_TRUE(ui.isShown("fixture.headerButton"));
    root->setProperty("chartShown", false);
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.isShown("fixture.chart"); }));
    EXPECT_EQ(contentY(), top());
}

TEST_P(HeaderListTest, ScrolledIntoTheRowsTheRowsStayWhereTheyAre)
{
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 20), Q_ARG(int, 1));  // ListView.Beginning
    ASSERT_TRUE(ui.waitUntil([&] { return ui.find("fixture.row.20") && ui.find("fixture.row.20")->isVisible(); }));
    const qreal before = rowY(20);
    const qreal headerTop = top();
    root->setProperty("chartShown", true);
    ASSERT_TRUE(ui.waitUntil([&] { return top() == headerTop - 220; }));
    EXPECT_EQ(rowY(20), before);
}

TEST_P(HeaderListTest, PageKeysScrollTheListUnlessTheFocusedControlUsesThem)
{
    // The focus on nothing: the page's list scrolls.
    ui.press(Qt::Key_PageDown);
    EXPECT_EQ(contentY(), top() + list->height() - 40);
    ui.press(Qt::Key_Down);
    EXPECT_EQ(contentY(), top() + list->height());
    ui.press(Qt::Key_Up);
    ui.press(Qt::Key_PageUp);
    EXPECT_EQ(contentY(), top());
    ui.press(Qt::Key_End);
    ASSERT_TRUE(ui.waitUntil([&] { return list->property("atYEnd").toBool(); }));
    EXPECT_TRUE(ui.isShown("fixture.footer"));
    ui.press(Qt::Key_Home);
    ASSERT_TRUE(ui.waitUntil([&] { return contentY() == top(); }));

    // A button in the list does not use the arrows: they scroll.
    ui.find("fixture.headerButton")->forceActiveFocus(Qt::TabFocusReason);
    ui.press(Qt::Key_Down);
    EXPECT_EQ(contentY(), top() + 40);
    // A text field keeps Home and End for its cursor.
    ui.type("fixture.field", "abc");
    ui.press(Qt::Key_Home);
    EXPECT_EQ(contentY(), top() + 40);
    EXPECT_EQ(ui.find("fixture.field")->property("cursorPosition").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(OwnAndScreensEnds, HeaderListTest,
                         ::testing::Values("HeaderListFixture.qml", "BoundHeaderListFixture.qml"));

TEST(SelectableText, TheMouseSelectsAndCtrlCCopies)
{
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(fixture("ControlsFixture.qml"), nullptr, QSize(600, 700)));
    QQuickItem* text = ui.find("fixture.selectable");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.selectable"); }));
    const QPointF start = text->mapToScene(QPointF(1, text->height() / 2));
    const QPointF end = text->mapToScene(QPointF(text->width() - 1, text->height() / 2));
    QTest::mousePress(ui.window(), Qt::LeftButton, {}, start.toPoint());
    QTest::mouseMove(ui.window(), ((start + end) / 2).toPoint());
    QTest::mouseMove(ui.window(), end.toPoint());
    QTest::mouseRelease(ui.window(), Qt::LeftButton, {}, end.toPoint());
    EXPECT_EQ(text->property("selectedText").toString(), "Error: Not Found");
    QGuiApplication::clipboard()->clear();
    ui.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Error: Not Found");
    // It stays read-only.
    ui.typeHere("x");
    EXPECT_EQ(text->property("text").toString(), "Error: Not Found");
}

// A click anywhere in a text field's or text area's frame, not only on its line of text, puts the
// focus there with the cursor at the nearest place; the trailing button keeps its own clicks.
TEST(TextFields, AClickAnywhereInTheFrameFocusesTheTextAtTheNearestPlace)
{
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(fixture("TextFieldsFixture.qml"), nullptr, QSize(600, 500)));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.area.frame"); }));
    const QQuickItem* prefix = ui.find("fixture.field.prefix");
    struct Case {
        const char* frame;
        // Where in the frame: from its left and top edges, negative from its right and bottom.
        qreal x;
        qreal y;
        const char* input;
        int cursor;
    };
    const Case cases[] = {
        {"fixture.field", 4, 26, "fixture.field.input", 0},      // the left padding
        {"fixture.field", 22, 26, "fixture.field.input", 0},     // the leading icon
        {"fixture.field", 60, 4, "fixture.field.input", 0},      // above the text's start
        {"fixture.field", 200, -4, "fixture.field.input", 3},    // below, right of the text
        {"fixture.compact", 2, 18, "fixture.compact.input", 0},  // the left padding
        {"fixture.compact", -2, 2, "fixture.compact.input", 2},  // the right padding
        {"fixture.area", 200, -8, "fixture.area.input", 8},      // below the one line
        {"fixture.area", 3, 20, "fixture.area.input", 0},        // the left padding
        {"fixture.area", -20, 3, "fixture.area.input", 8},       // the top padding, past the line's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        ui.find("fixture.before")->forceActiveFocus();
        const QQuickItem* frame = ui.find(QString::fromLatin1(c.frame) + ".frame");
        const QPointF at(c.x < 0 ? frame->width() + c.x : c.x, c.y < 0 ? frame->height() + c.y : c.y);
        QTest::mouseClick(ui.window(), Qt::LeftButton, {}, frame->mapToScene(at).toPoint());
        ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == QLatin1String(c.input); })) << ui.focused().toStdString();
        EXPECT_EQ(ui.find(QString::fromLatin1(c.input))->property("cursorPosition").toInt(), c.cursor);
    }
    // On the fixed prefix, and what is typed then goes into the field.
    ui.find("fixture.before")->forceActiveFocus();
    QTest::mouseClick(ui.window(), Qt::LeftButton, {}, centreOf(prefix).toPoint());
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "fixture.field.input"; }));
    ui.typeHere("x");
    EXPECT_EQ(ui.text("fixture.field.input"), "xabc");

    ui.find("fixture.before")->forceActiveFocus();
    ui.click("fixture.field.trailing");
    EXPECT_NE(ui.focused(), "fixture.field.input");
}

TEST(ThemeNames, ColoursFollowTheThemeGlyphsComeByNameAndTheErrorBoxCopies)
{
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(fixture("ThemeNamesFixture.qml"), nullptr, QSize(600, 400)));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("fixture.errorBox"); }));
    const auto colour = [&](const char* name) {
        return ui.find(QString::fromLatin1(name))->property("color").value<QColor>();
    };
    EXPECT_EQ(colour("fixture.role"), ui.theme().value("primary").value<QColor>());
    EXPECT_EQ(colour("fixture.hex"), QColor::fromRgba(0x804CAF50));
    EXPECT_EQ(colour("fixture.unknown"), QColor::fromRgba(0xFF123456));
    // A binding that asks the theme follows a change of it.
    ui.theme().setDark(true, false);
    EXPECT_EQ(colour("fixture.role"), ui.theme().value("primary").value<QColor>());
    EXPECT_NE(colour("fixture.role"), QColor::fromRgba(AppTheme::light().colors.primary));

    EXPECT_EQ(ui.text("fixture.named"), QString(QChar(0xe5d5)));
    EXPECT_EQ(ui.text("fixture.unnamed"), "");
    EXPECT_EQ(ui.copyByMouse("fixture.errorBox.text"), "Error: Not Found");
}

TEST(QmlWarnings, ABindingLoopFailsTheTestThatShowsIt)
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        ScreenHarness ui;
        ui.loadScreen(fixture("BindingLoopFixture.qml"), nullptr, QSize(200, 200));
    }
    ASSERT_GE(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("Binding loop detected"));
}

TEST(QmlWarnings, OnlyTheEnginesWarningsCount)
{
    EXPECT_TRUE(isQmlWarning("qrc:/Kestrune/Main.qml", "default", "qrc:/Kestrune/Main.qml:3: TypeError: x"));
    EXPECT_TRUE(isQmlWarning("", "js", "a console.warn"));
    EXPECT_FALSE(isQmlWarning("", "default", "QStandardPaths: XDG_RUNTIME_DIR not set"));
    EXPECT_FALSE(isQmlWarning("", "qt.qpa.fonts", "Populating font family aliases took 60 ms"));
}

}  // namespace
}  // namespace kestrune::test
