/*
 * Runs the HTTP client against two ends: a canned transport whose answers and delays are set by
 * address, and libcurl talking to a small server on loopback. Requests start on the test's thread
 * and their completions run in later frames, so a test asks, moves frames and then reads the
 * Outcome that the completion filled. HttpTest holds the shared helpers, and its two derived
 * fixtures choose the transport. The client is static, so it is shut down after each test.
 * Completions hold the test's locals by reference, so those must outlive the last frame that can
 * deliver an answer.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/net/FakeHttpTransport.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Texture2D.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::LogCapture;
using Answer = FakeHttpTransport::Answer;

/// PNG bytes of a w × h picture in one colour.
std::string pngBytes(int w, int h) {
    // Four bytes per pixel. The sizes are widened before they are multiplied, so the product is
    // not worked out in int.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0x80);
    std::string out;
    // The writer takes a plain function pointer, so the lambda cannot capture anything and reaches
    // the string through the context argument. The last argument is the length of a row in bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

/// What the client handed to a completion.
struct Outcome {
    // Tells a request that is still waiting from one that failed, since both leave the picture
    // null and the status zero.
    bool done = false;
    HttpResponse response;
    bool pictureCall = false;
    // Holds its own reference, so the texture can still be looked at after the completion has
    // returned.
    RefPtr<Texture2D> picture;
};

/// Each test gets a clean client, with the canned transport unless it asks for libcurl.
class HttpTest : public EngineTest {
protected:
    void SetUp() override { harness.runWithScene(Scene::create()); }
    // The test's locals are gone by now, and completions that are still waiting may refer to them,
    // so no frame may run between the end of the test and this call.
    void TearDown() override { HttpClient::shutdown(); }

    // Starts a request whose completion copies the response into outcome. The outcome is held by
    // reference and has to stay in place until the completion has run or the request is dropped.
    // Without an owner the request does not depend on any object's life.
    HttpClient::RequestId get(const std::string& url, Outcome& outcome, Ref* owner = nullptr) {
        return HttpClient::get(url, owner, [&outcome](const HttpResponse& r) {
            // This also fails when a test uses one Outcome for two requests.
            EXPECT_FALSE(outcome.done) << "a completion runs once";
            outcome.done = true;
            outcome.response = r;
        });
    }
    // The counterpart of get for pictures. The completion receives just a texture pointer, so null
    // is the one sign of failure and no status or error text comes with it.
    HttpClient::RequestId getPicture(const std::string& url, Outcome& outcome, Ref* owner = nullptr) {
        return HttpClient::getPicture(url, owner, [&outcome](Texture2D* picture) {
            EXPECT_FALSE(outcome.done) << "a completion runs once";
            outcome.done = true;
            outcome.pictureCall = true;
            outcome.picture = picture;
        });
    }
    /// Frames until every completion has run, with real time for a real server.
    bool waitFor(const std::function<bool()>& done, double seconds = 10.0) {
        // The steady clock does not follow changes to the system time, so the limit holds whatever
        // happens to the wall clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            // A time-out is returned and not reported here, so callers have to assert on the
            // result. The deadline is looked at between frames, after the condition itself.
            if (std::chrono::steady_clock::now() > deadline) return false;
            harness.frames(1);
            // About a frame of real time per frame, so the client's time-out
            // (frame time) is never shorter than the wall time the server had.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return true;
    }
};

// --- the canned transport ------------------------------------------------------

class FakeHttpTest : public HttpTest {
protected:
    void SetUp() override {
        HttpTest::SetUp();
        // The scene from the base class is in place before the transport is swapped. The pointer
        // is borrowed and is not deleted here.
        http = &FakeHttpTransport::install();
    }
    FakeHttpTransport* http = nullptr;
};

TEST_F(FakeHttpTest, OnlyATwoHundredThatDecodesGivesAPicture) {
    HttpClient::Limits limits;
    // This limit lies between the bodies below: the 48 × 32 picture has 6144 bytes even before
    // packing and fits, while the 100 KiB body does not. The picture that is too wide is one pixel
    // high to keep its body small, so its side is what gets tested.
    limits.maxBodyBytes = 64 * 1024;
    HttpClient::setLimits(limits);
    struct Case {
        const char* what;
        Answer answer;
        bool picture;
    };
    const std::vector<Case> cases = {
        {"a picture", Answer::reply(200, pngBytes(48, 32)), true},
        {"not found", Answer::reply(404, pngBytes(48, 32)), false},
        {"a server error", Answer::reply(500, ""), false},
        {"junk with 200", Answer::reply(200, "<html>not a picture</html>"), false},
        {"an empty 200", Answer::reply(200, ""), false},
        {"a huge body", Answer::reply(200, std::string(100 * 1024, 'x')), false},
        {"a picture too large to decode", Answer::reply(200, pngBytes(HttpClient::MAX_PICTURE_SIDE + 1, 1)), false},
        {"a broken connection", Answer::failure("connection refused"), false},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has an address of its own, so the picture cache cannot answer one case with
        // the picture of another. Blanks become hyphens, as in "not-found", because an address
        // with a blank in it is refused before it is fetched.
        std::string url = std::string("https://pics.example/") + c.what;
        std::replace(url.begin(), url.end(), ' ', '-');
        http->setAnswer(url, c.answer);
        Outcome outcome;
        getPicture(url, outcome);
        EXPECT_FALSE(outcome.done) << "never inside the call";
        harness.frames(1);
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.picture != nullptr, c.picture);
        if (c.picture) {
            EXPECT_EQ(outcome.picture->getPixelsWide(), 48);
            EXPECT_EQ(outcome.picture->getPixelsHigh(), 32);
        }
    }
}

TEST_F(FakeHttpTest, AResponseCarriesStatusBodyAndError) {
    HttpClient::Limits limits;
    limits.timeoutSeconds = 3.0;
    limits.maxBodyBytes = 1000;
    HttpClient::setLimits(limits);
    http->setAnswer("http://a.example/ok", Answer::reply(200, "hello"));
    http->setAnswer("http://a.example/missing", Answer::reply(404, "nope"));
    // One byte over the limit set above, which makes this the smallest body that must be refused.
    http->setAnswer("http://a.example/huge", Answer::reply(200, std::string(1001, 'x')));
    http->setAnswer("http://a.example/slow", Answer::reply(200, "late", 2.0));
    http->setAnswer("http://a.example/never", Answer::silence());
    Outcome ok, missing, huge, slow, never;
    get("http://a.example/ok", ok);
    get("http://a.example/missing", missing);
    get("http://a.example/huge", huge);
    get("http://a.example/slow", slow);
    get("http://a.example/never", never);
    // Three answers have no delay and arrive in this frame. The slow one waits 2 s, and the last
    // address does not answer at all.
    harness.frames(1);
    EXPECT_EQ(ok.response.status, 200);
    EXPECT_EQ(ok.response.body, "hello");
    EXPECT_TRUE(ok.response.error.empty());
    EXPECT_EQ(missing.response.status, 404);
    EXPECT_EQ(missing.response.body, "nope");
    EXPECT_TRUE(missing.response.error.empty()) << "a 404 is an answer";
    // Status zero means that no answer was passed on, and the error says why. The 200 that the
    // server sent is dropped together with its body, while a 404 keeps both status and body and
    // has no error.
    EXPECT_EQ(huge.response.status, 0);
    EXPECT_TRUE(huge.response.body.empty());
    EXPECT_NE(huge.response.error.find("larger than 1000 bytes"), std::string::npos);
    EXPECT_FALSE(slow.done);

    // With the frame before it, this is just past the 2 s delay but short of the 3 s time-out.
    // Another 1.1 s makes about 3.1 s, which ends the request that is left.
    harness.advance(2.0);
    EXPECT_EQ(slow.response.body, "late");
    EXPECT_FALSE(never.done);
    harness.advance(1.1);
    ASSERT_TRUE(never.done) << "the client's time-out ends a server that never answers";
    EXPECT_EQ(never.response.error, "timed out");
    EXPECT_EQ(http->getOpenCount(), 0u) << "the transport was told to stop";
    EXPECT_EQ(HttpClient::getPendingCount(), 0u);
}

TEST_F(FakeHttpTest, AddressesThatAreNotHttpAreRefusedWithoutAConnection) {
    LogCapture quiet;
    // The list holds other schemes, addresses without a host, a blank or a line break inside an
    // address, and names with no scheme at all. Each still gets its completion in the next frame,
    // so callers need no separate path for a bad address.
    for (const char* url : {"", "file:///etc/passwd", "data:image/png;base64,AAAA", "ftp://pics.example/a.png",
                            "javascript:alert(1)", "http://", "https:///path", "http://host name/a.png",
                            "http://host/a\n.png", "//pics.example/a.png", "mp/icon_mulitplayer_solo.png"}) {
        SCOPED_TRACE(url);
        Outcome response, picture;
        get(url, response);
        getPicture(url, picture);
        harness.frames(1);
        ASSERT_TRUE(response.done);
        EXPECT_EQ(response.response.status, 0);
        EXPECT_FALSE(response.response.error.empty());
        ASSERT_TRUE(picture.done);
        EXPECT_EQ(picture.picture, nullptr);
    }
    // The transport saw none of these addresses, so the refusal happens before it is asked. The
    // two checks below show that the scheme's case does not matter and that ports and queries are
    // accepted.
    EXPECT_TRUE(http->getRequestedUrls().empty());
    EXPECT_TRUE(HttpClient::isFetchableUrl("HTTPS://pics.example/a.png?size=96"));
    EXPECT_TRUE(HttpClient::isFetchableUrl("http://127.0.0.1:8080/a"));
}

TEST_F(FakeHttpTest, ACompletionWhoseOwnerIsGoneIsDroppedNeverRun) {
    http->setAnswer("https://pics.example/me.png", Answer::reply(200, pngBytes(8, 8), 1.0));
    http->setAnswer("https://a.example/text", Answer::reply(200, "x", 1.0));
    // The owner captured raw, as a widget captures this.
    Node* widget = Node::create();
    harness.runningScene()->addChild(widget);
    bool ran = false;
    // The bare pointer does not keep the widget alive. If this ran after the scene had gone,
    // setName would write to freed memory, so the completion has to be dropped, not run with a
    // check inside.
    HttpClient::getPicture("https://pics.example/me.png", widget, [&ran, widget](Texture2D*) {
        ran = true;
        widget->setName("touched");
    });
    HttpClient::get("https://a.example/text", widget, [&ran](const HttpResponse&) { ran = true; });
    // The scene is replaced before the answers come.
    harness.director()->replaceScene(Scene::create());
    // Both answers would be due after 1 s, so the time covers them with room to spare, and the
    // owner is gone well before.
    harness.advance(2.0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(HttpClient::getPendingCount(), 0u);
    EXPECT_EQ(http->getOpenCount(), 0u) << "nobody waits, so the downloads stop";

    // An owner that lives gets its answer, and is kept alive while it runs.
    RefPtr<Node> kept(Node::create());
    Outcome outcome;
    get("https://a.example/text", outcome, kept);
    // The canned answer for this address takes 1 s. The node is in no scene, so the RefPtr above
    // is what holds it until then.
    harness.advance(1.1);
    EXPECT_TRUE(outcome.done);
}

TEST_F(FakeHttpTest, ManyRequestsAtOnceEachGetTheirOwnAnswer) {
    constexpr int kRequests = 50;
    // Sized once and not grown afterwards, because the completions hold references to the
    // elements.
    std::vector<Outcome> outcomes(kRequests);
    for (int i = 0; i < kRequests; ++i) {
        const std::string url = "https://a.example/" + std::to_string(i);
        // The delays run backwards: request 0 waits 0.5 s and request 49 waits 0.01 s. Answers
        // thus arrive in the reverse of the order of asking, and a client that matched them by
        // position would mix them up.
        http->setAnswer(url, Answer::reply(200, "body " + std::to_string(i), 0.01 * (kRequests - i)));
        get(url, outcomes[size_t(i)]);
    }
    // Ten widgets ask for one picture: one download, one texture.
    http->setAnswer("https://pics.example/shared.png", Answer::reply(200, pngBytes(16, 16), 0.2));
    std::vector<Outcome> shared(10);
    for (Outcome& o : shared) getPicture("https://pics.example/shared.png", o);
    harness.advance(1.0);
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_TRUE(outcomes[size_t(i)].done) << i;
        EXPECT_EQ(outcomes[size_t(i)].response.body, "body " + std::to_string(i));
    }
    for (const Outcome& o : shared) {
        ASSERT_NE(o.picture, nullptr);
        EXPECT_EQ(o.picture, shared.front().picture);
    }
    const size_t requested = http->getRequestedUrls().size();
    // Fifty texts and one picture: the nine later requests for the shared address joined the
    // download of the first.
    EXPECT_EQ(requested, size_t(kRequests) + 1);

    // Asked again later: from the cache, still on a later frame.
    Outcome again;
    getPicture("https://pics.example/shared.png", again);
    EXPECT_FALSE(again.done);
    harness.frames(1);
    EXPECT_EQ(again.picture, shared.front().picture);
    // The count has not moved, so the picture came without asking the transport again.
    EXPECT_EQ(http->getRequestedUrls().size(), requested);
}

TEST_F(FakeHttpTest, RequestsBeyondTheCapFailAndCancelledOnesNeverRun) {
    HttpClient::Limits limits;
    limits.maxPendingRequests = 2;
    HttpClient::setLimits(limits);
    LogCapture quiet;
    // The half second keeps the first two requests under way while the third is made. With an
    // immediate answer the cap could be missed.
    http->setDefaultAnswer(Answer::reply(200, "ok", 0.5));
    Outcome first, second, third, cancelled;
    get("https://a.example/1", first);
    const HttpClient::RequestId id = get("https://a.example/2", cancelled);
    get("https://a.example/3", third);
    EXPECT_EQ(third.done, false);
    harness.frames(1);
    ASSERT_TRUE(third.done);
    EXPECT_EQ(third.response.error, "too many requests under way");
    // The first two requests filled both places, so the third was turned away, though it was told
    // in the next frame and not inside the call. Cancelling frees a place, which the request below
    // takes.
    HttpClient::cancel(id);
    get("https://a.example/4", second);
    harness.advance(1.0);
    EXPECT_EQ(first.response.body, "ok");
    EXPECT_EQ(second.response.body, "ok");
    EXPECT_FALSE(cancelled.done);
}

TEST_F(FakeHttpTest, ThePictureCacheKeepsTheNewestPicturesOnly) {
    http->setDefaultAnswer(Answer::reply(200, pngBytes(4, 4)));
    // One more than the cache holds, so storing the last picture pushes out number 0.
    const size_t more = HttpClient::PICTURE_CACHE_SIZE + 1;
    std::vector<Outcome> outcomes(more);
    for (size_t i = 0; i < more; ++i) getPicture("https://pics.example/" + std::to_string(i), outcomes[i]);
    harness.frames(1);
    const size_t downloads = http->getRequestedUrls().size();
    Outcome newest, oldest;
    getPicture("https://pics.example/" + std::to_string(more - 1), newest);
    getPicture("https://pics.example/0", oldest);
    harness.frames(1);
    // The newest picture is still cached and costs no download, while number 0 has to be fetched
    // again, so the count grows by one and not by two.
    EXPECT_EQ(http->getRequestedUrls().size(), downloads + 1) << "only the oldest was let go";
    EXPECT_EQ(http->getRequestedUrls().back(), "https://pics.example/0");
}

// --- libcurl against a server on loopback ---------------------------------------

/// A tiny HTTP/1.1 server on 127.0.0.1 and a free port, one thread per
/// connection. Routes answer with a status and a body, or hold the
/// connection without a word.
class LoopbackServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        // Whole header lines, each with its own line ending, because they are pasted into the head
        // just as they are.
        std::string extraHeaders;
        // The request is read and noted, then the connection stays open until the server stops;
        // status and body go unused.
        bool never = false;
        /// No Content-Length: the body ends when the connection closes.
        bool unsized = false;
    };

    // Port 0 lets the system pick a free port, which getsockname then reads back, so several runs
    // can share a machine. When a socket call fails, the constructor returns with the port still
    // zero and no thread started, and ok() reports that.
    LoopbackServer() {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        // A backlog of 64 leaves room for the largest test, which may open 41 connections at
        // nearly the same time.
        if (_listener < 0 || bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(_listener, 64) != 0) {
            return;
        }
        socklen_t length = sizeof(address);
        getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        // Started in the constructor's body, when every member exists, because the thread uses the
        // listener, the mutex and the routes at once.
        _acceptor = std::thread([this] { _accept(); });
    }
    ~LoopbackServer() {
        // The order matters. The flag goes up first, and the acceptor is joined before the
        // handlers, so that no thread is added to the vector while it is walked. The listener is
        // closed last because the acceptor polls it.
        _stopping = true;
        if (_acceptor.joinable()) _acceptor.join();
        for (std::thread& t : _handlers) t.join();
        if (_listener >= 0) close(_listener);
    }

    bool ok() const { return _port != 0; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    void route(const std::string& path, const Route& r) {
        // Handler threads may be reading the map while a test adds a route.
        std::lock_guard<std::mutex> lock(_mutex);
        _routes[path] = r;
    }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(_mutex);
        // Returns a copy made under the lock, so the caller can walk it while more requests come
        // in.
        return _requests;
    }

private:
    void _accept() {
        while (!_stopping) {
            pollfd p{_listener, POLLIN, 0};
            // A wait of at most 20 ms, instead of a blocking accept, lets the loop notice the stop
            // flag soon after it is set.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int connection = accept(_listener, nullptr, nullptr);
            if (connection < 0) continue;
            // The descriptor is captured by value, since the local ends with this turn of the
            // loop. Threads that have finished stay in the vector until the destructor joins them.
            _handlers.emplace_back([this, connection] { _serve(connection); });
        }
    }

    // Serves one request and closes the connection; the handler owns the descriptor from here on.
    void _serve(int connection) {
        std::string request;
        char buffer[4096];
        // A request may arrive in several pieces. The blank line ends its headers, and since a GET
        // carries no body, nothing more has to be read.
        while (!_stopping && request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{connection, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        // The path lies between the first two blanks: in "GET /pic.png HTTP/1.1" they are at 3 and
        // 12, which gives 12 - 3 - 1 = 8 characters. With fewer than two blanks the path is empty.
        const size_t start = request.find(' ');
        const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        const std::string path = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
        Route r{404, "no such route", "", false, false};
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Noted before the answer is sent, so a test can wait on requests() to learn that a
            // request has arrived, even one that gets no answer.
            _requests.push_back(request);
            // The route is copied so that the lock can be released before answering. Held any
            // longer, one silent connection would block all the others.
            if (auto it = _routes.find(path); it != _routes.end()) r = it->second;
        }
        if (r.never) {
            while (!_stopping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            // Each connection carries one answer, and the header says so. For a route without a
            // length, the close is also what tells the client that the body is complete.
            std::string head =
                "HTTP/1.1 " + std::to_string(r.status) + " Whatever\r\nConnection: close\r\n" + r.extraHeaders;
            if (!r.unsized) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
            const std::string answer = head + "\r\n" + r.body;
            for (size_t sent = 0; sent < answer.size() && !_stopping;) {
                // send may take just a part of the data, so the loop goes on from what was sent. A
                // client that gives up on a large body closes its end; MSG_NOSIGNAL turns that
                // into an error return, where a signal would end the whole test process.
                const ssize_t n = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
        }
        close(connection);
    }

    int _listener = -1;
    uint16_t _port = 0;
    // Set by the destructor and read by the acceptor and the handlers without the mutex, hence
    // atomic.
    std::atomic<bool> _stopping{false};
    std::thread _acceptor;
    std::vector<std::thread> _handlers;  // the acceptor's own
    // Guards the routes and the requests. The handler vector needs no lock, because the acceptor
    // alone adds to it and is joined before the destructor walks it.
    std::mutex _mutex;
    std::map<std::string, Route> _routes;
    std::vector<std::string> _requests;
};

class CurlHttpTest : public HttpTest {
protected:
    void SetUp() override {
        HttpTest::SetUp();
        ASSERT_TRUE(server.ok()) << "no loopback socket";
        // Null takes away any canned transport, so requests go out through libcurl.
        HttpClient::setTransport(nullptr);
        server.route("/pic.png", {200, pngBytes(40, 20), "", false, false});
        server.route("/missing.png", {404, "not here", "", false, false});
        server.route("/junk.png", {200, "<html>surprise</html>", "", false, false});
        // Both huge bodies are 3 MiB against a limit of 1 MiB. The first states its length in a
        // header, while the second shows its size only as it arrives, so the client has to count
        // the bytes it receives as well.
        server.route("/huge.png", {200, std::string(3 * 1024 * 1024, 'x'), "", false, false});
        server.route("/huge-unsized.png", {200, std::string(3 * 1024 * 1024, 'x'), "", false, true});
        server.route("/never.png", {200, "", "", true, false});
        // The target is a path without a host, so it has to be resolved against this server's
        // address before it can be followed.
        server.route("/moved.png", {302, "", "Location: /pic.png\r\n", false, false});
        server.route("/to-a-file.png", {302, "", "Location: file:///etc/passwd\r\n", false, false});
        HttpClient::Limits limits;
        // The silent route holds a test up for this long, so the value is kept short.
        limits.timeoutSeconds = 2.0;
        limits.maxBodyBytes = 1024 * 1024;
        HttpClient::setLimits(limits);
    }
    // TearDown shuts the client down before the server stops.
    LoopbackServer server;
};

TEST_F(CurlHttpTest, PicturesComeOnlyFromATwoHundredThatDecodes) {
    struct Case {
        const char* path;
        bool picture;
    };
    const std::vector<Case> cases = {
        {"/pic.png", true},         {"/moved.png", true},           {"/missing.png", false},
        {"/junk.png", false},       {"/huge.png", false},           {"/huge-unsized.png", false},
        {"/never.png", false},      {"/to-a-file.png", false},
    };
    LogCapture quiet;
    std::vector<Outcome> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) getPicture(server.url(cases[i].path), outcomes[i]);
    // All requests are under way together, so the wait is about as long as the slowest, the one
    // that has to time out.
    ASSERT_TRUE(waitFor([&] { return HttpClient::getPendingCount() == 0; }));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_TRUE(outcomes[i].done);
        EXPECT_EQ(outcomes[i].picture != nullptr, cases[i].picture);
    }
    EXPECT_EQ(outcomes[0].picture->getPixelsWide(), 40);
    EXPECT_EQ(outcomes[0].picture->getPixelsHigh(), 20);
}

TEST_F(CurlHttpTest, ResponsesCarryStatusBodyAndWhyTheyFailed) {
    LogCapture quiet;
    Outcome missing, huge, unsized, never, redirected;
    get(server.url("/missing.png"), missing);
    get(server.url("/huge.png"), huge);
    get(server.url("/huge-unsized.png"), unsized);
    get(server.url("/never.png"), never);
    get(server.url("/to-a-file.png"), redirected);
    ASSERT_TRUE(waitFor([&] { return HttpClient::getPendingCount() == 0; }));
    EXPECT_EQ(missing.response.status, 404);
    EXPECT_EQ(missing.response.body, "not here");
    EXPECT_TRUE(missing.response.error.empty());
    // With a stated length or without one, the result has to be the same: no status, no partial
    // body, and an error about the size.
    for (const Outcome* tooLarge : {&huge, &unsized}) {
        EXPECT_EQ(tooLarge->response.status, 0);
        EXPECT_TRUE(tooLarge->response.body.empty());
        EXPECT_NE(tooLarge->response.error.find("larger than"), std::string::npos) << tooLarge->response.error;
    }
    EXPECT_EQ(never.response.error, "timed out");
    EXPECT_EQ(redirected.response.status, 0) << "a redirect to a file is not followed";
    EXPECT_FALSE(redirected.response.error.empty());
}

TEST_F(CurlHttpTest, TheRequestIsAPlainGetAndOnlyHttpIsFetched) {
    LogCapture quiet;
    Outcome picture, file, other;
    getPicture(server.url("/pic.png"), picture);
    get("file:///etc/passwd", file);
    get("ftp://127.0.0.1/pic.png", other);
    ASSERT_TRUE(waitFor([&] { return HttpClient::getPendingCount() == 0; }));
    EXPECT_FALSE(file.response.error.empty());
    EXPECT_FALSE(other.response.error.empty());
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Searching backwards from position 0 can match just at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(requests[0].rfind("GET /pic.png HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[0].find("User-Agent"), std::string::npos) << "no headers of our own";
    EXPECT_EQ(requests[0].find("Cookie"), std::string::npos);
}

TEST_F(CurlHttpTest, AnOwnerGoneBeforeTheAnswerIsNeverCalled) {
    HttpClient::Limits limits = HttpClient::getLimits();
    // Raised from the fixture's 2 s, so that the request ends because its owner went and not
    // because its time ran out.
    limits.timeoutSeconds = 30.0;
    HttpClient::setLimits(limits);
    Node* widget = Node::create();
    harness.runningScene()->addChild(widget);
    bool ran = false;
    HttpClient::getPicture(server.url("/never.png"), widget, [&ran](Texture2D*) { ran = true; });
    // Waits until the server has read the request, so the owner goes while the download is truly
    // under way and not before it began.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    harness.director()->replaceScene(Scene::create());
    harness.frames(2);
    EXPECT_EQ(HttpClient::getPendingCount(), 0u) << "dropped as soon as its owner went";
    EXPECT_FALSE(ran);
    // The worker lets the download go and stops at once when asked.
    const auto before = std::chrono::steady_clock::now();
    // The server holds this connection until its own destructor runs, which is later than this. A
    // quick return therefore means that the client broke the download off itself.
    HttpClient::shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

TEST_F(CurlHttpTest, ManyRequestsAtOnceAllComeBackToTheirOwnCompletion) {
    constexpr int kRequests = 40;
    for (int i = 0; i < kRequests; ++i) {
        server.route("/n/" + std::to_string(i), {200, "answer " + std::to_string(i), "", false, false});
    }
    HttpClient::Limits limits = HttpClient::getLimits();
    // Forty connections, each with its own server thread, can be slow on a busy machine, so the
    // time-out is raised to match the wait below.
    limits.timeoutSeconds = 20.0;
    HttpClient::setLimits(limits);
    // The completions refer to these elements, so both vectors get their full size before the
    // first request is made.
    std::vector<Outcome> outcomes(kRequests);
    for (int i = 0; i < kRequests; ++i) get(server.url("/n/" + std::to_string(i)), outcomes[size_t(i)]);
    std::vector<Outcome> pictures(5);
    for (Outcome& o : pictures) getPicture(server.url("/pic.png"), o);
    ASSERT_TRUE(waitFor([&] { return HttpClient::getPendingCount() == 0; }, 20.0));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(outcomes[size_t(i)].response.body, "answer " + std::to_string(i));
    }
    for (const Outcome& o : pictures) EXPECT_EQ(o.picture, pictures.front().picture);
    // Five null pointers would also be equal to each other, so the comparison above needs this
    // check beside it.
    EXPECT_NE(pictures.front().picture, nullptr);
    size_t pictureRequests = 0;
    // The blank after the path is part of the prefix, so a longer path that begins the same way
    // would not be counted.
    for (const std::string& r : server.requests()) pictureRequests += r.rfind("GET /pic.png ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(pictureRequests, 1u) << "one download for the five widgets";
}

}  // namespace
}  // namespace engine
