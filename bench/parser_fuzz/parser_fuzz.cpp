// Fuzz driver of the milestone issue parser: random and mutated bodies, with the parser's
// invariants checked on every one (see README.md). A plain mutation loop by default; with
// KESTRUNE_LIBFUZZER the same checks behind libFuzzer's entry point.
#include "features/planning/data/planning_parser.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

// The input being parsed, written out when a check or a signal stops the run.
std::string currentInput;

// Uses bare open and write, without stdio or allocation, because it also runs inside a signal
// handler, where the heap may be broken. The file lands in the working directory and replaces an
// earlier one.
void saveCurrentInput()
{
    const int fd = ::open("parser_fuzz-crash.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const char* data = currentInput.data();
    std::size_t left = currentInput.size();
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped. An
        // error ends it, and what was written so far is kept.
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

void onSignal(int signal)
{
    saveCurrentInput();
    // The default action has to be back before the signal is raised again, or this handler would
    // be entered once more. The process then dies of the original signal, which its parent can
    // see.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Saves the input itself because under libFuzzer main's handlers aren't installed. In the
// standalone program abort() also reaches onSignal, which writes the same bytes a second time.
[[noreturn]] void fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "parser_fuzz: check failed: %s %s\n", what, detail.toUtf8().constData());
    saveCurrentInput();
    std::abort();
}

void check(bool condition, const char* what, const QString& detail = QString())
{
    if (!condition)
        fail(what, detail);
}

// The first byte picks the text form: UTF-8 (invalid sequences replaced) or raw UTF-16 code units,
// so that lone surrogates reach the parser too.
QString decode(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no text form to choose, and the empty body is a valid case of
    // its own.
    if (size == 0)
        return {};
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    // Three of four byte values choose UTF-8. A first byte 'D' (68, remainder 0) is read as UTF-8
    // and '#' (35, remainder 3) as UTF-16; in both cases that byte is used up and isn't part of
    // the text.
    if (mode % 4 != 3)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString text;
    text.reserve(static_cast<qsizetype>(size / 2));
    // Two bytes make one code unit, low byte first: 00 D8 becomes the lone surrogate U+D800. An
    // odd byte at the end is dropped.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8))));
    return text;
}

// The end is matched with \z because $ would also accept a newline after the name, and the class
// is spelled out so that only ASCII letters and digits pass.
bool isAsciiName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral(R"(^[A-Za-z0-9_.-]+\z)"));
    return name.match(text).hasMatch();
}

// Narrower than isAsciiName by the dot: "a.b" passes there but not here, so the round trip leaves
// such an owner out.
bool isLogin(const QString& text)
{
    static const QRegularExpression login(QStringLiteral(R"(^[A-Za-z0-9_-]+\z)"));
    return login.match(text).hasMatch();
}

// Compares the warnings as well as the fields, so a different line ending may not add, drop or
// alter a warning either.
bool sameResult(const ParsedMilestone& a, const ParsedMilestone& b)
{
    return a.title() == b.title() && a.description() == b.description() && a.startDate() == b.startDate()
           && a.commitDate() == b.commitDate() && a.targetDate() == b.targetDate() && a.owner() == b.owner()
           && a.mustReferences() == b.mustReferences() && a.stretchReferences() == b.stretchReferences()
           && a.warnings() == b.warnings() && a.pbFeatureId() == b.pbFeatureId() && a.pbParentId() == b.pbParentId();
}

// The date lines are written as yyyy-MM-dd, which has room for the years 1 to 9999. A date outside
// them is left out of the body, and the round trip then expects no date.
std::optional<QDate> writable(const std::optional<QDate>& date)
{
    if (date && date->year() >= 1 && date->year() <= 9999)
        return date;
    return std::nullopt;
}

// Acme's api issue 12 with 3 points becomes "- acme/api#12 (3pts)". An empty list gives the
// placeholder comment, which must be read back as no reference.
QString issueLines(const QList<ParsedIssueReference>& references, const QString& placeholder)
{
    if (references.isEmpty())
        return placeholder + u'\n';
    QString lines;
    for (const ParsedIssueReference& r : references) {
        lines += QStringLiteral("- ") + r.owner() + u'/' + r.repo() + u'#' + QString::number(r.issueNumber());
        // Zero points are written like no points at all, so reading the line back can't tell them
        // apart; withoutZeroPoints makes the same change to the expected list.
        if (r.storyPoints() && *r.storyPoints() >= 1)
            lines += QStringLiteral(" (") + QString::number(*r.storyPoints()) + QStringLiteral("pts)");
        lines += u'\n';
    }
    return lines;
}

// The references as they should look after issueLines and a second parse: a story point value
// below 1 becomes none, and order and count stay the same.
QList<ParsedIssueReference> withoutZeroPoints(const QList<ParsedIssueReference>& references)
{
    QList<ParsedIssueReference> out;
    for (const ParsedIssueReference& r : references) {
        if (r.storyPoints() && *r.storyPoints() < 1)
            out.append(r.copyWith({.storyPoints = std::nullopt}));
        else
            out.append(r);
    }
    return out;
}

// The parsed fields written back the way the milestone dialogs write a body, then read again.
void checkDialogRoundTrip(const PlanningParser& parser, const ParsedMilestone& parsed)
{
    // Fields that the body can't carry are dropped here, before writing, and the checks below
    // compare against these reduced values instead of the parsed ones.
    const std::optional<QDate> start = writable(parsed.startDate());
    const std::optional<QDate> commit = writable(parsed.commitDate());
    const std::optional<QDate> target = writable(parsed.targetDate());
    const std::optional<QString> owner =
        parsed.owner() && isLogin(*parsed.owner()) ? parsed.owner() : std::optional<QString>();
    QString body;
    if (parsed.description())
        body += QStringLiteral("Description: ") + *parsed.description() + u'\n';
    const auto dateLine = [&body](const char* prefix, const std::optional<QDate>& date) {
        if (date)
            body += QString::fromLatin1(prefix) + date->toString(QStringLiteral("yyyy-MM-dd")) + u'\n';
    };
    dateLine("Start: ", start);
    dateLine("Commit: ", commit);
    dateLine("Target: ", target);
    if (owner)
        body += QStringLiteral("Owner: @") + *owner + u'\n';
    // Both section headings are written even when their lists are empty, so the reader also meets
    // sections that hold only a comment.
    body += QStringLiteral("\n## Must\n")
            + issueLines(parsed.mustReferences(),
                         QStringLiteral("<!-- Add must-have issues here in format: owner/repo#123 -->"));
    body += QStringLiteral("\n## Stretch\n")
            + issueLines(parsed.stretchReferences(),
                         QStringLiteral("<!-- Add stretch goal issues here in format: owner/repo#123 -->"));

    // The parser must read its own fields back unchanged. A description that ran into the next
    // line, or a date that shifted, would show here, and the failing check prints the rebuilt
    // body.
    const ParsedMilestone back = parser.parseMilestone(parsed.title(), body);
    check(back.description() == parsed.description(), "round trip: description", body);
    check(back.startDate() == start && back.commitDate() == commit && back.targetDate() == target, "round trip: dates",
          body);
    check(back.owner() == owner, "round trip: owner", body);
    check(back.mustReferences() == withoutZeroPoints(parsed.mustReferences()), "round trip: Must", body);
    check(back.stretchReferences() == withoutZeroPoints(parsed.stretchReferences()), "round trip: Stretch", body);
    // The rebuilt body holds only well-formed lines, so the one warning allowed is the one for an
    // empty Must section. Another would mean that the parser complains about text in its own
    // format.
    const qsizetype expectedWarnings = back.mustReferences().isEmpty() ? 1 : 0;
    check(back.warnings().size() == expectedWarnings, "round trip: warnings", body);
    // The dialogs write no markers; only a description can carry marker text back in.
    if (!parsed.description() || !parsed.description()->contains(QStringLiteral("<!--")))
        check(!back.pbFeatureId() && !back.pbParentId(), "round trip: markers", body);
}

// Each input is parsed three times: as it is, with CRLF line ends, and as the body rebuilt from
// the result. The parser is shared by all runs, so a result that depended on earlier inputs could
// also fail here.
void runOne(const std::uint8_t* data, std::size_t size)
{
    static const PlanningParser parser;
    const QString body = decode(data, size);
    const ParsedMilestone parsed = parser.parseMilestone(QStringLiteral("Title"), body);

    // A trailing newline counts as starting one more line: "a\nb\n" has three. Line numbers in
    // warnings start at 1 and may reach this count.
    const qint64 lines = body.count(u'\n') + 1;
    const QList<ParseWarning>& warnings = parsed.warnings();
    for (qsizetype i = 0; i < warnings.size(); ++i) {
        const ParseWarning& w = warnings[i];
        const bool mustWarning = w.message() == QStringLiteral("No issues in Must section");
        if (mustWarning) {
            // This warning concerns the section as a whole, so it has no line or context and comes
            // after those that point to a line. Being last also means that it can't appear twice.
            check(i == warnings.size() - 1 && parsed.mustReferences().isEmpty(), "Must warning placement");
            check(!w.lineNumber() && !w.context(), "Must warning fields");
        } else {
            check(w.lineNumber() && *w.lineNumber() >= 1 && *w.lineNumber() <= lines, "line number in range");
        }
    }
    // The converse of the check in the loop: an empty Must list has to be reported, so the warning
    // is there exactly when the list is empty.
    check(!parsed.mustReferences().isEmpty()
              || (!warnings.isEmpty() && warnings.back().message() == QStringLiteral("No issues in Must section")),
          "Must warning present");
    for (const QList<ParsedIssueReference>* list : {&parsed.mustReferences(), &parsed.stretchReferences()}) {
        for (const ParsedIssueReference& r : *list) {
            check(isAsciiName(r.owner()) && isAsciiName(r.repo()), "ASCII owner and name", r.owner() + u'/' + r.repo());
            // A number too large for its type could wrap to a negative one; the long digit runs in
            // the seeds, the dictionary and the mutator aim at this.
            check(r.issueNumber() >= 0 && (!r.storyPoints() || *r.storyPoints() >= 0), "non-negative numbers");
        }
    }

    QString crlf = body;
    // Every newline gets a carriage return, including those that have one already, so "\r\n" turns
    // into "\r\r\n" and must still read the same.
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    check(sameResult(parsed, parser.parseMilestone(QStringLiteral("Title"), crlf)), "CRLF reads like LF");

    checkDialogRoundTrip(parser, parsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The copy has to be made before parsing starts, since the signal handler and fail() know the
    // input only through it.
    currentInput.assign(reinterpret_cast<const char*>(data), size);
    runOne(data, size);
    return 0;
}

#ifndef KESTRUNE_LIBFUZZER

namespace {

// Starting bodies: empty, well formed, with a faulty date and owner, with CRLF and oversized
// numbers, and with non-ASCII text. They also serve as material to splice into other inputs.
const std::vector<std::string>& seeds()
{
    static const std::vector<std::string> s = {
        "",
        "Commit: 2026-03-05\nTarget: 2026-03-20\nOwner: @alice\n\n## Must\n- acme/api#12 (3pts)\n- acme/web#7\n\n"
        "## Stretch\n- acme/api#30 (1pts)\n",
        "Description: Ship it\nStart: 2026-02-02\nCommit: 2024-02-30\nOwner: bob smith\n\n## Must\n"
        "<!-- Add must-have issues here in format: owner/repo#123 -->\n\n## Stretch\n* repo#4 (5 points)\n"
        "<!-- kestrune:pb_feature_id:f-1 -->\n<!--kestrune:pb_parent_id:p-->\n",
        "## must have\r\n- [ ] a/b#1\r\n- a/b#99999999999999999999\r\n-c/d#2(2PT)\r\n## Stretch goals\r\n- x/y#3\r\n",
        "\xef\xbb\xbf## Must\n\t- \xe2\x84\xaa/b#1 (2 pt\xc5\xbf)\n\xc2\xa0- a/b#\xd9\xa1\nOwner: @a.b\nCommit: "
        "2024-13-00\n",
    };
    return s;
}

// Fragments the parser gives meaning to, or that lie at an edge, such as the integers on both
// sides of the signed 64-bit limit. Random bytes alone would seldom form them. The NUL entry needs
// its explicit length, or it would be an empty string.
const std::vector<std::string>& dictionary()
{
    static const std::vector<std::string> d = {
        "## ",
        "## Must",
        "## Must Have",
        "## Stretch",
        "### ",
        "\n",
        "\r\n",
        "\r",
        " ",
        "\t",
        "- ",
        "* ",
        "-",
        "*",
        "/",
        "#",
        "(",
        ")",
        "pts",
        "pt",
        "points",
        "PTS",
        "@",
        "Owner: ",
        "Owner: @",
        "Description: ",
        "Start: ",
        "Commit: ",
        "Target: ",
        "2024-02-30",
        "0000-00-00",
        "9999-99-99",
        "2024-1-1",
        "1",
        "42",
        "9223372036854775807",
        "9223372036854775808",
        "99999999999999999999",
        "<!--",
        "-->",
        " -->",
        "kestrune:pb_feature_id:",
        "kestrune:pb_parent_id:",
        "<!-- kestrune:pb_feature_id:",
        "acme/api#1",
        "\xc2\xa0",
        "\xe2\x80\xa8",
        "\xe2\x84\xaa",
        "\xc5\xbf",
        "\xd9\xa1",
        "\xef\xbc\x91",
        "\xed\xa0\x80",
        "\xf0\x9f\x98\x80",
        std::string("\0", 1),
    };
    return d;
}

struct Mutator {
    std::mt19937_64 random;

    // Returns 0 for an empty range, where the modulo would divide by zero. Otherwise the result
    // lies in 0 to n - 1.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); }

    void mutate(std::string& input)
    {
        // One to eight changes are stacked on an input, so a single round can both build a
        // structure and damage it.
        const std::size_t steps = 1 + below(8);
        for (std::size_t i = 0; i < steps; ++i) {
            // The position may equal the size, so insertions can also append. It is drawn anew in
            // each step because the length changes.
            const std::size_t at = below(input.size() + 1);
            switch (below(8)) {
            case 0:  // a dictionary token
            case 1: input.insert(at, dictionary()[below(dictionary().size())]); break;
            case 2:  // a random byte
                input.insert(at, 1, static_cast<char>(random()));
                break;
            case 3:  // a changed byte
                if (!input.empty())
                    input[below(input.size())] = static_cast<char>(random());
                break;
            case 4:  // a deleted range
                // At the very end this erases nothing, and a range that runs past the end is cut
                // short.
                if (!input.empty())
                    input.erase(at, 1 + below(16));
                break;
            case 5:  // a copied range
                if (!input.empty()) {
                    const std::size_t from = below(input.size());
                    // substr makes a copy first, so inserting the string into itself doesn't read
                    // from storage that is being moved.
                    input.insert(at, input.substr(from, 1 + below(64)));
                }
                break;
            case 6:  // a splice with a seed
                input.insert(at, seeds()[below(seeds().size())]);
                break;
            case 7:  // a run of digits
                // One digit repeated 1 to 24 times, such as "777"; from 20 digits on, a run of
                // nines no longer fits into 64 bits.
                input.insert(at, std::string(1 + below(24), static_cast<char>('0' + below(10))));
                break;
            }
        }
        // Now and then a large body, up to GitHub's 65536 characters and a little beyond.
        if (below(512) == 0 && !input.empty()) {
            // The chunk is a copy because the input grows while it is appended. An empty chunk
            // would never reach the limit, hence the test for emptiness above.
            const std::string chunk = input;
            while (input.size() < 60000)
                input += chunk;
        }
        // Repeating can overshoot: a chunk of 59,000 bytes doubles to 118,000 and is cut to
        // 70,000. The cut may split a UTF-8 sequence, which decode() accepts.
        if (input.size() > 70000)
            input.resize(70000);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 60;
    std::uint64_t seed = 1;
    // Options are read as pairs of name and value. Unknown names are skipped together with their
    // value, and a name at the end without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    // Installed before any input is parsed, so that a crash in a replay or in the loop leaves its
    // input behind.
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, onSignal);
    // --input FILE: that one input, timed (to replay a saved crash or try a worst case).
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--input") != 0)
            continue;
        std::FILE* file = std::fopen(argv[i + 1], "rb");
        if (!file) {
            std::fprintf(stderr, "parser_fuzz: cannot open %s\n", argv[i + 1]);
            return 2;
        }
        std::string input;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            input.append(buffer, n);
        std::fclose(file);
        const auto started = std::chrono::steady_clock::now();
        // A failed check ends the process inside this call, so the line below, with its "0
        // findings", is printed only for an input that passed.
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        std::printf("parser_fuzz: %s, %zu bytes, %.2f ms, 0 findings\n", argv[i + 1], input.size(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        return 0;
    }

    // The seed fixes the sequence of inputs, since the random numbers don't depend on time. How
    // far the sequence gets does, because the loop ends by the clock.
    Mutator mutator{std::mt19937_64(seed)};
    std::vector<std::string> corpus = seeds();
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t executions = 0;
    std::size_t largest = 0;
    double slowestMs = 0;
    std::size_t slowestSize = 0;
    while (Clock::now() < end) {
        // A copy, so that mutating doesn't alter the pool's own entry.
        std::string input = corpus[mutator.below(corpus.size())];
        mutator.mutate(input);
        const auto started = Clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        ++executions;
        largest = std::max(largest, input.size());
        // The size is stored together with the time, so the report shows whether the slowest input
        // was also a large one.
        if (ms > slowestMs) {
            slowestMs = ms;
            slowestSize = input.size();
        }
        // Keep some inputs to mutate further, so structure builds up; the pool stays bounded.
        if (mutator.below(16) == 0 && input.size() < 8192) {
            if (corpus.size() < 4096)
                corpus.push_back(std::move(input));
            else
                corpus[seeds().size() + mutator.below(corpus.size() - seeds().size())] = std::move(input);
        }
    }
    // Reached only when no check failed and no signal came, as both end the process earlier.
    std::printf("parser_fuzz: seed %llu, %.0f s, %llu executions, largest input %zu bytes, slowest %.2f ms "
                "(%zu bytes), 0 findings\n",
                static_cast<unsigned long long>(seed), seconds, static_cast<unsigned long long>(executions), largest,
                slowestMs, slowestSize);
    return 0;
}

#endif
