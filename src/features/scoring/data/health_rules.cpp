/*
 * Grades stored repository rows into four scores between 0 and 1 and blends them into one overall
 * score. Each scorer takes a few measurements, grades them through threshold ladders and records
 * evidence items that show what was measured. Activity and ownership are weighted sums of their
 * grades, risk subtracts penalties from a starting grade, and structure picks one of two values.
 * The weights in overallScore come from weightOf. Nothing is sorted here, so scoreActivity and
 * scoreOwnership depend on the order in which their callers pass the rows.
 */
#include "features/scoring/data/health_rules.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace kestrune::scoring {

namespace {

constexpr qint64 kDayMs = 86'400'000;

// a - b without overflow: stored instants are outside data and may be anything.
qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!__builtin_sub_overflow(a, b, &out))
        return out;
    // Subtracting a negative b can only overflow upwards and a positive b only downwards, so the
    // sign of b alone picks the limit.
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Holds a sum of contribution counts at the qint64 limit; wrapping would turn a huge total
// negative and upset the shares computed from it.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out))
        return out;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

ScoreEvidence item(const QString& label, const QString& value, EvidenceImpact impact,
                   std::optional<QString> detail = std::nullopt)
{
    return ScoreEvidence({.label = label, .value = value, .detail = std::move(detail), .impact = impact});
}

QString count(qint64 n)
{
    return QString::number(n);
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

DimensionScore dimension(double score, QList<ScoreEvidence> evidence, const QDateTime& now)
{
    return DimensionScore({.score = score, .evidence = std::move(evidence), .calculatedAt = now});
}

}  // namespace

// Blends the age of the newest commit, the commits of the last 30 days and their distinct authors.
// An empty list returns first because front() below needs an element; it scores 0, while any
// commit at all earns at least 0.4 x 0.1 = 0.04.
DimensionScore scoreActivity(const std::vector<Commit>& commits, const QDateTime& now)
{
    if (commits.empty())
        return dimension(0.0, {item("Commits", "No commits found", EvidenceImpact::negative)}, now);

    const qint64 nowMs = now.toMSecsSinceEpoch();
    QList<ScoreEvidence> evidence;

    // Whole days, truncated toward zero like the integer division itself.
    const qint64 ageDays = saturatingSub(nowMs, commits.front().committedAt) / kDayMs;
    // The starting values are those for more than 90 days. The 31 to 90 day band raises only the
    // grade and leaves the impact negative.
    double recency = 0.1;
    EvidenceImpact recencyImpact = EvidenceImpact::negative;
    // An age of 7 days and 23 hours truncates to 7 and still gets the full grade. A commit dated
    // after now has an age of 0 or less and lands here too.
    if (ageDays <= 7) {
        recency = 1.0;
        recencyImpact = EvidenceImpact::positive;
    } else if (ageDays <= 30) {
        recency = 0.7;
        recencyImpact = EvidenceImpact::neutral;
    } else if (ageDays <= 90) {
        recency = 0.4;
    }
    evidence.append(item("Last commit", count(ageDays) + "d ago", recencyImpact));

    // The window is exact to the millisecond while the age above is in whole days: a commit 30
    // days and 5 hours old still grades 0.7 for recency but is not counted as recent.
    const qint64 windowStart = saturatingSub(nowMs, 30 * kDayMs);
    qint64 recent = 0;
    QSet<QString> authors;
    for (const Commit& commit : commits) {
        if (commit.committedAt > windowStart) {
            ++recent;
            // Authors are told apart by their exact text, so two spellings of one name count as
            // two.
            authors.insert(commit.author);
        }
    }

    double recentScore = 0.0;
    EvidenceImpact recentImpact = EvidenceImpact::negative;
    if (recent >= 20) {
        recentScore = 1.0;
        recentImpact = EvidenceImpact::positive;
    } else if (recent >= 10) {
        recentScore = 0.8;
        recentImpact = EvidenceImpact::positive;
    } else if (recent >= 5) {
        recentScore = 0.6;
        recentImpact = EvidenceImpact::neutral;
    } else if (recent >= 1) {
        recentScore = 0.3;
    }
    evidence.append(item("Commits (30d)", count(recent), recentImpact));

    const qint64 authorCount = authors.size();
    double authorScore = 0.0;
    EvidenceImpact authorImpact = EvidenceImpact::negative;
    if (authorCount >= 3) {
        authorScore = 1.0;
        authorImpact = EvidenceImpact::positive;
    } else if (authorCount == 2) {
        authorScore = 0.7;
        authorImpact = EvidenceImpact::neutral;
    } else if (authorCount == 1) {
        authorScore = 0.4;
        authorImpact = EvidenceImpact::neutral;
    }
    evidence.append(item("Active authors (30d)", count(authorCount), authorImpact));

    // With a last commit 3 days ago, 12 recent commits and 2 authors this is 0.4 x 1.0 + 0.4 x 0.8
    // + 0.2 x 0.7 = 0.86.
    const double score = 0.4 * recency + 0.4 * recentScore + 0.2 * authorScore;
    return dimension(score, std::move(evidence), now);
}

// A higher score means less risk. The number of open pull requests sets the starting grade, then
// stale ones and branches take their penalties off it. Empty lists give 1.0 with three positive
// items.
DimensionScore scoreRisk(const std::vector<PullRequest>& pullRequests, const std::vector<Branche>& branches,
                         const QDateTime& now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 staleBefore = saturatingSub(nowMs, 14 * kDayMs);
    QList<ScoreEvidence> evidence;

    qint64 open = 0;
    qint64 stale = 0;
    for (const PullRequest& pr : pullRequests) {
        // Only the exact text "open" counts, and the skip comes before the age test, so stale is
        // never larger than open.
        if (pr.state != QLatin1String("open"))
            continue;
        ++open;
        // Age runs from creation, whatever happened on the pull request since. One created exactly
        // 14 days ago is not yet stale.
        if (pr.createdAt < staleBefore)
            ++stale;
    }

    // For 12 open, 2 of them stale, and 15 branches: 0.7 - 0.1 - 0.05 = 0.55.
    double score = 1.0;
    if (open > 10) {
        score = 0.7;
        evidence.append(item("Open PRs", count(open), EvidenceImpact::negative, QStringLiteral("High PR backlog")));
    } else if (open >= 6) {
        score = 0.85;
        evidence.append(item("Open PRs", count(open), EvidenceImpact::neutral));
    } else {
        evidence.append(item("Open PRs", count(open), EvidenceImpact::positive));
    }

    if (stale > 3) {
        evidence.append(
            item("Stale PRs (>14d)", count(stale), EvidenceImpact::negative, QStringLiteral("PRs need attention")));
        score -= 0.25;
    } else if (stale >= 1) {
        evidence.append(item("Stale PRs (>14d)", count(stale), EvidenceImpact::neutral));
        score -= 0.1;
    } else {
        evidence.append(item("Stale PRs (>14d)", "0", EvidenceImpact::positive));
    }

    const auto branchCount = static_cast<qint64>(branches.size());
    if (branchCount > 20) {
        evidence.append(
            item("Branches", count(branchCount), EvidenceImpact::negative, QStringLiteral("Consider cleanup")));
        score -= 0.15;
    } else if (branchCount > 10) {
        evidence.append(item("Branches", count(branchCount), EvidenceImpact::neutral));
        score -= 0.05;
    } else {
        evidence.append(item("Branches", count(branchCount), EvidenceImpact::positive));
    }

    // The worst case is 0.7 - 0.25 - 0.15 = 0.30, so the clamp takes effect only if the penalties
    // above are raised.
    return dimension(clamp01(score), std::move(evidence), now);
}

// Blends how few people carry the work, how many there are and how large the first one's share is.
// No contributors means unknown and gives a neutral 0.3, slightly above the 0.26 that a single
// contributor gets.
DimensionScore scoreOwnership(const std::vector<Contributor>& contributors, const QDateTime& now)
{
    if (contributors.empty())
        return dimension(0.3, {item("Contributors", "Unknown", EvidenceImpact::neutral)}, now);

    qint64 total = 0;
    for (const Contributor& contributor : contributors)
        total = saturatingAdd(total, contributor.contributions);

    // The fewest contributors, taken in order, whose contributions reach 80% of the total. When the
    // walk never gets there (only possible with negative counts) every contributor is taken.
    const double threshold = 0.8 * static_cast<double>(total);
    // Contributions of 50, 30 and 20 give a threshold of 80, reached at the second contributor, so
    // the factor is 2. Only with the largest first is this the fewest people possible.
    qint64 busFactor = 0;
    qint64 running = 0;
    for (const Contributor& contributor : contributors) {
        running = saturatingAdd(running, contributor.contributions);
        ++busFactor;
        if (static_cast<double>(running) >= threshold)
            break;
    }

    QList<ScoreEvidence> evidence;
    double busScore = 0.2;
    if (busFactor >= 3) {
        busScore = 1.0;
        evidence.append(item("Bus factor", count(busFactor), EvidenceImpact::positive));
    } else if (busFactor == 2) {
        busScore = 0.6;
        evidence.append(item("Bus factor", count(busFactor), EvidenceImpact::neutral));
    } else {
        evidence.append(
            item("Bus factor", count(busFactor), EvidenceImpact::negative, QStringLiteral("Single point of failure")));
    }

    const auto contributorCount = static_cast<qint64>(contributors.size());
    double countScore = 0.2;
    EvidenceImpact countImpact = EvidenceImpact::negative;
    if (contributorCount >= 5) {
        countScore = 1.0;
        countImpact = EvidenceImpact::positive;
    } else if (contributorCount >= 3) {
        countScore = 0.7;
        countImpact = EvidenceImpact::neutral;
    } else if (contributorCount == 2) {
        countScore = 0.4;
        countImpact = EvidenceImpact::neutral;
    }
    evidence.append(item("Total contributors", count(contributorCount), countImpact));

    // A lone contributor keeps this 0.5 and gets no distribution item, there being nobody to
    // compare with.
    double distributionScore = 0.5;
    if (contributorCount >= 2) {
        // A total of 0 has no shares to compare: it counts as concentrated, never divided by.
        const double topShare =
            total == 0 ? 0.0 : static_cast<double>(contributors.front().contributions) / static_cast<double>(total);
        if (total == 0 || topShare >= 0.7) {
            distributionScore = 0.2;
            evidence.append(item("Distribution", "Concentrated", EvidenceImpact::negative));
        } else if (topShare >= 0.5) {
            distributionScore = 0.6;
            evidence.append(item("Distribution", "Moderate", EvidenceImpact::neutral));
        } else {
            distributionScore = 1.0;
            evidence.append(item("Distribution", "Well distributed", EvidenceImpact::positive));
        }
    }

    // For 50, 30 and 20 the grades are 0.6, 0.7 and 0.6 (a top share of exactly 0.5 is moderate),
    // giving 0.30 + 0.21 + 0.12 = 0.63.
    const double score = 0.5 * busScore + 0.3 * countScore + 0.2 * distributionScore;
    return dimension(score, std::move(evidence), now);
}

// Yields 0.6 when the default branch is main or master and 0.5 otherwise, including when there is
// no row.
DimensionScore scoreStructure(const std::optional<Repository>& repository, const QDateTime& now)
{
    QList<ScoreEvidence> evidence;
    // Only the presence of the metadata is tested; it adds an item but does not move the score.
    if (repository && repository->rawMetadata)
        evidence.append(item("Repository", "Active", EvidenceImpact::neutral));

    double score = 0.5;
    if (repository
        && (repository->defaultBranch == QLatin1String("main")
            || repository->defaultBranch == QLatin1String("master"))) {
        evidence.append(item("Default branch", repository->defaultBranch, EvidenceImpact::positive));
        score = 0.6;
    }

    // Guarantees at least one item, so the score never comes without an explanation.
    if (evidence.isEmpty())
        evidence.append(item("Structure", "Limited data", EvidenceImpact::neutral));
    return dimension(clamp01(score), std::move(evidence), now);
}

// The four weights sum to 1, which keeps the overall score between 0 and 1. A new dimension needs
// its own case and a rebalancing of the others, or it takes the fallback 0.25 and the sum becomes
// 1.25.
double weightOf(HealthDimension dimension)
{
    switch (dimension) {
    case HealthDimension::activity: return 0.35;
    case HealthDimension::risk: return 0.30;
    case HealthDimension::ownership: return 0.25;
    case HealthDimension::structure: return 0.10;
    }
    return 0.25;
}

double overallScore(const OrderedMap<HealthDimension, DimensionScore>& scores)
{
    // Activity 0.86, risk 0.55, ownership 0.63 and structure 0.6 give 0.301 + 0.165 + 0.1575 +
    // 0.06 = 0.6835.
    double total = 0.0;
    for (const auto& [dimension, score] : scores)
        total += score.score() * weightOf(dimension);
    return total;
}

}  // namespace kestrune::scoring
