/*
 * Mirrors the secure store's waiting for an unlock into a provider's boolean state.
 */
#include "core/auth/keychain_prompt.h"

#include "core/auth/token_storage.h"

namespace kestrune {

bool KeychainPromptNotifier::build(Ref& ref)
{
    const std::shared_ptr<SecureStore> store = ref.watch(secureStoreProvider);
    store->setUnlockPromptListener([this](bool waiting) { setState(waiting); });
    // The listener captures this notifier, so it must be removed before the notifier goes; the
    // captured store stays alive for that.
    ref.onDispose([store] { store->setUnlockPromptListener({}); });
    return store->awaitingUnlock();
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<KeychainPromptNotifier> keychainPromptProvider{"keychainPromptProvider"};

}  // namespace kestrune
