#pragma once
// The message bar at the bottom of the window: one short notice at a time (a success, a notice),
// shown for four seconds. A new message replaces the one shown and starts the four seconds again.
// A page with a bar of its own at the bottom (the shell's navigation bar) says how high it is as
// `inset` while it is the current page, so that the message stays above it.

#include "platform/providers/providers.h"
#include "platform/ui/engine_singleton.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kestrune::ui {

class MessageBar : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(int inset READ inset NOTIFY insetChanged)

public:
    static constexpr int showMs = 4000;

    MessageBar();

    QString text() const { return text_; }
    bool shown() const { return shown_; }
    int inset() const { return inset_; }
    // How long the current message stays (for tests, which do not wait four seconds).
    int remainingMs() const { return timer_.isActive() ? timer_.remainingTime() : 0; }

    Q_INVOKABLE void show(const QString& text);
    Q_INVOKABLE void dismiss();
    // The page `owner` is the current one and its bar is `inset` high; it replaces any other's.
    Q_INVOKABLE void setInset(QObject* owner, int inset);
    // `owner` is no longer the current page: its inset goes, unless another page's has replaced it.
    // A page that goes away takes its inset with it.
    Q_INVOKABLE void clearInset(QObject* owner);

signals:
    void textChanged();
    void shownChanged();
    void insetChanged();

private:
    QString text_;
    bool shown_ = false;
    QTimer timer_;
    // Only compared, never used: it is let go of when it is destroyed.
    const QObject* insetOwner_ = nullptr;
    QMetaObject::Connection ownerGone_;
    int inset_ = 0;
};

// QML's singleton MessageBar: the application's message bar. A wrapper, because Qt 6.4 would
// construct a default-constructible singleton type itself instead of asking its `create`.
struct MessageBarSingleton {
    Q_GADGET
    QML_FOREIGN(kestrune::ui::MessageBar)
    QML_NAMED_ELEMENT(MessageBar)
    QML_SINGLETON

public:
    static MessageBar* create(QQmlEngine* engine, QJSEngine* js)
    {
        return EngineSingleton<MessageBar>::create(engine, js);
    }
};

extern const Provider<std::shared_ptr<MessageBar>> messageBarProvider;

}  // namespace kestrune::ui
