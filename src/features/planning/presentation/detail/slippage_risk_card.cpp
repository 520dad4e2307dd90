/*
 * Turns one slippage risk into the plain strings a card needs, in two steps: cardOf gathers style,
 * icons, evidence and recommended actions into a Card, and toMap flattens that Card into a map for
 * QML. Colours and icons travel as names, and nothing here resolves them. The functions share no
 * state, so a card depends only on the risk and the Stretch points passed in.
 */
#include "features/planning/presentation/detail/slippage_risk_card.h"

#include "features/planning/presentation/detail/milestone_detail_texts.h"

#include <QVariantList>

namespace kestrune::risk_card {

// Each initializer fills Style by position: background, foreground, chip label, chip colour, chip
// text colour. All five are strings, so two swapped entries would still compile and show in the
// wrong place.
Style styleOf(SlippageRiskSeverity severity)
{
    switch (severity) {
    case SlippageRiskSeverity::error:
        return {QStringLiteral("errorContainer"), QStringLiteral("onErrorContainer"), QStringLiteral("Critical"),
                QStringLiteral("error"), QStringLiteral("onError")};
    case SlippageRiskSeverity::warning:
        // The same in both themes.
        return {QStringLiteral("cautionContainer"), QStringLiteral("onCautionContainer"), QStringLiteral("Warning"),
                QStringLiteral("caution"), QStringLiteral("onAlert")};
    // Leaves the switch to share the return below with a value that no case names. Without a
    // default label, a compiler that warns about unhandled enumerators can point at a severity
    // added later.
    case SlippageRiskSeverity::info: break;
    }
    return {QStringLiteral("surfaceContainerHighest"), QStringLiteral("onSurface"), QStringLiteral("Info"),
            QStringLiteral("secondary"), QStringLiteral("onSecondary")};
}

QString iconOf(SlippageRiskType type)
{
    switch (type) {
    case SlippageRiskType::pastDue: return QStringLiteral("eventBusy");
    case SlippageRiskType::capacityExceeded: return QStringLiteral("speed");
    case SlippageRiskType::blocked: return QStringLiteral("block");
    case SlippageRiskType::velocityDecline: return QStringLiteral("trendingDown");
    case SlippageRiskType::scopeCreep: return QStringLiteral("addCircleOutline");
    case SlippageRiskType::missingEstimates: return QStringLiteral("helpOutline");
    case SlippageRiskType::noVelocityBaseline: return QStringLiteral("showChart");
    case SlippageRiskType::noIssues: return QStringLiteral("playlistRemove");
    }
    // Reached for a type that no case above names, so a card still gets an icon.
    return QStringLiteral("warning");
}

QString iconOf(RiskRecommendationType type)
{
    switch (type) {
    case RiskRecommendationType::cutScope: return QStringLiteral("contentCut");
    case RiskRecommendationType::extendDeadline: return QStringLiteral("calendarEvent");
    case RiskRecommendationType::unblockIssue: return QStringLiteral("lockOpen");
    case RiskRecommendationType::addEstimates: return QStringLiteral("calculate");
    case RiskRecommendationType::investigateVelocity: return QStringLiteral("search");
    }
    return QStringLiteral("lightbulbOutline");
}

Card cardOf(const SlippageRiskEntity& risk, qint64 stretchPoints)
{
    // Filled by position as well; the two empty braces are the evidence and action lists that the
    // loops below fill.
    Card card{iconOf(risk.riskType()), risk.title(), risk.explanation(), styleOf(risk.severity()), {}, {}};
    // mid stops at the end of the list: five items give the first three, two give both, and an
    // empty list gives none.
    for (const Evidence& item : risk.evidence().mid(0, maxEvidence))
        card.evidence.append({item.label(), item.value()});
    for (const RiskRecommendation& r : SlippageRiskRecommendations::getRecommendations(risk, stretchPoints))
        card.actions.append({r.title(), r.description(), iconOf(r.type())});
    return card;
}

// The keys must match the role names that SlippageRiskListViewModel gives its list model, so a key
// renamed here has to be renamed there too. The style is spread over five top-level keys, while
// evidence and actions stay nested lists.
QVariantMap toMap(const Card& card)
{
    QVariantList evidence;
    for (const EvidenceChip& e : card.evidence)
        evidence.append(QVariantMap{{QStringLiteral("label"), e.label}, {QStringLiteral("value"), e.value}});
    QVariantList actions;
    for (const Action& a : card.actions)
        actions.append(QVariantMap{{QStringLiteral("title"), a.title},
                                   {QStringLiteral("description"), a.description},
                                   {QStringLiteral("icon"), a.icon}});
    return QVariantMap{{QStringLiteral("icon"), card.icon},
                       {QStringLiteral("title"), card.title},
                       {QStringLiteral("explanation"), card.explanation},
                       {QStringLiteral("background"), card.style.background},
                       {QStringLiteral("foreground"), card.style.foreground},
                       {QStringLiteral("chipLabel"), card.style.chipLabel},
                       {QStringLiteral("chipColor"), card.style.chipColor},
                       {QStringLiteral("chipTextColor"), card.style.chipTextColor},
                       {QStringLiteral("evidence"), evidence},
                       {QStringLiteral("actions"), actions}};
}

}  // namespace kestrune::risk_card
