/*
 * Turns a milestone's figures into the finished texts and colour names the detail page shows: day
 * counts, the predicted slip, header chips, issue counts and links. The functions share no state,
 * so they can be called in any order. Chips carry a family name such as "positive", which
 * chipForeground and chipBackground later turn into theme roles by adding a suffix. What should
 * not appear comes back with shown left false, or as an empty text or optional.
 */
#include "features/planning/presentation/detail/milestone_detail_texts.h"

#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "platform/ui/external_links.h"

namespace kestrune::milestone_detail {

namespace {

// The first entry doubles as the fallback in familyOf, so reordering this list changes how unknown
// families are coloured.
constexpr const char* kChipFamilies[] = {"info", "positive", "caution", "mildCaution"};

QString familyOf(const QString& palette)
{
    for (const char* known : kChipFamilies)
        if (palette == QLatin1String(known))
            return palette;
    return QString::fromLatin1(kChipFamilies[0]);
}

}  // namespace

DayCount dayCount(std::optional<qint64> days)
{
    if (!days)
        return {QString(), QString::fromLatin1(milestone_tile::muted)};
    const qint64 n = *days;
    // The sign is dropped from the text: -3 and 3 both read "(3d)", and only the colour, error
    // against caution, tells past from upcoming.
    if (n < 0)
        return {QLatin1Char('(') + QString::number(-n) + QStringLiteral("d)"), QStringLiteral("error")};
    if (n == 0)
        return {QStringLiteral("(today)"), QString::fromLatin1(milestone_tile::caution)};
    return {QLatin1Char('(') + QString::number(n) + QStringLiteral("d)"),
            QString::fromLatin1(n <= 7 ? milestone_tile::caution : milestone_tile::muted)};
}

PredictedRow predictedRow(const std::optional<QDateTime>& predicted, std::optional<qint64> delay)
{
    if (!predicted || !delay || *delay <= 0)
        return {};
    const qint64 d = *delay;
    // Checked from the largest down: 15 or more is error, 8 to 14 caution, 1 to 7 mildCaution.
    const QString color = d >= 15  ? QStringLiteral("error")
                          : d >= 8 ? QString::fromLatin1(milestone_tile::caution)
                                   : QString::fromLatin1(mildCaution);
    return {true, milestone_tile::shortDate(*predicted), QLatin1Char('+') + QString::number(d) + QStringLiteral(" d"),
            color};
}

Chip stateChip(MilestoneState state)
{
    switch (state) {
    case MilestoneState::completed:
        return {true, QStringLiteral("Completed"), QStringLiteral("checkCircle"), QStringLiteral("positive"), {}};
    case MilestoneState::atRisk:
        return {true, QStringLiteral("At Risk"), QStringLiteral("warning"), QStringLiteral("caution"), {}};
    // Active leaves the switch for the return below, which also serves a value matching no case.
    case MilestoneState::active: break;
    }
    return {true, QStringLiteral("Active"), QStringLiteral("playArrow"), QStringLiteral("info"), {}};
}

Chip scopeCreepChip(const MilestoneEntity& milestone)
{
    const milestone_tile::ScopeBadge badge = milestone_tile::creepBadge(milestone);
    if (!badge.shown)
        return {};
    // The count is held at 0 or above, so the tooltip cannot read "+-2".
    return {true, badge.text, QStringLiteral("trendingUp"), badge.palette,
            QLatin1Char('+') + QString::number(std::max<qint64>(0, milestone.scopeChangeIssueCount()))
                + QStringLiteral(" issues added since baseline (") + QString::number(milestone.initialMustCount())
                + QStringLiteral(" original)")};
}

Chip scopeReductionChip(const MilestoneEntity& milestone)
{
    const milestone_tile::ScopeBadge badge = milestone_tile::reductionBadge(milestone);
    if (!badge.shown)
        return {};
    return {true, badge.text, QStringLiteral("trendingDown"), badge.palette,
            QString::number(milestone.scopeReductionIssueCount()) + QStringLiteral(" issues removed since baseline (")
                + QString::number(milestone.initialMustCount()) + QStringLiteral(" original)")};
}

QString chipForeground(const QString& palette)
{
    // An unknown family is replaced before the suffix is added, giving "infoText" rather than a
    // role made from the unknown name.
    return familyOf(palette) + QStringLiteral("Text");
}

QString chipBackground(const QString& palette)
{
    return familyOf(palette) + QStringLiteral("Chip");
}

QString closedOfTotal(const QList<IssueReferenceEntity>& references)
{
    return QString::number(IssueReferenceListExtension::completed(references).size()) + QLatin1Char('/')
           + QString::number(references.size());
}

std::optional<QUrl> issuePage(const QString& owner, const QString& repo, qint64 number)
{
    return ui::gitHubWebPage({owner, repo, QStringLiteral("issues"), QString::number(number)});
}

QString parseWarningsHeading(qsizetype count)
{
    // Only exactly 1 drops the plural, so 0 reads "0 parse warnings".
    return QString::number(count) + QStringLiteral(" parse warning") + (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace kestrune::milestone_detail
