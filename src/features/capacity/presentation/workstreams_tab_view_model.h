#pragma once
// The workstreams tab of the capacity settings: the workspace's repositories grouped into the four
// workstreams, the "Add Repository" dialog and removing a mapping.

#include "features/capacity/presentation/capacity_tab_view_model.h"
#include "features/capacity/presentation/workstream_section_list_model.h"
#include "features/planning/domain/workstream.h"
#include "platform/providers/container.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace kestrune {

class CapacityService;

class WorkstreamsTabViewModel : public CapacityTabViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString intro READ intro CONSTANT)
    Q_PROPERTY(kestrune::WorkstreamSectionListModel* sections READ sections CONSTANT)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)

public:
    WorkstreamsTabViewModel(ProviderContainer& container, QString workspaceId, QObject* parent = nullptr);
    ~WorkstreamsTabViewModel() override;

    bool loading() const { return loading_; }
    QString error() const { return error_; }
    QString intro() const { return QStringLiteral("Map repositories to workstreams for capacity breakdown"); }
    // The four sections with the repositories mapped to each.
    WorkstreamSectionListModel* sections() { return &sections_; }
    bool dialogOpen() const { return dialogFor_.has_value(); }
    const QList<RepoWorkstreamEntity>& mappings() const { return mappings_; }

    Q_INVOKABLE void reload();
    // Opens the dialog for the section at `index` (0..3).
    Q_INVOKABLE void openAddDialog(int index);
    // "Add": true when the input split into owner and name and the dialog closed.
    Q_INVOKABLE bool submitAddDialog(const QString& input);
    Q_INVOKABLE void cancelAddDialog();
    Q_INVOKABLE void removeRepo(const QString& mappingId);

    QCoro::Task<> loadWorkstreams();
    QCoro::Task<> addRepo(QString owner, QString name, WorkstreamType workstream);
    QCoro::Task<> deleteRepo(QString mappingId);

signals:
    void stateChanged();
    void dialogChanged();

private:
    ProviderContainer& container_;
    QString workspaceId_;
    std::shared_ptr<CapacityService> service_;
    QList<RepoWorkstreamEntity> mappings_;
    WorkstreamSectionListModel sections_;
    bool loading_ = true;
    QString error_;
    std::optional<WorkstreamType> dialogFor_;
};

}  // namespace kestrune
