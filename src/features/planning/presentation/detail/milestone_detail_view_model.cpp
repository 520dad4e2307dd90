/*
 * Keeps one milestone's detail page in step with four providers: the milestone, the planning
 * repository, its owner and name, and the average velocity. A change lands in a member first; then
 * publish refills the list models and has the notifier tell the other properties, whose getters
 * work out their values from those members when read. A milestone change takes the longer path
 * through takeMilestone, which also updates the risk list and the capacity indicator. Navigation,
 * dialogs and links go the other way, out to the router, the dialog openers or the URL opener, and
 * do nothing when what they need is absent.
 */
#include "features/planning/presentation/detail/milestone_detail_view_model.h"

#include "core/network/failure_text.h"
#include "features/planning/presentation/detail/milestone_detail_texts.h"
#include "features/planning/presentation/dialogs/show_milestone_dialogs.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "platform/qml/view_model_share.h"
#include "platform/ui/external_links.h"
#include "platform/ui/url_opener.h"

#include <QVariantMap>

#include <utility>

namespace kestrune {

namespace {

// Leaves out shown, so hidden chips must be dropped before this call. The keys have to match the
// role names given to chips_ in the constructor.
QVariantMap chipMap(const milestone_detail::Chip& chip)
{
    return QVariantMap{{QStringLiteral("label"), chip.label},
                       {QStringLiteral("icon"), chip.icon},
                       {QStringLiteral("palette"), chip.palette},
                       {QStringLiteral("tooltip"), chip.tooltip}};
}

QVariantMap dateRowMap(const char* key, const char* icon, const QString& label, const QDateTime& date,
                       std::optional<qint64> days)
{
    const milestone_detail::DayCount count = milestone_detail::dayCount(days);
    return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                       {QStringLiteral("icon"), QString::fromLatin1(icon)},
                       {QStringLiteral("text"), label + QStringLiteral(": ") + milestone_tile::shortDate(date)},
                       {QStringLiteral("days"), count.text},
                       {QStringLiteral("color"), count.color}};
}

QVariantMap counterMap(const QString& label, const QString& value, bool highlighted)
{
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("highlighted"), highlighted}};
}

QList<QVariantMap> issueRows(const QList<IssueReferenceEntity>& references)
{
    QList<QVariantMap> list;
    for (const IssueReferenceEntity& r : references) {
        const bool closed = r.state() == IssueState::closed;
        const std::optional<QUrl> page = milestone_detail::issuePage(r.repoOwner(), r.repoName(), r.issueNumber());
        // A missing title falls back to the full reference, while a present but empty one stays
        // empty. Points of 0 still read "0 pts"; only an absent value leaves that text empty. The
        // address is written fully encoded, so openIssue can parse it back in strict mode.
        list.append(QVariantMap{
            {QStringLiteral("title"), r.title().value_or(r.fullReference())},
            {QStringLiteral("closed"), closed},
            {QStringLiteral("fullReference"), r.fullReference()},
            {QStringLiteral("pointsText"),
             r.storyPoints() ? QString::number(*r.storyPoints()) + QStringLiteral(" pts") : QString()},
            {QStringLiteral("blocked"), r.isBlocked()},
            {QStringLiteral("url"), page ? page->toString(QUrl::FullyEncoded) : QString()},
        });
    }
    return list;
}

// Serves both issue lists; a key added in issueRows needs its name here too, since the models are
// built with these roles.
QList<QByteArray> issueRoles()
{
    return {"title", "closed", "fullReference", "pointsText", "blocked", "url"};
}

// Compares field by field, so a field added to CapacityInputs must be added here too; otherwise
// rebuildCapacity would keep an indicator holding the old value.
bool sameInputs(const CapacityInputs& a, const CapacityInputs& b)
{
    return a.totalPoints == b.totalPoints && a.completedPoints == b.completedPoints
           && a.weekdaysRemaining == b.weekdaysRemaining && a.isCompleted == b.isCompleted && a.compact == b.compact;
}

}  // namespace

// Members are initialised in the order the header declares them, so milestoneId_ is already filled
// when contributors_ is built from it; declaring it after contributors_ would break that. The
// sub-models take this object as their Qt parent, which deletes them, while capacity_ is held by
// shared pointer instead.
MilestoneDetailViewModel::MilestoneDetailViewModel(ProviderContainer& container, QString milestoneId,
                                                   routing::Router* router, OpenPushToProductboard openPush)
    : container_(container),
      milestoneId_(std::move(milestoneId)),
      router_(router),
      openPush_(std::move(openPush)),
      riskList_(new SlippageRiskListViewModel(this)),
      contributors_(new MilestoneContributorsCardViewModel(container, milestoneId_, this)),
      chips_(new MapListModel({"label", "icon", "palette", "tooltip"}, QStringLiteral("label"), this)),
      dateRows_(new MapListModel({"key", "icon", "text", "days", "color"}, QStringLiteral("key"), this)),
      counters_(new MapListModel({"label", "value", "highlighted"}, QStringLiteral("label"), this)),
      warnings_(new MapListModel({"icon", "color", "message"}, QStringLiteral("message"), this)),
      mustIssues_(new MapListModel(issueRoles(), QStringLiteral("fullReference"), this)),
      stretchIssues_(new MapListModel(issueRoles(), QStringLiteral("fullReference"), this))
{
    const auto provider = milestoneByIdProvider(milestoneId_);
    subscriptions_.push_back(container_.listen(
        provider, [this](const AsyncValue<std::optional<MilestoneEntity>>& value) { takeMilestone(value); }));
    // Until the planning repository is known the milestones read as an empty list: that is not yet
    // a missing milestone.
    subscriptions_.push_back(
        container_.listen(planningRepositoryEntityProvider,
                          [this, provider](const AsyncValue<std::optional<PlanningRepositoryEntity>>& repository) {
                              // Set before takeMilestone, which publishes, because state() reads
                              // this flag. The milestone is taken again since the flag alone can
                              // turn Loading into NotFound while the milestone's value stays the
                              // same.
                              repositoryLoading_ = repository.isLoading() && !repository.hasValue();
                              takeMilestone(container_.read(provider));
                          }));
    subscriptions_.push_back(
        container_.listen(planningRepoInfoProvider, [this](const std::optional<PlanningRepoInfo>& info) {
            repoInfo_ = info;
            publish();
        }));
    subscriptions_.push_back(container_.listen(averageVelocityProvider, [this](const double& velocity) {
        velocity_ = velocity;
        publish();
    }));
    // The starting values are read outright instead of waiting for a first change. takeMilestone
    // comes last because it publishes, and by then the flag, the repository info and the velocity
    // must be in place.
    const AsyncValue<std::optional<PlanningRepositoryEntity>> repository =
        container_.read(planningRepositoryEntityProvider);
    repositoryLoading_ = repository.isLoading() && !repository.hasValue();
    repoInfo_ = container_.read(planningRepoInfoProvider);
    velocity_ = container_.read(averageVelocityProvider);
    takeMilestone(container_.read(provider));
}

void MilestoneDetailViewModel::takeMilestone(const AsyncValue<std::optional<MilestoneEntity>>& value)
{
    // value_ keeps the latest outcome, which state() and errorText() ask about loading and errors,
    // while milestone_ is what the page shows. An error clears milestone_, so the lists empty as
    // well. "Nothing loaded yet" and "loaded without this milestone" both become an empty
    // milestone_; state() tells them apart through value_.
    value_ = value;
    // While the milestones load again the page goes on showing the one it had.
    milestone_ = value.hasError() ? std::nullopt : value.valueOrPrevious().value_or(std::nullopt);
    riskList_->setRisks(milestone_ ? milestone_->slippageRisks() : QList<SlippageRiskEntity>(),
                        milestone_ ? milestone_->stretchPoints() : 0);
    // Holds the replaced indicator until this function returns, after publish has told of the
    // change. Without it the old object could be deleted while a binding still points at it.
    const std::shared_ptr<MilestoneCapacityViewModel> former = rebuildCapacity();
    publish();
}

void MilestoneDetailViewModel::publish()
{
    // The rows are set before the notifier runs, so a handler of a property signal already finds
    // the lists matching the current milestone.
    chips_->setRows(chipRows());
    dateRows_->setRows(dateRowList());
    counters_->setRows(counterRows());
    warnings_->setRows(warningRows());
    mustIssues_->setRows(milestone_ ? issueRows(milestone_->mustHave()) : QList<QVariantMap>());
    stretchIssues_->setRows(milestone_ ? issueRows(milestone_->stretch()) : QList<QVariantMap>());
    notifier_.publish();
}

std::shared_ptr<MilestoneCapacityViewModel> MilestoneDetailViewModel::rebuildCapacity()
{
    const std::optional<qint64> weekdays = milestone_ ? milestone_->weekdaysUntilCommit() : std::nullopt;
    // A value here also means milestone_ is set, which the dereferences below rely on. Without a
    // weekday count there is no indicator, and the old one passes to the caller.
    if (!weekdays)
        return std::exchange(capacity_, nullptr);
    const CapacityInputs inputs{milestone_->mustPoints(), milestone_->completedMustPoints(), *weekdays,
                                milestone_->state() == MilestoneState::completed, false};
    // Kept while its inputs stay, so a new milestone row does not send the indicator back to loading.
    if (capacity_ && sameInputs(capacity_->inputs(), inputs))
        return {};
    return std::exchange(capacity_, qml::share(new MilestoneCapacityViewModel(container_, inputs)));
}

// The order of the checks sets the priority. An error wins over the rest, and a milestone in hand
// wins over loading, so a reload that still has the earlier milestone stays Data. With none in
// hand, even a loaded value reads as Loading until the planning repository is settled, and only
// then as NotFound.
MilestoneDetailViewModel::State MilestoneDetailViewModel::state() const
{
    if (value_.hasError())
        return State::Error;
    if (milestone_)
        return State::Data;
    // Only a loaded list without the milestone means it is gone.
    if (value_.isLoading() || repositoryLoading_)
        return State::Loading;
    return State::NotFound;
}

QString MilestoneDetailViewModel::errorText() const
{
    return value_.hasError() ? QStringLiteral("Error: ") + failureSummary(value_.error()) : QString();
}

std::optional<QUrl> MilestoneDetailViewModel::issuePageUrl() const
{
    // Uses the planning repository's owner and name, unlike the issue rows, which use each
    // reference's own repository.
    if (!milestone_ || !repoInfo_)
        return std::nullopt;
    return milestone_detail::issuePage(repoInfo_->owner(), repoInfo_->repo(), milestone_->issueNumber());
}

double MilestoneDetailViewModel::progress() const
{
    return milestone_ ? milestone_->mustProgress() : 0.0;
}

QString MilestoneDetailViewModel::progressLabel() const
{
    return milestone_tile::ringLabel(progress());
}

QString MilestoneDetailViewModel::ringColor() const
{
    return milestone_ ? milestone_tile::ringColor(milestone_->state()) : QStringLiteral("primary");
}

QList<QVariantMap> MilestoneDetailViewModel::chipRows() const
{
    if (!milestone_)
        return {};
    // The state chip comes first and needs no shown check, as stateChip sets it on each path; the
    // scope chips follow, creep before reduction.
    QList<QVariantMap> list{chipMap(milestone_detail::stateChip(milestone_->state()))};
    for (const milestone_detail::Chip& chip :
         {milestone_detail::scopeCreepChip(*milestone_), milestone_detail::scopeReductionChip(*milestone_)})
        if (chip.shown)
            list.append(chipMap(chip));
    return list;
}

QList<QVariantMap> MilestoneDetailViewModel::dateRowList() const
{
    QList<QVariantMap> list;
    if (!milestone_)
        return list;
    if (milestone_->commitDate())
        list.append(dateRowMap("commit", "flag", QStringLiteral("Commit"), *milestone_->commitDate(),
                               milestone_->daysUntilCommit()));
    if (milestone_->targetDate())
        list.append(dateRowMap("target", "calendarToday", QStringLiteral("Target"), *milestone_->targetDate(),
                               milestone_->daysUntilTarget()));
    return list;
}

// The four predicted getters each rebuild the same row from milestone_ and velocity_, so a new
// velocity needs only a publish to reach them. With a predicted date and a slip of 6 days they
// give true, the "Predicted: " text, "+6 d" and "mildCaution"; with a slip of 0, false and three
// empty texts.
bool MilestoneDetailViewModel::showPredicted() const
{
    return milestone_
           && milestone_detail::predictedRow(milestone_->predictedCompletionDate(velocity_),
                                             milestone_->predictedSlipDays(velocity_))
                  .shown;
}

QString MilestoneDetailViewModel::predictedText() const
{
    if (!milestone_)
        return {};
    const auto row = milestone_detail::predictedRow(milestone_->predictedCompletionDate(velocity_),
                                                    milestone_->predictedSlipDays(velocity_));
    return row.shown ? QStringLiteral("Predicted: ") + row.dateText : QString();
}

QString MilestoneDetailViewModel::predictedBadge() const
{
    if (!milestone_)
        return {};
    return milestone_detail::predictedRow(milestone_->predictedCompletionDate(velocity_),
                                          milestone_->predictedSlipDays(velocity_))
        .badge;
}

QString MilestoneDetailViewModel::predictedColor() const
{
    if (!milestone_)
        return {};
    return milestone_detail::predictedRow(milestone_->predictedCompletionDate(velocity_),
                                          milestone_->predictedSlipDays(velocity_))
        .color;
}

QString MilestoneDetailViewModel::ownerText() const
{
    return milestone_ && milestone_->owner() ? QLatin1Char('@') + *milestone_->owner() : QString();
}

QList<QVariantMap> MilestoneDetailViewModel::counterRows() const
{
    if (!milestone_)
        return {};
    // Must and Points appear even at "0/0", while mustPointsText is empty when there are no
    // points; Blocked is added only above 0 and is the one highlighted row.
    QList<QVariantMap> list{counterMap(QStringLiteral("Must"), mustCount(), false),
                            counterMap(QStringLiteral("Points"),
                                       QString::number(milestone_->completedMustPoints()) + QLatin1Char('/')
                                           + QString::number(milestone_->mustPoints()),
                                       false)};
    if (milestone_->blockedCount() > 0)
        list.append(counterMap(QStringLiteral("Blocked"), QString::number(milestone_->blockedCount()), true));
    return list;
}

QString MilestoneDetailViewModel::warningsHeading() const
{
    return milestone_detail::parseWarningsHeading(milestone_ ? milestone_->parseWarnings().size() : 0);
}

QList<QVariantMap> MilestoneDetailViewModel::warningRows() const
{
    QList<QVariantMap> list;
    if (!milestone_)
        return list;
    for (const ParseWarning& w : milestone_->parseWarnings()) {
        // The starting choice stands for a severity that is neither error nor warning. An error's
        // colour here is "failure", not the "error" used for date rows.
        const char* icon = "info";
        const char* color = "info";
        if (w.severity() == ParseWarningSeverity::error) {
            icon = "error";
            color = "failure";
        } else if (w.severity() == ParseWarningSeverity::warning) {
            icon = "warning";
            color = "caution";
        }
        list.append(QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                                {QStringLiteral("color"), QString::fromLatin1(color)},
                                {QStringLiteral("message"), w.message()}});
    }
    return list;
}

QString MilestoneDetailViewModel::mustCount() const
{
    return milestone_detail::closedOfTotal(milestone_ ? milestone_->mustHave() : QList<IssueReferenceEntity>());
}

QString MilestoneDetailViewModel::mustPointsText() const
{
    if (!milestone_ || milestone_->mustPoints() <= 0)
        return {};
    return QString::number(milestone_->completedMustPoints()) + QLatin1Char('/')
           + QString::number(milestone_->mustPoints()) + QStringLiteral(" pts");
}

QString MilestoneDetailViewModel::stretchCount() const
{
    return milestone_detail::closedOfTotal(milestone_ ? milestone_->stretch() : QList<IssueReferenceEntity>());
}

void MilestoneDetailViewModel::back()
{
    // router_ is a QPointer, so it turns null when the router is destroyed, and going back then
    // does nothing.
    if (router_)
        router_->pop();
}

void MilestoneDetailViewModel::pushToProductboard(QQuickWindow* window)
{
    if (milestone_ && openPush_)
        openPush_(window, container_, {*milestone_});
}

void MilestoneDetailViewModel::editMilestone(QQuickWindow* window)
{
    if (milestone_)
        showEditMilestoneDialog(window, container_, *milestone_);
}

void MilestoneDetailViewModel::openInGitHub()
{
    const std::optional<QUrl> page = issuePageUrl();
    if (!page)
        return;
    // Our own address on the GitHub web host: opened without asking the platform first.
    container_.read(ui::urlOpenerProvider)->open(*page);
}

void MilestoneDetailViewModel::openIssue(const QString& url)
{
    // The address comes back from the page as text, so its host is checked before the platform is
    // asked. Strict parsing turns a malformed text into an invalid URL, where Qt's tolerant mode
    // would try to repair it.
    const QUrl address(url, QUrl::StrictMode);
    if (!ui::isGitHubWebUrl(address))
        return;
    std::shared_ptr<ui::UrlOpener> opener = container_.read(ui::urlOpenerProvider);
    if (opener->canOpen(address))
        opener->open(address);
}

void MilestoneDetailViewModel::toggleWarnings()
{
    // No row depends on this flag, so the notifier alone is enough. A milestone that loads again
    // leaves the flag as it was, and the section stays open or closed.
    warningsExpanded_ = !warningsExpanded_;
    notifier_.publish();
}

QString MilestoneDetailViewModel::chipForeground(const QString& palette) const
{
    return milestone_detail::chipForeground(palette);
}

QString MilestoneDetailViewModel::chipBackground(const QString& palette) const
{
    return milestone_detail::chipBackground(palette);
}

}  // namespace kestrune
