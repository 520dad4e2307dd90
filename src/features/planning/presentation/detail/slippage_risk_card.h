#pragma once
// What a slippage risk card shows of one risk: its style by severity, its icon by type, the first
// three evidence items and the recommended actions. Colours are theme role names.

#include "features/planning/domain/slippage_risk.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace kestrune::risk_card {

inline constexpr qsizetype maxEvidence = 3;

struct Style {
    QString background;
    QString foreground;
    QString chipLabel;
    QString chipColor;
    QString chipTextColor;
};
Style styleOf(SlippageRiskSeverity severity);

QString iconOf(SlippageRiskType type);
QString iconOf(RiskRecommendationType type);

struct EvidenceChip {
    QString label;
    QString value;
};

struct Action {
    QString title;
    QString description;
    QString icon;
};

struct Card {
    QString icon;
    QString title;
    QString explanation;
    Style style;
    QList<EvidenceChip> evidence;
    QList<Action> actions;
};
// The recommendations are those of the risk for the milestone's Stretch points, in their order.
Card cardOf(const SlippageRiskEntity& risk, qint64 stretchPoints);

// The card for QML: icon, title, explanation, background, foreground, chipLabel, chipColor,
// chipTextColor, evidence (maps of label and value) and actions (maps of
// title, description and icon).
QVariantMap toMap(const Card& card);

}  // namespace kestrune::risk_card
