#pragma once
// What a desktop user expects of the keyboard and the wheel in a Qt Quick window beyond what each
// control does. installDesktopInput() gives a window both helpers below.
//
// KeyboardNavigation:
// - Page Up, Page Down, Home, End and the arrow keys that no control has used scroll the view that
//   holds the focus, or, with the focus in no view, the largest view shown (outside popups, or in
//   the popup that has the focus);
// - when a popup that took the focus (a dialog, a date picker) closes, the focus goes back to the
//   item that had it before, marked as keyboard focus when the popup was closed from the keyboard
//   (Qt gives it back without that mark, so no focus ring shows).
//
// PopupWheel: the wheel over a popup opened from a modal dialog (a drop-down's list in a dialog)
// scrolls that popup's list. Qt 6.4's overlay drops such wheel events, as if they were meant for
// what the modal dialog covers.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <vector>

class QKeyEvent;

namespace kestrune::ui {

void installDesktopInput(QQuickWindow* window);

// A window's helper of that class, made as the window's child the first time it is asked for.
template <class Helper>
Helper* installOnce(QQuickWindow* window);

class KeyboardNavigation : public QObject {
    Q_OBJECT

public:
    // Made once per window (a second call returns the first); it lives as long as the window.
    static KeyboardNavigation* install(QQuickWindow* window);

    // How far an arrow key moves a view.
    static constexpr qreal lineStep = 40;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Helper>
    friend Helper* installOnce(QQuickWindow* window);
    explicit KeyboardNavigation(QQuickWindow* window);

    bool scroll(const QKeyEvent& key);
    QQuickItem* viewToScroll(Qt::Orientation orientation) const;
    void focusChanged();
    void settlePopups();
    void giveFocusBack(QQuickItem* item);

    struct OpenPopup {
        QPointer<QQuickItem> popup;
        QPointer<QQuickItem> opener;
    };

    QQuickWindow* window_;
    QPointer<QQuickItem> focused_;
    std::vector<OpenPopup> popups_;
    bool lastInputWasKey_ = false;
};

class PopupWheel : public QObject {
    Q_OBJECT

public:
    // Made once per window (a second call returns the first); it lives as long as the window.
    static PopupWheel* install(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Helper>
    friend Helper* installOnce(QQuickWindow* window);
    explicit PopupWheel(QQuickWindow* window);

    QQuickWindow* window_;
};

}  // namespace kestrune::ui
