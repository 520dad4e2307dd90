#include "features/planning/presentation/detail/slippage_risk_card.h"

#include "features/planning/presentation/detail/milestone_detail_texts.h"

#include <QVariantList>

namespace kestrune::risk_card {

using milestone_detail::glyph;

Style styleOf(SlippageRiskSeverity severity)
{
    switch (severity) {
    case SlippageRiskSeverity::error:
        return {QStringLiteral("errorContainer"), QStringLiteral("onErrorContainer"), QStringLiteral("Critical"),
                QStringLiteral("error"), QStringLiteral("onError")};
    case SlippageRiskSeverity::warning:
        // Orange 100 and 900, the same in both themes.
        return {QStringLiteral("#FFFFE0B2"), QStringLiteral("#FFE65100"), QStringLiteral("Warning"),
                QStringLiteral("#FFFF9800"), QStringLiteral("#FFFFFFFF")};
    case SlippageRiskSeverity::info:
        break;
    }
    return {QStringLiteral("surfaceContainerHighest"), QStringLiteral("onSurface"), QStringLiteral("Info"),
            QStringLiteral("secondary"), QStringLiteral("onSecondary")};
}

QString iconOf(SlippageRiskType type)
{
    switch (type) {
    case SlippageRiskType::pastDue:
        return glyph(0xe615);  // event busy
    case SlippageRiskType::capacityExceeded:
        return glyph(0xe9e4);  // speed
    case SlippageRiskType::blocked:
        return glyph(0xe14b);  // block
    case SlippageRiskType::velocityDecline:
        return glyph(0xe8e3);  // trending down
    case SlippageRiskType::scopeCreep:
        return glyph(0xe148);  // add circle outline
    case SlippageRiskType::missingEstimates:
        return glyph(0xe8fd);  // help outline
    case SlippageRiskType::noVelocityBaseline:
        return glyph(0xe6e1);  // show chart
    case SlippageRiskType::noIssues:
        return glyph(0xeb80);  // playlist remove
    }
    return glyph(0xe002);
}

QString iconOf(RiskRecommendationType type)
{
    switch (type) {
    case RiskRecommendationType::cutScope:
        return glyph(0xe14e);  // content cut
    case RiskRecommendationType::extendDeadline:
        return glyph(0xe878);  // event
    case RiskRecommendationType::unblockIssue:
        return glyph(0xe898);  // lock open
    case RiskRecommendationType::addEstimates:
        return glyph(0xea5f);  // calculate
    case RiskRecommendationType::investigateVelocity:
        return glyph(0xe8b6);  // search
    }
    return glyph(0xe90f);
}

Card cardOf(const SlippageRiskEntity& risk, qint64 stretchPoints)
{
    Card card{iconOf(risk.riskType()), risk.title(), risk.explanation(), styleOf(risk.severity()), {}, {}};
    for (const Evidence& item : risk.evidence().mid(0, maxEvidence))
        card.evidence.append({item.label(), item.value()});
    for (const RiskRecommendation& r : SlippageRiskRecommendations::getRecommendations(risk, stretchPoints))
        card.actions.append({r.title(), r.description(), iconOf(r.type())});
    return card;
}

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
