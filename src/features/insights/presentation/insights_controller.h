#pragma once
// What the risk card does with an insight: dismiss it. The stored insights follow by themselves,
// since the dismissed row leaves the watched list. Holds no state.

#include "core/database/database_provider.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <variant>

namespace kestrune {

class InsightsController : public Notifier<std::monostate> {
public:
    std::monostate build(Ref&) override { return {}; }

    // Sets is_dismissed on that row and nothing else; a failure reaches the caller.
    QCoro::Task<> dismissInsight(QString id);
};

extern const NotifierProvider<InsightsController> insightsControllerProvider;

}  // namespace kestrune
