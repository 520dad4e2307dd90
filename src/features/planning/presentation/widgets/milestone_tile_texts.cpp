/*
 * Holds the wording and colour rules of the milestone tile as functions that keep no state between
 * calls. Each derives a text, a theme role name or an alert level from a milestone, and fractions
 * become per cent through one helper so that ring, summary and badges agree. alertOf and
 * riskSummary belong together: the first decides whether there is a banner, the second what it
 * says.
 */
#include "features/planning/presentation/widgets/milestone_tile_texts.h"

#include "features/planning/domain/display_numbers.h"
#include "platform/base/single_line.h"

#include <QStringList>

#include <cmath>

namespace kestrune::milestone_tile {

namespace {

// The first entry doubles as the fallback in badgePalette, so the order matters.
constexpr const char* kBadgePalettes[] = {"caution", "mildCaution", "info"};

QString badgePalette(const QString& palette)
{
    // Limits names coming in from QML to known ones, since the result becomes part of a theme role
    // name.
    for (const char* known : kBadgePalettes)
        if (palette == QLatin1String(known))
            return palette;
    return QString::fromLatin1(kBadgePalettes[0]);
}

QString percentText(double fraction)
{
    return QString::number(display_numbers::percentTruncated(fraction));
}

}  // namespace

QString ringLabel(double progress)
{
    return percentText(progress) + QLatin1Char('%');
}

QString summary(const MilestoneEntity& milestone, const QString& dateText)
{
    QString state = QStringLiteral("active");
    switch (milestone.state()) {
    case MilestoneState::completed: state = QStringLiteral("completed"); break;
    case MilestoneState::atRisk: state = QStringLiteral("at risk"); break;
    case MilestoneState::active: break;
    }
    QStringList parts{milestone.title(), state, percentText(milestone.mustProgress()) + QStringLiteral(" % complete")};
    // Skipping an empty date avoids a trailing comma in the joined text.
    if (!dateText.isEmpty())
        parts.append(dateText);
    return parts.join(QStringLiteral(", "));
}

QString ringColor(MilestoneState state)
{
    switch (state) {
    case MilestoneState::completed: return QString::fromLatin1(positive);
    case MilestoneState::atRisk: return QStringLiteral("error");
    case MilestoneState::active: break;
    }
    return QStringLiteral("primary");
}

Alert alertOf(const MilestoneEntity& milestone)
{
    const bool hasErrors = !SlippageRiskListExtension::errors(milestone.slippageRisks()).isEmpty();
    const bool hasWarnings = !SlippageRiskListExtension::warnings(milestone.slippageRisks()).isEmpty();
    // Errors count even on a completed milestone, and the at-risk state is critical with no risk
    // listed at all.
    if (hasErrors || milestone.state() == MilestoneState::atRisk)
        return Alert::critical;
    // Warnings stop mattering once the milestone is completed.
    if (hasWarnings && milestone.state() != MilestoneState::completed)
        return Alert::warning;
    return Alert::none;
}

QString shownTitle(const MilestoneEntity& milestone)
{
    return singleLineOr(milestone.title(), QStringLiteral("#") + QString::number(milestone.issueNumber()));
}

QString riskSummary(const MilestoneEntity& milestone)
{
    // The first error wins over the first warning, matching the order in alertOf; further risks
    // are not mentioned.
    const QList<SlippageRiskEntity> errors = SlippageRiskListExtension::errors(milestone.slippageRisks());
    if (!errors.isEmpty())
        return errors.first().title();
    const QList<SlippageRiskEntity> warnings = SlippageRiskListExtension::warnings(milestone.slippageRisks());
    if (!warnings.isEmpty())
        return warnings.first().title();
    // Reached when no error or warning is listed, as when the state alone raised the alert. A
    // count of -3 reads "3 days past commit date".
    const std::optional<qint64> days = milestone.daysUntilCommit();
    if (days && *days < 0)
        return QString::number(-*days) + QStringLiteral(" days past commit date");
    return QStringLiteral("At risk");
}

QString shortDate(const QDateTime& instant)
{
    // Converted to local time before the date is taken: 23:30 UTC on 4 March is already 5 March
    // two hours further east, and shows as 3/5 followed by the year.
    const QDate date = instant.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

DateInfo dateInfo(const MilestoneEntity& milestone)
{
    DateInfo info;
    const std::optional<qint64> days = milestone.daysUntilCommit();
    // Without a commit date the target date is used while it is today or ahead; a missing or
    // passed target reads as the refinement phase. commitDate stays empty on this path.
    if (!days) {
        info.color = QString::fromLatin1(muted);
        const std::optional<qint64> target = milestone.daysUntilTarget();
        info.text = target && *target >= 0
                        ? QStringLiteral("Target: ") + QString::number(*target) + QStringLiteral(" days")
                        : QStringLiteral("Refinement phase");
        return info;
    }
    const qint64 n = *days;
    if (n < 0) {
        info.text = QString::number(-n) + QStringLiteral(" days past due");
        info.color = QStringLiteral("error");
    } else if (n == 0) {
        // Zero has its own branch so that the due day reads neither as late nor as "0 days left",
        // but it shares the error colour with overdue.
        info.text = QStringLiteral("Due today");
        info.color = QStringLiteral("error");
    } else {
        info.text = QString::number(n) + QStringLiteral(" days left");
        // The last week is marked: 7 days left gives caution, 8 gives muted.
        info.color = n <= 7 ? QString::fromLatin1(caution) : QString::fromLatin1(muted);
    }
    // The dereference relies on daysUntilCommit having a value only when a commit date is set.
    info.commitDate = shortDate(*milestone.commitDate());
    return info;
}

QString mustText(const MilestoneEntity& milestone)
{
    // Completed issues are counted within the Must list, so the first number cannot count issues
    // of other priorities.
    const QList<IssueReferenceEntity> must = IssueReferenceListExtension::mustHave(milestone.issueReferences());
    return QStringLiteral("Must: ") + QString::number(IssueReferenceListExtension::completed(must).size())
           + QLatin1Char('/') + QString::number(must.size());
}

QString pointsText(const MilestoneEntity& milestone)
{
    // An empty text rather than "0/0 pts" when no Must points are set.
    if (milestone.mustPoints() <= 0)
        return {};
    return QString::number(milestone.completedMustPoints()) + QLatin1Char('/') + QString::number(milestone.mustPoints())
           + QStringLiteral(" pts");
}

ScopeBadge creepBadge(const MilestoneEntity& milestone)
{
    // Major creep takes precedence: if both flags hold, the badge gets the stronger palette.
    const bool major = milestone.hasScopeCreep();
    if (!major && !milestone.hasMinorScopeCreep())
        return {};
    return {true, QLatin1Char('+') + percentText(milestone.scopeCreepPercentage()) + QLatin1Char('%'),
            major ? QStringLiteral("caution") : QStringLiteral("mildCaution")};
}

ScopeBadge reductionBadge(const MilestoneEntity& milestone)
{
    if (!milestone.hasScopeReduction())
        return {};
    // The minus sign is added here, not taken from the percentage.
    return {true, QLatin1Char('-') + percentText(milestone.scopeReductionPercentage()) + QLatin1Char('%'),
            QStringLiteral("info")};
}

QString badgeForeground(const QString& palette)
{
    // "info" becomes "infoText", while an unknown name becomes "cautionText". The theme needs a
    // Text and a Badge role for each palette in the list.
    return badgePalette(palette) + QStringLiteral("Text");
}

QString badgeBackground(const QString& palette)
{
    return badgePalette(palette) + QStringLiteral("Badge");
}

}  // namespace kestrune::milestone_tile
