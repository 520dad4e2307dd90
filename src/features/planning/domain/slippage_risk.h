#pragma once
// Slippage risks of a milestone, the JSON text their evidence is stored as, and the concrete
// actions suggested for a risk.

#include "features/planning/domain/evidence_numbers.h"
#include "features/planning/domain/slippage_risk.g.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kestrune {

// Each returns a new list and keeps the input order unless it says otherwise.
namespace SlippageRiskListExtension {

QList<SlippageRiskEntity> errors(const QList<SlippageRiskEntity>& risks);
QList<SlippageRiskEntity> warnings(const QList<SlippageRiskEntity>& risks);
bool hasErrors(const QList<SlippageRiskEntity>& risks);
// error first, then warning, then info; risks of equal severity keep their order.
QList<SlippageRiskEntity> sortedBySeverity(const QList<SlippageRiskEntity>& risks);

}  // namespace SlippageRiskListExtension

// The text of the slippage_risks.evidence column: a compact JSON array of evidence objects with
// "label", "value" and "details".
namespace RiskEvidenceJson {

// "[]" for no evidence.
QString write(const QList<Evidence>& evidence);

// No column, an empty one, or text that is not a JSON array of evidence objects all give no
// evidence.
QList<Evidence> read(const std::optional<QString>& text);

}  // namespace RiskEvidenceJson

// What to do about a risk, read from its type and evidence. Never fails: evidence that is missing
// or not numeric only leads to fewer recommendations, or to a count of 0.
class SlippageRiskRecommendations {
public:
    // `stretchPoints` is the Stretch points of the risk's milestone (MilestoneEntity::stretchPoints).
    static QList<RiskRecommendation> getRecommendations(const SlippageRiskEntity& risk, qint64 stretchPoints);

private:
    using EvidenceValues = QHash<QString, QString>;
    // The whole number under `label`: its value with every character but 0-9 dropped.
    static std::optional<qint64> _parseIntFromEvidence(const EvidenceValues& values, const QString& label);
    // The decimal number under `label`: the first run of digits and points in its value, kept
    // exact so that the day arithmetic gives the results a person would work out.
    static std::optional<evidence_numbers::Decimal> _parseDoubleFromEvidence(const EvidenceValues& values,
                                                                             const QString& label);
    static QList<RiskRecommendation> _capacityRecommendations(const EvidenceValues& values, qint64 stretchPoints);
};

}  // namespace kestrune
