#include "features/auth/presentation/keyring_prompt_view_model.h"

#include "core/auth/keychain_prompt.h"
#include "platform/providers/container.h"

namespace kestrune {

KeyringPromptViewModel::KeyringPromptViewModel(ProviderContainer& container) : container_(container)
{
    subscription_ = container_.listen(keychainPromptProvider, [this](bool) { emit changed(); });
}

bool KeyringPromptViewModel::shown() const
{
    return container_.read(keychainPromptProvider);
}

}  // namespace kestrune
