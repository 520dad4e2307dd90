#include "platform/ui/property_notifier.h"

#include <QMetaProperty>
#include <QPointer>

namespace kestrune::ui {

void PropertyNotifier::publish()
{
    const QMetaObject* meta = object_->metaObject();
    QList<int> due;
    if (!started_) {
        started_ = true;
        // From past QObject's own properties: objectName is announced by QObject itself.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.isConstant() || !property.hasNotifySignal())
                continue;
            tracked_.append({i, property.notifySignalIndex(), property.read(object_)});
            if (!due.contains(property.notifySignalIndex()))
                due.append(property.notifySignalIndex());
        }
    } else {
        for (Tracked& t : tracked_) {
            QVariant now = meta->property(t.property).read(object_);
            if (now == t.value)
                continue;
            t.value = std::move(now);
            if (!due.contains(t.signal))
                due.append(t.signal);
        }
    }
    // Emitted after every value is taken, so a slot that reads any property sees the new state. A
    // slot may destroy the object (and this notifier with it).
    const QPointer<QObject> object(object_);
    for (const int index : due) {
        if (!object)
            return;
        meta->method(index).invoke(object.data(), Qt::DirectConnection);
    }
}

}  // namespace kestrune::ui
