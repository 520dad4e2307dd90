#pragma once
// The view model of PushToProductboardDialog: loads the workspace's Productboard features and
// statuses and the milestones' links, lets the user pick the parent feature, the initial status and
// the milestones, then pushes them one after another through ProductboardSyncService and shows one
// result per pushed milestone. Sends nothing itself. In demo mode it loads nothing and says that
// pushing needs a GitHub sign-in; a keyring that is locked or out of reach is said as the sign-in
// page says it, with Try again.

#include "core/database/database.h"
#include "core/network/github_sign_in.h"
#include "core/theme/palette_colors.h"
#include "features/planning/domain/milestone.h"
#include "features/productboard/domain/productboard_feature.h"
#include "features/productboard/domain/sync_result.h"
#include "features/productboard/presentation/push_to_productboard_rows.h"
#include "platform/providers/container.h"
#include "platform/ui/property_notifier.h"

#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrune {

class PushToProductboardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool pushing READ pushing NOTIFY pushingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The failure's own text under the plain words of errorText, to be copied; "" when there is none.
    Q_PROPERTY(QString errorDetails READ errorDetails NOTIFY errorTextChanged)
    // The loading failed on the keyring: "Try again" reads it again.
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY canRetryChanged)
    // Shown in place of the error view in demo mode.
    Q_PROPERTY(kestrune::GitHubSignInNotice* signInNotice READ signInNotice CONSTANT)
    // The features in tree order; empty until they are loaded.
    Q_PROPERTY(kestrune::FeatureChoiceListModel* featureItems READ featureItems CONSTANT)
    // The chosen parent's place in featureItems, -1 when none is chosen or it is not listed.
    Q_PROPERTY(int parentIndex READ parentIndex NOTIFY parentIndexChanged)
    // The chosen parent's name, also when it came from a link and is not listed (read from
    // Productboard then, "Loading…" meanwhile); "" for none.
    Q_PROPERTY(QString parentText READ parentText NOTIFY parentTextChanged)
    Q_PROPERTY(bool showInitialStatus READ showInitialStatus NOTIFY showInitialStatusChanged)
    Q_PROPERTY(kestrune::StatusChoiceListModel* statusItems READ statusItems CONSTANT)
    Q_PROPERTY(int initialStatusIndex READ initialStatusIndex NOTIFY initialStatusIndexChanged)
    Q_PROPERTY(QString initialStatusText READ initialStatusText NOTIFY initialStatusTextChanged)
    Q_PROPERTY(bool showMilestones READ showMilestones NOTIFY showMilestonesChanged)
    Q_PROPERTY(kestrune::MilestonePushListModel* milestoneRows READ milestoneRows CONSTANT)
    Q_PROPERTY(bool showPushButton READ showPushButton NOTIFY showPushButtonChanged)
    Q_PROPERTY(QString pushLabel READ pushLabel NOTIFY pushLabelChanged)
    Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY closeLabelChanged)
    Q_PROPERTY(bool resultsHaveFailures READ resultsHaveFailures NOTIFY resultsHaveFailuresChanged)
    Q_PROPERTY(QString resultsSummary READ resultsSummary NOTIFY resultsSummaryChanged)
    // One result per pushed milestone, in push order.
    Q_PROPERTY(kestrune::PushResultListModel* resultRows READ resultRows CONSTANT)
    Q_PROPERTY(QColor successColor READ successColor CONSTANT)
    Q_PROPERTY(QColor warningColor READ warningColor CONSTANT)
    Q_PROPERTY(QColor failureColor READ failureColor CONSTANT)

public:
    // In that order of precedence.
    enum class Body { Loading, Results, Form, Error };
    Q_ENUM(Body)

    // `milestones` must not be empty; kept in the order given. Starts loading at once.
    PushToProductboardViewModel(ProviderContainer& container, QList<MilestoneEntity> milestones,
                                QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Push to Productboard"); }
    Body body() const;
    bool loading() const { return loading_; }
    bool pushing() const { return pushing_; }
    QString errorText() const { return errorText_.value_or(QString()); }
    QString errorDetails() const { return errorText_ ? errorDetails_ : QString(); }
    bool canRetry() const { return keychainProblem_ && !loading_; }
    GitHubSignInNotice* signInNotice() { return &signInNotice_; }
    FeatureChoiceListModel* featureItems() const { return featureItems_; }
    int parentIndex() const;
    QString parentText() const;
    bool showInitialStatus() const;
    StatusChoiceListModel* statusItems() const { return statusItems_; }
    int initialStatusIndex() const;
    QString initialStatusText() const { return initialStatus_ ? initialStatus_->name() : QString(); }
    bool showMilestones() const { return parentFeatureId_.has_value(); }
    MilestonePushListModel* milestoneRows() const { return milestoneRows_; }
    bool showPushButton() const;
    QString pushLabel() const;
    QString closeLabel() const;
    bool resultsHaveFailures() const;
    QString resultsSummary() const;
    PushResultListModel* resultRows() const { return resultRows_; }
    static QColor successColor() { return QColor::fromRgba(palette::positive); }
    static QColor linkedColor() { return QColor::fromRgba(palette::pushUpdate); }
    static QColor warningColor() { return QColor::fromRgba(palette::caution); }
    static QColor failureColor() { return QColor::fromRgba(palette::failure); }

    const QList<MilestoneEntity>& milestones() const { return milestones_; }
    const std::optional<QString>& parentFeatureId() const { return parentFeatureId_; }
    const std::optional<QString>& parentFeatureName() const { return parentFeatureName_; }
    const std::optional<ProductboardStatus>& initialStatus() const { return initialStatus_; }
    const std::optional<QList<SyncResult>>& results() const { return results_; }
    bool featuresLoaded() const { return features_.has_value(); }

    Q_INVOKABLE void selectParentFeature(int index);
    Q_INVOKABLE void selectInitialStatus(int index);
    Q_INVOKABLE void setMilestoneTicked(int row, bool ticked);
    // "Push n Milestones".
    Q_INVOKABLE void push();
    // "Cancel" / "Close": the dialog goes; a push still running goes on to its end.
    Q_INVOKABLE void close();
    // "Try again" after a keyring problem: asks the keyring to unlock (its prompt may show), then
    // loads again.
    Q_INVOKABLE void retry();

private:
    friend class PushToProductboardViewModelTestAccess;

    // At least one ticked milestone has no link.
    bool _hasNewPushes() const;
    QCoro::Task<> _loadData();
    // Names a preselected parent that the listing left out and whose link holds no name.
    QCoro::Task<> _nameParent(QString workspaceId, QString featureId);
    QCoro::Task<> _retry();
    QCoro::Task<> _push();

    // Green, blue, orange or grey by the status's kind, tested in that order.
    static QColor _getStatusColor(const ProductboardStatus& status);
    // Completed: the first done-like status; active or at risk: the first in-progress-like, else
    // the first planned-like; none otherwise.
    static std::optional<ProductboardStatus> _getDefaultStatus(MilestoneState state,
                                                               const QList<ProductboardStatus>& statuses);

signals:
    void bodyChanged();
    void loadingChanged();
    void pushingChanged();
    void errorTextChanged();
    void canRetryChanged();
    void parentIndexChanged();
    void parentTextChanged();
    void showInitialStatusChanged();
    void initialStatusIndexChanged();
    void initialStatusTextChanged();
    void showMilestonesChanged();
    void showPushButtonChanged();
    void pushLabelChanged();
    void closeLabelChanged();
    void resultsHaveFailuresChanged();
    void resultsSummaryChanged();
    void finished();

private:
    bool _isLinked(const QString& milestoneId) const;
    QList<FeatureChoice> _featureChoices() const;
    QList<StatusChoice> _statusChoices() const;
    QList<MilestonePushRow> _milestonePushRows() const;
    QList<PushResultRow> _pushResultRows() const;
    // The lists follow, then the properties are told.
    void _publish();
    // Each milestone's link row, one read after another in the given order.
    QCoro::Task<QHash<QString, std::optional<ProductboardMilestoneLink>>> _readLinks();

    ProviderContainer& container_;
    QList<MilestoneEntity> milestones_;
    bool loading_ = true;
    bool pushing_ = false;
    std::optional<QString> errorText_;
    QString errorDetails_;
    std::optional<QList<ProductboardFeature>> features_;
    std::optional<QList<ProductboardStatus>> statuses_;
    std::optional<QString> parentFeatureId_;
    std::optional<QString> parentFeatureName_;
    // The preselected parent's name is being read.
    bool parentNaming_ = false;
    std::optional<ProductboardStatus> initialStatus_;
    QSet<QString> selectedMilestoneIds_;
    QHash<QString, std::optional<ProductboardMilestoneLink>> existingLinks_;
    std::optional<QList<SyncResult>> results_;
    // The titles of the milestones the results belong to, in push order.
    QStringList resultTitles_;
    // A run raised after some pushes: their results stay, and another run may be started.
    bool interrupted_ = false;
    bool keychainProblem_ = false;
    GitHubSignInNotice signInNotice_;
    FeatureChoiceListModel* featureItems_;
    StatusChoiceListModel* statusItems_;
    MilestonePushListModel* milestoneRows_;
    PushResultListModel* resultRows_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
