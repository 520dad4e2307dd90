/*
 * Turns GitHub's repository objects into rows and serves them to QML with a tick for each.
 * fromJson reads one object into a choice, and setRows passes the new choices to the keyed update.
 * That update and data() both take role values from valueOf. The ticks are kept apart from the
 * rows, as a set of ids that toggle changes and SelectedRole looks up.
 */
#include "features/workspace/presentation/repository_choice_list_model.h"

#include "platform/base/single_line.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace kestrune {

namespace {

// A missing key, a JSON null and a value of another type all give nullopt; get<std::string>()
// would throw on anything but a string.
std::optional<QString> textOf(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

std::optional<RepositoryChoice> RepositoryChoice::fromJson(const nlohmann::ordered_json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto id = json.find("id");
    if (id == json.end() || !id->is_number_integer())
        return std::nullopt;
    RepositoryChoice choice;
    // The JSON library keeps a parsed non-negative integer as unsigned 64-bit. One above
    // 9223372036854775807 does not fit qint64, so the element is refused instead of getting a
    // changed id. A signed value fits as it is.
    if (id->is_number_unsigned()) {
        const auto value = id->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        choice.githubId = qint64(value);
    } else {
        choice.githubId = id->get<qint64>();
    }
    choice.name = textOf(json, "name").value_or(QString());
    choice.fullName = textOf(json, "full_name").value_or(QString());
    choice.htmlUrl = textOf(json, "html_url").value_or(QString());
    choice.description = textOf(json, "description");
    const auto isPrivate = json.find("private");
    choice.isPrivate = isPrivate != json.end() && isPrivate->is_boolean() && isPrivate->get<bool>();
    choice.defaultBranch = textOf(json, "default_branch");
    choice.raw = json;
    return choice;
}

int RepositoryChoiceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RepositoryChoiceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_.at(index.row()), role);
}

QVariant RepositoryChoiceListModel::valueOf(const RepositoryChoice& row, int role) const
{
    // Each on one line; a name with nothing to show gives way to the full name or the id.
    switch (role) {
    // The inner call is the fallback of the outer one: a blank name with full name "a/b" shows
    // "a/b", and with both blank and id 42 the row shows "42".
    case NameRole: return singleLineOr(row.name, singleLineOr(row.fullName, QString::number(row.githubId)));
    case FullNameRole: return singleLineOr(row.fullName, row.name);
    case DescriptionRole: return singleLine(row.description.value_or(QString()));
    // Judged on the one-line form, so a description with nothing to show counts as none, just like
    // a missing one.
    case HasDescriptionRole: return !singleLineOr(row.description.value_or(QString()), QString()).isEmpty();
    case IsPrivateRole: return row.isPrivate;
    case SelectedRole: return selection_.contains(row.githubId);
    default: return {};
    }
}

QHash<int, QByteArray> RepositoryChoiceListModel::roleNames() const
{
    return {{NameRole, "name"},
            {FullNameRole, "fullName"},
            {DescriptionRole, "description"},
            {HasDescriptionRole, "hasDescription"},
            {IsPrivateRole, "isPrivate"},
            {SelectedRole, "selected"}};
}

void RepositoryChoiceListModel::setRows(const QList<RepositoryChoice>& rows)
{
    // Counted before the update changes rows_. Three rows replaced by three others leave the count
    // as it was, and countChanged stays silent.
    const int before = rowCount();
    // What no role shows (the address, the default branch, the raw object) is taken too.
    updateItems(
        rows_, rows, [](const RepositoryChoice& row) { return row.githubId; },
        [this](const RepositoryChoice& row, int role) { return valueOf(row, role); });
    if (rowCount() != before)
        emit countChanged();
}

bool RepositoryChoiceListModel::toggle(int row)
{
    if (row < 0 || row >= rows_.size())
        return false;
    const qint64 id = rows_.at(row).githubId;
    // QSet::remove returns false when the id was not in the set, so this one call both tests the
    // tick and clears it. The set must change before dataChanged goes out, because views answer
    // that signal by reading SelectedRole again.
    if (!selection_.remove(id))
        selection_.insert(id);
    // Every row of that id: GitHub lists each repository once, but nothing here relies on it.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).githubId == id)
            emit dataChanged(index(i), index(i), {SelectedRole});
    emit selectionChanged();
    return true;
}

}  // namespace kestrune
