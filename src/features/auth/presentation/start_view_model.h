#pragma once
// The view model of StartScreen, the window's face until the first page can be shown: a progress
// indicator while the start runs (AppStart), and the screen that finishes a Disconnect that is
// under way (one an earlier run began, or one that stopped after it removed something): what it
// has left, why it stopped and "Try again". Nothing else can be used while that screen shows.

#include "platform/providers/providers.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class StartViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    // A Disconnect is under way and stopped: the window shows only this screen.
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // "Try again" runs.
    Q_PROPERTY(bool retrying READ retrying NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString problemText READ problemText NOTIFY changed)
    Q_PROPERTY(QString leftText READ leftText NOTIFY changed)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)

public:
    // Starts the application's start (AppStart::start) in `container`.
    explicit StartViewModel(ProviderContainer& container);

    bool ready() const;
    bool failed() const;
    bool retrying() const;
    QString titleText() const { return QStringLiteral("Disconnect not finished"); }
    QString problemText() const;
    QString leftText() const;
    QString retryLabel() const { return QStringLiteral("Try again"); }

    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    ProviderContainer& container_;
    Subscription subscription_;
    Subscription disconnectSubscription_;
};

}  // namespace kestrune
