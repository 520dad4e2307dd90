#pragma once
// What a desktop user expects of the keyboard in a Qt Quick window beyond what each control does:
// - Page Up, Page Down, Home, End and the arrow keys that no control has used scroll the view that
//   holds the focus, or, with the focus in no view, the largest view shown (outside popups, or in
//   the popup that has the focus);
// - when a popup that took the focus (a dialog, a date picker) closes, the focus goes back to the
//   item that had it before, marked as keyboard focus when the popup was closed from the keyboard
//   (Qt gives it back without that mark, so no focus ring shows).

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <vector>

class QKeyEvent;

namespace kestrune::ui {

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

}  // namespace kestrune::ui
