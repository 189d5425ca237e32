/*
 * Gives a test its own Redis process by running an external script through the shell. _start()
 * runs the script's start command and picks the port, process id and folder out of its key=value
 * output; _stop() passes that id back to end the process. A positive _pid means a server is
 * running, while _dir and _port outlive kill() so that restart() can reuse them.
 */
#include "tests/support/RedisServer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace vqhost::testing {

namespace {

std::string script() {
    return std::string(VQ_SOURCE_DIR) + "/scripts/redis-local";
}

/// Runs a shell command line; its stdout, and whether it exited with 0.
bool run(const std::string& commandLine, std::string& output) {
    output.clear();
    // With stderr folded into stdout, the script's complaints land in output, which _start() and
    // _stop() pass on as _error.
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    const int status = ::pclose(pipe);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        // A single-quoted shell word cannot contain a quote, so the word is closed, an escaped
        // quote added and the word reopened: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out.push_back(c);
    }
    return out + "'";
}

}  // namespace

RedisServer::RedisServer() : RedisServer(Options()) {}

RedisServer::RedisServer(const Options& options) : _options(options) {
    _start("");
}

RedisServer::~RedisServer() {
    if (_pid > 0) {
        _stop("--remove");
    } else if (!_dir.empty()) {
        // After kill() no process is left to name to the script, so the folder is deleted
        // directly.
        std::string output;
        run("rm -rf " + quoted(_dir), output);
    }
}

std::string RedisServer::url() const {
    return "redis://" + _host + ":" + std::to_string(_port);
}

std::string RedisServer::url(const std::string& prefix) const {
    return url() + "/" + prefix;
}

bool RedisServer::_start(const std::string& extraArguments) {
    std::string commandLine = quoted(script()) + " start --owner " + std::to_string(::getpid());
    if (_options.persist) commandLine += " --persist";
    commandLine += extraArguments;
    std::string output;
    if (!run(commandLine, output)) {
        _error = output.empty() ? "scripts/redis-local did not start a server" : output;
        return false;
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "port") _port = std::atoi(value.c_str());
        else if (key == "pid") _pid = static_cast<pid_t>(std::atol(value.c_str()));
        else if (key == "dir") _dir = value;
    }
    if (_port <= 0 || _pid <= 0 || _dir.empty()) {
        _error = "scripts/redis-local answered something else: " + output;
        // With _pid at 0, running() is false and the destructor stops nothing.
        _pid = 0;
        return false;
    }
    return true;
}

bool RedisServer::_stop(const char* how) {
    std::string output;
    const bool stopped = run(quoted(script()) + " stop " + std::to_string(_pid) + " " + how, output);
    if (!stopped) _error = output;
    _pid = 0;
    return stopped;
}

bool RedisServer::kill() {
    return _pid > 0 && _stop("--kill");
}

bool RedisServer::restart() {
    // Refused while a server is running or when no earlier start left a folder and port to reuse.
    if (_pid > 0 || _dir.empty() || _port <= 0) return false;
    return _start(" --dir " + quoted(_dir) + " --port " + std::to_string(_port));
}

}  // namespace vqhost::testing
