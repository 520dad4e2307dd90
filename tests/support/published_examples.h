#pragma once
// The published example responses of GitHub and Productboard and the reference colour schemes
// live beside the checkout (../shared/fixtures), not in it. The tests that read them skip where
// that folder is absent and say why.

#include <QFile>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace kestrune::test {

// The folder of the published examples, or one below it ("github", "productboard", "material").
inline QString publishedExamplesPath(const QString& below = {})
{
    const QString root = QStringLiteral(KESTRUNE_FIXTURES_DIR);
    return below.isEmpty() ? root : root + QLatin1Char('/') + below;
}

// One of GitHub's published answers by its path below "github"; throws when it cannot be read.
inline QByteArray githubExampleBytes(const QString& name)
{
    QFile file(publishedExamplesPath(QStringLiteral("github")) + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll();
}

inline nlohmann::ordered_json githubExample(const QString& name)
{
    return nlohmann::ordered_json::parse(githubExampleBytes(name).toStdString());
}

// The reason a test gives for skipping when `path` (a folder or file of the examples) is absent.
inline std::string publishedExamplesMissing(const QString& path)
{
    return "skipped: needs the published example responses at " + path.toStdString()
           + ", which is absent (the README's \"Tests\" section says what to put there)";
}

}  // namespace kestrune::test
