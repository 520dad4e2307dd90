#pragma once
// One issue picked for a milestone's Must or Stretch list, as the milestone dialogs keep it and
// write it into the milestone issue body. Two values are the same issue when owner, repository and
// number match; title and points ride along.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace kestrune {

class SelectedIssue {
public:
    SelectedIssue() = default;
    SelectedIssue(QString owner, QString repo, qint64 number, QString title = {},
                  std::optional<qint64> points = std::nullopt)
        : owner_(std::move(owner)), repo_(std::move(repo)), number_(number), title_(std::move(title)), points_(points)
    {
    }

    const QString& owner() const { return owner_; }
    const QString& repo() const { return repo_; }
    qint64 number() const { return number_; }
    const QString& title() const { return title_; }
    std::optional<qint64> points() const { return points_; }

    // The same issue with other points.
    SelectedIssue withPoints(std::optional<qint64> points) const;

    // "owner/repo#number".
    QString reference() const;
    // The issue line of the milestone body: "- " + reference, and " (N pts)" only for 1 or more points.
    QString toMarkdown() const;

    bool operator==(const SelectedIssue& other) const
    {
        return owner_ == other.owner_ && repo_ == other.repo_ && number_ == other.number_;
    }

private:
    QString owner_;
    QString repo_;
    qint64 number_ = 0;
    QString title_;
    std::optional<qint64> points_;
};

size_t qHash(const SelectedIssue& issue, size_t seed = 0) noexcept;

}  // namespace kestrune
