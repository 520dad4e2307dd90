/*
 * Turns a secure store's failure reason into advice for the user, with an empty text marking any
 * other error.
 */
#include "core/auth/keychain_problem.h"

#include "platform/async/task.h"
#include "platform/storage/secure_store.h"

namespace kestrune {

QString keychainProblemText(const std::exception_ptr& error)
{
    const auto reason = secureStoreReason(error);
    if (!reason)
        return QString();
    switch (*reason) {
    case SecureStoreError::Reason::locked: return QStringLiteral("Your keyring is locked. Unlock it, then try again.");
    // Shares the text after the switch, which also catches a reason the switch does not name.
    case SecureStoreError::Reason::unavailable: break;
    }
    return QStringLiteral("The keyring could not be reached. Make sure it is running, then try again.");
}

QString keychainProblemOrErrorText(const std::exception_ptr& error)
{
    const QString problem = keychainProblemText(error);
    // Empty is the signal that the error is not the keychain's.
    return problem.isEmpty() ? async::describe(error) : problem;
}

}  // namespace kestrune
