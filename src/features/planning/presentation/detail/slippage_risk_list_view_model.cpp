/*
 * Keeps a milestone's risks twice, as given and sorted by severity, and rebuilds the card rows
 * from the sorted list on each setRisks call. The heading's text, icon and colour are computed
 * from the stored risks when read. Both setRisks and toggle publish through the notifier last,
 * once the state it reports is complete.
 */
#include "features/planning/presentation/detail/slippage_risk_list_view_model.h"

#include "features/planning/presentation/detail/milestone_detail_texts.h"
#include "features/planning/presentation/detail/slippage_risk_card.h"
#include "features/planning/presentation/widgets/milestone_tile_texts.h"

namespace kestrune {

SlippageRiskListViewModel::SlippageRiskListViewModel(QObject* parent)
    : QObject(parent),
      cards_(new MapListModel({"icon", "title", "explanation", "background", "foreground", "chipLabel", "chipColor",
                               "chipTextColor", "evidence", "actions"},
                              QStringLiteral("title"), this))
{
}

void SlippageRiskListViewModel::setRisks(const QList<SlippageRiskEntity>& risks, qint64 stretchPoints)
{
    risks_ = risks;
    sorted_ = SlippageRiskListExtension::sortedBySeverity(risks);
    QList<QVariantMap> cards;
    for (const SlippageRiskEntity& risk : sorted_)
        cards.append(risk_card::toMap(risk_card::cardOf(risk, stretchPoints)));
    cards_->setRows(cards);
    // The open state is chosen once for each run of non-empty lists. After an empty list, one with
    // an error opens the section; a following list of warnings leaves it as it is; an empty list
    // and then warnings close it.
    if (risks_.isEmpty()) {
        settled_ = false;
    } else if (!settled_) {
        settled_ = true;
        expanded_ = hasErrors();
    }
    notifier_.publish();
}

QString SlippageRiskListViewModel::heading() const
{
    const qsizetype n = risks_.size();
    return QString::number(n) + QStringLiteral(" risk") + (n == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" detected");
}

QString SlippageRiskListViewModel::headingIcon() const
{
    // error, or the outlined warning triangle
    return hasErrors() ? QStringLiteral("error") : QStringLiteral("warningAmber");
}

QString SlippageRiskListViewModel::headingColor() const
{
    return hasErrors() ? QStringLiteral("error") : QString::fromLatin1(milestone_tile::caution);
}

void SlippageRiskListViewModel::toggle()
{
    expanded_ = !expanded_;
    notifier_.publish();
}

}  // namespace kestrune
