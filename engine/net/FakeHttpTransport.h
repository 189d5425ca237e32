#pragma once
// Canned HTTP answers for tests: URLs map to a status and a body, after a
// delay in frame time, or to no answer at all. Nothing reaches the network.
//
//   engine::FakeHttpTransport& http = engine::FakeHttpTransport::install();
//   using Answer = engine::FakeHttpTransport::Answer;
//   http.setAnswer("https://pics.example/p1.png", Answer::reply(200, pngBytes));
//   http.setAnswer("https://pics.example/slow.png", Answer::reply(200, pngBytes, 2.0));
//   http.setAnswer("https://pics.example/gone.png", Answer::reply(404));
//   http.setAnswer("https://pics.example/hangs.png", Answer::silence());  // the client's time-out ends it
//   http.setAnswer("https://pics.example/cut.png", Answer::failure("connection reset"));
//
// An unknown URL gets setDefaultAnswer's answer (404 with an empty body unless
// set). Answers obey the job's body cap, and pictures decode as the real
// transport decodes them (here on the main thread).

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/net/HttpTransport.h"

namespace engine {

class FakeHttpTransport : public HttpTransport {
public:
    struct Answer {
        int status = 200;
        std::string body;
        /// Seconds of frame time before the answer arrives (0: the next frame).
        double delay = 0.0;
        /// Never answers.
        bool never = false;
        /// Fails like a broken connection instead (status 0, this error text).
        std::string error;

        static Answer reply(int status, std::string body = "", double delay = 0.0) {
            return Answer{status, std::move(body), delay, false, ""};
        }
        static Answer silence() { return Answer{0, "", 0.0, true, ""}; }
        static Answer failure(std::string error, double delay = 0.0) {
            return Answer{0, "", delay, false, std::move(error)};
        }
    };

    /// Installs a fresh double as the HTTP client's transport and returns it.
    /// The client owns it until the transport is replaced or the client shuts down.
    static FakeHttpTransport& install();

    void setAnswer(const std::string& url, const Answer& answer);
    void setDefaultAnswer(const Answer& answer) { _defaultAnswer = answer; }
    /// Every URL that was requested, in order.
    const std::vector<std::string>& getRequestedUrls() const { return _requested; }
    /// Requests started and neither answered nor cancelled.
    size_t getOpenCount() const { return _open.size(); }

    void start(const HttpJob& job) override;
    void cancel(uint64_t id) override;
    void collect(float dt, std::vector<HttpResult>& out) override;

private:
    struct Open {
        HttpJob job;
        Answer answer;
        double waited = 0.0;
    };

    std::unordered_map<std::string, Answer> _answers;
    Answer _defaultAnswer = Answer::reply(404);
    std::vector<std::string> _requested;
    std::vector<Open> _open;  // in order of request
};

}  // namespace engine
