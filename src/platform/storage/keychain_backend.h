#pragma once
// What KeychainSecureStore asks of the platform's keychain: the three calls as the keychain
// library answers them, and the questions that library cannot answer: whether a key it did not
// find is really absent or only hidden in a locked collection, how to have the desktop unlock it,
// and how to start afresh with a keychain daemon that was restarted. KeychainSecureStore turns
// the answers into results and errors, bounds every call and tries a lost session once more.

#include <QCoroTask>
#include <QString>

namespace kestrune {

// One call's answer, as the keychain reported it.
struct KeychainAnswer {
    enum class Kind {
        done,      // read: `text` holds the value
        notFound,  // the keychain saw no item of that key
        locked,    // the keychain refused because it is locked (an unlock prompt was dismissed)
        failed,    // any other failure, `detail` says what
    };
    Kind kind = Kind::failed;
    QString text;
    QString detail;
};

// What the keychain holds under a key, as far as it tells without unlocking anything.
enum class KeychainPresence {
    absent,       // nothing, and nothing locked could hide it
    present,      // an item that can be read
    locked,       // an item in a locked collection, or a locked collection that may hide one
    unreachable,  // the keychain did not answer the question
};

class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    // The calls of the keychain library for the item of `key` under `service`. None is bounded in
    // time here: the store bounds them. An implementation must not touch itself after its first
    // suspension (a call can outlive the store that stopped waiting for it).
    virtual QCoro::Task<KeychainAnswer> read(QString service, QString key) = 0;
    virtual QCoro::Task<KeychainAnswer> write(QString service, QString key, QString value) = 0;
    virtual QCoro::Task<KeychainAnswer> remove(QString service, QString key) = 0;
    // Asked when a read found nothing or a delete reported success.
    virtual QCoro::Task<KeychainPresence> presence(QString service, QString key) = 0;
    // Has the desktop unlock what holds the items of `service` (the default collection, and any
    // collection holding one of them), showing its own prompt; `done` once nothing of it is
    // locked, `locked` when the prompt was dismissed or none could be shown.
    virtual QCoro::Task<KeychainAnswer> unlock(QString service) = 0;
    // Drops what the library keeps of its connection with the keychain daemon (the Secret
    // Service session), so that its next call opens a new one, and gives up on the calls still in
    // flight (each answers `failed` at once), so that the next call is not queued behind one
    // that a daemon which went away will never answer. What such a call asked may still be done.
    virtual void dropSession() = 0;
};

}  // namespace kestrune
