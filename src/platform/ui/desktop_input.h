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
//   (Qt gives it back without that mark, so no focus ring shows);
// - when the control with the focus goes away (its row of a list is deleted, a chip removed), or
//   the opener of a closed popup went away meanwhile, the focus goes to the control in the same
//   place of the row that now stands there (or the nearest row left), else to the list itself,
//   else to the first control of what is shown around it, marked as keyboard focus as above. An
//   opener that is hidden or disabled for now, or a list hidden with its rows while it reloads, is
//   waited for.
//
// PopupWheel: the wheel over a popup opened from a modal dialog (a drop-down's list in a dialog,
// a date picker over a milestone dialog) scrolls that popup's view. Qt 6.4's overlay drops such
// wheel events, as if they were meant for what the modal dialog covers.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <optional>
#include <vector>

class QKeyEvent;

namespace kestrune::ui {

void installDesktopInput(QQuickWindow* window);

// Loads the arrow pointer's image for `window` now, before its first frame, and leaves the
// window's own pointer as it was. Loading it asks the display server and waits for the answers;
// asked later, as the pointer first moves over a control, those answers come only once the
// server has taken in the frames drawn so far, which the software renderer sends as whole images.
void preparePointer(QWindow* window);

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
    // Where a control stands: the list (a list view, or the parent of a Repeater's rows) and
    // the row that hold it, its place among the row's controls, and what lies around it, the
    // nearest first (up to the popup it is in).
    struct FocusPlace {
        QPointer<QQuickItem> control;
        QPointer<QQuickItem> popup;
        QPointer<QQuickItem> list;
        QPointer<QQuickItem> repeater;
        int row = -1;
        int inRow = 0;
        std::vector<QPointer<QQuickItem>> ancestors;
    };
    struct OpenPopup {
        QPointer<QQuickItem> popup;
        QPointer<QQuickItem> opener;
        FocusPlace openerPlace;
    };
    enum class Restore { done, wait };

    void focusChanged();
    void settlePopups();
    void giveFocusBack(const OpenPopup& closed);
    void focusAgain(QQuickItem* item);
    FocusPlace placeOf(QQuickItem* control) const;
    int rowCount(const FocusPlace& place) const;
    QQuickItem* rowAt(const FocusPlace& place, int index) const;
    void checkLoss();
    void restoreLater(FocusPlace place);
    void restorePending();
    Restore tryRestore(const FocusPlace& place);

    QQuickWindow* window_;
    QPointer<QQuickItem> focused_;
    std::vector<OpenPopup> popups_;
    // The control that had the focus last, and the place to give it to while it is to be placed.
    std::optional<FocusPlace> last_;
    std::optional<FocusPlace> pending_;
    QMetaObject::Connection frameConnection_;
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
