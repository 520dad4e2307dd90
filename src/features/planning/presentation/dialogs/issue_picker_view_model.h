#pragma once
// The view model of the issue picker: the Must and Stretch sections of a milestone dialog. It
// keeps no list of its own: every change builds a new list and hands it to the dialog, which
// hands the lists back through setIssues.

#include "features/planning/presentation/dialogs/issue_selector_view_model.h"
#include "features/planning/presentation/dialogs/selected_issue.h"
#include "features/planning/presentation/dialogs/selected_issue_list_model.h"
#include "platform/providers/container.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace kestrune {

class IssuePickerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(kestrune::SelectedIssueListModel* mustIssues READ mustModel CONSTANT)
    Q_PROPERTY(kestrune::SelectedIssueListModel* stretchIssues READ stretchModel CONSTANT)
    Q_PROPERTY(QString mustCountText READ mustCountText NOTIFY countsChanged)
    Q_PROPERTY(QString stretchCountText READ stretchCountText NOTIFY countsChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    enum Section { Must = 0, Stretch = 1 };
    Q_ENUM(Section)

    using ListChanged = std::function<void(QList<SelectedIssue>)>;

    IssuePickerViewModel(ProviderContainer& container, ListChanged onMustChanged, ListChanged onStretchChanged,
                         QObject* parent = nullptr);

    SelectedIssueListModel* mustModel() { return &must_; }
    SelectedIssueListModel* stretchModel() { return &stretch_; }
    SelectedIssueListModel& section(int section) { return section == Stretch ? stretch_ : must_; }
    QString mustCountText() const;
    QString stretchCountText() const;
    bool enabled() const { return enabled_; }

    // The dialog's lists, after each change.
    void setIssues(const QList<SelectedIssue>& must, const QList<SelectedIssue>& stretch);
    void setEnabled(bool enabled);

    // Each does nothing while the picker is disabled.
    Q_INVOKABLE void remove(int section, int row);
    Q_INVOKABLE void setPointsText(int section, int row, const QString& text);
    // A selector whose pick is appended to the section; owned by the picker until it is done.
    Q_INVOKABLE kestrune::IssueSelectorViewModel* openSelector(int section);
    // What a selector's "Sign in to GitHub" does once the selector is closed.
    void setSignIn(std::function<void()> signIn) { signIn_ = std::move(signIn); }

signals:
    void countsChanged();
    void enabledChanged();

private:
    void _changed(int section, QList<SelectedIssue> list);

    ProviderContainer& container_;
    ListChanged onMustChanged_;
    ListChanged onStretchChanged_;
    SelectedIssueListModel must_;
    SelectedIssueListModel stretch_;
    std::function<void()> signIn_;
    bool enabled_ = true;
};

}  // namespace kestrune
