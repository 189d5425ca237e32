#pragma once
// HTTP GET for the game: the players' pictures of duels and invitations.
//
//   engine::HttpClient::getPicture(url, this, [this](engine::Texture2D* picture) {
//       if (!picture) return;  // any failure keeps the placeholder
//       _holder->addChild(engine::Sprite::createWithTexture(picture), 5, "icon");
//   });
//
// Requests. A plain GET of the URL as given, with no headers of our own. Only
// http and https URLs are fetched; anything else fails without a connection.
// Redirects are followed (to http and https only, at most five). A request
// fails after Limits::timeoutSeconds and when its body grows past
// Limits::maxBodyBytes; at most Limits::maxPendingRequests downloads are
// under way, and further requests fail without one.
//
// Completions run on the main thread during a frame, never inside the call
// that made the request, and once, unless the request is cancelled, the
// client shuts down, or the owner is destroyed first. A completion whose
// owner has gone (a scene replaced before the answer) is dropped and never
// run, so it may capture the owner's raw this; the owner is kept alive while
// its completion runs. A null owner means the completion always runs. The
// time-out counts frame time; a real transport also gives up after that many
// seconds of wall time.
//
// Pictures. Only status 200 with a body that decodes as a PNG or JPEG of at
// most MAX_PICTURE_SIDE pixels a side gives a texture; anything else gives
// null. Pictures decode on the transport's worker thread. Textures are cached
// by URL (the PICTURE_CACHE_SIZE most recently used), and a URL asked for
// again while it downloads shares that download.
//
// Threads. The libcurl transport runs one worker thread, started by the first
// request and joined by shutdown(), which the program calls at exit. The
// worker sees ids, URLs and limits, and hands back ids, statuses, bytes and
// pixels; the request id is mapped back to its completion on the main thread.
// Tests install a FakeHttpTransport (see there) and never reach the network.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class HttpTransport;
class Ref;
class Texture2D;

struct HttpResponse {
    /// The HTTP status; 0 when no usable answer came.
    int status = 0;
    /// The answer's bytes (may be binary).
    std::string body;
    /// Why no answer came ("timed out", a refused URL, a body over the cap, a
    /// connection error); empty when one came, whatever its status.
    std::string error;
};

class HttpClient {
public:
    using RequestId = uint64_t;
    static constexpr RequestId INVALID_REQUEST = 0;
    using ResponseCallback = std::function<void(const HttpResponse& response)>;
    /// picture is null when there is none to show.
    using PictureCallback = std::function<void(Texture2D* picture)>;

    struct Limits {
        double timeoutSeconds = 15.0;
        size_t maxBodyBytes = 4 * 1024 * 1024;
        size_t maxPendingRequests = 64;
    };
    static constexpr int MAX_PICTURE_SIDE = 2048;
    static constexpr size_t PICTURE_CACHE_SIZE = 32;

    /// GETs url; done receives the status, the body and the error. Returns the
    /// id for cancel(), never INVALID_REQUEST.
    static RequestId get(const std::string& url, Ref* owner, ResponseCallback done);
    /// GETs a picture (or takes it from the cache); done receives its texture or null.
    static RequestId getPicture(const std::string& url, Ref* owner, PictureCallback done);
    /// The completion will not run. Unknown or finished ids are ignored.
    static void cancel(RequestId id);
    /// Requests whose completion has not run yet.
    static size_t getPendingCount();

    /// http:// or https:// with a host, without blanks or control bytes.
    static bool isFetchableUrl(const std::string& url);

    /// Applies to requests made afterwards.
    static void setLimits(const Limits& limits);
    static const Limits& getLimits();

    /// Replaces the transport; null goes back to libcurl (made on first use).
    /// Requests under way are dropped without their completions.
    static void setTransport(std::unique_ptr<HttpTransport> transport);
    /// Drops every request (no completion runs) and the cached pictures, joins
    /// the worker, and goes back to libcurl and the default limits.
    static void shutdown();
};

}  // namespace engine
