/*
 * Plays the server's part in memory, with a clock that moves only when collect is called. start
 * pairs a job with its answer in _open, cancel takes it out again, and collect turns the entries
 * that are due into results.
 */
#include "engine/net/FakeHttpTransport.h"

#include <algorithm>
#include <memory>

#include "engine/net/HttpClient.h"

namespace engine {

FakeHttpTransport& FakeHttpTransport::install() {
    auto transport = std::make_unique<FakeHttpTransport>();
    FakeHttpTransport& installed = *transport;
    HttpClient::setTransport(std::move(transport));
    return installed;
}

void FakeHttpTransport::setAnswer(const std::string& url, const Answer& answer) { _answers[url] = answer; }

void FakeHttpTransport::start(const HttpJob& job) {
    _requested.push_back(job.url);
    auto it = _answers.find(job.url);
    // The answer is copied here, so a later setAnswer does not change a request already open.
    _open.push_back(Open{job, it != _answers.end() ? it->second : _defaultAnswer, 0.0});
}

void FakeHttpTransport::cancel(uint64_t id) {
    _open.erase(std::remove_if(_open.begin(), _open.end(), [id](const Open& o) { return o.job.id == id; }),
                _open.end());
}

void FakeHttpTransport::collect(float dt, std::vector<HttpResult>& out) {
    std::vector<Open> due;
    for (auto it = _open.begin(); it != _open.end();) {
        it->waited += dt;
        // With a delay of 1.0 and frames of 0.5, waited reaches 0.5 and then 1.0, so the second
        // call delivers.
        if (!it->answer.never && it->waited >= it->answer.delay) {
            due.push_back(std::move(*it));
            it = _open.erase(it);
        } else {
            ++it;
        }
    }
    // Results due in the same call come out in order of request, even if their delays differ.
    for (Open& o : due) {
        HttpResult result;
        result.id = o.job.id;
        if (!o.answer.error.empty()) {
            result.error = o.answer.error;
        } else if (o.answer.body.size() > o.job.maxBodyBytes) {
            result.error = "the answer is larger than " + std::to_string(o.job.maxBodyBytes) + " bytes";
        } else {
            result.status = o.answer.status;
            result.body = o.answer.body;
            if (o.job.decodePicture && result.status == 200) decodeHttpPicture(result, HttpClient::MAX_PICTURE_SIDE);
        }
        out.push_back(std::move(result));
    }
}

}  // namespace engine
