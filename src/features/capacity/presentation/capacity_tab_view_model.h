#pragma once
// What the three tabs of the capacity settings have in common: the screen holds the selected one by
// this type, and QML hands it to the tab's page, which knows its own class.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class CapacityTabViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capacity settings screen")

public:
    using QObject::QObject;
};

}  // namespace kestrune
