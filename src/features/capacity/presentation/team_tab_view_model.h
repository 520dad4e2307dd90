#pragma once
// The team tab of the capacity settings: the workspace's members, the add / edit dialog, the
// delete confirmation and contributor discovery. Loads when made; reloads after each change.

#include "features/capacity/presentation/capacity_tab_view_model.h"
#include "features/capacity/presentation/discover_contributors_model.h"
#include "features/capacity/presentation/team_member_dialog_model.h"
#include "features/capacity/presentation/team_member_list_model.h"
#include "platform/providers/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace kestrune {

class CapacityService;

class TeamTabViewModel : public CapacityTabViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(kestrune::TeamMemberListModel* members READ members CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    // The open add / edit dialog, none while it is closed.
    Q_PROPERTY(kestrune::TeamMemberDialogModel* dialog READ memberDialog NOTIFY dialogChanged)
    Q_PROPERTY(bool deleteOpen READ deleteOpen NOTIFY deleteChanged)
    Q_PROPERTY(QString deleteText READ deleteText NOTIFY deleteChanged)
    // The open discovery dialog, none while it is closed.
    Q_PROPERTY(kestrune::DiscoverContributorsModel* discovery READ discoveryDialog NOTIFY discoveryChanged)

public:
    TeamTabViewModel(ProviderContainer& container, QString workspaceId, QObject* parent = nullptr);
    ~TeamTabViewModel() override;

    TeamMemberListModel* members() { return &members_; }
    bool loading() const { return loading_; }
    // "Error: ..." after a failed load, else empty.
    QString error() const { return error_; }
    QString countText() const;
    bool empty() const { return members_.count() == 0; }
    bool deleteOpen() const { return pendingDelete_.has_value(); }
    QString deleteText() const;
    TeamMemberDialogModel* memberDialog() const { return dialog_.get(); }
    DiscoverContributorsModel* discoveryDialog() const { return discovery_.get(); }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void openAddDialog();
    Q_INVOKABLE void openEditDialog(int row);
    // Closes the dialog with its result and stores it; does nothing while "Save" is disabled.
    Q_INVOKABLE void saveDialog();
    Q_INVOKABLE void cancelDialog();
    // Asks first; only a yes deletes.
    Q_INVOKABLE void requestDelete(int row);
    Q_INVOKABLE void answerDelete(bool yes);
    Q_INVOKABLE void discover();
    Q_INVOKABLE void acceptDiscovery();
    Q_INVOKABLE void cancelDiscovery();

    // The running action (for tests); finishes when its own awaited steps are done.
    QCoro::Task<> loadMembers();
    QCoro::Task<> store(TeamMemberDialogResult result, std::optional<TeamMemberEntity> member);
    QCoro::Task<> deleteMember(TeamMemberEntity member);
    QCoro::Task<> discoverContributors();
    QCoro::Task<> addDiscovered(QList<ContributorInfo> chosen);

signals:
    void stateChanged();
    void dialogChanged();
    void deleteChanged();
    void discoveryChanged();

private:
    void showMessage(const QString& text);

    ProviderContainer& container_;
    QString workspaceId_;
    std::shared_ptr<CapacityService> service_;
    TeamMemberListModel members_;
    bool loading_ = true;
    QString error_;
    std::unique_ptr<TeamMemberDialogModel> dialog_;
    std::optional<TeamMemberEntity> pendingDelete_;
    std::unique_ptr<DiscoverContributorsModel> discovery_;
};

}  // namespace kestrune
