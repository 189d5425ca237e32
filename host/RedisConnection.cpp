/*
 * Sends commands over one blocking hiredis context and hands the replies back as owned,
 * type-checked objects. open() connects, sets the time-outs, swaps in the size-limited reply
 * builders and authenticates before the caller gets the connection. After that a command either
 * goes through _run, which sends and waits, or is queued with append and answered by next. The
 * first failure on the socket reaches _fail, and from then on the _broken flag turns further
 * commands into empty replies. Text taken from a reply points into it and lasts only as long as
 * the RedisReply.
 */
#include "host/RedisConnection.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <hiredis/hiredis.h>

namespace vqhost::redis {

namespace {
constexpr size_t kMaxInlineArgs = 24;

// Splits seconds into the two parts of a timeval: 2.5 becomes 2 seconds and 500000 microseconds.
// Rounding down keeps the fraction below one, so tv_usec stays under a million.
timeval toTimeval(double seconds) {
    const double whole = std::floor(seconds);
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(whole);
    tv.tv_usec = static_cast<suseconds_t>((seconds - whole) * 1e6);
    return tv;
}

/// argv and lengths for hiredis, on the stack for ordinary commands.
struct Argv {
    // heapLengths takes its size from heapPointers, so heapPointers has to stay declared before
    // it: members are built in declaration order.
    explicit Argv(size_t count) : heapPointers(count > kMaxInlineArgs ? count : 0), heapLengths(heapPointers.size()) {}
    const char** pointers() { return heapPointers.empty() ? inlinePointers : heapPointers.data(); }
    size_t* lengths() { return heapLengths.empty() ? inlineLengths : heapLengths.data(); }
    const char* inlinePointers[kMaxInlineArgs];
    size_t inlineLengths[kMaxInlineArgs];
    std::vector<const char*> heapPointers;
    std::vector<size_t> heapLengths;
};

// Stores pointers into args without copying the bytes, so args must outlive the hiredis call, and
// argv must have been built for at least as many entries as args holds.
template <class Range>
void fill(Argv& argv, const Range& args) {
    size_t i = 0;
    for (const auto& arg : args) {
        argv.pointers()[i] = arg.data();
        argv.lengths()[i] = arg.size();
        ++i;
    }
}

bool isNoScript(const ReplyView& reply) {
    return reply.isError() && reply.message().rfind("NOSCRIPT", 0) == 0;
}

// Reply objects as hiredis's own (so freeReplyObject frees them), with the array size checked
// before anything is reserved for it.
redisReply* newReply(const redisReadTask* task, int type) {
    auto* reply = static_cast<redisReply*>(std::calloc(1, sizeof(redisReply)));
    if (!reply) return nullptr;
    reply->type = type;
    if (task->parent) {
        auto* parent = static_cast<redisReply*>(task->parent->obj);
        if (!parent || parent->type != REDIS_REPLY_ARRAY || task->idx < 0 ||
            static_cast<size_t>(task->idx) >= parent->elements) {
            std::free(reply);
            return nullptr;
        }
        // From here the parent array owns the reply, and freeing the root frees it too. The
        // builders therefore make their own allocations before calling newReply: a failure
        // afterwards would leave the parent pointing at a reply they had given up.
        parent->element[task->idx] = reply;
    }
    return reply;
}

void* newString(const redisReadTask* task, char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    redisReply* reply = newReply(task, task->type);
    if (!reply) {
        std::free(copy);
        return nullptr;
    }
    reply->str = copy;
    reply->len = length;
    return reply;
}

void* newArray(const redisReadTask* task, int elements) {
    // A null result makes hiredis fail the reader, which ends in _fail. 65536 elements pass and
    // 65537 do not; the check stands before calloc so that an announced number alone reserves
    // nothing.
    if (elements < 0 || elements > RedisConnection::MAX_REPLY_ELEMENTS) return nullptr;
    redisReply** slots = nullptr;
    if (elements > 0) {
        slots = static_cast<redisReply**>(std::calloc(static_cast<size_t>(elements), sizeof(redisReply*)));
        if (!slots) return nullptr;
    }
    redisReply* reply = newReply(task, REDIS_REPLY_ARRAY);
    if (!reply) {
        std::free(slots);
        return nullptr;
    }
    reply->element = slots;
    reply->elements = static_cast<size_t>(elements);
    return reply;
}

void* newInteger(const redisReadTask* task, long long value) {
    redisReply* reply = newReply(task, REDIS_REPLY_INTEGER);
    if (reply) reply->integer = value;
    return reply;
}

void* newNil(const redisReadTask* task) {
    return newReply(task, REDIS_REPLY_NIL);
}

redisReplyObjectFunctions kLimitedReplies = {newString, newArray, newInteger, newNil, freeReplyObject};
}  // namespace

void RedisConnection::limitReplies(redisReader* reader) {
    if (reader) reader->fn = &kLimitedReplies;
}

bool ReplyView::isNil() const {
    return _reply && _reply->type == REDIS_REPLY_NIL;
}

bool ReplyView::isError() const {
    return _reply && _reply->type == REDIS_REPLY_ERROR;
}

bool ReplyView::isArray() const {
    return _reply && _reply->type == REDIS_REPLY_ARRAY;
}

bool ReplyView::isInteger() const {
    return _reply && _reply->type == REDIS_REPLY_INTEGER;
}

bool ReplyView::isStatus() const {
    return _reply && _reply->type == REDIS_REPLY_STATUS;
}

std::optional<std::string_view> ReplyView::text() const {
    if (!_reply || _reply->type != REDIS_REPLY_STRING || (!_reply->str && _reply->len > 0)) return std::nullopt;
    return std::string_view(_reply->str ? _reply->str : "", _reply->len);
}

std::optional<std::string_view> ReplyView::text(size_t maxBytes) const {
    std::optional<std::string_view> value = text();
    if (value && value->size() > maxBytes) return std::nullopt;
    return value;
}

std::optional<long long> ReplyView::integer() const {
    if (!isInteger()) return std::nullopt;
    return _reply->integer;
}

std::string_view ReplyView::message() const {
    if (!_reply || (_reply->type != REDIS_REPLY_ERROR && _reply->type != REDIS_REPLY_STATUS) || !_reply->str) {
        return {};
    }
    return std::string_view(_reply->str, _reply->len);
}

size_t ReplyView::size() const {
    return isArray() && _reply->element ? _reply->elements : 0;
}

ReplyView ReplyView::operator[](size_t i) const {
    // A missing element yields an empty view, so chains such as reply[0][1] need no checks in
    // between: a step on a wrong type or a short array gives another empty view.
    if (i >= size()) return ReplyView();
    return ReplyView(_reply->element[i]);
}

RedisReply::~RedisReply() {
    if (_reply) freeReplyObject(const_cast<redisReply*>(_reply));
}

RedisReply::RedisReply(RedisReply&& other) noexcept : ReplyView(other._reply) {
    other._reply = nullptr;
}

RedisReply& RedisReply::operator=(RedisReply&& other) noexcept {
    if (this != &other) {
        if (_reply) freeReplyObject(const_cast<redisReply*>(_reply));
        _reply = other._reply;
        other._reply = nullptr;
    }
    return *this;
}

void RedisConnection::keepBrokenPipesFromEndingTheProgram() {
    // Blocked on this thread only: the signal of a failed write stays pending here, the write
    // returns EPIPE, and nothing else of the program changes.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

std::unique_ptr<RedisConnection> RedisConnection::open(const std::string& host, int port, const Options& options,
                                                       std::string& error) {
    redisContext* context = redisConnectWithTimeout(host.c_str(), port, toTimeval(options.connectTimeoutSeconds));
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    if (context->err) {
        error = context->errstr;
        redisFree(context);
        return nullptr;
    }
    if (redisSetTimeout(context, toTimeval(options.ioTimeoutSeconds)) != REDIS_OK) {
        error = context->errstr;
        redisFree(context);
        return nullptr;
    }
    redisEnableKeepAlive(context);
    // Has to be in place before the first reply is read, which may be the answer to AUTH below.
    limitReplies(context->reader);
    // The unique_ptr owns the context from here on, so the early return below frees it through the
    // destructor.
    std::unique_ptr<RedisConnection> connection(new RedisConnection(context));
    if (!options.password.empty()) {
        RedisReply reply = connection->command({"AUTH", options.password});
        if (!reply.isStatus()) {
            // The server's own words, which never hold the password.
            error = reply.exists() ? "Redis refused the password (" + std::string(reply.message()) + ")"
                                   : connection->error();
            return nullptr;
        }
    }
    return connection;
}

RedisConnection::~RedisConnection() {
    redisFree(_context);
}

void RedisConnection::_fail() {
    _broken = true;
    // err can be 0 here, because next() also fails when hiredis reports success but hands over no
    // reply; the fixed text covers that case.
    _error = _context->err ? _context->errstr : "the connection failed";
    if (_error.empty()) _error = "the connection was closed";
}

RedisReply RedisConnection::_run(int argc, const char** argv, const size_t* lengths) {
    if (_broken) return RedisReply();
    void* reply = redisCommandArgv(_context, argc, argv, lengths);
    if (!reply) {
        _fail();
        return RedisReply();
    }
    return RedisReply(static_cast<redisReply*>(reply));
}

void RedisConnection::_append(int argc, const char** argv, const size_t* lengths) {
    if (_broken) return;
    // Only fills hiredis's output buffer; the bytes leave when next() has to wait for a reply.
    if (redisAppendCommandArgv(_context, argc, argv, lengths) != REDIS_OK) _fail();
}

RedisReply RedisConnection::command(std::initializer_list<std::string_view> args) {
    Argv argv(args.size());
    fill(argv, args);
    return _run(static_cast<int>(args.size()), argv.pointers(), argv.lengths());
}

RedisReply RedisConnection::command(const std::vector<std::string>& args) {
    Argv argv(args.size());
    fill(argv, args);
    return _run(static_cast<int>(args.size()), argv.pointers(), argv.lengths());
}

void RedisConnection::append(std::initializer_list<std::string_view> args) {
    Argv argv(args.size());
    fill(argv, args);
    _append(static_cast<int>(args.size()), argv.pointers(), argv.lengths());
}

// Replies come back in the order of the appends, so an append needs its own next(). If one is left
// out, the following command receives the reply meant for it.
RedisReply RedisConnection::next() {
    if (_broken) return RedisReply();
    void* reply = nullptr;
    if (redisGetReply(_context, &reply) != REDIS_OK || !reply) {
        _fail();
        return RedisReply();
    }
    return RedisReply(static_cast<redisReply*>(reply));
}

RedisReply RedisConnection::_evalsha(const std::string& digest, std::initializer_list<std::string_view> keys,
                                     std::initializer_list<std::string_view> args) {
    const std::string keyCount = std::to_string(keys.size());
    std::vector<std::string_view> all;
    all.reserve(3 + keys.size() + args.size());
    all.push_back("EVALSHA");
    all.push_back(digest);
    all.push_back(keyCount);
    all.insert(all.end(), keys.begin(), keys.end());
    all.insert(all.end(), args.begin(), args.end());
    Argv argv(all.size());
    fill(argv, all);
    return _run(static_cast<int>(all.size()), argv.pointers(), argv.lengths());
}

RedisReply RedisConnection::eval(const RedisScript& script, std::initializer_list<std::string_view> keys,
                                 std::initializer_list<std::string_view> args) {
    RedisReply reply;
    // The second round is for a server that forgot the script: the first ends in NOSCRIPT and
    // drops the digest, the second loads the script again. A second NOSCRIPT goes back to the
    // caller as an error reply.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Digests are found by the address of the script, so a RedisScript has to stay alive and
        // in place as long as the connection.
        auto known = _digests.find(&script);
        if (known == _digests.end()) {
            RedisReply loaded = command({"SCRIPT", "LOAD", script.source});
            std::optional<std::string_view> digest = loaded.text(64);
            if (!digest) return loaded;  // failed or refused: the caller sees why
            known = _digests.emplace(&script, std::string(*digest)).first;
        }
        reply = _evalsha(known->second, keys, args);
        if (!isNoScript(reply)) break;
        _digests.erase(known);
    }
    return reply;
}

void RedisConnection::interrupt() {
    // shutdown wakes the blocked read but leaves the descriptor open, so its number cannot be
    // reused while the other thread still works with it; the destructor closes it.
    if (_context->fd >= 0) ::shutdown(_context->fd, SHUT_RDWR);
}

}  // namespace vqhost::redis
