#pragma once
// The view model of WorkspaceHealthCard: the level, summary and evidence of a workspace health
// score, and whether the evidence is unfolded. A new score leaves the unfolding as it is.

#include "features/workspace/domain/workspace_health.h"
#include "features/workspace/presentation/widgets/workspace_evidence_list_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class WorkspaceHealthCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // "healthy", "warning" or "critical".
    Q_PROPERTY(QString level READ level NOTIFY scoreChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY scoreChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY scoreChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY scoreChanged)
    Q_PROPERTY(bool hasEvidence READ hasEvidence NOTIFY scoreChanged)
    Q_PROPERTY(kestrune::WorkspaceEvidenceListModel* evidence READ evidence CONSTANT)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    // The theme roles of the card's fill and text.
    Q_PROPERTY(QString background READ background NOTIFY scoreChanged)
    Q_PROPERTY(QString foreground READ foreground NOTIFY scoreChanged)

public:
    explicit WorkspaceHealthCardViewModel(WorkspaceHealthScore score, QObject* parent = nullptr);

    const WorkspaceHealthScore& score() const { return score_; }
    void setScore(const WorkspaceHealthScore& score);

    QString level() const;
    QString levelText() const;
    QString summary() const { return score_.summary(); }
    QString icon() const;
    bool hasEvidence() const { return !score_.evidence().isEmpty(); }
    WorkspaceEvidenceListModel* evidence() const { return evidence_; }
    // Shown unfolded: only while there is evidence to show.
    bool expanded() const { return expanded_ && hasEvidence(); }

    QString background() const;
    QString foreground() const;
    // The theme roles of an impact badge's fill and text.
    Q_INVOKABLE QString impactBackground(double impact) const;
    Q_INVOKABLE QString impactForeground(double impact) const;
    // Unfolds or folds the evidence; nothing without evidence.
    Q_INVOKABLE void toggle();
    // Folded, as a card shown anew starts.
    void reset();

signals:
    void scoreChanged();
    void expandedChanged();

private:
    WorkspaceHealthScore score_;
    bool expanded_ = false;
    WorkspaceEvidenceListModel* evidence_;
};

}  // namespace kestrune
