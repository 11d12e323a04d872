/*
 * Formats printf-style messages and passes them to the installed sink or to stderr. One mutex
 * covers both writing and swapping the sink, so a sink is never replaced during a call; the debug
 * flag is a separate atomic.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {

namespace {
std::mutex g_logMutex;
LogSink g_sink;
std::atomic<bool> g_debug{false};

void emit(const std::string& line) {
    // The sink runs with this mutex held, so it must not call log() or setLogSink() itself.
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sink) g_sink(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}
}  // namespace

std::string vformat(const char* format, va_list ap) {
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and ap remains for the real
    // pass.
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, ap);
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

void log(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const std::string line = vformat(format, ap);
    va_end(ap);
    emit(line);
}

void logDebug(const char* format, ...) {
    if (!g_debug.load(std::memory_order_relaxed)) return;
    va_list ap;
    va_start(ap, format);
    const std::string line = vformat(format, ap);
    va_end(ap);
    emit(line);
}

void setDebugLogging(bool on) { g_debug.store(on, std::memory_order_relaxed); }
bool isDebugLogging() { return g_debug.load(std::memory_order_relaxed); }

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

}  // namespace eng
