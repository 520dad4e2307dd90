#pragma once
// A stand-in for GitHub on loopback for the sync benchmarks: a minimal HTTP/1.1 server that answers
// every request on a kept-alive connection with the body registered for its path, a fixed delay
// after it arrived, and builders of answers shaped like GitHub's (a repository record, full first
// pages of commits, branches, pull requests and contributors).
//
// The server runs on threads of its own (one per connection) with blocking sockets and a fine
// timer slack, so its answers leave on time and its own work never stands in the client's way: what
// a client spends over the delay is the client's.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrune::bench {

using Json = nlohmann::ordered_json;

// Listens from the end of construction until destruction and owns its sockets and threads. The
// callback may be called from several connection threads at once and takes no lock here, so it has
// to cope with that itself. A request is taken to end at the blank line after its headers, so
// clients must send requests without a body; method and headers are not looked at.
class LoopbackServer {
public:
    // The body for a request path (without its query), or null for a 404.
    using Bodies = std::function<const QByteArray*(const QByteArray& path)>;

    // The callback is moved in and never replaced, and the delay is the same for each path, 404
    // answers included. When the constructor returns, the port is known and connections are
    // already accepted, so a client can be pointed at baseUrl() at once.
    LoopbackServer(Bodies bodies, std::chrono::milliseconds delay) : bodies_(std::move(bodies)), delay_(delay)
    {
        // Close-on-exec keeps a child process from inheriting the socket and holding the port
        // open.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed structure leaves the port at 0, which asks the kernel for any free port, so
        // several benchmarks can run at the same time without clashing.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The checks run in order and stop at the first failure, so bind and listen are not tried
        // on an invalid descriptor.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 16) != 0)
            throw std::runtime_error("the benchmark server cannot listen");
        // getsockname reads the room available from the length and writes the used size back. It
        // overwrites the address with the bound one, which is how the port the kernel picked
        // becomes known.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        // The port comes in network byte order and is turned into the host's.
        port_ = ntohs(address.sin_port);
        // Started last, because the loop uses the listener as soon as the thread runs.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    // Stops in two stages: first the acceptor, so that no connection can be added any more, then
    // the connections. Each descriptor is closed only after the thread using it has been joined,
    // since a closed number could be given to another file while a blocked call still refers to
    // it.
    ~LoopbackServer()
    {
        // Set before the shutdown, so an acceptor that is busy with a new connection leaves at its
        // next loop check, while one blocked in accept is woken by the shutdown and leaves on the
        // error.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        // From here on the two lists no longer grow, so the loops below reach every connection.
        acceptor_.join();
        ::close(listener_);
        // Holding the lock while joining cannot deadlock, because serve() does not take it.
        std::lock_guard lock(mutex_);
        // The shutdown makes a blocked recv return 0, which ends serve(). A thread sleeping out
        // its delay finishes that sleep first, so destruction can take about one delay.
        for (int socket : sockets_)
            ::shutdown(socket, SHUT_RDWR);
        for (std::thread& connection : connections_)
            connection.join();
        // serve() does not close its socket when a client leaves. The descriptor stays open until
        // here, so the shutdown above cannot hit a number that was reused in the meantime.
        for (int socket : sockets_)
            ::close(socket);
    }

    // The threads hold this object's address, so it must neither be copied nor, as follows from
    // these deletions, moved.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    quint16 port() const { return port_; }
    // Has no trailing slash, so that a path starting with one can be appended directly.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    // Counts the answers handed completely to the socket, 404s included. It may be read while the
    // connections are still being served.
    int answered() const { return answered_.load(); }

private:
    // Runs on the acceptor thread. A failed accept ends the loop for good, which is also how the
    // destructor stops it.
    void acceptLoop()
    {
        while (!stopping_) {
            // Blocks until a client connects; the client's address is not needed.
            const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0)
                return;
            // Head and body go out in two sends. Without this option the kernel could hold back
            // the second small piece until the client acknowledges the first, and that wait would
            // be measured as the client's time.
            const int on = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // Guards both lists, which the destructor walks from another thread.
            std::lock_guard lock(mutex_);
            sockets_.push_back(socket);
            connections_.emplace_back([this, socket] { serve(socket); });
        }
    }

    // Serves one connection until the client closes it, a send fails or the destructor shuts it
    // down. Timer slack belongs to a thread, so it is lowered here in each connection's thread, to
    // one nanosecond.
    void serve(int socket)
    {
        ::prctl(PR_SET_TIMERSLACK, 1UL);
        const QByteArray notFound("{\"message\":\"Not Found\"}");
        // Keeps the bytes that do not yet make a whole request, since one read may end in the
        // middle of a header.
        std::string buffer;
        char chunk[16384];
        for (;;) {
            // Zero means the peer has closed or the socket was shut down, and a negative value is
            // an error; both end the connection.
            const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            // Taken before any parsing, so the time spent finding the body is part of the delay
            // and not added to it. For a request split over several reads the clock starts at the
            // last piece.
            const auto arrived = std::chrono::steady_clock::now();
            buffer.append(chunk, size_t(got));
            // One read can hold several requests. They are answered in order and share one arrival
            // time, so with a 5 ms delay two requests read together both become due 5 ms after
            // that read, not 5 and 10.
            for (size_t end = buffer.find("\r\n\r\n"); end != std::string::npos; end = buffer.find("\r\n\r\n")) {
                const QByteArray head = QByteArray::fromStdString(buffer.substr(0, end));
                // The four bytes of the blank line go too, so the buffer starts at the next
                // request.
                buffer.erase(0, end + 4);
                // The second word of the first line is the target: "GET
                // /repos/acme/repo-1/commits?page=2 HTTP/1.1" gives
                // "/repos/acme/repo-1/commits?page=2". value(1) gives an empty target when the
                // line has no second word, where plain indexing would be out of range.
                const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
                // Cuts the query off, which leaves "/repos/acme/repo-1/commits" in the example
                // above; a target without a question mark is kept whole.
                const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
                const QByteArray* found = bodies_(path);
                // Both sides are const objects, so this binds a reference and copies no body,
                // however large. The object found has to live until the send below is done.
                const QByteArray& body = found ? *found : notFound;
                // The length must match the body exactly: on a connection that stays open it is
                // what tells the client where this answer ends.
                const QByteArray answer =
                    "HTTP/1.1 " + QByteArray(found ? "200 OK" : "404 Not Found")
                    + "\r\nContent-Type: application/json; charset=utf-8\r\nConnection: keep-alive\r\n"
                      "Content-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n";
                // Waits for a point in time rather than a duration, so the work since the arrival
                // is absorbed. If that point has already passed, the answer leaves at once.
                if (delay_.count() > 0)
                    std::this_thread::sleep_until(arrived + delay_);
                if (!sendAll(socket, answer) || !sendAll(socket, body))
                    return;
                // Counted only after both sends, so an answer cut off by a lost connection is left
                // out.
                ++answered_;
            }
        }
    }

    // Sends all the bytes or returns false. A send may take only part of them: if 60,000 of
    // 100,000 bytes are taken, the next round starts at offset 60,000. Empty input succeeds
    // without a call. MSG_NOSIGNAL turns a write to a closed connection into an error return,
    // where the default signal would end the process.
    static bool sendAll(int socket, const QByteArray& bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // Called without a lock from the connection threads.
    const Bodies bodies_;
    const std::chrono::milliseconds delay_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> answered_ = 0;
    // Guards sockets_ and connections_ only; the flag and the counter are atomic, and the other
    // values are set before the threads that read them start.
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// Writes compact JSON without line breaks. dump() throws when a string is not valid UTF-8.
inline QByteArray jsonBytes(const Json& body)
{
    return QByteArray::fromStdString(body.dump());
}

inline std::string isoDaysAgo(int daysAgo)
{
    // The factor is widened before multiplying, as 86,400 seconds times more than 24,855 days
    // would overflow a 32-bit int. Using UTC makes the text end in "Z", free of the machine's time
    // zone.
    const QDateTime t = QDateTime::currentDateTimeUtc().addSecs(-qint64(daysAgo) * 86'400);
    return t.toString(Qt::ISODate).toStdString();
}

// ---- answers shaped like GitHub's, with every address member GitHub sends

inline Json githubUser(int id)
{
    // Login and addresses derive from the id alone, so the same id gives the same user wherever it
    // is nested; id 3 is "dev3".
    const std::string login = "dev" + std::to_string(id);
    const std::string api = "https://api.github.com/users/" + login;
    return Json{{"login", login},
                {"id", id},
                {"node_id", "MDQ6VXNlcjE="},
                {"avatar_url", "https://avatars.githubusercontent.com/u/" + std::to_string(id) + "?v=4"},
                {"gravatar_id", ""},
                {"url", api},
                {"html_url", "https://github.com/" + login},
                {"followers_url", api + "/followers"},
                {"following_url", api + "/following{/other_user}"},
                {"gists_url", api + "/gists{/gist_id}"},
                {"starred_url", api + "/starred{/owner}{/repo}"},
                {"subscriptions_url", api + "/subscriptions"},
                {"organizations_url", api + "/orgs"},
                {"repos_url", api + "/repos"},
                {"events_url", api + "/events{/privacy}"},
                {"received_events_url", api + "/received_events"},
                {"type", "User"},
                {"site_admin", false}};
}

// A repository record as GET /repos/{owner}/{repo} gives it (about 6.5 KB).
inline Json githubRepository(const std::string& owner, const std::string& name, qint64 id)
{
    const std::string full = owner + "/" + name;
    const std::string api = "https://api.github.com/repos/" + full;
    Json repo{{"id", id},
              {"node_id", "R_kgDOAbCdEf"},
              {"name", name},
              {"full_name", full},
              {"owner", githubUser(1)},
              {"private", false},
              {"html_url", "https://github.com/" + full},
              {"description", "A service of the benchmark's organisation, with a description of usual length"},
              {"fork", false},
              {"url", api}};
    // Pairs of a member and what follows the repository's API address. The braces are literal
    // text, placeholders of URI templates, and are sent as they stand.
    const char* const templated[][2] = {{"archive_url", "/{archive_format}{/ref}"},
                                        {"assignees_url", "/assignees{/user}"},
                                        {"blobs_url", "/git/blobs{/sha}"},
                                        {"branches_url", "/branches{/branch}"},
                                        {"collaborators_url", "/collaborators{/collaborator}"},
                                        {"comments_url", "/comments{/number}"},
                                        {"commits_url", "/commits{/sha}"},
                                        {"compare_url", "/compare/{base}...{head}"},
                                        {"contents_url", "/contents/{+path}"},
                                        {"contributors_url", "/contributors"},
                                        {"deployments_url", "/deployments"},
                                        {"downloads_url", "/downloads"},
                                        {"events_url", "/events"},
                                        {"forks_url", "/forks"},
                                        {"git_commits_url", "/git/commits{/sha}"},
                                        {"git_refs_url", "/git/refs{/sha}"},
                                        {"git_tags_url", "/git/tags{/sha}"},
                                        {"issue_comment_url", "/issues/comments{/number}"},
                                        {"issue_events_url", "/issues/events{/number}"},
                                        {"issues_url", "/issues{/number}"},
                                        {"keys_url", "/keys{/key_id}"},
                                        {"labels_url", "/labels{/name}"},
                                        {"languages_url", "/languages"},
                                        {"merges_url", "/merges"},
                                        {"milestones_url", "/milestones{/number}"},
                                        {"notifications_url", "/notifications{?since,all,participating}"},
                                        {"pulls_url", "/pulls{/number}"},
                                        {"releases_url", "/releases{/id}"},
                                        {"stargazers_url", "/stargazers"},
                                        {"statuses_url", "/statuses/{sha}"},
                                        {"subscribers_url", "/subscribers"},
                                        {"subscription_url", "/subscription"},
                                        {"tags_url", "/tags"},
                                        {"teams_url", "/teams"},
                                        {"trees_url", "/git/trees{/sha}"},
                                        {"hooks_url", "/hooks"}};
    // Each key is new, so the ordered object appends it and the members keep the table's order.
    // For "tags_url" the value is the API address plus "/tags".
    for (const auto& [key, suffix] : templated)
        repo[key] = api + suffix;
    repo["git_url"] = "git:github.com/" + full + ".git";
    repo["ssh_url"] = "git@github.com:" + full + ".git";
    repo["clone_url"] = "https://github.com/" + full + ".git";
    repo["mirror_url"] = nullptr;
    repo["svn_url"] = "https://svn.github.com/" + full;
    repo["homepage"] = "https://github.com";
    for (const char* key : {"forks_count", "forks", "stargazers_count", "watchers_count", "watchers",
                            "open_issues_count", "open_issues", "subscribers_count", "network_count"})
        repo[key] = 42;
    repo["size"] = 108;
    repo["default_branch"] = "main";
    repo["is_template"] = false;
    repo["topics"] = {"octocat", "atom", "electron", "api"};
    for (const char* key : {"has_issues", "has_projects", "has_wiki", "has_downloads", "allow_rebase_merge",
                            "allow_squash_merge", "allow_merge_commit", "allow_forking"})
        repo[key] = true;
    for (const char* key :
         {"has_pages", "has_discussions", "archived", "disabled", "allow_auto_merge", "delete_branch_on_merge"})
        repo[key] = false;
    repo["visibility"] = "public";
    repo["pushed_at"] = isoDaysAgo(1);
    repo["created_at"] = isoDaysAgo(900);
    repo["updated_at"] = isoDaysAgo(1);
    repo["permissions"] = {{"admin", false}, {"push", false}, {"pull", true}};
    repo["temp_clone_token"] = "ABTLWHOULUVAXGTRYU7OC2876QJ2O";
    repo["license"] = {{"key", "mit"},
                       {"name", "MIT License"},
                       {"spdx_id", "MIT"},
                       {"url", "https://api.github.com/licenses/mit"},
                       {"node_id", "MDc6TGljZW5zZW1pdA=="}};
    // An organization has the shape of a user here, so a user record is copied and only its type
    // changed.
    Json organization = githubUser(2);
    organization["type"] = "Organization";
    repo["organization"] = organization;
    return repo;
}

// Commit hashes are unique to their repository (`repository`) as real ones are: the commits
// table is keyed by the hash alone.
inline std::string commitSha(int i, int repository = 0)
{
    // Eight hex digits for the repository, 32 decimal digits for the index and the terminator make
    // 41. commitSha(3, 1) is "00000001" followed by 31 zeros and a 3, which is 40 characters, the
    // length of a real SHA-1.
    char sha[41];
    std::snprintf(sha, sizeof sha, "%08x%032d", unsigned(repository), i);
    return sha;
}

inline Json commitsPage(const std::string& full, int count = 100, int repository = 0)
{
    const std::string api = "https://api.github.com/repos/" + full;
    // Made an array explicitly, so a count of 0 gives "[]" and not "null".
    Json commits = Json::array();
    // Newest first, one commit a day: commit i is dated i days ago and names commit i + 1 as its
    // parent. The last of 100 therefore points to a hash that is not on the page, as if the
    // history went on. Seven authors take turns, and the name "Dev 3" goes with the login "dev3".
    for (int i = 0; i < count; ++i) {
        const std::string sha = commitSha(i, repository);
        commits.push_back(
            Json{{"url", api + "/commits/" + sha},
                 {"sha", sha},
                 {"node_id", "MDY6Q29tbWl0NmRjYjA5YjViNTc4NzVmMzM0ZjYxYWViZWQ2OTVlMmU0MTkzZGI1ZQ=="},
                 {"html_url", "https://github.com/" + full + "/commit/" + sha},
                 {"comments_url", api + "/commits/" + sha + "/comments"},
                 {"commit",
                  {{"url", api + "/git/commits/" + sha},
                   {"author",
                    {{"name", "Dev " + std::to_string(i % 7)}, {"email", "dev@example.com"}, {"date", isoDaysAgo(i)}}},
                   {"committer", {{"name", "GitHub"}, {"email", "noreply@github.com"}, {"date", isoDaysAgo(i)}}},
                   {"message", "Change number " + std::to_string(i) + "\n\nWith a longer explanation of the change."},
                   {"tree", {{"url", api + "/tree/" + sha}, {"sha", sha}}},
                   {"comment_count", 0},
                   {"verification",
                    {{"verified", false}, {"reason", "unsigned"}, {"signature", nullptr}, {"payload", nullptr}}}}},
                 {"author", githubUser(i % 7)},
                 {"committer", githubUser(99)},
                 {"parents", Json::array({Json{{"url", api + "/commits/" + commitSha(i + 1, repository)},
                                               {"sha", commitSha(i + 1, repository)}}})}});
    }
    return commits;
}

// The first branch is "main" and the only protected one; the others are "branch-1" and so on.
// Their hashes use the default repository number 0, the same as in a commitsPage built with its
// default.
inline Json branchesPage(const std::string& full, int count = 100)
{
    Json branches = Json::array();
    for (int i = 0; i < count; ++i)
        branches.push_back(Json{
            {"name", i == 0 ? std::string("main") : "branch-" + std::to_string(i)},
            {"commit",
             {{"sha", commitSha(i)}, {"url", "https://api.github.com/repos/" + full + "/commits/" + commitSha(i)}}},
            {"protected", i == 0},
            {"protection",
             {{"required_status_checks", {{"enforcement_level", "non_admins"}, {"contexts", {"ci-test", "linter"}}}}}},
            {"protection_url", "https://api.github.com/repos/" + full + "/branches/"
                                   + (i == 0 ? std::string("main") : "branch-" + std::to_string(i)) + "/protection"}});
    return branches;
}

inline Json pullRequestsPage(const std::string& owner, const std::string& name, int count = 30)
{
    const std::string full = owner + "/" + name;
    const std::string api = "https://api.github.com/repos/" + full;
    Json pulls = Json::array();
    for (int i = 0; i < count; ++i) {
        // Numbers start at 1 while the index starts at 0, so the first pull request has number 1,
        // id 5000 and the title "Pull request 0".
        const std::string number = std::to_string(i + 1);
        // Builds one end of the pull request. Each end carries a complete repository record, so a
        // page of 30 holds 60 of them, which makes up much of its size.
        const auto side = [&](const std::string& ref, int commit) {
            return Json{{"label", owner + ":" + ref},
                        {"ref", ref},
                        {"sha", commitSha(commit)},
                        {"user", githubUser(1)},
                        {"repo", githubRepository(owner, name, 1296269)}};
        };
        // The update is dated half as many days back as the creation, rounded down, so it is not
        // the earlier of the two: for i = 9 they are 4 and 9 days ago.
        pulls.push_back(Json{{"url", api + "/pulls/" + number},
                             {"id", 5000 + i},
                             {"node_id", "MDExOlB1bGxSZXF1ZXN0MQ=="},
                             {"html_url", "https://github.com/" + full + "/pull/" + number},
                             {"diff_url", "https://github.com/" + full + "/pull/" + number + ".diff"},
                             {"patch_url", "https://github.com/" + full + "/pull/" + number + ".patch"},
                             {"issue_url", api + "/issues/" + number},
                             {"commits_url", api + "/pulls/" + number + "/commits"},
                             {"review_comments_url", api + "/pulls/" + number + "/comments"},
                             {"review_comment_url", api + "/pulls/comments{/number}"},
                             {"comments_url", api + "/issues/" + number + "/comments"},
                             {"statuses_url", api + "/statuses/" + commitSha(i)},
                             {"number", i + 1},
                             {"state", "open"},
                             {"locked", false},
                             {"title", "Pull request " + std::to_string(i)},
                             {"user", githubUser(i % 5)},
                             {"body", "Describes the change at some length, as a pull request's description does."},
                             {"labels", Json::array({Json{{"id", 208045946},
                                                          {"name", "enhancement"},
                                                          {"color", "a2eeef"},
                                                          {"default", true},
                                                          {"description", "New feature or request"}}})},
                             {"milestone", nullptr},
                             {"active_lock_reason", nullptr},
                             {"created_at", isoDaysAgo(i)},
                             {"updated_at", isoDaysAgo(i / 2)},
                             {"closed_at", nullptr},
                             {"merged_at", nullptr},
                             {"merge_commit_sha", commitSha(i)},
                             {"assignee", githubUser(3)},
                             {"assignees", Json::array({githubUser(3)})},
                             {"requested_reviewers", Json::array({githubUser(4)})},
                             {"requested_teams", Json::array()},
                             {"head", side("branch-" + number, i)},
                             {"base", side("main", 0)},
                             {"author_association", "MEMBER"},
                             {"auto_merge", nullptr},
                             {"draft", false}});
    }
    return pulls;
}

inline Json contributorsPage(int count = 100)
{
    Json contributors = Json::array();
    for (int i = 0; i < count; ++i) {
        Json c = githubUser(i);
        // Falls by 10 per contributor, from 1000 to 10 for the default 100. The next one would
        // have 0 and those after it negative numbers, so a larger count needs another formula.
        c["contributions"] = 1000 - i * 10;
        contributors.push_back(c);
    }
    return contributors;
}

}  // namespace kestrune::bench
