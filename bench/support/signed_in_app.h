#pragma once
// The application as the screen benchmarks start it: signed in as "octocat" through an in-memory
// keychain, in its fixed theme, on the renderer the host picks for this machine.

#include "app.h"
#include "core/auth/token_storage.h"
#include "host.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/ui/renderer.h"

#include <memory>
#include <vector>

namespace kestrune::bench {

// `preparation` is made, as the host makes its own, before the application object; with the
// in-memory keychain it has no platform library to load. `overrides` come on top of the keychain's.
inline std::unique_ptr<AppRuntime> startSignedInApp(host::Preparation& preparation,
                                                    std::vector<ProviderOverride> overrides = {})
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QStringLiteral("bench-token")));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), QStringLiteral("octocat")));
    overrides.push_back(secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)));
    preparation.awaitFonts();
    ui::chooseRenderer();
    return startApp(std::move(overrides), false);
}

// For a benchmark whose application object exists already: the preparation runs here, in full.
inline std::unique_ptr<AppRuntime> startSignedInApp()
{
    host::Preparation preparation(host::Preparation::Keychain::inMemory);
    return startSignedInApp(preparation);
}

}  // namespace kestrune::bench
