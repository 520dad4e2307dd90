#pragma once
// The workstreams tab's four sections (frontend, backend, platform, shared) as a list model, each
// with its mapped repositories as a list model of its own keyed by mapping id: a reload changes
// only the chips that came or went.

#include "features/planning/domain/workstream.h"
#include "platform/ui/keyed_list_model.h"

#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace kestrune {

// The repositories mapped to one workstream, in the loaded order.
class WorkstreamRepoListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workstreams tab")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { MappingIdRole = Qt::UserRole + 1, FullNameRole };

    using ui::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(repos_.size()); }
    const QList<RepoWorkstreamEntity>& repos() const { return repos_; }
    void setRepos(const QList<RepoWorkstreamEntity>& repos);

signals:
    void countChanged();

private:
    static QVariant valueOf(const RepoWorkstreamEntity& repo, int role);

    QList<RepoWorkstreamEntity> repos_;
};

class WorkstreamSectionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workstreams tab")

public:
    // workstream is the section's index (what "Add Repo" opens the dialog for).
    enum Role { WorkstreamRole = Qt::UserRole + 1, LabelRole, IconRole, IconColorRole, EmptyTextRole, ReposRole };

    // The sections in their shown order.
    static constexpr WorkstreamType order[] = {WorkstreamType::frontend, WorkstreamType::backend,
                                               WorkstreamType::platform, WorkstreamType::shared};

    explicit WorkstreamSectionListModel(QObject* parent = nullptr);
    ~WorkstreamSectionListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    WorkstreamRepoListModel* repos(int section) const;
    // Gives each section the mappings of its workstream.
    void setMappings(const QList<RepoWorkstreamEntity>& mappings);

private:
    std::vector<std::unique_ptr<WorkstreamRepoListModel>> repos_;
};

}  // namespace kestrune
