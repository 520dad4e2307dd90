#pragma once
// Disconnecting from GitHub: signing out and clearing all local data, in the container so that it
// finishes when the settings page is gone (signing out replaces the router and with it the page).

#include "features/settings/data/local_data_controller.h"
#include "platform/providers/providers.h"

#include <QCoroTask>

#include <variant>

namespace kestrune {

class DisconnectController : public Notifier<std::monostate> {
public:
    std::monostate build(Ref&) override { return {}; }

    // Signs out, clears all local data (LocalDataController::clearAll) and goes to "/onboarding".
    // A second call while one runs waits for nothing and does nothing. A failed clearing is
    // logged and shown in the message bar.
    QCoro::Task<> disconnect();

private:
    bool running_ = false;
};

extern const NotifierProvider<DisconnectController> disconnectControllerProvider;

}  // namespace kestrune
