// What the fuzz targets share: a writable folder of the process's own, the
// screen and the art of the screen tests (the source tree's sheets and text
// tables), web services that all point at a local port refusing
// connections, replies made in memory, and the input cut into fields.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Objects.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "host/HostBridge.h"
#include "network/DeploymentKeys.h"
#include "tests/support/QuietGameDelegate.h"

namespace fuzzsupport {

// The next fields of the input; past its end every field reads as zero or empty.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    // A piece of at most max bytes whose length is the next two bytes.
    std::string piece(std::size_t max = 0xffff) {
        std::size_t n = u16();
        if (n > max) n = max;
        if (n > size_ - at_) n = size_ - at_;
        std::string out(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return out;
    }
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
        at_ = size_;
        return out;
    }
    bool empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A local TCP port that is bound and not listening: a request to it fails at once.
inline int refusedPort() {
    static int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return 9;                                // discard: nothing listens there either
        return static_cast<int>(ntohs(a.sin_port));  // the socket stays bound for the process
    }();
    return port;
}

// A fresh folder of the process's own, removed when it ends. In memory where
// the machine has it: the program syncs every file it replaces, which on a
// busy disk would take longer than an input may.
inline std::string scratchFolder(const char* name) {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string tmpl = (base / (std::string(name) + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* dir = ::mkdtemp(buf.data());
    static std::string made;
    made = dir ? dir : "/tmp";
    std::atexit([] {
        std::error_code ignored;
        if (made != "/tmp") std::filesystem::remove_all(made, ignored);
    });
    return made + "/";
}

// Sets up the process once: a fresh writable folder, the screen of the
// screen tests with their search paths, the shipped text tables, and every
// web service at the refusing port.
inline void setUpProcess(const char* name) {
    // The engine's log lines (missing art, dropped replies) would only slow the run.
    if (!std::getenv("FUZZ_LOG")) eng::setLogSink([](const std::string&) {});
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoot(HUZI_SOURCE_DIR);
    files->setSearchPaths({"tests/fixtures/screens", "assets/norle", "assets/game"});
    files->setWritablePath(scratchFolder(name));
    eng::GLView::getInstance()->reset();
    eng::GLView::getInstance()->setFrameSize(1280, 720);
    eng::GLView::getInstance()->setDesignResolutionSize(1280, 720, eng::ResolutionPolicy::NoBorder);
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setContentScaleFactor(480.0f / 720.0f);
    eng::UserDefault::purge();
    const std::string local = "http://127.0.0.1:" + std::to_string(refusedPort()) + "/";
    for (const char* setting : {zq::keys::kVersionServer, zq::keys::kActivityServer, zq::keys::kWelfareServer,
                                zq::keys::kTaskServer, zq::keys::kUserServer, zq::keys::kFeedbackServer,
                                zq::keys::kPayProxyServer, zq::keys::kStaticServer, zq::keys::kDownloadServer})
        zq::keys::setSetting(setting, local);
}

// A reply as the HTTP client hands it to a handler (the caller releases it).
inline eng::HttpResponse* reply(bool succeeded, const std::string& body) {
    auto* request = new eng::HttpRequest();
    request->setRequestType(eng::HttpRequest::Type::GET);
    auto* response = new eng::HttpResponse(request);
    request->release();
    response->setSucceed(succeeded);
    response->setResponseCode(succeeded ? 200 : 500);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    return response;
}

// The requests a handler sent on fail at the refusing port and their
// failures are handled, as the program's would be, in frames stepped until
// none is left (a few hundred milliseconds at most; what is left then is
// dropped), so one input's follow-ups never reach the next.
inline void settleRequests() {
    eng::HttpClient* http = eng::HttpClient::getInstance();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (http->pendingCount() > 0 && std::chrono::steady_clock::now() < until) {
        eng::Director::getInstance()->mainLoop();
        if (http->pendingCount() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (http->pendingCount() > 0) eng::HttpClient::destroyInstance();
}

// What an input leaves that would pile up over a run: the objects it
// released and the host calls the stand-in host records.
inline void endInput() {
    eng::HostBridge::getInstance()->clearCalls();
    eng::AutoreleasePool::current()->clear();
}

// Writes the seeds into the corpus folder the fuzzer was given (its first
// argument that is not an option) when that folder is still empty, so each
// run starts from the valid inputs the program itself builds.
inline void writeSeeds(int* argc, char*** argv, const std::vector<std::string>& seeds) {
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-') continue;
        std::error_code ec;
        if (!std::filesystem::is_directory(arg, ec) || !std::filesystem::is_empty(arg, ec)) return;
        for (std::size_t n = 0; n < seeds.size(); ++n) {
            const std::string path = std::string(arg) + "/seed-" + std::to_string(n);
            if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fwrite(seeds[n].data(), 1, seeds[n].size(), f);
                std::fclose(f);
            }
        }
        return;
    }
}

// A seed: the kind byte, the flags byte, then the body.
inline std::string seed(int kind, int flags, const std::string& body) {
    return std::string(1, static_cast<char>(kind)) + std::string(1, static_cast<char>(flags)) + body;
}

}  // namespace fuzzsupport
