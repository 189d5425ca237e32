#pragma once
// What the HTTP client needs from whatever does the fetching: libcurl on a
// worker thread in the program (CurlTransport), canned answers in tests
// (FakeHttpTransport).
//
// Only plain data crosses: a job is an id, a URL and its limits; a result is
// the id, the status, the body (or the decoded pixels) and an error text. No
// node, RefPtr or callback of the game ever reaches a transport, so a
// transport may do its work on any thread. start, cancel and collect are
// called on the main thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct HttpJob {
    uint64_t id = 0;
    std::string url;
    /// Seconds until the transport gives up (wall time for a real transport).
    double timeoutSeconds = 0.0;
    /// A body longer than this is a failure.
    size_t maxBodyBytes = 0;
    /// Decode a 200 body as a picture (decodeHttpPicture), off the main thread
    /// where the transport can.
    bool decodePicture = false;
};

struct HttpResult {
    uint64_t id = 0;
    /// The HTTP status; 0 when no usable answer came (see error).
    int status = 0;
    /// The answer's bytes; dropped once a picture has been decoded from them.
    std::string body;
    /// Why there is no answer (refused, time-out, too large, not a picture);
    /// empty when an answer came.
    std::string error;
    /// A decoded picture: width × height RGBA8 (straight alpha), top row first.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    /// Starts fetching; the result comes back through collect().
    virtual void start(const HttpJob& job) = 0;
    /// The job's result is no longer wanted; the transport may drop its work.
    virtual void cancel(uint64_t id) = 0;
    /// Appends the results that finished since the last call. dt is the frame
    /// time since then (canned answers wait on it).
    virtual void collect(float dt, std::vector<HttpResult>& out) = 0;
};

/// Turns a status-200 result's body into pixels: a PNG or JPEG of at most
/// maxSide pixels a side. On failure the result gets an error text and no
/// pixels. The body is dropped either way. Any thread.
bool decodeHttpPicture(HttpResult& result, int maxSide);

}  // namespace engine
