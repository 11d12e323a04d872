// The engine's log. Lines go to stderr unless a sink is installed.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace eng {

// printf-style; one line per call (a trailing newline is added).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Like log(), but only while debug logging is on (off by default); the
// arguments are not formatted otherwise.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setDebugLogging(bool on);
bool isDebugLogging();

// printf-style formatting into a string (ap is consumed).
std::string vformat(const char* format, va_list ap);

// Replaces the output of log(); an empty function restores stderr.
// Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace eng
