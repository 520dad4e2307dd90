#pragma once
// Gives back to the system what pages that were left behind held, once they are gone: the
// JavaScript objects nothing reaches any more, the compiled components no object uses, and the
// heap pages that malloc keeps free. A long session's memory then follows what it shows.

#include <QObject>
#include <QPointer>

class QQmlEngine;

namespace kestrune::ui {

class MemoryRelease : public QObject {
    Q_OBJECT

public:
    explicit MemoryRelease(QQmlEngine& engine);

    // Asks for a release on the next turn of the event loop, after the objects whose deletion is
    // pending by then (the pages a stack removed) are gone; requests until then are one.
    void request();

    // Releases now.
    void release();

signals:
    void released();

private:
    QPointer<QQmlEngine> engine_;
    bool pending_ = false;
};

}  // namespace kestrune::ui
