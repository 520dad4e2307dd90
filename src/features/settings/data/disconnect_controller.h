#pragma once
// Disconnecting from GitHub: signing out and clearing all local data, in the container so that it
// finishes when the settings page is gone (signing out replaces the router and with it the page).

#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <variant>

namespace kestrune {

// Completes once no workspace or planning sync runs any more, so that none writes rows back after
// the tables were emptied. A provider so that a test can hold the clearing at this point.
using WaitForSyncs = std::function<QCoro::Task<>()>;
extern const Provider<WaitForSyncs> waitForSyncsProvider;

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
