#pragma once
// The published example responses of GitHub and Productboard and the reference colour schemes
// live beside the checkout (../shared/fixtures), not in it. The tests that read them skip where
// that folder is absent and say why.

#include <QString>

#include <string>

namespace kestrune::test {

// The folder of the published examples, or one below it ("github", "productboard", "material").
inline QString publishedExamplesPath(const QString& below = {})
{
    const QString root = QStringLiteral(KESTRUNE_FIXTURES_DIR);
    return below.isEmpty() ? root : root + QLatin1Char('/') + below;
}

// The reason a test gives for skipping when `path` (a folder or file of the examples) is absent.
inline std::string publishedExamplesMissing(const QString& path)
{
    return "skipped: needs the published example responses at " + path.toStdString()
           + ", which is absent (the README's \"Tests\" section says what to put there)";
}

}  // namespace kestrune::test
