#include "accessibility_audit.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace kestrune::accessibility {

namespace {

bool isPrivateUse(char32_t c)
{
    return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

bool holdsGlyph(const QString& name)
{
    const QList<uint> characters = name.toUcs4();
    return std::any_of(characters.cbegin(), characters.cend(), [](uint c) { return isPrivateUse(c); });
}

QString roleName(QAccessible::Role role)
{
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

// "TapArea" for "TapArea_QMLTYPE_12", "TextInput" for "QQuickTextInput".
QString typeName(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    name = name.section(QStringLiteral("_QML"), 0, 0);
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

bool isPopupItem(const QObject* object)
{
    return object->inherits("QQuickPopupItem");
}

// The object that says where `item` is: its own name, a popup's name for the popup's item.
QString ownName(const QQuickItem* item)
{
    if (!item->objectName().isEmpty())
        return item->objectName();
    if (isPopupItem(item) && item->parent())
        return item->parent()->objectName();
    return {};
}

QString whereIs(const QQuickItem* item)
{
    if (const QString own = ownName(item); !own.isEmpty())
        return own;
    for (const QQuickItem* above = item->parentItem(); above; above = above->parentItem())
        if (const QString name = ownName(above); !name.isEmpty())
            return typeName(item) + QStringLiteral(" in ") + name;
    return typeName(item);
}

const QQuickItem* popupItemHolding(const QQuickItem* item)
{
    for (; item; item = item->parentItem())
        if (isPopupItem(item))
            return item;
    return nullptr;
}

bool isModalPopupItem(const QQuickItem* item)
{
    return isPopupItem(item) && item->parent() && item->parent()->property("modal").toBool();
}

// What a user does with an item, as far as a screen reader must tell it.
enum class Kind { none, textEntry, selectableText, button, tapTarget, slider, comboBox, spinBox, focusable, dialog };

bool hasEnabledTapHandler(const QQuickItem* item)
{
    const QObjectList children = item->children();
    return std::any_of(children.cbegin(), children.cend(), [](const QObject* child) {
        return child->inherits("QQuickTapHandler") && child->property("enabled").toBool();
    });
}

// Said to be ignored in its QML `Accessible` settings: for a mouse area, one that only holds the
// mouse away from what lies under it.
bool isDeclaredIgnored(const QQuickItem* item)
{
    const QObjectList children = item->children();
    return std::any_of(children.cbegin(), children.cend(), [](const QObject* child) {
        return child->inherits("QQuickAccessibleAttached") && child->property("ignored").toBool();
    });
}

Kind kindOf(const QQuickItem* item)
{
    // Scroll bars are left out: a screen reader scrolls by moving through what the view holds.
    if (item->inherits("QQuickScrollBar") || item->inherits("QQuickScrollIndicator"))
        return Kind::none;
    if (isPopupItem(item))
        return isModalPopupItem(item) ? Kind::dialog : Kind::none;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return item->property("readOnly").toBool() ? Kind::selectableText : Kind::textEntry;
    if (item->inherits("QQuickSlider"))
        return Kind::slider;
    if (item->inherits("QQuickComboBox"))
        return Kind::comboBox;
    if (item->inherits("QQuickSpinBox"))
        return Kind::spinBox;
    if (item->inherits("QQuickAbstractButton"))
        return Kind::button;
    if (item->inherits("QQuickMouseArea") && item->isEnabled() && !isDeclaredIgnored(item)
        && (item->property("acceptedButtons").toInt() & Qt::LeftButton) && item->width() > 0 && item->height() > 0)
        return Kind::tapTarget;
    if (hasEnabledTapHandler(item))
        return Kind::tapTarget;
    if (item->activeFocusOnTab())
        return Kind::focusable;
    return Kind::none;
}

using Roles = std::initializer_list<QAccessible::Role>;

const Roles pressable{QAccessible::Button,   QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::PageTab,
                      QAccessible::ListItem, QAccessible::MenuItem, QAccessible::Link,        QAccessible::Cell};

bool fits(Kind kind, QAccessible::Role role)
{
    const auto among = [role](Roles roles) { return std::find(roles.begin(), roles.end(), role) != roles.end(); };
    switch (kind) {
    case Kind::textEntry: return role == QAccessible::EditableText;
    case Kind::selectableText: return role == QAccessible::StaticText || role == QAccessible::EditableText;
    case Kind::button:
    case Kind::tapTarget: return among(pressable);
    case Kind::slider: return role == QAccessible::Slider;
    case Kind::comboBox: return role == QAccessible::ComboBox;
    case Kind::spinBox: return role == QAccessible::SpinBox;
    case Kind::dialog: return role == QAccessible::Dialog;
    case Kind::focusable:
        return among(pressable)
               || among({QAccessible::EditableText, QAccessible::Slider, QAccessible::ComboBox, QAccessible::SpinBox,
                         QAccessible::List, QAccessible::Table, QAccessible::Tree, QAccessible::PageTabList});
    case Kind::none: return true;
    }
    return true;
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::textEntry: return "text field";
    case Kind::selectableText: return "selectable text";
    case Kind::button: return "button";
    case Kind::tapTarget: return "tap target";
    case Kind::slider: return "slider";
    case Kind::comboBox: return "drop-down";
    case Kind::spinBox: return "spin box";
    case Kind::dialog: return "modal dialog";
    case Kind::focusable: return "focusable item";
    case Kind::none: break;
    }
    return "item";
}

// Roles of what a user works with or is told about: each needs a name to be spoken by.
bool needsName(QAccessible::Role role)
{
    const Roles named{QAccessible::Button,      QAccessible::CheckBox,    QAccessible::RadioButton,
                      QAccessible::PageTab,     QAccessible::ListItem,    QAccessible::MenuItem,
                      QAccessible::Link,        QAccessible::Cell,        QAccessible::EditableText,
                      QAccessible::Slider,      QAccessible::ComboBox,    QAccessible::SpinBox,
                      QAccessible::ProgressBar, QAccessible::Indicator,   QAccessible::Dialog,
                      QAccessible::Pane,        QAccessible::List,        QAccessible::Table,
                      QAccessible::Chart,       QAccessible::PageTabList, QAccessible::Window};
    return std::find(named.begin(), named.end(), role) != named.end();
}

class Audit {
public:
    explicit Audit(QQuickWindow* window) : window_(window) { collectModalPopups(window->contentItem()); }

    std::vector<Offence> run()
    {
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window_);
        if (!root) {
            offences_.push_back({QStringLiteral("window"), QStringLiteral("has no accessible interface")});
            return offences_;
        }
        QSet<QAccessibleInterface*> seen{root};
        for (int i = 0; i < root->childCount(); ++i)
            walkTree(root->child(i), seen, 1);
        walkItems(window_->contentItem());
        return offences_;
    }

private:
    void collectModalPopups(QQuickItem* item)
    {
        const QList<QQuickItem*> children = item->childItems();
        for (QQuickItem* child : children) {
            if (isModalPopupItem(child) && child->isVisible()) {
                if (!topModal_ || drawnOver(child, topModal_))
                    topModal_ = child;
            } else if (!isPopupItem(child)) {
                collectModalPopups(child);
            }
        }
    }

    // Popups share the window's overlay: drawn by z and, at one z, in the order they were put there.
    static bool drawnOver(const QQuickItem* a, const QQuickItem* b)
    {
        if (a->z() != b->z())
            return a->z() > b->z();
        const QQuickItem* parent = a->parentItem();
        if (!parent || parent != b->parentItem())
            return false;
        const QList<QQuickItem*> order = parent->childItems();
        return order.indexOf(const_cast<QQuickItem*>(a)) > order.indexOf(const_cast<QQuickItem*>(b));
    }

    // Covered by the open modal dialog on top: outside it and every popup shown over it.
    bool covered(const QQuickItem* item) const
    {
        if (!topModal_)
            return false;
        const QQuickItem* popup = popupItemHolding(item);
        return !popup || !popup->isVisible() || (popup != topModal_ && !drawnOver(popup, topModal_));
    }

    void walkTree(QAccessibleInterface* node, QSet<QAccessibleInterface*>& seen, int depth)
    {
        if (!node || !node->isValid() || seen.contains(node) || depth > 200)
            return;
        seen.insert(node);
        auto* item = qobject_cast<QQuickItem*>(node->object());
        const QString where = item ? whereIs(item) : typeName(node->object());
        if (item && covered(item)) {
            offences_.push_back({where, QStringLiteral("is offered behind the open modal dialog")});
            return;
        }
        if (item)
            inTree_.insert(item);
        const QString name = node->text(QAccessible::Name);
        if (holdsGlyph(name))
            offences_.push_back({where, QStringLiteral("names an icon glyph (role %1)").arg(roleName(node->role()))});
        else if (needsName(node->role()) && !isSpeakable(name) && !node->state().invisible)
            offences_.push_back({where, QStringLiteral("has no name to speak (role %1)").arg(roleName(node->role()))});
        for (int i = 0; i < node->childCount(); ++i)
            walkTree(node->child(i), seen, depth + 1);
    }

    void walkItems(QQuickItem* item)
    {
        if (!item->isVisible())
            return;
        const Kind kind = kindOf(item);
        if (kind != Kind::none && !covered(item))
            check(item, kind);
        const QList<QQuickItem*> children = item->childItems();
        for (QQuickItem* child : children)
            walkItems(child);
    }

    void check(QQuickItem* item, Kind kind)
    {
        const QString where = whereIs(item);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        if (!node || !inTree_.contains(item)) {
            offences_.push_back({where, QStringLiteral("is a %1 outside the accessible tree").arg(kindName(kind))});
            return;
        }
        if (!fits(kind, node->role()))
            offences_.push_back({where, QStringLiteral("has the role %1, which does not fit a %2")
                                            .arg(roleName(node->role()), kindName(kind))});
        else if (!needsName(node->role()) && !isSpeakable(node->text(QAccessible::Name)))
            offences_.push_back({where, QStringLiteral("has no name to speak (role %1)").arg(roleName(node->role()))});
    }

    QQuickWindow* window_;
    const QQuickItem* topModal_ = nullptr;
    QSet<const QQuickItem*> inTree_;
    std::vector<Offence> offences_;
};

}  // namespace

bool isSpeakable(const QString& name)
{
    const QList<uint> characters = name.toUcs4();
    return std::any_of(characters.cbegin(), characters.cend(),
                       [](uint c) { return !isPrivateUse(c) && QChar::isLetterOrNumber(c); });
}

std::vector<Offence> audit(QQuickWindow* window)
{
    if (!window)
        return {{QStringLiteral("window"), QStringLiteral("is missing")}};
    return Audit(window).run();
}

QString describe(const Offence& offence)
{
    return offence.item + QStringLiteral(": ") + offence.problem;
}

}  // namespace kestrune::accessibility
