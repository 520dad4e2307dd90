#pragma once
// The view model of StartScreen, the window's face until the first page can be shown: a progress
// indicator while the start runs (AppStart), and why it stopped with "Try again" when a Disconnect
// of an earlier run could not be finished.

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
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString problemText READ problemText NOTIFY changed)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)

public:
    // Starts the application's start (AppStart::start) in `container`.
    explicit StartViewModel(ProviderContainer& container);

    bool ready() const;
    bool failed() const;
    QString problemText() const;
    QString retryLabel() const { return QStringLiteral("Try again"); }

    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    ProviderContainer& container_;
    Subscription subscription_;
};

}  // namespace kestrune
