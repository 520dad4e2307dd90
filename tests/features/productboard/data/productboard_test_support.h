#pragma once
// A Productboard client pointed at a loopback fake server through the provider container, as the
// application would make it, plus small builders for Productboard's answers.

#include "features/productboard/data/productboard_client.h"
#include "platform/async/task.h"
#include "platform/providers/providers.h"
#include "support/http/fake_http_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QStringList>

#include <memory>
#include <optional>
#include <string>

namespace kestrune::test {

inline const QString kPbToken = QStringLiteral("pb-secret-token");

struct ProductboardHarness {
    FakeHttpServer server;
    ProviderContainer container{{productboardApiRootProvider.overrideWithValue(server.baseUrl())}};
    std::shared_ptr<ProductboardClient> client = container.read(productboardClientProvider);

    explicit ProductboardHarness(std::optional<QString> token = kPbToken) { client->setApiToken(std::move(token)); }
};

// One feature as Productboard lists it; `parent` is a feature id, given the way Productboard
// writes it ({"feature": {"id": ...}}).
inline nlohmann::ordered_json featureJson(const std::string& id, const std::string& name,
                                          std::optional<std::string> parent = std::nullopt)
{
    nlohmann::ordered_json feature{{"id", id}, {"name", name}, {"type", parent ? "subfeature" : "feature"}};
    if (parent)
        feature["parent"]["feature"]["id"] = *parent;
    else
        feature["parent"] = nullptr;
    return feature;
}

// A list answer: {"data": [...]} with "links" / "next" when `next` is given.
inline nlohmann::ordered_json page(nlohmann::ordered_json data,
                                   std::optional<nlohmann::ordered_json> next = std::nullopt)
{
    nlohmann::ordered_json answer{{"data", std::move(data)}};
    if (next)
        answer["links"]["next"] = *next;
    return answer;
}

// "name@depth<parent" for each feature, so a whole tree compares in one line.
inline QStringList treeLines(const QList<ProductboardFeature>& features)
{
    QStringList lines;
    for (const ProductboardFeature& f : features)
        lines << QStringLiteral("%1@%2<%3")
                     .arg(f.name())
                     .arg(f.depth())
                     .arg(f.parentName().value_or(QStringLiteral("-")));
    return lines;
}

template <typename T>
T await(QCoro::Task<T> task)
{
    return async::waitFor(std::move(task));
}

// Runs `task` and returns the message of the ProductboardApiException it fails with; the test
// fails when it fails otherwise or not at all.
template <typename T>
QString apiFailure(QCoro::Task<T> task)
{
    try {
        async::waitFor(std::move(task));
    } catch (const ProductboardApiException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("ProductboardApiException: ") + e.message());
        EXPECT_EQ(e.toString(), QString::fromUtf8(e.what()));
        return e.message();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed with another error: " << e.what();
        return {};
    }
    ADD_FAILURE() << "did not fail";
    return {};
}

}  // namespace kestrune::test
