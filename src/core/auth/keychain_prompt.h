#pragma once
// Whether a keychain call waits on the user's answer to the desktop's unlock prompt, which the
// call opened (SecureStore::awaitingUnlock), so that the window can say the keyring is locked
// while it waits instead of taking the wait for a keyring that does not answer.

#include "platform/providers/providers.h"

namespace kestrune {

class KeychainPromptNotifier : public Notifier<bool> {
public:
    bool build(Ref& ref) override;
};

extern const NotifierProvider<KeychainPromptNotifier> keychainPromptProvider;

}  // namespace kestrune
