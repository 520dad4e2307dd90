/*
 * Formats references to issues and computes filters, point sums and progress over lists of them.
 * The list filters share one helper that copies the matching references, and what counts as done
 * is decided in isClosed alone. Progress is measured in points where there are any, and otherwise
 * falls back to counting issues.
 */
#include "features/planning/domain/issue_reference.h"

#include "features/planning/domain/planning_numbers.h"

namespace kestrune {

QString IssueReferenceEntity::webRoot()
{
    return QStringLiteral("https://github.com/");
}

// Gives the short form "owner/name#12"; url() builds the web address from the same three parts.
QString IssueReferenceEntity::fullReference() const
{
    return repoOwner() + QLatin1Char('/') + repoName() + QLatin1Char('#') + QString::number(issueNumber());
}

QString IssueReferenceEntity::url() const
{
    return webRoot() + repoOwner() + QLatin1Char('/') + repoName() + QStringLiteral("/issues/")
           + QString::number(issueNumber());
}

namespace IssueReferenceListExtension {
namespace {

// Shared by completed, completedPoints and progressByCount, so that the list, the sum and the
// ratio agree on which references are done.
bool isClosed(const IssueReferenceEntity& reference)
{
    return reference.state() == IssueState::closed;
}

// Takes the test as a template parameter, so both lambdas and plain functions such as isClosed can
// be passed. The input list is left as it is.
template <typename Keep>
QList<IssueReferenceEntity> filtered(const QList<IssueReferenceEntity>& references, Keep keep)
{
    QList<IssueReferenceEntity> kept;
    for (const IssueReferenceEntity& reference : references) {
        if (keep(reference))
            kept.append(reference);
    }
    return kept;
}

}  // namespace

QList<IssueReferenceEntity> mustHave(const QList<IssueReferenceEntity>& references)
{
    return filtered(references, [](const auto& r) { return r.section() == IssueReferenceSection::must; });
}

QList<IssueReferenceEntity> stretch(const QList<IssueReferenceEntity>& references)
{
    return filtered(references, [](const auto& r) { return r.section() == IssueReferenceSection::stretch; });
}

QList<IssueReferenceEntity> completed(const QList<IssueReferenceEntity>& references)
{
    return filtered(references, isClosed);
}

QList<IssueReferenceEntity> blocked(const QList<IssueReferenceEntity>& references)
{
    return filtered(references, [](const auto& r) { return r.isBlocked(); });
}

qint64 totalPoints(const QList<IssueReferenceEntity>& references)
{
    qint64 sum = 0;
    // Goes through saturatingAdd because plain signed overflow would be undefined.
    for (const IssueReferenceEntity& reference : references)
        sum = planning_numbers::saturatingAdd(sum, reference.storyPoints().value_or(0));
    return sum;
}

qint64 completedPoints(const QList<IssueReferenceEntity>& references)
{
    qint64 sum = 0;
    for (const IssueReferenceEntity& reference : references) {
        if (isClosed(reference))
            sum = planning_numbers::saturatingAdd(sum, reference.storyPoints().value_or(0));
    }
    return sum;
}

double progressByCount(const QList<IssueReferenceEntity>& references)
{
    // Avoids 0 / 0 for an empty list, which progressByPoints also reaches, its total being 0.
    if (references.isEmpty())
        return 0.0;
    qsizetype closed = 0;
    for (const IssueReferenceEntity& reference : references)
        closed += isClosed(reference) ? 1 : 0;
    return static_cast<double>(closed) / static_cast<double>(references.size());
}

double progressByPoints(const QList<IssueReferenceEntity>& references)
{
    const qint64 total = totalPoints(references);
    // Closed 3 and open 5 points give 0.375, and a closed issue without points does not move that.
    // If no issue has points, one closed of two gives 0.5.
    if (total == 0)
        return progressByCount(references);
    return static_cast<double>(completedPoints(references)) / static_cast<double>(total);
}

}  // namespace IssueReferenceListExtension

}  // namespace kestrune
