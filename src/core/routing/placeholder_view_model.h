#pragma once
// The view model of the stand-in page of a route whose screen is not registered: it names the
// screen and shows the route's location.

#include "platform/routing/router.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class PlaceholderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack CONSTANT)

public:
    PlaceholderViewModel(QString screenName, QString location, bool canGoBack, routing::Router* router);

    QString title() const { return screenName_; }
    QString location() const { return location_; }
    bool canGoBack() const { return canGoBack_; }

    Q_INVOKABLE void back();

private:
    QString screenName_;
    QString location_;
    bool canGoBack_;
    QPointer<routing::Router> router_;
};

}  // namespace kestrune
