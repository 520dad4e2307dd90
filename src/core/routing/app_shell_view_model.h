#pragma once
// The view model of AppShell, the frame around the three tab pages: the tab page shown
// (`child`), the selected tab and the bottom bar's destinations; tapping one goes to its path.

#include "core/routing/navigation_destination_list_model.h"
#include "platform/routing/page.h"
#include "platform/routing/router.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class AppShellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(kestrune::routing::Page* child READ child NOTIFY childChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(kestrune::NavigationDestinationListModel* destinations READ destinations CONSTANT)

public:
    AppShellViewModel(routing::Page* shellPage, routing::Router* router, int currentIndex);

    routing::Page* child() const;
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);
    // The tabs, in the bar's order.
    NavigationDestinationListModel* destinations() const { return destinations_; }

    // Goes to "/", "/planning" or "/settings" for 0, 1 or 2; any other index does nothing.
    Q_INVOKABLE void onItemTapped(int index);

signals:
    void childChanged();
    void currentIndexChanged();

private:
    QPointer<routing::Page> shellPage_;
    QPointer<routing::Router> router_;
    int currentIndex_;
    NavigationDestinationListModel* destinations_;
};

}  // namespace kestrune
