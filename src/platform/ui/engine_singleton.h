#pragma once
// A C++ singleton of QML that is an object the application already made (the theme, the message
// bar): the engine is told which object before its QML first reads the singleton, and the object
// stays owned by C++. The type (or, for a default-constructible one, which Qt 6.4 would construct
// itself, a QML_FOREIGN wrapper of it) declares QML_SINGLETON and a `create` that calls `create` here.

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariant>

namespace kestrune::ui {

template <class T>
class EngineSingleton {
public:
    // `object` is what QML of `engine` sees as the singleton T from now on.
    static void bind(QQmlEngine& engine, T* object)
    {
        engine.setProperty(key(), QVariant::fromValue<QObject*>(object));
    }

    // Null (QML reports the singleton as missing) when nothing was bound to the engine.
    static T* create(QQmlEngine* engine, QJSEngine*)
    {
        T* object = qobject_cast<T*>(engine->property(key()).template value<QObject*>());
        if (object)
            QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    }

private:
    static const char* key() { return T::staticMetaObject.className(); }
};

}  // namespace kestrune::ui
