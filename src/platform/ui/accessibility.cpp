#include "platform/ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QQuickWindow>

#include <algorithm>
#include <utility>

namespace kestrune::ui {

// A namespace of its own: the module is built as one unit, beside helpers of the same names.
namespace accessible {

namespace {

bool isPopupItem(const QObject* object)
{
    return object->inherits("QQuickPopupItem");
}

// A popup's item is made as the popup's child; the popup holds its settings (modal, title).
const QObject* popupOfItem(const QQuickItem* popupItem)
{
    return popupItem->parent();
}

bool isModal(const QQuickItem* popupItem)
{
    const QObject* popup = popupOfItem(popupItem);
    return popup && popup->property("modal").toBool();
}

// The QML `Accessible` settings of an item, where it has them (the attached object is its child).
const QObject* accessibleSettings(const QObject* item)
{
    const QObjectList children = item->children();
    for (const QObject* child : children)
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

QString accessibleSetting(const QObject* item, const char* name)
{
    const QObject* settings = accessibleSettings(item);
    return settings ? settings->property(name).toString() : QString();
}

bool isIgnored(const QObject* item)
{
    const QObject* settings = accessibleSettings(item);
    return settings && settings->property("ignored").toBool();
}

// The accessible items directly below `item` as Qt Quick counts them: an item without an interface
// or set to be ignored is passed through to its own children.
void collectAccessibleChildren(QQuickItem* item, QList<QQuickItem*>& into)
{
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (!isIgnored(child) && QAccessible::queryAccessibleInterface(child))
            into.append(child);
        else
            collectAccessibleChildren(child, into);
    }
}

// The interface above `item`: its nearest ancestor that has one, else its window's.
QAccessibleInterface* accessibleParentOf(const QQuickItem* item)
{
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem())
        if (QAccessibleInterface* above = QAccessible::queryAccessibleInterface(parent))
            return above;
    return item->window() ? QAccessible::queryAccessibleInterface(item->window()) : nullptr;
}

QRect screenRectOf(const QQuickItem* item)
{
    if (!item->window())
        return {};
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

int indexIn(const QList<QQuickItem*>& items, const QAccessibleInterface* child)
{
    return child ? int(items.indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
}

QAccessibleInterface* childAtPoint(const QList<QQuickItem*>& items, int x, int y)
{
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        QAccessibleInterface* child = QAccessible::queryAccessibleInterface(*it);
        if (child && (*it)->isVisible() && child->rect().contains(x, y))
            return child;
    }
    return nullptr;
}

// The window: its pages and popups, or while a modal popup is open only it and the popups over it.
class WindowAccessible final : public QAccessibleObject {
public:
    explicit WindowAccessible(QQuickWindow* window) : QAccessibleObject(window) {}

    QQuickWindow* quickWindow() const { return static_cast<QQuickWindow*>(object()); }
    QWindow* window() const override { return quickWindow(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QQuickItem*> items = children();
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items[index]) : nullptr;
    }
    int childCount() const override { return int(children().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override { return indexIn(children(), child); }
    QAccessibleInterface* childAt(int x, int y) const override { return childAtPoint(children(), x, y); }
    QAccessibleInterface* focusChild() const override
    {
        for (QQuickItem* item = quickWindow()->activeFocusItem(); item; item = item->parentItem())
            if (QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(item))
                return focused;
        return nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? quickWindow()->title() : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.active = quickWindow()->isActive();
        state.invisible = !quickWindow()->isVisible();
        return state;
    }
    QRect rect() const override { return quickWindow()->geometry(); }

private:
    QList<QQuickItem*> children() const
    {
        QList<QQuickItem*> items;
        collectAccessibleChildren(quickWindow()->contentItem(), items);
        // The modal popup on top covers the page and any popup below it (a dialog that opened it).
        const QQuickItem* topModal = nullptr;
        for (const QQuickItem* item : std::as_const(items)) {
            const QQuickItem* popup = popupItemHolding(item);
            if (popup && popup->isVisible() && isModal(popup) && (!topModal || above(popup, topModal)))
                topModal = popup;
        }
        if (!topModal)
            return items;
        QList<QQuickItem*> shown;
        for (QQuickItem* item : std::as_const(items)) {
            const QQuickItem* popup = popupItemHolding(item);
            if (popup && popup->isVisible() && (popup == topModal || above(popup, topModal)))
                shown.append(item);
        }
        return shown;
    }
    // Whether popup item `a` is drawn over `b`: popups share the window's overlay as parent, drawn
    // by z and, at one z, in the order they were put there.
    static bool above(const QQuickItem* a, const QQuickItem* b)
    {
        if (a->z() != b->z())
            return a->z() > b->z();
        const QQuickItem* parent = a->parentItem();
        if (!parent || parent != b->parentItem())
            return false;
        const QList<QQuickItem*> order = parent->childItems();
        return order.indexOf(const_cast<QQuickItem*>(a)) > order.indexOf(const_cast<QQuickItem*>(b));
    }
    static const QQuickItem* popupItemHolding(const QQuickItem* item)
    {
        for (; item; item = item->parentItem())
            if (isPopupItem(item))
                return item;
        return nullptr;
    }
};

// An item whose children in the tree are the accessible items below it, passing over the ignored.
class ItemTreeAccessible : public QAccessibleObject {
public:
    explicit ItemTreeAccessible(QQuickItem* item) : QAccessibleObject(item) {}

    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
    QWindow* window() const override { return item()->window(); }
    QAccessibleInterface* parent() const override { return accessibleParentOf(item()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QQuickItem*> items = children();
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items[index]) : nullptr;
    }
    int childCount() const override { return int(children().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override { return indexIn(children(), child); }
    QAccessibleInterface* childAt(int x, int y) const override { return childAtPoint(children(), x, y); }
    QRect rect() const override { return screenRectOf(item()); }

private:
    QList<QQuickItem*> children() const
    {
        QList<QQuickItem*> items;
        collectAccessibleChildren(item(), items);
        return items;
    }
};

// The item of a popup: a dialog named by its title, a tool tip by its text, and any other popup
// (a drop-down's list) a list named as the control it belongs to.
class PopupAccessible final : public ItemTreeAccessible {
public:
    explicit PopupAccessible(QQuickItem* popupItem) : ItemTreeAccessible(popupItem) {}

    QAccessible::Role role() const override
    {
        const QObject* popup = popupOfItem(item());
        if (popup && popup->inherits("QQuickDialog"))
            return QAccessible::Dialog;
        if (popup && popup->inherits("QQuickToolTip"))
            return QAccessible::ToolTip;
        return QAccessible::List;
    }
    QString text(QAccessible::Text kind) const override
    {
        const QObject* popup = popupOfItem(item());
        if (!popup || kind != QAccessible::Name)
            return {};
        if (popup->inherits("QQuickDialog"))
            return popup->property("title").toString();
        if (popup->inherits("QQuickToolTip"))
            return popup->property("text").toString();
        for (const QObject* owner = popup->parent(); owner; owner = owner->parent()) {
            if (!owner->isQuickItemType())
                continue;
            if (const QAccessibleInterface* accessible =
                    QAccessible::queryAccessibleInterface(const_cast<QObject*>(owner)))
                return accessible->text(QAccessible::Name);
        }
        return {};
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.modal = isModal(item());
        state.invisible = !item()->isVisible();
        return state;
    }
};

// A masked TextInput: an editable text that says it is a password's, whose value is its dots.
class MaskedInputAccessible final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit MaskedInputAccessible(QQuickItem* input) : QAccessibleObject(input) {}

    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
    QWindow* window() const override { return item()->window(); }
    QAccessibleInterface* parent() const override { return accessibleParentOf(item()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return accessibleSetting(item(), "name");
        case QAccessible::Description: return accessibleSetting(item(), "description");
        case QAccessible::Value: return item()->property("displayText").toString();
        default: return {};
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.editable = !item()->property("readOnly").toBool();
        state.readOnly = !state.editable;
        state.passwordEdit = true;
        state.focusable = true;
        state.focused = item()->hasActiveFocus();
        state.disabled = !item()->isEnabled();
        state.invisible = !item()->isVisible();
        return state;
    }
    QRect rect() const override { return screenRectOf(item()); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (name == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

bool isSet(const QObject* settings, const char* name)
{
    return settings && settings->property(name).toBool();
}

// The roles whose default action is a press.
bool isPressable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::Link:
    case QAccessible::MenuItem: return true;
    default: return false;
    }
}

const AccessibleRoleAttached* declaredRole(const QObject* item)
{
    const QObjectList children = item->children();
    for (const QObject* child : children)
        if (const auto* declared = qobject_cast<const AccessibleRoleAttached*>(child))
            return declared;
    return nullptr;
}

// An item with a declared role (AccessibleRole.role), else described wholly by its QML `Accessible`
// settings: its name, description and states are theirs, and its press and toggle actions run
// their `onPressAction` and `onToggleAction`.
class DeclaredItemAccessible : public ItemTreeAccessible, public QAccessibleActionInterface {
public:
    explicit DeclaredItemAccessible(QQuickItem* item) : ItemTreeAccessible(item) {}

    QAccessible::Role role() const override
    {
        const AccessibleRoleAttached* declared = declaredRole(item());
        int role = declared ? declared->role() : 0;
        if (!role) {
            const QObject* settings = accessibleSettings(item());
            role = settings ? settings->property("role").toInt() : 0;
        }
        return role ? QAccessible::Role(role) : QAccessible::Client;
    }
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return accessibleSetting(item(), "name");
        case QAccessible::Description: return accessibleSetting(item(), "description");
        default: return {};
        }
    }
    QAccessible::State state() const override
    {
        const QObject* settings = accessibleSettings(item());
        QAccessible::State state;
        state.focusable = isSet(settings, "focusable") || item()->activeFocusOnTab() || item()->hasFocus();
        state.focused = item()->hasActiveFocus();
        state.checkable = isSet(settings, "checkable");
        state.checked = isSet(settings, "checked");
        state.selectable = isSet(settings, "selectable");
        state.selected = isSet(settings, "selected");
        state.pressed = item()->property("pressed").toBool();
        state.disabled = !item()->isEnabled();
        state.invisible = !item()->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        const QAccessible::State now = state();
        QStringList names;
        if (isPressable(role()))
            names << pressAction();
        if (now.checkable && role() == QAccessible::CheckBox)
            names << toggleAction();
        if (now.focusable)
            names << setFocusAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        if (!item()->isEnabled())
            return;
        auto* settings = const_cast<QObject*>(accessibleSettings(item()));
        if (name == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
        else if (settings && name == pressAction())
            QMetaObject::invokeMethod(settings, "pressAction");
        else if (settings && name == toggleAction())
            QMetaObject::invokeMethod(settings, "toggleAction");
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// An item that shows a quantity without being a control (a ring, a gauge): a read-only value
// within its range, from the item's own `value`, `minimumValue` and `maximumValue`.
class ValueIndicatorAccessible final : public DeclaredItemAccessible, public QAccessibleValueInterface {
public:
    using DeclaredItemAccessible::DeclaredItemAccessible;

    QAccessible::Role role() const override
    {
        const QAccessible::Role declared = DeclaredItemAccessible::role();
        return declared == QAccessible::Client ? QAccessible::ProgressBar : declared;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = DeclaredItemAccessible::state();
        state.readOnly = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }
    QVariant currentValue() const override { return item()->property("value"); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return item()->property("maximumValue"); }
    QVariant minimumValue() const override { return item()->property("minimumValue"); }
    QVariant minimumStepSize() const override { return {}; }
};

bool isMasked(const QObject* input)
{
    // TextInput.Normal is 0; the others hide what is typed.
    return input->property("echoMode").toInt() != 0;
}

// Qt Quick's controls (a slider) read their values themselves; any other item that declares the
// three properties is an indicator. An item's declared properties are there from the moment it is
// made, before Qt first asks for its interface.
bool isValueIndicator(const QQuickItem* item)
{
    const QMetaObject* meta = item->metaObject();
    return !item->inherits("QQuickControl") && meta->indexOfProperty("value") >= 0
           && meta->indexOfProperty("minimumValue") >= 0 && meta->indexOfProperty("maximumValue") >= 0;
}

QAccessibleInterface* kestruneInterfaces(const QString&, QObject* object)
{
    if (!object)
        return nullptr;
    if (auto* window = qobject_cast<QQuickWindow*>(object))
        return new WindowAccessible(window);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return nullptr;
    if (isPopupItem(item) && popupOfItem(item))
        return new PopupAccessible(item);
    if (item->inherits("QQuickTextInput") && isMasked(item))
        return new MaskedInputAccessible(item);
    if (isValueIndicator(item))
        return new ValueIndicatorAccessible(item);
    if (declaredRole(item))
        return new DeclaredItemAccessible(item);
    return nullptr;
}

// Qt asks for an item's interface while the item is being made, before the bindings that mask a
// field have run, and keeps the answer: when the masking differs from what the kept interface
// serves, it is dropped so that the next question gets the right one.
void matchMasking(QQuickItem* input)
{
    if (!input->inherits("QQuickTextInput"))
        return;
    QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(input);
    if (kept && (dynamic_cast<MaskedInputAccessible*>(kept) != nullptr) != isMasked(input))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
}

}  // namespace

}  // namespace accessible

void installAccessibleInterfaces()
{
    // Factories are asked newest first: this one comes before Qt Quick's for the objects it serves.
    QAccessible::installFactory(accessible::kestruneInterfaces);
}

TextChange textChange(const QString& before, const QString& after)
{
    // The change is what lies between the part both texts begin with and the part both end with.
    qsizetype start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    while (end < before.size() - start && end < after.size() - start
           && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    // Never between the halves of a surrogate pair.
    if (start > 0 && before[start - 1].isHighSurrogate())
        --start;
    if (end > 0 && after[after.size() - end].isLowSurrogate())
        --end;
    return {int(start), before.mid(start, before.size() - start - end), after.mid(start, after.size() - start - end)};
}

AccessibleRoleAttached::AccessibleRoleAttached(QObject* item) : QObject(item)
{
    // Qt may have made and kept the item's interface as the item was made, before this was set:
    // that one is dropped, so that the next question gets the declared one.
    if (QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(item);
        kept && !dynamic_cast<accessible::DeclaredItemAccessible*>(kept))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
}

void AccessibleRoleAttached::setRole(int role)
{
    if (role_ == role)
        return;
    role_ = role;
    emit roleChanged();
}

void AccessibleTextChanges::setTarget(QQuickItem* target)
{
    if (target_ == target)
        return;
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    target_ = target;
    text_ = target ? target->property("text").toString() : QString();
    if (target) {
        // Found by name: the echo mode's signal carries a parameter whose spelling is Qt's business.
        const QMetaObject* meta = target->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod signal = meta->method(i);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            const char* slot = signal.name() == "textChanged"       ? "textChanged()"
                               : signal.name() == "echoModeChanged" ? "echoModeChanged()"
                                                                    : nullptr;
            if (slot)
                connections_.append(connect(target, signal, this,
                                            metaObject()->method(metaObject()->indexOfMethod(slot)),
                                            Qt::UniqueConnection));
        }
        accessible::matchMasking(target);
    }
    emit targetChanged();
}

void AccessibleTextChanges::echoModeChanged()
{
    if (target_)
        accessible::matchMasking(target_);
}

void AccessibleTextChanges::textChanged()
{
    if (!target_)
        return;
    const QString before = text_;
    text_ = target_->property("text").toString();
    if (!target_->hasActiveFocus() || accessible::isMasked(target_))
        return;
    const TextChange change = textChange(before, text_);
    if (!change.removed.isEmpty() && !change.inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(target_, change.position, change.removed, change.inserted);
        QAccessible::updateAccessibility(&event);
    } else if (!change.removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(target_, change.position, change.removed);
        QAccessible::updateAccessibility(&event);
    } else if (!change.inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(target_, change.position, change.inserted);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace kestrune::ui
