#pragma once
// Disconnecting from GitHub: signing out and clearing all local data, in the container so that it
// finishes when the settings page is gone (signing out replaces the router and with it the page).

#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>

namespace kestrune {

class TokenStorage;

// Completes once no workspace or planning sync runs any more, so that none writes rows back after
// the tables were emptied. Until the sync notifiers are joined here it has nothing to wait for.
using WaitForSyncs = std::function<QCoro::Task<>()>;
inline const Provider<WaitForSyncs> waitForSyncsProvider{
    "waitForSyncsProvider", [](Ref&) -> WaitForSyncs { return []() -> QCoro::Task<> { co_return; }; }};

// The keychain key of a workspace's Productboard token: "productboard_api_token_" and the id, as the
// Productboard configuration stores it.
QString productboardTokenKey(const QString& workspaceId);
// Forgets the Productboard token of each workspace (the keychain cannot list its keys, so the ids
// are read before the rows go). A failing delete is logged and the others go on.
QCoro::Task<> forgetProductboardTokens(std::shared_ptr<TokenStorage> storage, QStringList workspaceIds);

class DisconnectController : public Notifier<std::monostate> {
public:
    std::monostate build(Ref&) override { return {}; }

    // Signs out, waits for running syncs, empties every table, forgets every workspace's
    // Productboard token, clears the selection and goes to "/onboarding". A second call while one
    // runs waits for nothing and does nothing. A failed clearing is logged and shown in the
    // message bar.
    QCoro::Task<> disconnect();

private:
    bool running_ = false;
};

inline const NotifierProvider<DisconnectController> disconnectControllerProvider{"disconnectControllerProvider"};

}  // namespace kestrune
