#pragma once
// The HTTP client's real transport: libcurl's multi interface on one worker
// thread, started by the first job and stopped and joined by the destructor.
//
// The worker owns its transfers; the main thread hands over jobs and
// cancellations and takes finished results, each through a list under one
// mutex. Transfers allow http and https only (redirects too, at most five),
// give up after the job's time-out and abort a body that grows past its cap.
// A status-200 picture is decoded on the worker.

#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/HttpTransport.h"

namespace engine {

class CurlTransport : public HttpTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void start(const HttpJob& job) override;
    void cancel(uint64_t id) override;
    void collect(float dt, std::vector<HttpResult>& out) override;

private:
    void _run();
    void _wake();

    void* _multi = nullptr;  // CURLM*, used by the worker (and for wake-ups)
    std::thread _worker;

    std::mutex _mutex;
    std::vector<HttpJob> _incoming;
    std::vector<uint64_t> _cancelled;
    std::vector<HttpResult> _finished;
    bool _stopping = false;
};

}  // namespace engine
