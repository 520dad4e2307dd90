#pragma once
// What Qt Quick 6.4's accessibility leaves out, for every window of the application:
// - while a modal dialog is open, the window offers assistive technology only that dialog and the
//   popups over it: what the dialog covers (the page, a dialog that opened it) cannot be reached, so
//   it is not offered either;
// - a dialog is a dialog named by its title, also where the screen reader started after it was
//   made (Qt names it only when accessibility is on as the dialog is made); a tool tip is named by
//   its text and any other popup (a drop-down's list) is a list named as the control it belongs to;
// - a masked field says that it is one and hands out its dots, never what was typed (Qt's
//   interface reads out the typed text itself);
// - an item that shows a quantity (a ring, a gauge) and declares `value`, `minimumValue` and
//   `maximumValue` hands them out as its value and range (Qt does so only for controls);
// - an item with `AccessibleRole.role` (below) has that role, and the name, description, states and
//   press and toggle actions of its `Accessible` settings;
// - an item set to be ignored is passed over in the window's, a popup's and these items' trees.
// AccessibleTextChanges reports what is typed into a text field or area, so that a screen reader
// can echo it: Qt Quick reports only the moves of the cursor.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune::ui {

// Installs the interfaces above; once per process, later calls do nothing.
void installAccessibleInterfaces();

// How `after` differs from `before`: the text removed and the text inserted at one position, as
// little of each as makes the change (both empty when the texts are the same), never splitting a
// character made of two code units.
struct TextChange {
    int position = 0;
    QString removed;
    QString inserted;
    bool operator==(const TextChange&) const = default;
};
TextChange textChange(const QString& before, const QString& after);

// Declared inside a text field: `target` is its TextInput or TextEdit. Each change of its text
// while it has the focus (typing, deleting, pasting) is reported as the text inserted or removed
// at its position. A masked field reports nothing, and once it is masked a screen reader is handed
// its dots only.
class AccessibleTextChanges : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using QObject::QObject;

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);

signals:
    void targetChanged();

private slots:
    void textChanged();
    void echoModeChanged();

private:
    QPointer<QQuickItem> target_;
    QList<QMetaObject::Connection> connections_;
    QString text_;
};

// `AccessibleRole.role: Accessible.RadioButton` in QML: the item's role for assistive technology.
// Qt's interface gives a control its type's role whatever `Accessible.role` says (a chip that is a
// radio button would be a button, a page a page tab, a month grid nothing).
class AccessibleRoleAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY roleChanged)

public:
    explicit AccessibleRoleAttached(QObject* item);

    int role() const { return role_; }
    void setRole(int role);

signals:
    void roleChanged();

private:
    int role_ = 0;
};

class AccessibleRole : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccessibleRole is only attached: AccessibleRole.role")
    QML_ATTACHED(kestrune::ui::AccessibleRoleAttached)

public:
    static AccessibleRoleAttached* qmlAttachedProperties(QObject* item) { return new AccessibleRoleAttached(item); }
};

}  // namespace kestrune::ui
