#include "features/repository/presentation/repository_activity_providers.h"

#include <QSet>

namespace kestrune {

namespace {

constexpr qint64 kActivityWindowMs = 30LL * 86'400'000LL;
constexpr double kBusFactorShare = 50.0;

}  // namespace

ActivitySummary summarizeCommitActivity(const std::vector<Commit>& commits, const QDateTime& now)
{
    if (commits.empty())
        return ActivitySummary({.commitCount = 0,
                                .authorCount = 0,
                                .commitsByDay = OrderedMap<QDateTime, int>(),
                                .lastCommitAt = std::nullopt,
                                .activeDays = 0});
    const qint64 cutoff = now.toMSecsSinceEpoch() - kActivityWindowMs;
    OrderedMap<QDateTime, int> byDay;
    QSet<QString> authors;
    int count = 0;
    for (const Commit& commit : commits) {
        if (commit.committedAt <= cutoff)
            continue;
        ++count;
        authors.insert(commit.author);
        const QDateTime day = QDateTime::fromMSecsSinceEpoch(commit.committedAt).date().startOfDay();
        const int* seen = byDay.find(day);
        byDay.insert(day, seen ? *seen + 1 : 1);
    }
    const int days = static_cast<int>(byDay.size());
    return ActivitySummary({.commitCount = count,
                            .authorCount = static_cast<int>(authors.size()),
                            .commitsByDay = std::move(byDay),
                            .lastCommitAt = QDateTime::fromMSecsSinceEpoch(commits.front().committedAt),
                            .activeDays = days});
}

QList<ContributorDistribution> contributorDistributionOf(const std::vector<Contributor>& contributors)
{
    double total = 0.0;
    for (const Contributor& contributor : contributors)
        total += static_cast<double>(contributor.contributions);
    QList<ContributorDistribution> distribution;
    for (const Contributor& contributor : contributors) {
        const double percentage = total < 1.0 ? 0.0 : static_cast<double>(contributor.contributions) / total * 100.0;
        distribution << ContributorDistribution(
            {.login = contributor.login, .contributions = contributor.contributions, .percentage = percentage});
    }
    return distribution;
}

int busFactorOf(const QList<ContributorDistribution>& distribution)
{
    double share = 0.0;
    int taken = 0;
    for (const ContributorDistribution& entry : distribution) {
        share += entry.percentage();
        ++taken;
        if (share >= kBusFactorShare)
            return taken;
    }
    return taken;
}

}  // namespace kestrune
