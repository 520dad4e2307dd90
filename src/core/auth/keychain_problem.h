#pragma once
// How the screens name a keychain that is locked or out of reach, so that every screen that meets
// one says the same.

#include <QString>

#include <exception>

namespace kestrune {

// "Your keyring is locked. ..." or "The keyring could not be reached. ...", each asking the user
// to try again once it is fixed; empty when `error` is not a keychain that is locked or out of
// reach.
QString keychainProblemText(const std::exception_ptr& error);

// keychainProblemText, or else the error's own text.
QString keychainProblemOrErrorText(const std::exception_ptr& error);

}  // namespace kestrune
