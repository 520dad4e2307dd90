#include "core/network/github_queries.h"

#include <algorithm>
#include <cstddef>

// One literal per line, each with its own "\n": line breaks and blanks are then part of the text
// itself, so neither an editor that strips trailing blanks, nor a formatter, nor a checkout that
// rewrites line endings can change what is sent. A selection that several documents share is
// written once, without indent, and put in place at compile time with the indent of its place.

namespace kestrune::githubQueries {

namespace {

// A text of N characters made at compile time.
template <std::size_t N>
struct Text {
    char chars[N + 1]{};

    constexpr Text() = default;
    constexpr Text(const char (&literal)[N + 1]) { std::copy_n(literal, N + 1, chars); }  // NOLINT: from a literal

    constexpr std::string_view view() const { return {chars, N}; }
};
template <std::size_t M>
Text(const char (&)[M]) -> Text<M - 1>;

template <std::size_t A, std::size_t B>
constexpr Text<A + B> operator+(const Text<A>& a, const Text<B>& b)
{
    Text<A + B> out;
    std::copy_n(a.chars, A, out.chars);
    std::copy_n(b.chars, B, out.chars + A);
    return out;
}

template <std::size_t A, std::size_t M>
constexpr Text<A + M - 1> operator+(const Text<A>& a, const char (&b)[M])
{
    return a + Text<M - 1>(b);
}

template <std::size_t M, std::size_t B>
constexpr Text<M - 1 + B> operator+(const char (&a)[M], const Text<B>& b)
{
    return Text<M - 1>(a) + b;
}

template <std::size_t N>
constexpr std::size_t lineCount(const Text<N>& text)
{
    return static_cast<std::size_t>(std::count(text.chars, text.chars + N, '\n'));
}

// Every line of `text` (each ends in "\n") with `by` blanks in front.
template <std::size_t by, Text text>
constexpr auto indented()
{
    constexpr std::size_t n = text.view().size();
    Text<n + by * lineCount(text)> out;
    std::size_t at = 0;
    bool lineStart = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (lineStart) {
            for (std::size_t k = 0; k < by; ++k)
                out.chars[at++] = ' ';
        }
        out.chars[at++] = text.chars[i];
        lineStart = text.chars[i] == '\n';
    }
    return out;
}

// clang-format off

// The first projects of the viewer or an organisation, as the project picker lists them.
constexpr Text projectList =
    "projectsV2(first: $first) {\n"
    "  nodes {\n"
    "    id\n"
    "    title\n"
    "    number\n"
    "    closed\n"
    "    url\n"
    "  }\n"
    "}\n";

// One iteration of an iteration field.
constexpr Text iteration =
    "id\n"
    "title\n"
    "startDate\n"
    "duration\n";

// Where an issue or pull request lives.
constexpr Text repositoryName =
    "repository {\n"
    "  owner {\n"
    "    login\n"
    "  }\n"
    "  name\n"
    "}\n";

// A number field's value with the field's name (story points are one).
constexpr Text numberFieldValue =
    "... on ProjectV2ItemFieldNumberValue {\n"
    "  number\n"
    "  field {\n"
    "    ... on ProjectV2Field {\n"
    "      name\n"
    "    }\n"
    "  }\n"
    "}\n";

constexpr auto userProjectsText =
    "      query($first: Int!) {\n"
    "        viewer {\n"
    + indented<10, projectList>() +
    "        }\n"
    "      }\n"
    "    ";

constexpr auto orgProjectsText =
    "      query($org: String!, $first: Int!) {\n"
    "        organization(login: $org) {\n"
    + indented<10, projectList>() +
    "        }\n"
    "      }\n"
    "    ";

constexpr auto projectIterationsText =
    "      query($projectId: ID!) {\n"
    "        node(id: $projectId) {\n"
    "          ... on ProjectV2 {\n"
    "            id\n"
    "            title\n"
    "            fields(first: 20) {\n"
    "              nodes {\n"
    "                ... on ProjectV2IterationField {\n"
    "                  id\n"
    "                  name\n"
    "                  configuration {\n"
    "                    iterations {\n"
    + indented<22, iteration>() +
    "                    }\n"
    "                    completedIterations {\n"
    + indented<22, iteration>() +
    "                    }\n"
    "                  }\n"
    "                }\n"
    "              }\n"
    "            }\n"
    "          }\n"
    "        }\n"
    "      }\n"
    "    ";

constexpr auto iterationItemsText =
    "      query($projectId: ID!, $first: Int!) {\n"
    "        node(id: $projectId) {\n"
    "          ... on ProjectV2 {\n"
    "            items(first: $first) {\n"
    "              nodes {\n"
    "                id\n"
    "                content {\n"
    "                  ... on Issue {\n"
    "                    id\n"
    "                    number\n"
    "                    title\n"
    "                    state\n"
    + indented<20, repositoryName>() +
    "                  }\n"
    "                }\n"
    "                fieldValues(first: 20) {\n"
    "                  nodes {\n"
    "                    ... on ProjectV2ItemFieldIterationValue {\n"
    "                      iterationId\n"
    "                    }\n"
    + indented<20, numberFieldValue>() +
    "                  }\n"
    "                }\n"
    "              }\n"
    "            }\n"
    "          }\n"
    "        }\n"
    "      }\n"
    "    ";

constexpr auto projectItemsWithPointsText =
    "      query($projectId: ID!, $first: Int!, $cursor: String) {\n"
    "        node(id: $projectId) {\n"
    "          ... on ProjectV2 {\n"
    "            items(first: $first, after: $cursor) {\n"
    "              pageInfo {\n"
    "                hasNextPage\n"
    "                endCursor\n"
    "              }\n"
    "              nodes {\n"
    "                content {\n"
    "                  ... on Issue {\n"
    "                    number\n"
    + indented<20, repositoryName>() +
    "                  }\n"
    "                  ... on PullRequest {\n"
    "                    number\n"
    + indented<20, repositoryName>() +
    "                  }\n"
    "                }\n"
    "                fieldValues(first: 20) {\n"
    "                  nodes {\n"
    + indented<20, numberFieldValue>() +
    "                  }\n"
    "                }\n"
    "              }\n"
    "            }\n"
    "          }\n"
    "        }\n"
    "      }\n"
    "    ";

// clang-format on

}  // namespace

const std::string_view userProjects = userProjectsText.view();
const std::string_view orgProjects = orgProjectsText.view();
const std::string_view projectIterations = projectIterationsText.view();
const std::string_view iterationItems = iterationItemsText.view();
const std::string_view projectItemsWithPoints = projectItemsWithPointsText.view();

}  // namespace kestrune::githubQueries
