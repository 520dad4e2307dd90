/*
 * Holds one health score and the unfolded flag, and turns them into what the card binds to. A new
 * score enters through setScore, which refreshes the evidence rows before it signals. What counts
 * as expanded is the flag together with there being evidence, so it can change through the score
 * as well as through toggle or reset.
 */
#include "features/workspace/presentation/widgets/workspace_health_card_view_model.h"

#include "features/workspace/presentation/widgets/health_card_texts.h"

#include <utility>

namespace kestrune {

// The list model is a child of this object and is deleted with it. The score has been moved from
// the parameter, so the body reads score_.
WorkspaceHealthCardViewModel::WorkspaceHealthCardViewModel(WorkspaceHealthScore score, QObject* parent)
    : QObject(parent), score_(std::move(score)), evidence_(new WorkspaceEvidenceListModel(this))
{
    evidence_->setEvidence(score_.evidence());
}

void WorkspaceHealthCardViewModel::setScore(const WorkspaceHealthScore& score)
{
    if (score == score_)
        return;
    // Taken before the score is replaced, since expanded() depends on its evidence. With the flag
    // set, going from two items to none turns expanded() false and signals; the flag stays set, so
    // later evidence shows unfolded again.
    const bool wasExpanded = expanded();
    score_ = score;
    evidence_->setEvidence(score_.evidence());
    emit scoreChanged();
    if (expanded() != wasExpanded)
        emit expandedChanged();
}

QString WorkspaceHealthCardViewModel::level() const
{
    switch (score_.level()) {
    case WorkspaceHealthLevel::healthy: return QStringLiteral("healthy");
    case WorkspaceHealthLevel::warning: return QStringLiteral("warning");
    case WorkspaceHealthLevel::critical: break;
    }
    return QStringLiteral("critical");
}

QString WorkspaceHealthCardViewModel::levelText() const
{
    return health_card::levelText(score_.level());
}

QString WorkspaceHealthCardViewModel::icon() const
{
    return health_card::healthColors(score_.level()).icon;
}

QString WorkspaceHealthCardViewModel::background() const
{
    return health_card::healthColors(score_.level()).background;
}

QString WorkspaceHealthCardViewModel::foreground() const
{
    return health_card::healthColors(score_.level()).foreground;
}

QString WorkspaceHealthCardViewModel::impactBackground(double impact) const
{
    return health_card::impactColors(impact).background;
}

QString WorkspaceHealthCardViewModel::impactForeground(double impact) const
{
    return health_card::impactColors(impact).text;
}

void WorkspaceHealthCardViewModel::toggle()
{
    if (!hasEvidence())
        return;
    expanded_ = !expanded_;
    emit expandedChanged();
}

void WorkspaceHealthCardViewModel::reset()
{
    // The flag can be set while no evidence hides it. It is then cleared without a signal, and
    // evidence arriving later starts folded.
    const bool wasExpanded = expanded();
    expanded_ = false;
    if (wasExpanded)
        emit expandedChanged();
}

}  // namespace kestrune
