#pragma once
// The capacity settings screen of one workspace (the route's, not the selected one): its three
// tabs, of which only the selected one exists; choosing another makes it anew, so it loads again.

#include "features/capacity/presentation/capacity_tab_view_model.h"
#include "platform/providers/container.h"
#include "platform/routing/router.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kestrune {

class CapacitySettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString workspaceId READ workspaceId CONSTANT)
    Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)
    Q_PROPERTY(QStringList tabIcons READ tabIcons CONSTANT)
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
    Q_PROPERTY(kestrune::CapacityTabViewModel* tab READ tab NOTIFY tabChanged)

public:
    CapacitySettingsViewModel(ProviderContainer& container, QString workspaceId, routing::Router* router,
                              QObject* parent = nullptr);
    ~CapacitySettingsViewModel() override;

    QString title() const { return QStringLiteral("Capacity Settings"); }
    QString workspaceId() const { return workspaceId_; }
    QStringList tabLabels() const { return {"Team", "Workstreams", "Config"}; }
    QStringList tabIcons() const;
    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int index);
    // The view model of the selected tab (TeamTabViewModel, WorkstreamsTabViewModel or
    // ConfigTabViewModel).
    CapacityTabViewModel* tab() const { return tab_.get(); }

    Q_INVOKABLE void back();

signals:
    void tabChanged();

private:
    void makeTab();

    ProviderContainer& container_;
    QString workspaceId_;
    QPointer<routing::Router> router_;
    int tabIndex_ = 0;
    std::unique_ptr<CapacityTabViewModel> tab_;
};

}  // namespace kestrune
