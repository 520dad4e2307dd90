/*
 * Loads a stored milestone into editable fields and writes the result back in a fixed order: read
 * the issue from GitHub, parse its body for link markers and list order, build the new body,
 * update the issue, upsert the local row, start a sync. A step that throws skips those after it,
 * so the local row is written only once the issue update has returned. Form values are copied
 * before the first suspension, and the dialog is touched again only if it still exists.
 */
#include "features/planning/presentation/dialogs/edit_milestone_view_model.h"

#include "core/network/github_client.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/data/planning_parser.h"
#include "features/planning/presentation/dialogs/milestone_body.h"
#include "features/planning/presentation/planning_providers.h"
#include "platform/async/task.h"
#include "platform/base/app_exception.h"

#include <QPointer>

#include <limits>

namespace kestrune {

namespace {

// Gives the day an instant falls on in the local time zone: 23:30 UTC on the 10th is the 11th at
// UTC+2. localMidnightOf is the way back, so an unedited date keeps its day but not its time of
// day.
std::optional<QDate> calendarDay(const std::optional<QDateTime>& instant)
{
    if (!instant)
        return std::nullopt;
    return instant->toLocalTime().date();
}

std::optional<QDateTime> localMidnightOf(const std::optional<QDate>& date)
{
    if (!date)
        return std::nullopt;
    // startOfDay gives the first moment the day has, which is later than 00:00 in zones where a
    // clock change skips midnight.
    return date->startOfDay();
}

QList<SelectedIssue> selectedIssues(const QList<IssueReferenceEntity>& references)
{
    QList<SelectedIssue> issues;
    for (const IssueReferenceEntity& reference : references) {
        issues.append(SelectedIssue(reference.repoOwner(), reference.repoName(), reference.issueNumber(),
                                    reference.title().value_or(QString()), reference.storyPoints()));
    }
    return issues;
}

std::optional<QString> nonEmpty(const QString& text)
{
    // Makes a cleared field absent in the local row instead of an empty text.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// `issues` in the order of the body's lines when they are the same issues, each as often; else
// unchanged. The stored order is not the body's: it is grouped by repository.
QList<SelectedIssue> inBodyOrder(const QList<SelectedIssue>& issues, const QList<ParsedIssueReference>& lines)
{
    // With equal lengths, matching every line also uses up every issue, so the loop needs no check
    // for leftovers.
    if (issues.size() != lines.size())
        return issues;
    QList<SelectedIssue> left = issues;
    QList<SelectedIssue> ordered;
    ordered.reserve(issues.size());
    for (const ParsedIssueReference& line : lines) {
        // The value searched for carries no title or story points, so this relies on an equality
        // that ignores them.
        const qsizetype at = left.indexOf(SelectedIssue(line.owner(), line.repo(), line.issueNumber()));
        if (at < 0)
            return issues;
        // A matched issue is taken out, so a duplicate needs a line of its own: issues A, A, B
        // with lines B, A, A come out as B, A, A, while lines B, B, A fail at the second B and
        // leave the stored order.
        ordered.append(left.takeAt(at));
    }
    return ordered;
}

}  // namespace

EditMilestoneViewModel::EditMilestoneViewModel(ProviderContainer& container, MilestoneEntity milestone,
                                               StartPlanningSync startSync, QObject* parent)
    : MilestoneFormViewModel(container, std::move(startSync), parent), milestone_(std::move(milestone))
{
    setTitle(milestone_.title());
    description_ = milestone_.description().value_or(QString());
    QString owner = milestone_.owner().value_or(QString());
    // One leading @ is dropped for the form field; a second one would stay.
    if (owner.startsWith(u'@'))
        owner.remove(0, 1);
    setOwner(owner);
    startDate_ = calendarDay(milestone_.manualStartDate());
    setCommitDate(calendarDay(milestone_.commitDate()));
    setTargetDate(calendarDay(milestone_.targetDate()));
    // Kept apart from the form's lists, so that updateMilestone can tell an untouched list from a
    // changed one.
    openedMust_ = selectedIssues(milestone_.mustHave());
    openedStretch_ = selectedIssues(milestone_.stretch());
    setMustIssues(openedMust_);
    setStretchIssues(openedStretch_);
}

EditMilestoneViewModel::EditMilestoneViewModel(ProviderContainer& container, MilestoneEntity milestone, QObject* parent)
    : EditMilestoneViewModel(container, std::move(milestone), planningSyncStarter(container), parent)
{
}

void EditMilestoneViewModel::setDescription(const QString& description)
{
    // An equal text emits nothing, so a bound field that writes its own value back causes no
    // further round.
    if (description == description_)
        return;
    description_ = description;
    emit fieldsChanged();
}

QString EditMilestoneViewModel::startDateText() const
{
    return startDate_ ? formatDate(*startDate_) : QStringLiteral("Set later");
}

QString EditMilestoneViewModel::targetDateText() const
{
    return targetDate() ? formatDate(*targetDate()) : QStringLiteral("Set later");
}

void EditMilestoneViewModel::setStartDate(std::optional<QDate> date)
{
    startDate_ = date;
    emit datesChanged();
}

ui::DatePicker* EditMilestoneViewModel::selectStartDate()
{
    // The range begins 365 days back, so a milestone already under way can be given a past date;
    // the create form's range begins today.
    const QDate today = _today();
    return _openPicker(QStringLiteral("Select Start Date"), today.addDays(-365), today.addDays(730),
                       startDate_.value_or(today), [this](QDate date) { setStartDate(date); });
}

ui::DatePicker* EditMilestoneViewModel::selectCommitDate()
{
    const QDate today = _today();
    return _openPicker(QStringLiteral("Select Commit Date"), today.addDays(-365), today.addDays(730),
                       commitDate().value_or(today.addDays(14)), [this](QDate date) { setCommitDate(date); });
}

ui::DatePicker* EditMilestoneViewModel::selectTargetDate()
{
    const QDate today = _today();
    return _openPicker(QStringLiteral("Select Target Date (Optional)"), today.addDays(-365), today.addDays(730),
                       targetDate().value_or(commitDate().value_or(today.addDays(21))),
                       [this](QDate date) { setTargetDate(date); });
}

// Compares with the milestone as loaded, so a change typed and then undone counts as untouched.
// The flag goes into the body fields and also decides whether the local row gets the raw or the
// normalized text.
bool EditMilestoneViewModel::_descriptionAsIs() const
{
    // A line feed would end the line (a description stored by other means might hold one).
    return description_ == milestone_.description().value_or(QString()) && !description_.contains(u'\n');
}

// Shared by buildMilestoneBody and updateMilestone, which each fill in the link markers left unset
// here.
MilestoneBodyFields EditMilestoneViewModel::_bodyFields() const
{
    return {
        .description = description_,
        .descriptionAsIs = _descriptionAsIs(),
        .startDate = startDate_,
        .commitDate = commitDate(),
        .targetDate = targetDate(),
        .owner = owner(),
        .must = mustIssues(),
        .stretch = stretchIssues(),
    };
}

QString EditMilestoneViewModel::buildMilestoneBody(std::optional<QString> pbFeatureId,
                                                   std::optional<QString> pbParentId) const
{
    MilestoneBodyFields fields = _bodyFields();
    fields.pbFeatureId = std::move(pbFeatureId);
    fields.pbParentId = std::move(pbParentId);
    return kestrune::buildMilestoneBody(fields);
}

void EditMilestoneViewModel::save()
{
    async::startDetached(updateMilestone(), QStringLiteral("[Edit Milestone] save"));
}

void EditMilestoneViewModel::_setBusy(bool saving)
{
    if (saving == saving_)
        return;
    saving_ = saving;
    emit savingChanged();
}

QCoro::Task<> EditMilestoneViewModel::updateMilestone()
{
    if (!_beginSave())
        co_return;

    // Everything the save writes is taken now: the dialog may be closed while it runs, and the
    // save then still finishes.
    QPointer<EditMilestoneViewModel> alive(this);
    ProviderContainer& container = container_;
    const StartPlanningSync startSync = startSync_;
    // A copy, since milestone_ goes away with the dialog. The container above is only referenced
    // and has to outlive the task.
    const MilestoneEntity milestone = milestone_;
    const QString title = this->title().trimmed();
    MilestoneBodyFields fields = _bodyFields();
    const std::optional<QString> description =
        nonEmpty(fields.descriptionAsIs ? description_ : normalizedDescription(description_));
    const std::optional<QString> owner = nonEmpty(normalizedOwner(this->owner()));
    const std::optional<QDate> start = startDate_;
    const std::optional<QDate> commit = commitDate();
    const std::optional<QDate> target = targetDate();
    // List equality includes order, so moving an issue counts as a change. Both comparisons are
    // made before the first co_await, while the opened lists are sure to exist.
    const bool mustAsOpened = fields.must == openedMust_;
    const bool stretchAsOpened = fields.stretch == openedStretch_;
    std::exception_ptr failure;
    try {
        const PlanningRepoInfo info = configuredPlanningRepository(container);
        // The cast below would silently alter a number outside the range of int, so zero, negative
        // and too large numbers throw before the issue is read.
        if (milestone.issueNumber() < 1 || milestone.issueNumber() > std::numeric_limits<int>::max())
            throw AppException(QStringLiteral("Invalid milestone issue number"));
        const int number = static_cast<int>(milestone.issueNumber());
        std::shared_ptr<GitHubClient> github = container.read(githubClientProvider);

        // The link markers a push wrote are the only record of the link in the issue itself.
        const nlohmann::ordered_json current = co_await github->getIssue(info.owner(), info.repo(), number);
        const auto bodyIt = current.find("body");
        // GitHub sends null for an issue without a body; that reads as empty text and is parsed
        // like any other.
        const QString currentBody = bodyIt != current.end() && bodyIt->is_string()
                                        ? QString::fromStdString(bodyIt->get<std::string>())
                                        : QString();
        // The title is left empty because only the markers and the two reference lists are used
        // from the result.
        const ParsedMilestone asIs = PlanningParser().parseMilestone(QString(), currentBody);
        // The update replaces the whole body, so markers not carried over here would vanish from
        // the issue.
        fields.pbFeatureId = asIs.pbFeatureId();
        fields.pbParentId = asIs.pbParentId();
        // A list the user left as it was keeps the issue's order.
        if (mustAsOpened)
            fields.must = inBodyOrder(fields.must, asIs.mustReferences());
        // Each list is judged alone: with Must changed and Stretch untouched, only Stretch is
        // reordered. If the issue's lines no longer hold the same issues, inBodyOrder returns the
        // list as opened, and that list is what gets written.
        if (stretchAsOpened)
            fields.stretch = inBodyOrder(fields.stretch, asIs.stretchReferences());
        const QString body = kestrune::buildMilestoneBody(fields);

        // The issue goes first: if this throws, the local row stays as it was. If the upsert
        // throws instead, the issue is already changed, the sync is skipped and the failure is
        // reported.
        co_await github->updateIssue(info.owner(), info.repo(), number, body, title);
        std::shared_ptr<PlanningDataRepository> planning = container.read(planningDataRepositoryProvider);
        // State, parse warnings, initial counts and baseline time go back as they were loaded,
        // since the form has no fields for them. The issue lists are not part of this call.
        co_await planning->upsertMilestone(milestone.id(), milestone.planningRepoId(), milestone.issueNumber(), title,
                                           description, localMidnightOf(start), localMidnightOf(commit),
                                           localMidnightOf(target), owner, milestone.state(), milestone.parseWarnings(),
                                           milestone.initialMustCount(), milestone.initialMustPoints(),
                                           milestone.baselineCapturedAt());
        if (startSync)
            startSync();
    } catch (...) {
        failure = std::current_exception();
    }
    // If the dialog is gone, the outcome is dropped here, but the writes above have run all the
    // same.
    if (alive)
        _finishSave(failure, QStringLiteral("Milestone updated successfully"));
}

}  // namespace kestrune
