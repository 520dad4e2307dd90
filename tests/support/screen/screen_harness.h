#pragma once
// Drives a QML screen or the whole application window in a test: load a screen's QML with its view
// model (or attach the application's window), find items by object name, click, type, read texts
// and wait for a condition while the event loop runs. Used with QT_QPA_PLATFORM=offscreen.

#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QQmlEngine;

namespace kestrune {
class Theme;
}

namespace kestrune::test {

class ScreenHarness {
public:
    ScreenHarness();
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // Shows `source` (a qrc: URL of a screen) with `viewModel` as its `viewModel` property, in a
    // window of `size`, with a light theme as the Theme singleton. The harness does not own the view model;
    // the screen is let go when the view model is deleted.
    // False (with the QML errors reported as a test failure) when it does not load.
    bool loadScreen(const QUrl& source, QObject* viewModel, QSize size = QSize(1280, 800));
    // Works on an existing window instead (the application's).
    void attach(QQuickWindow* window);

    QQuickWindow* window() const { return window_; }
    Theme& theme() { return *theme_; }

    // The item with that object name anywhere in the window (a visible one before a hidden one),
    // or null.
    QQuickItem* find(const QString& objectName) const;
    // Exists and is visible, with every ancestor visible, in a window that is exposed.
    bool isShown(const QString& objectName) const;
    // Its "text" property, or a null string when there is no such item.
    QString text(const QString& objectName) const;
    // Left click at the item's centre; a failure when it is not shown.
    void click(const QString& objectName);
    // Focuses the item and types `text` into it; a failure when the focus does not come.
    void type(const QString& objectName, const QString& text);
    // Types `text` into whatever has the focus.
    void typeHere(const QString& text);
    // One key press and release, to whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Once the item stands still from one frame to the next, drags the mouse from its top left to
    // its bottom right corner and presses Ctrl+C: what that puts on the clipboard (empty when the
    // text cannot be selected or copied). A failure when no frame comes or the item never rests.
    QString copyByMouse(const QString& objectName);
    // The object name of the item with the active focus (empty when it has none or there is none).
    QString focused() const;
    // Presses Tab until the item of that name has the focus; false when it never comes.
    bool tabTo(const QString& objectName, int maxPresses = 60);
    // Runs the event loop until `condition` holds (see support/wait_until.h); false when it never does.
    bool waitUntil(const std::function<bool()>& condition);

private:
    // Asks for a frame and runs the event loop until the window has drawn it; false when none comes.
    bool nextFrame();

    std::unique_ptr<Theme> theme_;
    std::unique_ptr<QQuickView> view_;
    QQuickWindow* window_ = nullptr;
};

}  // namespace kestrune::test
