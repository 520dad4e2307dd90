#include "support/screen/screen_harness.h"

#include "app.h"
#include "core/theme/theme.h"
#include "platform/ui/desktop_input.h"
#include "support/screen/qml_warnings.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTest>

#include <atomic>
#include <memory>

// The test main makes this application object for every binary that links the harness; a warning
// of the QML engine fails the test that caused it.
std::unique_ptr<QCoreApplication> makeGuiTestApplication(int& argc, char** argv)
{
    kestrune::test::failTestsOnQmlWarnings();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return std::make_unique<QGuiApplication>(argc, argv);
}

namespace kestrune::test {

namespace {

void collect(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found)
{
    if (!item)
        return;
    if (item->objectName() == objectName)
        found.append(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, objectName, found);
}

}  // namespace

ScreenHarness::ScreenHarness() : theme_(std::make_unique<Theme>()) {}

ScreenHarness::~ScreenHarness()
{
    // Out of view_ first: deleting the screen can delete a view model that its items kept.
    window_ = nullptr;
    const std::unique_ptr<QQuickView> view = std::move(view_);
}

bool ScreenHarness::loadScreen(const QUrl& source, QObject* viewModel, QSize size)
{
    view_ = std::make_unique<QQuickView>();
    addKestruneImports(*view_->engine());
    ui::EngineSingleton<Theme>::bind(*view_->engine(), theme_.get());
    view_->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)}});
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->resize(size);
    view_->setSource(source);
    // As a page's item goes before its view model, the screen goes when a test's view model does
    // (the screen binds it without guards).
    if (viewModel) {
        QObject::connect(viewModel, &QObject::destroyed, view_.get(), [this, view = view_.get()] {
            // A view model that the screen's items kept goes with an outgoing screen.
            if (view_.get() != view)
                return;
            window_ = nullptr;
            view_.reset();
        });
    }
    if (view_->status() != QQuickView::Ready) {
        for (const auto& error : view_->errors())
            ADD_FAILURE() << error.toString().toStdString();
        return false;
    }
    view_->show();
    window_ = view_.get();
    // The page keys, the focus given back after a popup and the wheel over a dialog's drop-down, as
    // the application's window has them.
    ui::installDesktopInput(window_);
    return QTest::qWaitForWindowExposed(window_);
}

void ScreenHarness::attach(QQuickWindow* window)
{
    window_ = window;
    ui::installDesktopInput(window);
    if (window && !window->isVisible())
        window->show();
    if (window) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
}

QQuickItem* ScreenHarness::find(const QString& objectName) const
{
    if (!window_)
        return nullptr;
    // Pages below the top one carry the same names (two placeholders, say): the visible one wins.
    QList<QQuickItem*> found;
    collect(window_->contentItem(), objectName, found);
    for (QQuickItem* item : std::as_const(found))
        if (item->isVisible())
            return item;
    return found.isEmpty() ? nullptr : found.first();
}

bool ScreenHarness::isShown(const QString& objectName) const
{
    const QQuickItem* item = find(objectName);
    // isVisible() is the item's effective visibility: false when an ancestor is hidden.
    if (!item || !item->isVisible() || item->opacity() <= 0 || !window_->isExposed())
        return false;
    // At rest: no page stack around it is moving pages, and its centre lies inside the window.
    for (const QQuickItem* up = item; up; up = up->parentItem())
        if (up->property("busy").toBool() || up->opacity() <= 0)
            return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return QRectF(QPointF(0, 0), window_->size()).contains(centre);
}

QString ScreenHarness::text(const QString& objectName) const
{
    const QQuickItem* item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

void ScreenHarness::click(const QString& objectName)
{
    // A page that is still sliding in is waited for: a person clicks what has settled. So is an
    // item that has just been shown and not yet been laid out, while it still has no size.
    const auto settled = [&] {
        const QQuickItem* item = find(objectName);
        return isShown(objectName) && item->width() > 0 && item->height() > 0;
    };
    if (!waitUntil(settled)) {
        ADD_FAILURE() << "not shown, cannot click: " << objectName.toStdString();
        return;
    }
    QQuickItem* item = find(objectName);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void ScreenHarness::type(const QString& objectName, const QString& text)
{
    QQuickItem* item = find(objectName);
    if (!item) {
        ADD_FAILURE() << "no item to type into: " << objectName.toStdString();
        return;
    }
    item->forceActiveFocus();
    // The keys go wherever the focus is: nowhere they were meant for when it did not come.
    if (!waitUntil([item] { return item->hasActiveFocus(); })) {
        ADD_FAILURE() << "no focus, cannot type into: " << objectName.toStdString();
        return;
    }
    typeHere(text);
}

void ScreenHarness::typeHere(const QString& text)
{
    // Each character as its own key press carrying that text, so any character can be typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void ScreenHarness::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window_, key, modifiers);
}

QString ScreenHarness::copyByMouse(const QString& objectName)
{
    QQuickItem* item = find(objectName);
    if (!item || !isShown(objectName)) {
        ADD_FAILURE() << "not shown: " << objectName.toStdString();
        return {};
    }
    // Layouts place what just appeared when the window polishes, before its next frame, and a
    // popup's opening transition moves it over several: the mouse goes where the text is drawn once
    // it stands still from one frame to the next.
    const auto placed = [item] {
        return QRectF(item->mapToScene(QPointF(0, 0)), item->mapToScene(QPointF(item->width(), item->height())));
    };
    QRectF before;
    bool still = false;
    for (const QDeadlineTimer deadline(kWaitDeadlineMs); !still && !deadline.hasExpired();) {
        if (!nextFrame()) {
            ADD_FAILURE() << "no frame drawn, cannot select: " << objectName.toStdString();
            return {};
        }
        const QRectF now = placed();
        still = now == before && !now.isEmpty();
        before = now;
    }
    if (!still) {
        ADD_FAILURE() << "never at rest, cannot select: " << objectName.toStdString();
        return {};
    }
    const QPoint start = item->mapToScene(QPointF(1, 1)).toPoint();
    const QPoint end = item->mapToScene(QPointF(item->width() - 1, item->height() - 1)).toPoint();
    QGuiApplication::clipboard()->clear();
    QTest::mousePress(window_, Qt::LeftButton, {}, start);
    QTest::mouseMove(window_, (start + end) / 2);
    QTest::mouseMove(window_, end);
    QTest::mouseRelease(window_, Qt::LeftButton, {}, end);
    press(Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

QString ScreenHarness::focused() const
{
    const QQuickItem* item = window_ ? window_->activeFocusItem() : nullptr;
    return item ? item->objectName() : QString();
}

bool ScreenHarness::tabTo(const QString& objectName, int maxPresses)
{
    for (int i = 0; i < maxPresses && focused() != objectName; ++i)
        press(Qt::Key_Tab);
    return focused() == objectName;
}

bool ScreenHarness::waitUntil(const std::function<bool()>& condition)
{
    return static_cast<bool>(test::waitUntil(condition));
}

bool ScreenHarness::nextFrame()
{
    // Swapped on the render thread where the render loop has one.
    std::atomic<bool> drawn = false;
    const QMetaObject::Connection frame = QObject::connect(
        window_, &QQuickWindow::frameSwapped, window_, [&drawn] { drawn = true; }, Qt::DirectConnection);
    window_->update();
    const bool came = waitUntil([&drawn] { return drawn.load(); });
    QObject::disconnect(frame);
    return came;
}

}  // namespace kestrune::test
