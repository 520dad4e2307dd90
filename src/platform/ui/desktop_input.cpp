#include "platform/ui/desktop_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace kestrune::ui {

namespace {

// Qt Quick Controls' popups put their content in an item of this class, in the window's overlay.
bool isPopupItem(const QQuickItem* item)
{
    return item->inherits("QQuickPopupItem");
}

QQuickItem* popupOf(QQuickItem* item)
{
    for (; item; item = item->parentItem())
        if (isPopupItem(item))
            return item;
    return nullptr;
}

bool isShown(const QQuickItem* item)
{
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

// A view's scrolling along one axis, read through its properties (Flickable's class is private).
struct Axis {
    const char* position;
    const char* extent;
    const char* origin;
    const char* leadingMargin;
    const char* trailingMargin;
    qreal (QQuickItem::*size)() const;
};
const Axis vertical{"contentY", "contentHeight", "originY", "topMargin", "bottomMargin", &QQuickItem::height};
const Axis horizontal{"contentX", "contentWidth", "originX", "leftMargin", "rightMargin", &QQuickItem::width};

qreal number(const QObject* object, const char* name)
{
    return object->property(name).toReal();
}

struct Range {
    qreal first;
    qreal last;
};

Range rangeOf(const QQuickItem* view, const Axis& axis)
{
    const qreal first = number(view, axis.origin) - number(view, axis.leadingMargin);
    const qreal last = number(view, axis.origin) + number(view, axis.extent) + number(view, axis.trailingMargin)
                       - (view->*axis.size)();
    return {first, std::max(first, last)};
}

bool canScroll(const QQuickItem* item, const Axis& axis)
{
    if (!item->inherits("QQuickFlickable") || !item->property("interactive").toBool() || !isShown(item))
        return false;
    const Range range = rangeOf(item, axis);
    return range.last - range.first >= 1;
}

// The largest view shown under `item` that can scroll along `axis`; popups are left out unless
// the search starts in one.
void findLargest(QQuickItem* item, const Axis& axis, QQuickItem*& best, qreal& bestArea)
{
    if (!item->isVisible())
        return;
    if (canScroll(item, axis)) {
        const qreal area = item->width() * item->height();
        if (area > bestArea) {
            best = item;
            bestArea = area;
        }
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (!isPopupItem(child))
            findLargest(child, axis, best, bestArea);
}

// The popups shown in `window`'s overlay (the root item's child that holds them), topmost first.
QList<QQuickItem*> shownPopups(QQuickWindow* window)
{
    QList<QQuickItem*> popups;
    const QList<QQuickItem*> roots = window->contentItem()->childItems();
    for (QQuickItem* root : roots) {
        if (!root->inherits("QQuickOverlay"))
            continue;
        const QList<QQuickItem*> children = root->childItems();
        for (QQuickItem* child : children)
            if (isPopupItem(child) && child->isVisible())
                popups.append(child);
    }
    // Painted in order of z, then of the list: the last painted is on top.
    std::stable_sort(popups.begin(), popups.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    std::reverse(popups.begin(), popups.end());
    return popups;
}

bool isModal(const QQuickItem* popupItem)
{
    const QObject* popup = popupItem->parent();
    return popup && popup->property("modal").toBool();
}

// The innermost view under `scenePoint` in `item` that scrolls up and down.
QQuickItem* viewAt(QQuickItem* item, QPointF scenePoint)
{
    if (!item->isVisible() || !item->contains(item->mapFromScene(scenePoint)))
        return nullptr;
    const QList<QQuickItem*> children = item->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QQuickItem* inner = viewAt(*it, scenePoint))
            return inner;
    return canScroll(item, vertical) ? item : nullptr;
}

bool takesTab(const QQuickItem* item)
{
    return item && item->activeFocusOnTab();
}

bool usable(const QQuickItem* item)
{
    return takesTab(item) && item->isVisible() && item->isEnabled();
}

// The first control in `item`'s subtree in the order Tab visits them (the items' order), outside popups.
QQuickItem* firstControlIn(QQuickItem* item)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    if (usable(item))
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (!isPopupItem(child))
            if (QQuickItem* found = firstControlIn(child))
                return found;
    return nullptr;
}

// The controls in `item`'s subtree, in Tab's order, shown or not.
void controlsIn(QQuickItem* item, QList<QQuickItem*>& found)
{
    if (takesTab(item))
        found.append(item);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (!isPopupItem(child))
            controlsIn(child, found);
}

int intProperty(const QObject* object, const char* name)
{
    return object->property(name).toInt();
}

QQuickItem* invokeForItem(QObject* object, const char* method, int index)
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

bool isItemView(const QQuickItem* item)
{
    return item && item->inherits("QQuickItemView");
}

}  // namespace

template <class Helper>
Helper* installOnce(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* existing = window->findChild<Helper*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Helper(window);
}

void preparePointer(QWindow* window)
{
    if (!window)
        return;
    // The platform keeps a pointer's image once made; a window without a pointer of its own
    // shows the one of the window under it.
    window->setCursor(Qt::ArrowCursor);
    window->unsetCursor();
}

void installDesktopInput(QQuickWindow* window)
{
    KeyboardNavigation::install(window);
    PopupWheel::install(window);
}

PopupWheel* PopupWheel::install(QQuickWindow* window)
{
    return installOnce<PopupWheel>(window);
}

PopupWheel::PopupWheel(QQuickWindow* window) : QObject(window), window_(window)
{
    // Ahead of the overlay's own filter on the window, whenever that is made: the application's
    // filters see an event before the receiver's do.
    QCoreApplication::instance()->installEventFilter(this);
}

bool PopupWheel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || watched != window_)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QList<QQuickItem*> popups = shownPopups(window_);
    // Only a popup over a modal one (a drop-down's list, or a date picker, in a dialog): elsewhere
    // the overlay delivers the wheel.
    if (popups.size() < 2
        || std::none_of(popups.begin() + 1, popups.end(), [](const QQuickItem* p) { return isModal(p); }))
        return false;
    QQuickItem* view = viewAt(popups.first(), wheel->position());
    if (!view)
        return false;
    QWheelEvent forwarded(view->mapFromScene(wheel->position()), wheel->globalPosition(), wheel->pixelDelta(),
                          wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                          wheel->source(), wheel->pointingDevice());
    forwarded.setTimestamp(wheel->timestamp());
    QCoreApplication::sendEvent(view, &forwarded);
    return true;
}

KeyboardNavigation* KeyboardNavigation::install(QQuickWindow* window)
{
    return installOnce<KeyboardNavigation>(window);
}

KeyboardNavigation::KeyboardNavigation(QQuickWindow* window) : QObject(window), window_(window)
{
    // The window sees every input first (which kind came last); its root item sees the keys that
    // no item on the way up from the focus has used.
    window->installEventFilter(this);
    window->contentItem()->installEventFilter(this);
    focused_ = window->activeFocusItem();
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardNavigation::focusChanged);
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == window_)
            lastInputWasKey_ = true;
        else if (watched == window_->contentItem())
            return scroll(*static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (watched == window_) {
            lastInputWasKey_ = false;
            // The user points somewhere else: a focus still to be placed is left alone.
            pending_.reset();
        }
        break;
    default: break;
    }
    return false;
}

bool KeyboardNavigation::scroll(const QKeyEvent& key)
{
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int code = key.key();
    const bool across = code == Qt::Key_Left || code == Qt::Key_Right;
    const bool handled = across || code == Qt::Key_Up || code == Qt::Key_Down || code == Qt::Key_PageUp
                         || code == Qt::Key_PageDown || code == Qt::Key_Home || code == Qt::Key_End;
    if (!handled)
        return false;
    const Axis& axis = across ? horizontal : vertical;
    QQuickItem* view = viewToScroll(across ? Qt::Horizontal : Qt::Vertical);
    if (!view)
        return false;
    // A list view places its rows as they come into view: it knows its ends better than the
    // estimate of its extent.
    const bool itemView = view->metaObject()->indexOfMethod("positionViewAtEnd()") >= 0;
    if (itemView && (code == Qt::Key_Home || code == Qt::Key_End)) {
        QMetaObject::invokeMethod(view, code == Qt::Key_Home ? "positionViewAtBeginning" : "positionViewAtEnd");
        return true;
    }
    const Range range = rangeOf(view, axis);
    const qreal page = std::max(lineStep, (view->*axis.size)() - lineStep);
    const qreal now = number(view, axis.position);
    qreal target = now;
    switch (code) {
    case Qt::Key_Up:
    case Qt::Key_Left: target = now - lineStep; break;
    case Qt::Key_Down:
    case Qt::Key_Right: target = now + lineStep; break;
    case Qt::Key_PageUp: target = now - page; break;
    case Qt::Key_PageDown: target = now + page; break;
    case Qt::Key_Home: target = range.first; break;
    case Qt::Key_End: target = range.last; break;
    default: break;
    }
    view->setProperty(axis.position, std::clamp(target, range.first, range.last));
    return true;
}

QQuickItem* KeyboardNavigation::viewToScroll(Qt::Orientation orientation) const
{
    const Axis& axis = orientation == Qt::Horizontal ? horizontal : vertical;
    QQuickItem* focus = window_->activeFocusItem();
    // The nearest view around the focus that scrolls this way (a row of chips does not scroll down).
    for (QQuickItem* item = focus; item; item = item->parentItem())
        if (canScroll(item, axis))
            return item;
    QQuickItem* best = nullptr;
    qreal bestArea = 0;
    QQuickItem* popup = popupOf(focus);
    findLargest(popup ? popup : window_->contentItem(), axis, best, bestArea);
    return best;
}

void KeyboardNavigation::focusChanged()
{
    QQuickItem* now = window_->activeFocusItem();
    QQuickItem* before = focused_;
    focused_ = now;
    settlePopups();
    QQuickItem* popup = popupOf(now);
    if (popup
        && std::none_of(popups_.begin(), popups_.end(), [popup](const OpenPopup& p) { return p.popup == popup; })) {
        // Opened from the item that had the focus: not the window's root, nor an item of this popup.
        const bool fromItem =
            before && before != window_->contentItem() && before->window() == window_ && popupOf(before) != popup;
        popups_.push_back({popup, fromItem ? before : nullptr, fromItem ? placeOf(before) : FocusPlace{}});
        // Closing hides it; the focus may not move at that moment.
        connect(popup, &QQuickItem::visibleChanged, this, &KeyboardNavigation::settlePopups, Qt::QueuedConnection);
    }
    if (takesTab(now)) {
        pending_.reset();
        last_ = placeOf(now);
    } else if (last_) {
        // Whether the control went away (a removed row) or was left on purpose is known once
        // the change that moved the focus has run its course.
        QMetaObject::invokeMethod(this, &KeyboardNavigation::checkLoss, Qt::QueuedConnection);
    }
}

void KeyboardNavigation::settlePopups()
{
    std::optional<OpenPopup> outermost;
    while (!popups_.empty()) {
        const OpenPopup& last = popups_.back();
        if (last.popup && last.popup->isVisible() && last.popup->parentItem())
            break;
        if (last.popup)
            disconnect(last.popup, nullptr, this, nullptr);
        // Popups closed together give the focus to the opener of the outermost one.
        outermost = last;
        popups_.pop_back();
    }
    // Also when the opener has gone meanwhile: its place is known.
    if (outermost)
        QMetaObject::invokeMethod(
            this, [this, closed = *outermost] { giveFocusBack(closed); }, Qt::QueuedConnection);
}

void KeyboardNavigation::giveFocusBack(const OpenPopup& closed)
{
    QQuickItem* item = closed.opener;
    if (item && item->window() == window_ && item->isVisible() && item->isEnabled()) {
        // Another popup has the focus by now: it stays there.
        if (popupOf(window_->activeFocusItem()) != popupOf(item))
            return;
        focusAgain(item);
        return;
    }
    // The opener went away while the popup was open (its row was deleted), or is hidden for now.
    restoreLater(closed.openerPlace);
}

void KeyboardNavigation::focusAgain(QQuickItem* item)
{
    const Qt::FocusReason reason = lastInputWasKey_ ? Qt::TabFocusReason : Qt::OtherFocusReason;
    item->forceActiveFocus(reason);
    // A control that had the focus back already keeps the reason it was given it with, and its
    // ring follows the reason.
    if (item->metaObject()->indexOfProperty("focusReason") >= 0)
        item->setProperty("focusReason", QVariant::fromValue(reason));
}

KeyboardNavigation::FocusPlace KeyboardNavigation::placeOf(QQuickItem* control) const
{
    FocusPlace place;
    place.control = control;
    place.popup = popupOf(control);
    QQuickItem* row = nullptr;
    for (QQuickItem* item = control; item; item = item->parentItem()) {
        if (item != control)
            place.ancestors.push_back(item);
        if (item == place.popup)
            break;
        QQuickItem* parent = item->parentItem();
        if (place.list || !parent)
            continue;
        // A row of a list view stands in the view's content item.
        QQuickItem* view = parent->parentItem();
        if (isItemView(view) && view->property("contentItem").value<QQuickItem*>() == parent) {
            const QPointF centre = item->position() + QPointF(item->width() / 2, item->height() / 2);
            int index = -1;
            QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, centre.x()),
                                      Q_ARG(qreal, centre.y()));
            if (index >= 0) {
                place.list = view;
                place.row = index;
                row = item;
            }
            continue;
        }
        // A Repeater's rows stand beside it.
        const QList<QQuickItem*> siblings = parent->childItems();
        for (QQuickItem* sibling : siblings) {
            if (place.list || !sibling->inherits("QQuickRepeater"))
                continue;
            const int count = intProperty(sibling, "count");
            for (int i = 0; i < count && !place.list; ++i) {
                if (invokeForItem(sibling, "itemAt", i) == item) {
                    place.list = parent;
                    place.repeater = sibling;
                    place.row = i;
                    row = item;
                }
            }
        }
    }
    if (row) {
        QList<QQuickItem*> controls;
        controlsIn(row, controls);
        place.inRow = std::max(0, int(controls.indexOf(control)));
    }
    return place;
}

int KeyboardNavigation::rowCount(const FocusPlace& place) const
{
    return intProperty(place.repeater ? place.repeater.data() : place.list.data(), "count");
}

QQuickItem* KeyboardNavigation::rowAt(const FocusPlace& place, int index) const
{
    if (place.repeater)
        return invokeForItem(place.repeater, "itemAt", index);
    // The view applies its model's changes when it lays itself out; a row out of view is made.
    QMetaObject::invokeMethod(place.list, "forceLayout");
    if (QQuickItem* row = invokeForItem(place.list, "itemAtIndex", index))
        return row;
    constexpr int contain = 4;  // ListView.Contain
    QMetaObject::invokeMethod(place.list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
    QMetaObject::invokeMethod(place.list, "forceLayout");
    return invokeForItem(place.list, "itemAtIndex", index);
}

void KeyboardNavigation::checkLoss()
{
    if (!last_ || takesTab(window_->activeFocusItem()))
        return;
    const QQuickItem* control = last_->control;
    if (control && control->window() == window_)
        return;  // left on purpose: it is still there
    FocusPlace lost = std::move(*last_);
    last_.reset();
    restoreLater(std::move(lost));
}

void KeyboardNavigation::restoreLater(FocusPlace place)
{
    if (!place.control && !place.list && place.ancestors.empty())
        return;
    pending_ = std::move(place);
    // Tried after each frame until it is done: a list that reloads shows its rows again later.
    if (!frameConnection_)
        frameConnection_ = connect(window_, &QQuickWindow::frameSwapped, this, &KeyboardNavigation::restorePending,
                                   Qt::QueuedConnection);
    window_->update();
}

void KeyboardNavigation::restorePending()
{
    // A copy: giving the focus ends what is pending.
    const std::optional<FocusPlace> place = pending_;
    if (!place || tryRestore(*place) == Restore::done) {
        pending_.reset();
        disconnect(frameConnection_);
        frameConnection_ = {};
    }
}

KeyboardNavigation::Restore KeyboardNavigation::tryRestore(const FocusPlace& place)
{
    QQuickItem* focus = window_->activeFocusItem();
    // Someone has placed the focus meanwhile, or another popup holds it.
    if (takesTab(focus) || (focus && popupOf(focus) != place.popup))
        return Restore::done;
    const auto present = [this](const QQuickItem* item) { return item && item->window() == window_; };
    const auto give = [this](QQuickItem* item) {
        focusAgain(item);
        return Restore::done;
    };
    // Still there: hidden or disabled for now (a list that reloads, a button while its work runs).
    if (present(place.control))
        return usable(place.control) ? give(place.control) : Restore::wait;
    const int count = present(place.list) ? rowCount(place) : 0;
    if (count > 0 || (present(place.list) && place.list->isVisible())) {
        if (!place.list->isVisible())
            return Restore::wait;  // rows hidden for now; a list hidden with no rows is left
        // The row now where it stood (the next one moved up), else one after, else one before; in
        // it the control in the same place.
        const int start = std::min(place.row, count - 1);
        QList<int> order;
        for (int i = start; i < count; ++i)
            order.append(i);
        for (int i = start - 1; i >= 0; --i)
            order.append(i);
        for (const int index : order) {
            QQuickItem* row = rowAt(place, index);
            if (!row)
                continue;
            QList<QQuickItem*> controls;
            controlsIn(row, controls);
            controls.removeIf([](const QQuickItem* c) { return !usable(c); });
            if (!controls.isEmpty())
                return give(controls.at(std::min(place.inRow, int(controls.size()) - 1)));
        }
        if (usable(place.list))
            return give(place.list);
    }
    // The first control of what is shown around it, from the nearest outwards.
    for (const QPointer<QQuickItem>& ancestor : place.ancestors) {
        if (!present(ancestor) || !ancestor->isVisible())
            continue;
        if (QQuickItem* first = firstControlIn(ancestor))
            return give(first);
    }
    return Restore::done;
}

}  // namespace kestrune::ui
