/*
 * Filters and orders slippage risks, converts their evidence to and from JSON, and turns a single
 * risk into suggested actions. For the suggestions, getRecommendations first gathers the evidence
 * into a hash from label to value and then branches on the risk type. Past-due and
 * exceeded-capacity risks share _capacityRecommendations, which works out figures from several
 * labels; the other types give one suggestion each, two of them with a count read from the
 * evidence. Labels are matched as exact text, so the code that writes evidence must spell them the
 * same way. No state is kept between calls.
 */
#include "features/planning/domain/slippage_risk.h"

#include "features/planning/domain/stored_json.h"

#include <algorithm>

namespace kestrune {

namespace SlippageRiskListExtension {
namespace {

QList<SlippageRiskEntity> withSeverity(const QList<SlippageRiskEntity>& risks, SlippageRiskSeverity severity)
{
    QList<SlippageRiskEntity> kept;
    for (const SlippageRiskEntity& risk : risks) {
        if (risk.severity() == severity)
            kept.append(risk);
    }
    return kept;
}

}  // namespace

QList<SlippageRiskEntity> errors(const QList<SlippageRiskEntity>& risks)
{
    return withSeverity(risks, SlippageRiskSeverity::error);
}

QList<SlippageRiskEntity> warnings(const QList<SlippageRiskEntity>& risks)
{
    return withSeverity(risks, SlippageRiskSeverity::warning);
}

bool hasErrors(const QList<SlippageRiskEntity>& risks)
{
    return std::any_of(risks.cbegin(), risks.cend(),
                       [](const SlippageRiskEntity& risk) { return risk.severity() == SlippageRiskSeverity::error; });
}

QList<SlippageRiskEntity> sortedBySeverity(const QList<SlippageRiskEntity>& risks)
{
    QList<SlippageRiskEntity> sorted = risks;
    // The declaration order of the severities is the severity order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SlippageRiskEntity& a, const SlippageRiskEntity& b) {
        // Inserting or reordering severities in the enum therefore changes the sort result as
        // well.
        return a.severity().index() < b.severity().index();
    });
    return sorted;
}

}  // namespace SlippageRiskListExtension

namespace RiskEvidenceJson {

QString write(const QList<Evidence>& evidence)
{
    return stored_json::writeList(evidence);
}

QList<Evidence> read(const std::optional<QString>& text)
{
    return stored_json::readListOrEmpty<Evidence>(text);
}

}  // namespace RiskEvidenceJson

namespace {

RiskRecommendation recommendation(const QString& title, const QString& description, RiskRecommendationType type)
{
    return RiskRecommendation({.title = title, .description = description, .type = type});
}

}  // namespace

// An absent label and a value that cannot be read as a number both give no value, so each caller
// picks its own fallback: the capacity figures are left out, while the issue counts become 0.
std::optional<qint64> SlippageRiskRecommendations::_parseIntFromEvidence(const EvidenceValues& values,
                                                                         const QString& label)
{
    const auto it = values.constFind(label);
    if (it == values.cend())
        return std::nullopt;
    return evidence_numbers::readInteger(*it);
}

std::optional<evidence_numbers::Decimal>
SlippageRiskRecommendations::_parseDoubleFromEvidence(const EvidenceValues& values, const QString& label)
{
    const auto it = values.constFind(label);
    if (it == values.cend())
        return std::nullopt;
    return evidence_numbers::readDecimal(*it);
}

QList<RiskRecommendation> SlippageRiskRecommendations::_capacityRecommendations(const EvidenceValues& values,
                                                                                qint64 stretchPoints)
{
    using evidence_numbers::Int128;
    using evidence_numbers::toText;

    const std::optional<qint64> remaining = _parseIntFromEvidence(values, QStringLiteral("Remaining Points"));
    const std::optional<qint64> weekdays = _parseIntFromEvidence(values, QStringLiteral("Weekdays Remaining"));
    std::optional<evidence_numbers::Decimal> velocity =
        _parseDoubleFromEvidence(values, QStringLiteral("Current Velocity"));
    // The average stands in only when the current velocity is missing or unreadable. A current
    // velocity that reads as 0 is kept, and the check below then ends with no recommendations.
    if (!velocity)
        velocity = _parseDoubleFromEvidence(values, QStringLiteral("Average Velocity"));

    QList<RiskRecommendation> recommendations;
    // Both calculations need a positive velocity, the second because it divides by it. Returning
    // here also leaves out the stretch suggestion further down, even when stretchPoints is
    // positive.
    if (!velocity || !(velocity->value > 0.0) || !remaining)
        return recommendations;

    // Without a positive number of weekdays no scope cut is suggested, since nothing could be
    // finished in the time left; the deadline extension is still worked out.
    if (weekdays && *weekdays > 0) {
        if (const std::optional<Int128> achievable = evidence_numbers::floorOfProduct(*weekdays, *velocity)) {
            // The achievable points are rounded down so that the cut is never too small. With 40
            // points remaining, 9 weekdays and velocity 2.5, 22.5 becomes 22 and the cut is 18.
            // The subtraction is done in 128 bits because the product can exceed a qint64.
            const Int128 cut = Int128(*remaining) - *achievable;
            if (cut > 0) {
                recommendations.append(
                    recommendation(QStringLiteral("Cut ") + toText(cut) + QStringLiteral(" points from scope"),
                                   QStringLiteral("Remove ") + toText(cut)
                                       + QStringLiteral(" points of work to complete on time at current velocity"),
                                   RiskRecommendationType::cutScope));
            }
        }
    }

    // Days needed are rounded up, as a partly used day still has to be added: 41 points at
    // velocity 2.5 take 16.4 days, so 17.
    if (const std::optional<Int128> needed = evidence_numbers::ceilOfQuotient(*remaining, *velocity)) {
        // A missing weekday count is taken as 0, which makes the extension the full time needed.
        // With 40 points, velocity 2.5 and 9 weekdays left, 16 days are needed and the extension
        // is 7; with no weekday count it is 16.
        const Int128 extension = *needed - Int128(weekdays.value_or(0));
        if (extension > 0) {
            recommendations.append(recommendation(
                QStringLiteral("Extend deadline by ") + toText(extension) + QStringLiteral(" days"),
                QStringLiteral("Add ") + toText(extension) + QStringLiteral(" working days to complete all ")
                    + QString::number(*remaining) + QStringLiteral(" points"),
                RiskRecommendationType::extendDeadline));
        }
    }

    // Offered in addition to the figures above and independent of them, so it can be the only
    // entry when the remaining work already fits.
    if (stretchPoints > 0) {
        recommendations.append(
            recommendation(QStringLiteral("Move stretch items to next milestone"),
                           QString::number(stretchPoints) + QStringLiteral(" points in stretch could be deferred"),
                           RiskRecommendationType::cutScope));
    }
    return recommendations;
}

QList<RiskRecommendation> SlippageRiskRecommendations::getRecommendations(const SlippageRiskEntity& risk,
                                                                          qint64 stretchPoints)
{
    // Later items win over earlier ones with the same label.
    EvidenceValues values;
    // QHash::insert replaces the value of an existing key, which is what gives the later item
    // precedence.
    for (const Evidence& item : risk.evidence())
        values.insert(item.label(), item.value());

    switch (risk.riskType()) {
    case SlippageRiskType::pastDue:
    case SlippageRiskType::capacityExceeded: return _capacityRecommendations(values, stretchPoints);
    case SlippageRiskType::blocked:
        return {recommendation(QStringLiteral("Unblock issues immediately"),
                               QStringLiteral("Blocked issues prevent progress - identify and resolve blockers"),
                               RiskRecommendationType::unblockIssue)};
    case SlippageRiskType::velocityDecline:
        return {recommendation(
            QStringLiteral("Investigate velocity drop"),
            QStringLiteral("Check for: scope creep, context switching, team issues, or estimation drift"),
            RiskRecommendationType::investigateVelocity)};
    case SlippageRiskType::scopeCreep: {
        // An absent or unreadable count still yields the recommendation, worded with 0 issues,
        // instead of dropping it.
        const qint64 added = _parseIntFromEvidence(values, QStringLiteral("Issues Added")).value_or(0);
        return {recommendation(QStringLiteral("Review ") + QString::number(added) + QStringLiteral(" added issues"),
                               QStringLiteral("Move non-critical additions to stretch or next milestone"),
                               RiskRecommendationType::cutScope)};
    }
    case SlippageRiskType::missingEstimates: {
        const qint64 unestimated =
            _parseIntFromEvidence(values, QStringLiteral("Issues Without Estimates")).value_or(0);
        return {recommendation(QStringLiteral("Add estimates to ") + QString::number(unestimated)
                                   + QStringLiteral(" issues"),
                               QStringLiteral("Estimate unpointed issues for accurate velocity tracking"),
                               RiskRecommendationType::addEstimates)};
    }
    case SlippageRiskType::noVelocityBaseline:
        return {recommendation(QStringLiteral("Complete a sprint iteration"),
                               QStringLiteral("Finish one sprint in GitHub Projects to establish velocity baseline"),
                               RiskRecommendationType::investigateVelocity)};
    case SlippageRiskType::noIssues:
        return {recommendation(QStringLiteral("Add issues to milestone"),
                               QStringLiteral("Define scope by adding must-have issues"),
                               RiskRecommendationType::cutScope)};
    }
    // Reached only when the risk type matches none of the cases; a new type gives no
    // recommendations until it gets a case of its own.
    return {};
}

}  // namespace kestrune
