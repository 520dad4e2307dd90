/*
 * Derives insights from stored repository health scores and from milestones, then ranks and stores
 * them. generateInsights() drives a run: it loads the scores of one repository at a time, lets the
 * rule functions append to one shared list, sorts that list by severity and may mark its first
 * entry as the hero. _persistInsights() then writes those whose repository and title are not yet
 * listed for the workspace. The caller gets the whole list back, including entries that were not
 * written.
 */
#include "features/insights/data/insight_engine.h"

#include "features/planning/domain/display_numbers.h"
#include "features/planning/domain/slippage_risk.h"
#include "platform/base/clock.h"
#include "platform/base/ids.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

namespace kestrune {
namespace {
// Named apart from the other files of this library, which share one unity-build source.
namespace insight_rules {

// What every insight of one run shares.
struct RunContext {
    // An insight's workspace comes from here and not from the repository or milestone it is about,
    // so a run cannot mix workspaces.
    QString workspaceId;
    // Read once per run, so all its insights carry the same time however long loading the scores
    // takes.
    QDateTime createdAt;
    // A reference, so the function must outlive the context. generateInsights() keeps its own copy
    // beside the context for this reason.
    const std::function<QString()>& newId;

    // The single place where the rules create an insight. Each call draws a new id. Repository
    // rules pass a repository id and a link, while milestone rules pass nothing for both, which
    // marks the insight as one about the workspace.
    InsightEntity make(std::optional<QString> repositoryId, InsightType type, InsightSeverity severity, QString title,
                       QString explanation, QList<InsightEvidence> evidence, std::optional<QString> actionUrl) const
    {
        return InsightEntity({
            .id = newId(),
            .workspaceId = workspaceId,
            .repositoryId = std::move(repositoryId),
            .type = type,
            .severity = severity,
            .title = std::move(title),
            .explanation = std::move(explanation),
            .evidence = std::move(evidence),
            .actionUrl = std::move(actionUrl),
            .isDismissed = false,
            .createdAt = createdAt,
        });
    }
};

InsightEvidence evidenceItem(const QString& label, const QString& value, std::optional<QString> detail = std::nullopt)
{
    return InsightEvidence({.label = label, .value = value, .detail = std::move(detail)});
}

// Converts score evidence into insight evidence item by item, keeping the order and the optional
// detail.
QList<InsightEvidence> copiedEvidence(const DimensionScore& score)
{
    QList<InsightEvidence> copied;
    for (const ScoreEvidence& item : score.evidence())
        copied.append(evidenceItem(item.label(), item.value(), item.detail()));
    return copied;
}

// The label must match exactly, including case. The result is null when no item has it, so callers
// test it before use.
const ScoreEvidence* firstWithLabel(const DimensionScore& score, const QString& label)
{
    for (const ScoreEvidence& item : score.evidence()) {
        if (item.label() == label)
            return &item;
    }
    return nullptr;
}

// The value of the first item under `label` as a whole number: an optional minus and ASCII digits,
// surrounding blanks allowed. A missing item, any other text or a number beyond 64 bits gives 0.
qint64 wholeNumberUnder(const DimensionScore& score, const QString& label)
{
    const ScoreEvidence* item = firstWithLabel(score, label);
    if (!item)
        return 0;
    // Parsing reads the digits at the start and stops at the first other character, so the check
    // below also compares the end position. " 12 " gives 12 after trimming, while "12 open" stops
    // early and gives 0, as does "+5".
    const std::string text = item->value().trimmed().toStdString();
    qint64 number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return number;
}

// Only a count of exactly 1 takes the singular: "1 milestone", but "0 milestones" and "3
// milestones". The plural is a bare "s", so the word must be one that forms it that way.
QString plural(qint64 count, const QString& word)
{
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// Takes the first titles in list order. A list shorter than the limit is used whole.
QString joinedTitles(const QList<MilestoneEntity>& milestones, qsizetype atMost)
{
    QStringList titles;
    for (const MilestoneEntity& milestone : milestones.mid(0, atMost))
        titles.append(milestone.title());
    return titles.join(QStringLiteral(", "));
}

// Adds at most one insight, because the score bands exclude each other. Below 0.3 is high, from
// 0.3 to below 0.5 is medium, and 0.8 or more is a low-severity note. A score between 0.5 and 0.8,
// such as 0.65, adds nothing.
void appendActivityInsights(QList<InsightEntity>& out, const RunContext& run, const RepositoryEntity& repository,
                            const DimensionScore& activity)
{
    const double score = activity.score();
    // The lowest band is tested first, so the next test needs only its upper limit. A score of
    // exactly 0.3 falls through to medium.
    if (score < 0.3) {
        // The explanation quotes this item's text as it stands, or says "unknown" when the score
        // holds no such item.
        const ScoreEvidence* lastCommit = firstWithLabel(activity, QStringLiteral("Last commit"));
        out.append(run.make(repository.id(), InsightType::risk, InsightSeverity::high,
                            repository.name() + QStringLiteral(" appears stale"),
                            QStringLiteral("This repository has very low activity. Last commit was ")
                                + (lastCommit ? lastCommit->value() : QStringLiteral("unknown")) + QStringLiteral("."),
                            copiedEvidence(activity), repository.url()));
    } else if (score < 0.5) {
        out.append(run.make(
            repository.id(), InsightType::risk, InsightSeverity::medium,
            repository.name() + QStringLiteral(" has low activity"),
            QStringLiteral("Consider checking if this repository needs attention or if development has slowed."),
            copiedEvidence(activity), repository.url()));
    } else if (score >= 0.8) {
        out.append(run.make(repository.id(), InsightType::info, InsightSeverity::low,
                            repository.name() + QStringLiteral(" is very active"),
                            QStringLiteral("This repository shows healthy development activity."),
                            copiedEvidence(activity), repository.url()));
    }
}

// A low score means high risk here. The score bands and the pull request count are judged
// separately, so one repository can receive two insights from this call.
void appendRiskInsights(QList<InsightEntity>& out, const RunContext& run, const RepositoryEntity& repository,
                        const DimensionScore& risk)
{
    const QString pulls = repository.url() + QStringLiteral("/pulls");
    const double score = risk.score();
    // Exactly 0.25 counts as high instead of critical, and from 0.4 upwards the score itself adds
    // nothing.
    if (score < 0.25) {
        out.append(run.make(repository.id(), InsightType::risk, InsightSeverity::critical,
                            repository.name() + QStringLiteral(" has critical risk exposure"),
                            QStringLiteral("Multiple risk factors detected. Immediate attention recommended."),
                            copiedEvidence(risk), pulls));
    } else if (score < 0.4) {
        out.append(run.make(repository.id(), InsightType::risk, InsightSeverity::high,
                            repository.name() + QStringLiteral(" has elevated risk"),
                            QStringLiteral("Review open PRs and branches to reduce risk exposure."),
                            copiedEvidence(risk), pulls));
    }
    // The count is read back from the evidence text. A missing or unreadable item gives 0 and so
    // raises no backlog insight.
    const qint64 openPulls = wholeNumberUnder(risk, QStringLiteral("Open PRs"));
    // Ten open pull requests are still accepted; the eleventh triggers the insight.
    if (openPulls > 10) {
        out.append(run.make(repository.id(), InsightType::risk, InsightSeverity::medium,
                            QStringLiteral("PR backlog in ") + repository.name(),
                            QString::number(openPulls)
                                + QStringLiteral(" open PRs detected. Consider reviewing and merging or closing "
                                                 "stale PRs."),
                            {evidenceItem(QStringLiteral("Open PRs"), QString::number(openPulls))}, pulls));
    }
}

// The two tests are independent, so a repository with one main contributor and a score of 0.3 gets
// both a high and a medium insight.
void appendOwnershipInsights(QList<InsightEntity>& out, const RunContext& run, const RepositoryEntity& repository,
                             const DimensionScore& ownership)
{
    const QString contributors = repository.url() + QStringLiteral("/graphs/contributors");
    // Compared with exactly 1 because 0 also stands for a missing or unreadable value, which must
    // not be reported as a single point of failure.
    if (wholeNumberUnder(ownership, QStringLiteral("Bus factor")) == 1) {
        out.append(
            run.make(repository.id(), InsightType::risk, InsightSeverity::high,
                     repository.name() + QStringLiteral(" has single point of failure"),
                     QStringLiteral("One contributor accounts for most of the work. Consider knowledge sharing."),
                     copiedEvidence(ownership), contributors));
    }
    if (ownership.score() < 0.4) {
        out.append(run.make(repository.id(), InsightType::risk, InsightSeverity::medium,
                            QStringLiteral("Low ownership confidence in ") + repository.name(),
                            QStringLiteral("Limited contributor diversity may pose continuity risks."),
                            copiedEvidence(ownership), contributors));
    }
}

// Applies the rules in the order activity, risk, ownership. Since the later sort is stable, this
// order decides between equally severe insights of one repository. A dimension without a stored
// score is skipped.
void appendRepositoryInsights(QList<InsightEntity>& out, const RunContext& run, const RepositoryEntity& repository,
                              const RepositoryHealthSummary& summary)
{
    if (const DimensionScore* activity = summary.scores().find(HealthDimension::activity))
        appendActivityInsights(out, run, repository, *activity);
    if (const DimensionScore* risk = summary.scores().find(HealthDimension::risk))
        appendRiskInsights(out, run, repository, *risk);
    if (const DimensionScore* ownership = summary.scores().find(HealthDimension::ownership))
        appendOwnershipInsights(out, run, repository, *ownership);
}

qint64 countClosed(const QList<IssueReferenceEntity>& references)
{
    return IssueReferenceListExtension::completed(references).size();
}

// Applies four rules to the milestones that are not completed: critical risks, stretch work ahead
// of must-have work, declining velocity and scope creep. The stretch rule can add one insight per
// milestone; each of the others adds at most one for all of them together.
void appendMilestoneInsights(QList<InsightEntity>& out, const RunContext& run, const QList<MilestoneEntity>& given)
{
    QList<MilestoneEntity> open;
    for (const MilestoneEntity& milestone : given) {
        if (milestone.state() != MilestoneState::completed)
            open.append(milestone);
    }
    // Completed milestones are filtered out before any rule runs, so a list of only completed ones
    // yields nothing.
    if (open.isEmpty())
        return;

    // Holds only milestones with at least one error risk. The evidence loop below relies on this
    // when it takes the first error without testing for an empty list.
    QList<MilestoneEntity> critical;
    for (const MilestoneEntity& milestone : open) {
        if (SlippageRiskListExtension::hasErrors(milestone.slippageRisks()))
            critical.append(milestone);
    }
    if (!critical.isEmpty()) {
        QList<InsightEvidence> evidence;
        // Evidence and listed titles stop at three, while the headline counts all. With four
        // critical milestones it reads "4 milestones at critical risk", followed by three titles
        // and "...".
        for (const MilestoneEntity& milestone : critical.mid(0, 3)) {
            const QList<SlippageRiskEntity> errors = SlippageRiskListExtension::errors(milestone.slippageRisks());
            evidence.append(evidenceItem(milestone.title(), errors.front().title()));
        }
        out.append(run.make(std::nullopt, InsightType::risk, InsightSeverity::critical,
                            plural(critical.size(), QStringLiteral("milestone")) + QStringLiteral(" at critical risk"),
                            QStringLiteral("Milestones with critical issues: ") + joinedTitles(critical, 3)
                                + (critical.size() >= 4 ? QStringLiteral("...") : QString()),
                            std::move(evidence), std::nullopt));
    }

    for (const MilestoneEntity& milestone : open) {
        const qint64 stretchDone = countClosed(milestone.stretch());
        const QList<IssueReferenceEntity> must = milestone.mustHave();
        // Not closed: open, or not yet looked up.
        const qint64 mustLeft = must.size() - countClosed(must);
        // Needs at least one closed stretch item and at least four must-have items not closed.
        // With five must-have items and one closed, four remain and the insight is added; with two
        // closed, three remain and it is not.
        if (stretchDone < 1 || mustLeft < 4)
            continue;
        out.append(run.make(std::nullopt, InsightType::risk, InsightSeverity::medium,
                            QStringLiteral("Stretch work prioritized in ") + milestone.title(),
                            QString::number(stretchDone) + QStringLiteral(" stretch items completed while ")
                                + QString::number(mustLeft)
                                + QStringLiteral(" must-have items remain. Consider refocusing on must-have work."),
                            {evidenceItem(QStringLiteral("Must-have remaining"), QString::number(mustLeft)),
                             evidenceItem(QStringLiteral("Stretch completed"), QString::number(stretchDone))},
                            std::nullopt));
    }

    // Looks for a velocity risk already recorded on a milestone and does no velocity calculation.
    // One match is enough, and further matches add no second insight because the text names no
    // milestone.
    const bool declining = std::any_of(open.cbegin(), open.cend(), [](const MilestoneEntity& milestone) {
        const QList<SlippageRiskEntity>& risks = milestone.slippageRisks();
        return std::any_of(risks.cbegin(), risks.cend(), [](const SlippageRiskEntity& risk) {
            return risk.riskType() == SlippageRiskType::velocityDecline;
        });
    });
    if (declining) {
        out.append(run.make(std::nullopt, InsightType::risk, InsightSeverity::medium,
                            QStringLiteral("Velocity declining for 3 sprints"),
                            QStringLiteral("Team velocity has been decreasing over the last 3 iterations. This may "
                                           "impact upcoming milestones."),
                            {}, std::nullopt));
    }

    QList<MilestoneEntity> creeping;
    for (const MilestoneEntity& milestone : open) {
        if (milestone.hasScopeCreep())
            creeping.append(milestone);
    }
    if (!creeping.isEmpty()) {
        QList<InsightEvidence> evidence;
        // As with critical milestones, the headline counts all of them and the evidence covers the
        // first three.
        for (const MilestoneEntity& milestone : creeping.mid(0, 3)) {
            // Negative counts are raised to 0, so the text never shows a plus sign followed by a
            // minus. Three added issues at 12 percent read "+3 issues (12%)".
            const qint64 added = std::max<qint64>(0, milestone.scopeChangeIssueCount());
            evidence.append(
                evidenceItem(milestone.title(),
                             QStringLiteral("+") + QString::number(added) + QStringLiteral(" issues (")
                                 + QString::number(display_numbers::percentTruncated(milestone.scopeCreepPercentage()))
                                 + QStringLiteral("%)")));
        }
        out.append(
            run.make(std::nullopt, InsightType::risk, InsightSeverity::medium,
                     plural(creeping.size(), QStringLiteral("milestone")) + QStringLiteral(" with scope creep"),
                     QStringLiteral("Issues have been added after milestone creation: ") + joinedTitles(creeping, 3),
                     std::move(evidence), std::nullopt));
    }
}

}  // namespace insight_rules
}  // namespace

InsightEngine::InsightEngine(std::shared_ptr<AppDatabase> database, std::shared_ptr<ScoringService> scoringService,
                             std::function<QString()> newId)
    : database_(std::move(database)), scoringService_(std::move(scoringService)), newId_(std::move(newId))
{
}

// Gives a new UUID on each call. Being static, it can supply the constructor's argument before an
// engine exists.
std::function<QString()> InsightEngine::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

// Flattens the evidence into one text for storage, for example "Open PRs: 12; Bus factor: 1". The
// optional detail is not included, and an empty list gives an empty text.
QString InsightEngine::_evidenceText(const QList<InsightEvidence>& evidence)
{
    QStringList items;
    for (const InsightEvidence& item : evidence)
        items.append(item.label() + QStringLiteral(": ") + item.value());
    return items.join(QStringLiteral("; "));
}

// The arguments are taken by value because a coroutine outlives the call that starts it:
// references to the caller's lists could dangle after the first suspension.
QCoro::Task<QList<InsightEntity>> InsightEngine::generateInsights(std::optional<QList<MilestoneEntity>> milestones,
                                                                  QList<RepositoryEntity> repositories,
                                                                  QString workspaceId)
{
    // Own references: the run goes on even if the engine itself is dropped meanwhile.
    std::shared_ptr<AppDatabase> database = database_;
    std::shared_ptr<ScoringService> scoringService = scoringService_;
    const std::function<QString()> newId = newId_;
    // Built before the first suspension, so the time is that of the start of the run. It refers to
    // the local newId above, which must therefore be declared first and stay in this coroutine.
    const insight_rules::RunContext run{workspaceId, clock::now(), newId};

    QList<InsightEntity> insights;
    for (const RepositoryEntity& repository : repositories) {
        // Repositories are awaited one after another, so insights are generated in the order of
        // the given list.
        const std::optional<RepositoryHealthSummary> summary =
            co_await scoringService->getStoredScores(repository.id());
        // A repository without stored scores adds no insights, and the run goes on with the next.
        if (summary)
            insight_rules::appendRepositoryInsights(insights, run, repository, *summary);
    }
    // Absent milestones and an empty list are treated alike. Milestone insights are appended after
    // all repository insights and so follow them among equals.
    if (milestones && !milestones->isEmpty())
        insight_rules::appendMilestoneInsights(insights, run, *milestones);

    // Stable: among equally severe insights the order of generation stays.
    std::stable_sort(insights.begin(), insights.end(), [](const InsightEntity& a, const InsightEntity& b) {
        // A higher value means more severe, so the most severe insight comes first. The hero step
        // below depends on that.
        return a.severity().value() > b.severity().value();
    });
    // Only a critical or high first insight becomes the hero.
    if (!insights.isEmpty() && insights.front().severity().value() >= 3)
        insights.front() = insights.front().copyWith({.type = InsightType::hero});

    // Runs after the hero has been chosen, so a newly stored row carries the hero type. An insight
    // that is already listed is not written again, and its stored row keeps the type it had.
    co_await _persistInsights(database, insights);
    co_return insights;
}

// Stores the insights in ranked order and skips those already listed. Only repository and title
// are compared, so a changed severity or explanation does not lead to a new row. A title with a
// count does: "3 milestones with scope creep" differs from "2 milestones with scope creep".
QCoro::Task<> InsightEngine::_persistInsights(std::shared_ptr<AppDatabase> database, QList<InsightEntity> insights)
{
    if (insights.isEmpty())
        co_return;
    // The stored insights are read once; those this loop inserts are added to what was read, so
    // that they count as listed for the rest of it, as a fresh read would list them. All insights
    // of one run belong to one workspace. A dismissed row is not listed, so it does not keep its
    // insight from being stored again.
    const auto key = [](const std::optional<QString>& repositoryId, const QString& title) {
        // Ids hold no NUL, so the repository part ends at the first one.
        return (repositoryId ? QStringLiteral("r") + *repositoryId : QStringLiteral("w")) + QChar(0) + title;
    };
    // Taking the first insight's workspace relies on the empty check above.
    const std::vector<Insight> stored = co_await database->getInsightsByWorkspace(insights.front().workspaceId());
    QSet<QString> listed;
    for (const Insight& row : stored)
        listed.insert(key(row.repositoryId, row.title));
    // The insights watchers see the run's rows together, once the last is stored.
    const AppDatabase::WatchHold held = database->holdWatches();
    // The hold is a named local so that it lasts until this coroutine ends, whether the loop
    // finishes or an insert throws.
    for (const InsightEntity& insight : insights) {
        if (listed.contains(key(insight.repositoryId(), insight.title())))
            continue;
        // The action link is not among the columns set here, so it exists only on the insights
        // returned to the caller. Type is stored as a name, severity as its number and the
        // creation time as milliseconds since the epoch.
        InsightsCompanion companion{
            .id = insight.id(),
            .workspaceId = insight.workspaceId(),
            .repositoryId = insight.repositoryId(),
            .type = insight.type().name(),
            .severity = qint64(insight.severity().value()),
            .title = insight.title(),
            .explanation = insight.explanation(),
            .evidence = std::optional<QString>(_evidenceText(insight.evidence())),
            .isDismissed = false,
            .createdAt = insight.createdAt().toMSecsSinceEpoch(),
        };
        // Each insert is awaited before the next begins. If one fails, the exception leaves the
        // loop and the remaining insights are not tried.
        co_await database->insertInsight(std::move(companion));
        // Without this, two open milestones with the same title could each store the same stretch
        // insight in a single run.
        listed.insert(key(insight.repositoryId(), insight.title()));
    }
}

}  // namespace kestrune
