// Collects the engine's log lines (debug lines included) while in scope.
#pragma once

#include <string>
#include <vector>

#include "engine/Log.h"

namespace testsupport {

// Captures should be nested like scopes: each one puts back the sink and debug setting it found,
// so the last one made must go first.
class LogCapture {
public:
    LogCapture() : wasDebug_(eng::isDebugLogging()) {
        eng::setDebugLogging(true);
        // The sink holds this object's address, which is why copying is deleted.
        previous_ = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        eng::setLogSink(previous_);
        eng::setDebugLogging(wasDebug_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Looks for the text anywhere within a single line, case included.
    bool has(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    bool wasDebug_;
    eng::LogSink previous_;
};

}  // namespace testsupport
