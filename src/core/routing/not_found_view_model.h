#pragma once
// The view model of the page shown for a location that no route matches.

#include "platform/routing/router.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class NotFoundViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString goHomeLabel READ goHomeLabel CONSTANT)

public:
    NotFoundViewModel(QString location, routing::Router* router);

    QString title() const { return QStringLiteral("Page Not Found"); }
    // "Page not found: " and the location.
    QString message() const { return QStringLiteral("Page not found: ") + location_; }
    QString goHomeLabel() const { return QStringLiteral("Go Home"); }

    // Both the back button and "Go Home" go to "/".
    Q_INVOKABLE void goHome();

private:
    QString location_;
    QPointer<routing::Router> router_;
};

}  // namespace kestrune
