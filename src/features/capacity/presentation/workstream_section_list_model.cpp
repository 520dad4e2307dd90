/*
 * Builds a two-level list: a fixed row for each workstream type in order, each with its own list
 * of repositories. setMappings groups the mappings by type and passes each group to the inner
 * model at the same position. The section rows and their inner model pointers stay the same
 * afterwards, so changes reach a view through the inner models' own signals.
 */
#include "features/capacity/presentation/workstream_section_list_model.h"

#include "features/capacity/presentation/capacity_texts.h"

#include <iterator>

namespace kestrune {

int WorkstreamRepoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant WorkstreamRepoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    return valueOf(repos_.at(index.row()), role);
}

QVariant WorkstreamRepoListModel::valueOf(const RepoWorkstreamEntity& repo, int role)
{
    switch (role) {
    case MappingIdRole: return repo.id();
    case FullNameRole: return repo.fullName();
    default: return {};
    }
}

QHash<int, QByteArray> WorkstreamRepoListModel::roleNames() const
{
    return {{MappingIdRole, "mappingId"}, {FullNameRole, "fullName"}};
}

void WorkstreamRepoListModel::setRepos(const QList<RepoWorkstreamEntity>& repos)
{
    // Read before the update, so that countChanged follows only a real change in size.
    const int before = count();
    // Rows are matched by the mapping's id, not by the repository's name.
    updateItems(
        repos_, repos, [](const RepoWorkstreamEntity& repo) { return repo.id(); }, valueOf);
    if (count() != before)
        emit countChanged();
}

WorkstreamSectionListModel::WorkstreamSectionListModel(QObject* parent) : QAbstractListModel(parent)
{
    // Position i here belongs to order[i], a pairing that data and setMappings rely on. The list
    // is filled once, so the pointers given out by repos last as long as this model.
    for (std::size_t i = 0; i < std::size(order); ++i)
        repos_.push_back(std::make_unique<WorkstreamRepoListModel>());
}

WorkstreamSectionListModel::~WorkstreamSectionListModel() = default;

int WorkstreamSectionListModel::rowCount(const QModelIndex& parent) const
{
    // Sections without repositories count too, so this number does not depend on the mappings.
    return parent.isValid() ? 0 : static_cast<int>(std::size(order));
}

QVariant WorkstreamSectionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const WorkstreamType type = order[index.row()];
    switch (role) {
    // This is the position in order, not the enum's value: the third section answers 2 whatever
    // its type.
    case WorkstreamRole: return index.row();
    case LabelRole: return capacity::workstreamLabel(type);
    case IconRole: return capacity::workstreamIcon(type);
    case IconColorRole: return capacity::workstreamColor(type);
    // Given for filled sections as well; the count of the inner model tells whether it applies.
    case EmptyTextRole: return QStringLiteral("No repositories mapped");
    case ReposRole: return QVariant::fromValue(repos(index.row()));
    default: return {};
    }
}

QHash<int, QByteArray> WorkstreamSectionListModel::roleNames() const
{
    return {{WorkstreamRole, "workstream"}, {LabelRole, "label"},         {IconRole, "icon"},
            {IconColorRole, "iconColor"},   {EmptyTextRole, "emptyText"}, {ReposRole, "repos"}};
}

WorkstreamRepoListModel* WorkstreamSectionListModel::repos(int section) const
{
    // An unknown section gives null, so a caller with an unchecked number must test the result.
    if (section < 0 || section >= rowCount())
        return nullptr;
    return repos_[static_cast<std::size_t>(section)].get();
}

void WorkstreamSectionListModel::setMappings(const QList<RepoWorkstreamEntity>& mappings)
{
    // Kept in a local for the whole loop, because find returns a pointer to a group.
    const auto groups = RepoWorkstreamListExtension::byWorkstream(mappings);
    for (int i = 0; i < rowCount(); ++i) {
        const QList<RepoWorkstreamEntity>* group = groups.find(order[i]);
        // A type without mappings gets an empty list instead of being skipped; otherwise its
        // earlier repositories would remain. A section going from two repositories to none
        // therefore drops both and emits countChanged.
        repos_[static_cast<std::size_t>(i)]->setRepos(group ? *group : QList<RepoWorkstreamEntity>());
    }
}

}  // namespace kestrune
