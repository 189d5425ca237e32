/*
 * Keeps the main-thread books of open HTTP requests. Each request becomes a Waiter, held either by
 * a Job that the transport is fetching or by a Delivery whose answer is already known. While
 * something is open, a scheduler update calls poll, which gathers ready answers, transport results
 * and time-outs into one list and runs the completions last. All of this shares one ClientState,
 * reached through state(). Request ids and job ids come from the same counter but differ in use:
 * callers hold the former, the transport sees the latter.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/net/CurlTransport.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

constexpr size_t kMaxUrlLength = 4096;
/// URLs in log lines: no query (it may carry a token), and not too long.
constexpr size_t kLoggedUrlLength = 100;

/// Who waits for an answer, and what to call.
struct Waiter {
    HttpClient::RequestId id = HttpClient::INVALID_REQUEST;
    WeakPtr<Ref> owner;
    bool owned = false;
    HttpClient::ResponseCallback onResponse;
    HttpClient::PictureCallback onPicture;

    // The weak pointer is null both for a request made without an owner and for one whose owner
    // has died; owned tells them apart, so only the second is dropped.
    bool ownerGone() const { return owned && !owner; }
};

/// One download under way; pictures of one URL share theirs.
struct Job {
    std::string url;
    bool picture = false;
    // Counted down by poll in frame time, from the limit in force when the download started.
    double timeLeft = 0.0;
    std::vector<Waiter> waiters;
};

/// A completion ready to run.
struct Delivery {
    Waiter waiter;
    HttpResponse response;
    // A reference of its own, so a texture pushed out of the cache before the completion runs
    // stays alive.
    RefPtr<Texture2D> picture;
};

/// The most recently used pictures by URL.
class PictureCache {
public:
    Texture2D* find(const std::string& url) {
        auto it = _byUrl.find(url);
        if (it == _byUrl.end()) return nullptr;
        // Splicing relinks the entry without copying it, so the iterators kept in _byUrl stay
        // valid.
        _order.splice(_order.begin(), _order, it->second);
        return it->second->second.get();
    }
    void put(const std::string& url, Texture2D* texture) {
        // The old entry of a URL must leave the list, or it would linger with no index pointing at
        // it and later take the new entry's key out of the map.
        if (auto it = _byUrl.find(url); it != _byUrl.end()) _order.erase(it->second);
        _order.emplace_front(url, texture);
        _byUrl[url] = _order.begin();
        // A 33rd picture pushes out the entry at the back, the one unused for longest. The map
        // goes first because its key is read from that entry.
        while (_order.size() > HttpClient::PICTURE_CACHE_SIZE) {
            _byUrl.erase(_order.back().first);
            _order.pop_back();
        }
    }
    void clear() {
        _byUrl.clear();
        _order.clear();
    }

private:
    using Entry = std::pair<std::string, RefPtr<Texture2D>>;
    std::list<Entry> _order;  // newest first
    std::unordered_map<std::string, std::list<Entry>::iterator> _byUrl;
};

struct ClientState {
    std::unique_ptr<HttpTransport> transport;
    HttpClient::Limits limits;
    // Starts at 1, so 0 (INVALID_REQUEST) is not handed out.
    uint64_t nextId = 1;
    std::unordered_map<uint64_t, Job> jobs;               // by job id
    std::unordered_map<std::string, uint64_t> pictureJobs;  // URL -> job id
    std::vector<Delivery> ready;                           // answers known without a download
    /// Requests whose delivery is being run right now: a completion may cancel the next one.
    std::unordered_set<HttpClient::RequestId> delivering;
    PictureCache pictures;

    HttpTransport& getTransport() {
        if (!transport) transport = std::make_unique<CurlTransport>();
        return *transport;
    }
};

ClientState& state() {
    // Never destroyed: completions may still be dropped during static destruction.
    static auto* s = new ClientState();
    return *s;
}

std::string loggedUrl(const std::string& url) {
    // Without a ? or # the search gives npos, and substr then keeps the whole URL.
    std::string shown = url.substr(0, url.find_first_of("?#"));
    if (shown.size() > kLoggedUrlLength) shown = shown.substr(0, kLoggedUrlLength) + "...";
    return shown;
}

void poll(float dt);

/// The client looks for answers once a frame while requests are open. A
/// director reset drops the update, so every request asks for it again.
void keepPolling() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The address of the state is the key of this update; the check keeps a second request from
    // registering it twice.
    if (!scheduler->isUpdateScheduled(&state())) {
        scheduler->scheduleUpdate([](float dt) { poll(dt); }, &state(), nullptr, false);
    }
}

void stopPolling() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler->isUpdateScheduled(&state())) scheduler->unscheduleUpdate(&state());
}

Waiter makeWaiter(Ref* owner) {
    Waiter waiter;
    waiter.id = state().nextId++;
    waiter.owner = WeakPtr<Ref>(owner);
    waiter.owned = owner != nullptr;
    return waiter;
}

/// A request answered without a download: a refused URL or a cached picture.
HttpClient::RequestId answerAtOnce(Waiter waiter, HttpResponse response, Texture2D* picture) {
    const HttpClient::RequestId id = waiter.id;
    state().ready.push_back(Delivery{std::move(waiter), std::move(response), picture});
    keepPolling();
    return id;
}

HttpResponse failure(const std::string& error) {
    HttpResponse response;
    response.error = error;
    return response;
}

/// Starts a download for waiter, or refuses it.
HttpClient::RequestId startJob(const std::string& url, bool picture, Waiter waiter) {
    ClientState& s = state();
    if (!HttpClient::isFetchableUrl(url)) {
        VQ_WARN("HTTP: '%s' is not an http or https address; not fetched.", loggedUrl(url).c_str());
        return answerAtOnce(std::move(waiter), failure("not an http or https URL"), nullptr);
    }
    // Counts downloads, not requests: several waiters sharing one picture take a single place, and
    // answers waiting in ready take none.
    if (s.jobs.size() >= s.limits.maxPendingRequests) {
        VQ_WARN("HTTP: %zu downloads under way already; '%s' is not fetched.", s.jobs.size(), loggedUrl(url).c_str());
        return answerAtOnce(std::move(waiter), failure("too many requests under way"), nullptr);
    }
    const uint64_t jobId = s.nextId++;
    // Read here because the waiter is moved into the job below.
    const HttpClient::RequestId id = waiter.id;
    Job& job = s.jobs[jobId];
    job.url = url;
    job.picture = picture;
    job.timeLeft = s.limits.timeoutSeconds;
    job.waiters.push_back(std::move(waiter));
    if (picture) s.pictureJobs[url] = jobId;
    HttpJob plain;
    plain.id = jobId;
    plain.url = url;
    plain.timeoutSeconds = s.limits.timeoutSeconds;
    plain.maxBodyBytes = s.limits.maxBodyBytes;
    plain.decodePicture = picture;
    s.getTransport().start(plain);
    keepPolling();
    return id;
}

/// Takes a finished job out of the books.
Job takeJob(uint64_t jobId) {
    ClientState& s = state();
    // The iterator is used unchecked, so callers must know that the job is still in the books.
    auto it = s.jobs.find(jobId);
    Job job = std::move(it->second);
    s.jobs.erase(it);
    if (job.picture) {
        auto pending = s.pictureJobs.find(job.url);
        // The URL's entry goes only while it names this job; a newer download of the same URL
        // would keep its own.
        if (pending != s.pictureJobs.end() && pending->second == jobId) s.pictureJobs.erase(pending);
    }
    return job;
}

void addDeliveries(Job& job, const HttpResponse& response, Texture2D* picture, std::vector<Delivery>& out) {
    // The waiters are moved out, which leaves the job spent; the response is copied for each of
    // them.
    for (Waiter& waiter : job.waiters) out.push_back(Delivery{std::move(waiter), response, picture});
}

Texture2D* pictureFrom(const Job& job, HttpResult& result) {
    if (!result.error.empty() || result.status != 200 || result.pixels.empty()) {
        // A 404 without an error text is logged plainly, while a transport error or a 200 without
        // pixels is a warning.
        if (result.status == 200 || !result.error.empty()) {
            VQ_WARN("HTTP: no picture from '%s' (%s).", loggedUrl(job.url).c_str(),
                    result.error.empty() ? "empty answer" : result.error.c_str());
        } else {
            VQ_LOG("HTTP: '%s' answered %d; no picture.", loggedUrl(job.url).c_str(), result.status);
        }
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithRGBA(result.pixels.data(), result.width, result.height);
    // Cached before the completions run, so one that asks for the same URL again is served from
    // the cache.
    if (texture) state().pictures.put(job.url, texture);
    return texture;
}

void runDeliveries(std::vector<Delivery>& deliveries) {
    ClientState& s = state();
    // The whole batch is entered before any completion runs. With requests 5 and 6 in it, a
    // completion of 5 that cancels 6 takes 6 out of the set, and the erase below then returns 0
    // and skips it.
    for (const Delivery& d : deliveries) s.delivering.insert(d.waiter.id);
    for (Delivery& d : deliveries) {
        // An earlier completion of this frame may have cancelled this one or
        // destroyed its owner.
        if (s.delivering.erase(d.waiter.id) == 0 || d.waiter.ownerGone()) continue;
        // Declared outside the callback's scope, so the owner outlives both the call and the
        // destruction of the callback's captures.
        RefPtr<Ref> keepOwner(d.waiter.owner.get());
        if (d.waiter.onPicture) {
            const HttpClient::PictureCallback done = std::move(d.waiter.onPicture);
            done(d.picture.get());
        } else if (d.waiter.onResponse) {
            const HttpClient::ResponseCallback done = std::move(d.waiter.onResponse);
            done(d.response);
        }
    }
    s.delivering.clear();
}

void poll(float dt) {
    ClientState& s = state();
    std::vector<Delivery> deliveries;
    // Swapped out first: an answer queued by a completion further down lands in the emptied list
    // and waits for the next poll.
    deliveries.swap(s.ready);

    std::vector<HttpResult> results;
    // Results are taken before time is counted, so an answer that arrives in the very frame its
    // time runs out still wins.
    if (s.transport) s.transport->collect(dt, results);
    for (HttpResult& result : results) {
        if (s.jobs.find(result.id) == s.jobs.end()) continue;  // cancelled meanwhile
        Job job = takeJob(result.id);
        HttpResponse response;
        response.status = result.status;
        response.error = result.error;
        Texture2D* picture = nullptr;
        if (job.picture) {
            picture = pictureFrom(job, result);
        } else {
            response.body = std::move(result.body);
        }
        addDeliveries(job, response, picture, deliveries);
    }

    // Waiters whose owner has gone are dropped now, so a download nobody
    // waits for stops at once; the rest run out of time.
    std::vector<uint64_t> over;
    for (auto& [jobId, job] : s.jobs) {
        auto& waiters = job.waiters;
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [](const Waiter& w) { return w.ownerGone(); }),
                      waiters.end());
        job.timeLeft -= dt;
        if (waiters.empty() || job.timeLeft <= 0.0) over.push_back(jobId);
    }
    for (uint64_t jobId : over) {
        Job job = takeJob(jobId);
        s.getTransport().cancel(jobId);
        // A download stopped for want of waiters has nobody to tell; only a real time-out is
        // logged and delivered.
        if (job.waiters.empty()) continue;
        VQ_LOG("HTTP: '%s' timed out.", loggedUrl(job.url).c_str());
        addDeliveries(job, failure("timed out"), nullptr, deliveries);
    }

    // Comes after the loops over s.jobs, since a completion may start or cancel requests and so
    // change that map.
    runDeliveries(deliveries);
    // Tested after the completions, which may have opened requests that need the update to go on.
    if (s.jobs.empty() && s.ready.empty()) stopPolling();
}

void dropEverything() {
    ClientState& s = state();
    // Moved out first: destroying a completion may release nodes.
    std::unordered_map<uint64_t, Job> jobs;
    jobs.swap(s.jobs);
    std::vector<Delivery> ready;
    ready.swap(s.ready);
    s.pictureJobs.clear();
    // When this is called from inside a completion, the emptied set also silences the rest of the
    // batch that runDeliveries is working through.
    s.delivering.clear();
    stopPolling();
}

}  // namespace

HttpClient::RequestId HttpClient::get(const std::string& url, Ref* owner, ResponseCallback done) {
    Waiter waiter = makeWaiter(owner);
    waiter.onResponse = std::move(done);
    return startJob(url, false, std::move(waiter));
}

HttpClient::RequestId HttpClient::getPicture(const std::string& url, Ref* owner, PictureCallback done) {
    ClientState& s = state();
    Waiter waiter = makeWaiter(owner);
    waiter.onPicture = std::move(done);
    // Both shortcuts come before startJob and so skip its cap: with the maximum of downloads under
    // way, a cached picture or one already loading is still served.
    if (Texture2D* cached = s.pictures.find(url)) {
        return answerAtOnce(std::move(waiter), HttpResponse{200, "", ""}, cached);
    }
    if (auto loading = s.pictureJobs.find(url); loading != s.pictureJobs.end()) {
        const RequestId id = waiter.id;
        // The newcomer gets the time the download has left, not a fresh time-out: joining 10
        // seconds into a limit of 15 leaves 5.
        s.jobs[loading->second].waiters.push_back(std::move(waiter));
        return id;
    }
    return startJob(url, true, std::move(waiter));
}

void HttpClient::cancel(RequestId id) {
    ClientState& s = state();
    if (id == INVALID_REQUEST) return;
    // A request may sit in the batch being delivered, in the ready list or in a job, so each place
    // is searched.
    s.delivering.erase(id);
    s.ready.erase(std::remove_if(s.ready.begin(), s.ready.end(), [id](const Delivery& d) { return d.waiter.id == id; }),
                  s.ready.end());
    for (auto& [jobId, job] : s.jobs) {
        auto& waiters = job.waiters;
        auto it = std::find_if(waiters.begin(), waiters.end(), [id](const Waiter& w) { return w.id == id; });
        if (it == waiters.end()) continue;
        waiters.erase(it);
        if (waiters.empty()) {
            // Nobody waits for this download any more.
            const uint64_t unwanted = jobId;
            takeJob(unwanted);
            s.getTransport().cancel(unwanted);
        }
        return;
    }
}

size_t HttpClient::getPendingCount() {
    const ClientState& s = state();
    // Counts waiters, so three requests sharing one download count as 3. The completion now
    // running has already left the set and is not counted.
    size_t count = s.ready.size() + s.delivering.size();
    for (const auto& [jobId, job] : s.jobs) count += job.waiters.size();
    return count;
}

bool HttpClient::isFetchableUrl(const std::string& url) {
    if (url.size() > kMaxUrlLength) return false;
    auto startsWith = [&url](const char* prefix) {
        const size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    size_t hostStart = 0;
    if (startsWith("https://")) {
        hostStart = 8;
    } else if (startsWith("http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (hostStart >= url.size() || url.find_first_of("/?#@", hostStart) == hostStart) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Covers the space, tabs, line breaks and NUL anywhere in the URL; bytes from 0x80 up
        // pass.
        return byte <= 0x20 || byte == 0x7f;
    });
}

void HttpClient::setLimits(const Limits& limits) { state().limits = limits; }

const HttpClient::Limits& HttpClient::getLimits() { return state().limits; }

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
    dropEverything();
    // The old transport (and its worker) goes after the books are clear.
    std::unique_ptr<HttpTransport> old = std::exchange(state().transport, std::move(transport));
    old.reset();
}

void HttpClient::shutdown() {
    setTransport(nullptr);
    ClientState& s = state();
    s.pictures.clear();
    s.limits = Limits{};
}

}  // namespace engine
