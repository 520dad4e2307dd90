#pragma once
// Emits the NOTIFY signal of each property of an object whose value differs from the one last
// published, so a binding is evaluated again only when what it reads has changed. For view models
// that recompute many derived properties from one state: `publish()` after each change.

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QVariant>

namespace kestrune::ui {

class PropertyNotifier {
public:
    // Reads nothing yet: `object` may still be under construction.
    explicit PropertyNotifier(QObject* object) : object_(object) {}

    // Emits each NOTIFY signal (once) of whose properties a value has changed since the last call;
    // the first call emits them all, as nothing is known of what was read before it.
    void publish();

private:
    struct Tracked {
        int property;
        int signal;
        QVariant value;
    };
    QObject* object_;
    QList<Tracked> tracked_;
    bool started_ = false;
};

}  // namespace kestrune::ui
