#pragma once
// The message bar at the bottom of the window: one short notice at a time (a success, a notice),
// shown for four seconds. A new message replaces the one shown and starts the four seconds again.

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

public:
    static constexpr int showMs = 4000;

    MessageBar();

    QString text() const { return text_; }
    bool shown() const { return shown_; }
    // How long the current message stays (for tests, which do not wait four seconds).
    int remainingMs() const { return timer_.isActive() ? timer_.remainingTime() : 0; }

    Q_INVOKABLE void show(const QString& text);
    Q_INVOKABLE void dismiss();

signals:
    void textChanged();
    void shownChanged();

private:
    QString text_;
    bool shown_ = false;
    QTimer timer_;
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
