/*
 * Downloads run on a worker thread, so start, cancel and collect never wait for the network. start
 * queues a job and wakes the worker; _run turns it into a Transfer, lets libcurl drive it while
 * writeBody gathers the body, and has finish build the HttpResult that collect hands out. Each
 * round of _run empties the shared lists under one short lock, so downloading and decoding happen
 * outside the mutex.
 */
#include "engine/net/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"

namespace engine {

namespace {

constexpr long kMaxRedirects = 5;
constexpr long kMaxConnectMilliseconds = 10000;
/// The worker looks at its lists at least this often, wake-ups or not.
constexpr int kPollMilliseconds = 1000;
constexpr const char* kProtocols = "http,https";

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) VQ_ERROR("libcurl could not be initialised.");
    });
}

/// One download, owned by the worker.
struct Transfer {
    HttpJob job;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
};

// Called once per chunk; returning less than bytes makes libcurl fail the transfer with a write
// error, and tooLarge lets finish tell that from other failures. With a cap of 1000 and 900 held,
// a chunk of 100 is kept and one of 101 aborts.
size_t writeBody(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->job.maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

std::unique_ptr<Transfer> makeTransfer(const HttpJob& job) {
    auto transfer = std::make_unique<Transfer>();
    transfer->job = job;
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    transfer->easy = easy;
    // Zero would mean no time limit to libcurl, so the floor is 1 ms. A job of 2.5 s gets 2500 ms
    // for both limits; one of 30 s gets 30000 ms in total but 10000 ms to connect.
    const auto timeout = static_cast<long>(std::max(0.001, job.timeoutSeconds) * 1000.0);
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, kMaxConnectMilliseconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
    // The handle keeps raw pointers to the Transfer and its error buffer, so the Transfer must
    // stay at one address until clean-up; behind a unique_ptr, only the pointer moves into the
    // map.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    return transfer;
}

// Reads the status from the easy handle and moves the body out, so it runs once, before drop. An
// HTTP error such as 404 still arrives as CURLE_OK and keeps its status and body; a failed
// transfer sets only the error.
HttpResult finish(Transfer& transfer, CURLcode code) {
    HttpResult result;
    result.id = transfer.job.id;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = static_cast<int>(status);
        result.body = std::move(transfer.body);
        if (transfer.job.decodePicture && result.status == 200) {
            decodeHttpPicture(result, HttpClient::MAX_PICTURE_SIDE);
        }
    } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "the answer is larger than " + std::to_string(transfer.job.maxBodyBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.error = "timed out";
    } else {
        result.error = transfer.error[0] ? transfer.error : curl_easy_strerror(code);
    }
    return result;
}

}  // namespace

CurlTransport::CurlTransport() {
    initialiseCurl();
    _multi = curl_multi_init();
    if (!_multi) VQ_ERROR("libcurl gave no transfer handle; pictures stay placeholders.");
}

// The worker uses _multi until it returns, so the join has to come before the clean-up. Jobs still
// queued or running get no result.
CurlTransport::~CurlTransport() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake();
    if (_worker.joinable()) _worker.join();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void CurlTransport::_wake() {
    if (_multi) curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void CurlTransport::start(const HttpJob& job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A refusal travels through collect like other results, and the worker is never started
        // without a handle.
        if (!_multi) {
            HttpResult refused;
            refused.id = job.id;
            refused.error = "no transfer handle";
            _finished.push_back(std::move(refused));
            return;
        }
        _incoming.push_back(job);
    }
    // _worker is read and set outside the lock, so start must not run on two threads at once.
    if (!_worker.joinable()) _worker = std::thread([this] { _run(); });
    _wake();
}

// Only queues the id; a result already in _finished stays there and collect still delivers it.
void CurlTransport::cancel(uint64_t id) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _cancelled.push_back(id);
    }
    _wake();
}

void CurlTransport::collect(float, std::vector<HttpResult>& out) {
    std::vector<HttpResult> finished;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        finished.swap(_finished);
    }
    for (HttpResult& result : finished) out.push_back(std::move(result));
}

void CurlTransport::_run() {
    auto* multi = static_cast<CURLM*>(_multi);
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> transfers;
    auto drop = [&](uint64_t id) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        curl_multi_remove_handle(multi, it->second->easy);
        curl_easy_cleanup(it->second->easy);
        transfers.erase(it);
    };
    while (true) {
        std::vector<HttpJob> jobs;
        std::vector<uint64_t> cancelled;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) break;
            jobs.swap(_incoming);
            cancelled.swap(_cancelled);
        }
        std::vector<HttpResult> done;
        for (const HttpJob& job : jobs) {
            std::unique_ptr<Transfer> transfer = makeTransfer(job);
            if (!transfer || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
                HttpResult refused;
                refused.id = job.id;
                refused.error = "the download could not be started";
                if (transfer) curl_easy_cleanup(transfer->easy);
                done.push_back(std::move(refused));
                continue;
            }
            transfers[job.id] = std::move(transfer);
        }
        // Comes after the new jobs, so a job started and cancelled between two rounds is dropped
        // as well.
        for (uint64_t id : cancelled) drop(id);

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Copied now because the message is no longer valid once drop removes the handle.
            const CURLcode code = message->data.result;
            auto it = std::find_if(transfers.begin(), transfers.end(),
                                   [easy = message->easy_handle](const auto& t) { return t.second->easy == easy; });
            if (it == transfers.end()) continue;
            done.push_back(finish(*it->second, code));
            drop(it->first);
        }
        if (!done.empty()) {
            std::lock_guard<std::mutex> lock(_mutex);
            for (HttpResult& result : done) _finished.push_back(std::move(result));
        }
        // A wake-up sent before this call makes it return at once, so a job queued since the lists
        // were taken does not wait out the poll.
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    for (auto& [id, transfer] : transfers) {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
    }
}

}  // namespace engine
