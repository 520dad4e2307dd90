#pragma once
// The application as the screen benchmarks start it: signed in as "octocat" through an in-memory
// keychain, in its fixed theme, on the renderer the host picks for this machine.

#include "app.h"
#include "host.h"
#include "platform/ui/fonts.h"
#include "platform/ui/renderer.h"
#include "core/auth/token_storage.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"

#include <memory>
#include <vector>

namespace kestrune::bench {

inline std::unique_ptr<AppRuntime> startSignedInApp()
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QStringLiteral("bench-token")));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), QStringLiteral("octocat")));
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)));
    ui::preferInstalledIconFontFile();
    ui::chooseRenderer();
    return startApp(std::move(overrides), false);
}

}  // namespace kestrune::bench
