// Loading scene and version check, the resumable download, and the
// self-update dialog against a local download server that can cut the
// connection, ignore ranges and serve wrong bytes.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/GameData.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "hall/HallCore.h"
#include "hall_ui/CurlDown.h"
#include "hall_ui/LoadingScene.h"
#include "hall_ui/RoomScene.h"
#include "hall_ui/UpdateLayer.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "host/HostEntryPoints.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"
#include "tests/support/Gallery.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MainLoopPump.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the tests. Binary mode keeps the bytes as they are on disk.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The parent folder has to exist already: a failed open is not
// reported, and nothing is written.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A download server with the misbehaviours a phone meets.
class DownloadServer {
public:
    // CutEach ends every download after 40000 bytes, IgnoreRange sends the whole file with status
    // 200, and Error500 fails probes as well as downloads. An unknown path gets 404 in every mode,
    // because the lookup comes first.
    enum class Mode { Normal, CutEach, IgnoreRange, Error500 };

    DownloadServer() {
        // httplib hands HEAD requests to the Get handlers too, so this one pattern sees both
        // probes and downloads. The handler runs on the server's threads, hence the locks around
        // all that it shares with the tests.
        server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
        server_.server().set_payload_max_length(1 << 26);
    }
    bool start() { return server_.start(); }
    std::string url(const std::string& path) const { return server_.url(path); }

    void put(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[path] = body;
    }
    void setMode(Mode m) {
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = m;
    }
    // While held, existence probes (HEAD) wait without an answer.
    void holdProbes(bool hold) {
        {
            std::lock_guard<std::mutex> lock(holdMutex_);
            hold_ = hold;
        }
        // The lock is given up before the wake-up, so the waiting handlers can take it straight
        // away.
        released_.notify_all();
    }
    // The number of probes waiting at this moment, not a total: each one is subtracted again when
    // it goes on.
    int probesHeld() {
        std::lock_guard<std::mutex> lock(holdMutex_);
        return held_;
    }
    // The next n downloads (GET) are answered with an error page.
    void failNext(int n) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces what was left of an earlier count. Only downloads of files that exist use it
        // up, since a 404 is answered before the count is looked at.
        failures_ = n;
    }
    // The Range header of each download of an existing file, in order of arrival, with an empty
    // string where none was sent. It is a copy, because the server's threads may still be adding
    // to the list, and it covers the server's whole life.
    std::vector<std::string> ranges() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ranges_;
    }
    // Every request that got past the hold, probes and 404s included, so a test can show that
    // something was not even asked for.
    std::vector<std::string> paths() {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

private:
    // The order of the checks matters: hold, log, 404, error page, ignored range, 416, cut, and
    // last the normal answer. Each step returns, so an earlier one hides the later ones.
    void serve(const httplib::Request& req, httplib::Response& res) {
        if (req.method == "HEAD") {
            // The hold has its own mutex so that a waiting probe does not block other requests or
            // the setters. This lock is gone before mutex_ is taken below.
            std::unique_lock<std::mutex> hold(holdMutex_);
            ++held_;
            // The ten seconds are an upper limit, so a test that fails before releasing the probes
            // does not leave the handler waiting for good.
            released_.wait_for(hold, std::chrono::seconds(10), [this] { return !hold_; });
            --held_;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(req.path);
        auto it = files_.find(req.path);
        if (it == files_.end()) {
            res.status = 404;
            res.set_content("not here", "text/plain");
            return;
        }
        const std::string range = req.get_header_value("Range");
        // Probes are left out, which lets the tests count download attempts by the length of this
        // list.
        if (req.method == "GET") ranges_.push_back(range);
        if (mode_ == Mode::Error500 || (req.method == "GET" && failures_ > 0)) {
            if (req.method == "GET" && failures_ > 0) --failures_;
            res.status = 500;
            res.set_content("<html>server error</html>", "text/html");
            return;
        }
        // The providers below run after this function has returned and the lock is gone, so they
        // work on their own copy of the bytes.
        const std::string body = it->second;
        if (mode_ == Mode::IgnoreRange && req.method == "GET") {
            // The whole file whatever was asked for (chunked, so that the
            // library does not cut it to the range).
            res.status = 200;
            res.set_chunked_content_provider("application/octet-stream",
                                             [body](std::size_t offset, httplib::DataSink& sink) {
                                                 // The first call writes the whole body and the
                                                 // second finds the offset at its end, which closes
                                                 // the chunked answer.
                                                 if (offset >= body.size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 sink.write(body.data() + offset, body.size() - offset);
                                                 return true;
                                             });
            return;
        }
        // Skipping the six characters of "bytes=" leaves for instance "25000-", and stoul stops at
        // the dash. A start at or past the end has nothing to send: "bytes=60000-" on a file of
        // 60000 bytes gives 416.
        if (!range.empty() && static_cast<std::size_t>(std::stoul(range.substr(6))) >= body.size()) {
            res.status = 416;
            return;
        }
        if (mode_ == Mode::CutEach && req.method == "GET") {
            // Each answer stops short: the client has to come back for the rest.
            auto sent = std::make_shared<std::size_t>(0);
            // The full length is announced although only a slice will follow, so the client can
            // tell that the answer was cut. The counter is shared, since the provider may be
            // called several times for one answer.
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [body, sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         const std::size_t slice = 40000;
                                         // Returning false breaks the answer off in the middle,
                                         // which the client sees as a lost connection.
                                         if (*sent >= slice) return false;
                                         // The smallest of three limits: what the library asks
                                         // for, what is left of the slice and what is left of the
                                         // file.
                                         const std::size_t n = std::min({length, slice - *sent, body.size() - offset});
                                         sink.write(body.data() + offset, n);
                                         *sent += n;
                                         return true;
                                     });
            return;
        }
        // The library answers a range request with the asked-for part.
        res.set_content(body, "application/octet-stream");
    }

    testsupport::LocalHttpServer server_;
    // Guards hold_ and held_ only.
    std::mutex holdMutex_;
    std::condition_variable released_;
    bool hold_ = false;
    int held_ = 0;
    // Guards the files, the mode, the failure count and both logs below.
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    Mode mode_ = Mode::Normal;
    int failures_ = 0;
    std::vector<std::string> ranges_;
    std::vector<std::string> paths_;
};

// Repeatable bytes that depend on their position: with seed 3 they begin 3, 10, 17. The pattern
// repeats every 251 bytes and 40000 is no multiple of that, so a slice joined at the wrong place
// changes the digest. Different seeds give packages that can be told apart.
std::string package(std::size_t n, char seed) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(seed + static_cast<char>(i * 7 % 251));
    return bytes;
}

// Records what a download reports.
class Reports : public CurlDownDelegate {
public:
    std::atomic<int> error{0};
    std::atomic<bool> success{false};
    std::atomic<int> progress{0};
    void onError(int code) override { error = code; }
    // Only the number of reports counts here; the values are dropped.
    void onProgress(double, void*, std::string) override { ++progress; }
    void onSuccess(std::string) override { success = true; }
};

class DownloadTest : public ::testing::Test {
protected:
    // A short pause and a time limit keep tests that use up many attempts quick. The folder is
    // only named, not created: tests that plant a part on disk must create it first. Its name ends
    // in a slash because file names are appended directly.
    void SetUp() override {
        ASSERT_TRUE(server_.start());
        folder_ = files_.dir() + "/down/";
        CurlDown::setRetryPauseMs(5);
        CurlDown::setAttemptTimeoutMs(3000);
    }
    // Both settings are static and would otherwise carry over into the tests that run next.
    void TearDown() override {
        CurlDown::setRetryPauseMs(500);
        CurlDown::setAttemptTimeoutMs(0);
    }
    // Probes and downloads on this thread, as the update dialog's worker does.
    void run(const std::string& path, Reports& reports, const std::string& name = "file.tem") {
        std::string url = server_.url(path);
        // The result is not needed here, because the probe also leaves the length where the
        // controller looks for it. Tests that skip this helper call setDownloadFileLenth instead.
        CurlDown::GetDownloadFileLength(url);
        CurlDown down(url, folder_, name);
        down.setDelegate(&reports);
        // Blocks until the download has succeeded or given up, so the reports can be read as soon
        // as run() returns.
        down.downloadControler();
    }
    testsupport::FileEnv files_;
    DownloadServer server_;
    std::string folder_;
};

TEST_F(DownloadTest, AnInterruptedDownloadResumesFromTheBytesOnDisk) {
    const std::string body = package(150000, 3);
    server_.put("/pkg.apk", body);
    // At 40000 bytes an answer, the 150000 bytes need four downloads, starting at 0, 40000, 80000
    // and 120000.
    server_.setMode(DownloadServer::Mode::CutEach);
    Reports reports;
    run("/pkg.apk", reports);
    ASSERT_TRUE(reports.success) << "error " << reports.error;
    // Comparing digests keeps a failure message short; a wrong join anywhere in the file would
    // show.
    EXPECT_EQ(QemMD5Hex(readAll(folder_ + "file.tem")), QemMD5Hex(body));
    const std::vector<std::string> ranges = server_.ranges();
    ASSERT_GE(ranges.size(), 4u);
    EXPECT_EQ(ranges[1], "bytes=40000-");
    EXPECT_EQ(ranges[2], "bytes=80000-");
    EXPECT_GT(reports.progress, 0);
}

TEST_F(DownloadTest, ErrorPagesRangesIgnoredAndCompleteFilesAreHandledSoundly) {
    const std::string body = package(60000, 9);
    server_.put("/pkg.apk", body);
    // A server that ignores the range starts the file again instead of
    // appending the whole body to the part on disk.
    std::filesystem::create_directories(folder_);
    // A part counts only together with the .url file beside it, which names the address it came
    // from. Both have to be planted for the download to ask for a range at all.
    writeAll(folder_ + "file.tem", body.substr(0, 1000));
    writeAll(folder_ + "file.tem.url", server_.url("/pkg.apk"));
    server_.setMode(DownloadServer::Mode::IgnoreRange);
    Reports ignored;
    run("/pkg.apk", ignored);
    ASSERT_TRUE(ignored.success) << ignored.error;
    EXPECT_EQ(readAll(folder_ + "file.tem"), body);

    // A complete file answered with 416 is complete.
    writeAll(folder_ + "file.tem.url", server_.url("/pkg.apk"));
    // The file on disk already holds all 60000 bytes after the step before, so a request for the
    // rest starts at the end of the file.
    server_.setMode(DownloadServer::Mode::Normal);
    Reports complete;
    run("/pkg.apk", complete);
    EXPECT_TRUE(complete.success) << complete.error;
    EXPECT_EQ(readAll(folder_ + "file.tem"), body);

    // An error status never reaches the file; the attempts give out.
    std::filesystem::remove(folder_ + "file.tem");
    server_.setMode(DownloadServer::Mode::Error500);
    // In this mode the probe would get the error page too, so the length is set by hand. Without
    // one the controller would stop with kNoLength before its first attempt.
    CurlDown::setDownloadFileLenth(60000);
    CurlDown down(server_.url("/pkg.apk"), folder_, "file.tem");
    Reports failing;
    down.setDelegate(&failing);
    // downloadControler holds this thread, so the stop has to come from another. It must arrive
    // while attempts are still being made: were they used up within the 100 ms, the error would be
    // kAttemptsExhausted instead of kStopped.
    std::thread stopper([&down] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        down.setStopDown();
    });
    down.downloadControler();
    stopper.join();
    EXPECT_EQ(failing.error, CurlDown::kStopped);
    // Empty also covers a file that was never created, as readAll does not tell the two apart.
    EXPECT_EQ(readAll(folder_ + "file.tem"), "");
}

TEST_F(DownloadTest, AnErrorPageToARangeKeepsThePartForTheNextAttempt) {
    const std::string body = package(60000, 4);
    server_.put("/pkg.apk", body);
    std::filesystem::create_directories(folder_);
    // Plants the first 25000 bytes and their address. It is called again for the second half,
    // because the finished download has replaced the part by then.
    auto part = [&] {
        writeAll(folder_ + "file.tem", body.substr(0, 25000));
        writeAll(folder_ + "file.tem.url", server_.url("/pkg.apk"));
    };
    // Two error pages, then the rest: every attempt asks from the part.
    part();
    server_.failNext(2);
    Reports resumed;
    run("/pkg.apk", resumed);
    ASSERT_TRUE(resumed.success) << resumed.error;
    EXPECT_EQ(readAll(folder_ + "file.tem"), body);
    // Two error pages and the final answer make three requests, all from 25000. Had an error page
    // been appended to the part, the next request would have started further on.
    EXPECT_EQ(server_.ranges(), std::vector<std::string>(3, "bytes=25000-"));

    // A server that only errs: after the last attempt the part is still there.
    part();
    // More failures than there are attempts, so no download gets through.
    server_.failNext(1000);
    CurlDown::setDownloadFileLenth(60000);
    CurlDown down(server_.url("/pkg.apk"), folder_, "file.tem");
    Reports exhausted;
    down.setDelegate(&exhausted);
    down.downloadControler();
    EXPECT_EQ(exhausted.error, CurlDown::kAttemptsExhausted);
    // The server's list is not cleared between the two halves, so the three requests of the first
    // one are still in it.
    EXPECT_EQ(server_.ranges().size(), 3u + CurlDown::kMaxAttempts);
    EXPECT_EQ(server_.ranges().back(), "bytes=25000-");
    EXPECT_EQ(readAll(folder_ + "file.tem"), body.substr(0, 25000));
}

TEST_F(DownloadTest, ALengthOtherThanTheProbedOneIsHandled) {
    const std::string body = package(30000, 2);
    server_.put("/pkg.apk", body);
    // The server always holds 30000 bytes; the cases differ in the length the client believes in
    // and in the part it starts with.
    struct Case {
        const char* what;
        double probed;
        std::size_t part;
        bool whole;  // the file ends as the server's
    };
    // Probed longer than served: the transfer is short each time; the
    // attempts ask for a rest the server does not have and give out.
    // Probed shorter: the whole file of one transfer is kept; a part with its
    // rest is made again from the start.
    const Case cases[] = {{"probed longer", 40000, 0, false},
                          {"probed shorter", 20000, 0, true},
                          {"probed shorter, resumed", 20000, 10000, true}};
    for (const Case& c : cases) {
        std::filesystem::create_directories(folder_);
        // A part of 0 bytes writes an empty file, which also removes what the case before left
        // behind.
        writeAll(folder_ + "file.tem", body.substr(0, c.part));
        writeAll(folder_ + "file.tem.url", server_.url("/pkg.apk"));
        CurlDown::setDownloadFileLenth(c.probed);
        CurlDown down(server_.url("/pkg.apk"), folder_, "file.tem");
        Reports reports;
        down.setDelegate(&reports);
        down.downloadControler();
        EXPECT_EQ(reports.success.load(), c.whole) << c.what;
        // 0 is the value Reports starts with, so it means that onError was not called with a code.
        EXPECT_EQ(reports.error, c.whole ? 0 : CurlDown::kAttemptsExhausted) << c.what;
        // This holds for the failed case too: all 30000 bytes arrive there, yet they are short of
        // the expected 40000. In the last case 10000 on disk and 20000 more exceed the probed
        // 20000, which is what makes the client start again.
        EXPECT_EQ(readAll(folder_ + "file.tem"), body) << c.what;
    }
}

TEST_F(DownloadTest, APartOfAnotherVersionIsNeverResumed) {
    const std::string body = package(50000, 1);
    server_.put("/v2/pkg.apk", body);
    std::filesystem::create_directories(folder_);
    // The filler differs from the package, so any byte of the old part that survived would show in
    // the comparison below.
    writeAll(folder_ + "file.tem", std::string(20000, 'x'));
    // The address names v1 while the download asks for v2; this mismatch alone has to rule the
    // part out.
    writeAll(folder_ + "file.tem.url", server_.url("/v1/pkg.apk"));
    Reports reports;
    run("/v2/pkg.apk", reports);
    ASSERT_TRUE(reports.success);
    EXPECT_EQ(readAll(folder_ + "file.tem"), body);
    EXPECT_EQ(server_.ranges().front(), "") << "started from the beginning";
}

TEST_F(DownloadTest, ProbesAndTheControllersOwnErrors) {
    std::string empty;
    // The three results stay distinct: -1 for an empty address, 0 for a file the server does not
    // have, and otherwise the length in bytes.
    EXPECT_EQ(CurlDown::GetDownloadFileLength(empty), -1.0);
    std::string missing = server_.url("/none.apk");
    EXPECT_EQ(CurlDown::GetDownloadFileLength(missing), 0.0);
    server_.put("/pkg.apk", "12345");
    std::string found = server_.url("/pkg.apk");
    EXPECT_EQ(CurlDown::GetDownloadFileLength(found), 5.0);
    struct Case {
        double length;
        std::string folder, name;
        int error;
    };
    // Each case breaks one thing and leaves the rest valid. The last folder has several missing
    // levels above it; a folder whose parent exists is created by the controller, as the first
    // download test shows.
    const Case cases[] = {{0, folder_, "a.tem", CurlDown::kNoLength},
                          {5, folder_, "", CurlDown::kNoFileName},
                          {5, files_.dir() + "/no/such/parent/", "a.tem", CurlDown::kFolder}};
    for (const Case& c : cases) {
        CurlDown::setDownloadFileLenth(c.length);
        CurlDown down(found, c.folder, c.name);
        Reports reports;
        down.setDelegate(&reports);
        down.downloadControler();
        EXPECT_EQ(reports.error, c.error);
        EXPECT_FALSE(reports.success);
    }
}

// ---- the loading scene ----

class LoadingTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        director()->setContentScaleFactor(480.0f / 720.0f);
        ASSERT_TRUE(GameData::sharedGameData()->getGameConfig()->loadConfigure());
        // The handler runs on a server thread, so the answer and the recorded query are shared
        // under mutex_.
        server_.server().Get("/api/version/check", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            query_ = req.target;
            res.set_content(answer_, "application/json");
        });
        ASSERT_TRUE(server_.start());
        zq::keys::setSetting(zq::keys::kVersionServer, server_.url("/"));
        eng::HostBridge::getInstance()->reset();
        // The host reports version 3.1.7, which the query is later expected to carry.
        eng::HostBridge::getInstance()->setResult(
            eng::kHostCommonActivity, "getVersionInfo", "()Lcom/ruvex/mobile/common/VersionInfo;",
            eng::HostValue::ofObject({{"MajorVer", 3}, {"MinorVer", 1}, {"BuildNO", 7}}));
        // GameData is shared by all tests, so the fields that the version check may fill start out
        // empty here.
        GameData* data = GameData::sharedGameData();
        data->setVersionState(0);
        data->setVersionNumber("");
        data->setUpdateWay(0);
        data->setUpdateOverlook(false);
        data->setVersionDescription("");
    }
    void TearDown() override {
        ScreensTest::TearDown();
        eng::HostBridge::getInstance()->reset();
        zq::keys::resetKeys();
        eng::Director::getInstance()->setContentScaleFactor(1.0f);
        // Lets requests still under way finish while the fixture and its server exist, so that no
        // late answer reaches the next test.
        testsupport::pumpUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
    }
    std::string query() {
        std::lock_guard<std::mutex> lock(mutex_);
        return query_;
    }
    testsupport::LocalHttpServer server_;
    std::mutex mutex_;
    std::string answer_, query_;
};

TEST_F(LoadingTest, TheVersionAnswerIsKeptAndTheLobbyFollowsAfterThreeSeconds) {
    struct Case {
        std::string body;
        int state;
        std::string version;
        int way;
        bool overlook;
    };
    // Only a numeric state 2 brings the version, way and skip flag with it. State 1 is kept
    // without them, and a state given as text or a body that is not JSON leaves everything at its
    // empty value.
    const Case cases[] = {
        {R"({"State":2,"UpdateWay":1,"Overlook":true,"Version":"3.2.0","Description":"new"})", 2, "3.2.0", 1, true},
        {R"({"State":2,"UpdateWay":3,"Overlook":false,"Version":"4.0.0","Description":"must"})", 2, "4.0.0", 3, false},
        {R"({"State":1,"Version":"9.9.9"})", 1, "", 0, false},
        {R"({"State":"2","Version":"9.9.9"})", 0, "", 0, false},
        {"garbage", 0, "", 0, false},
    };
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answer_ = c.body;
        }
        // Only the state is reset between cases. The third case follows one that stored "4.0.0"
        // and way 3 and still expects both to be empty, so running the scene again has to clear
        // them.
        GameData::sharedGameData()->setVersionState(0);
        eng::Scene* scene = LoadingScene::scene();
        runWith(scene);
        // The fields are read only once no request is pending, that is, after the answer has been
        // dealt with.
        ASSERT_TRUE(testsupport::pumpUntilStill([] { return eng::HttpClient::getInstance()->pendingCount() == 0; }));
        GameData* data = GameData::sharedGameData();
        EXPECT_EQ(data->getVersionState(), c.state) << c.body;
        EXPECT_EQ(data->getVersionNumber(), c.version) << c.body;
        EXPECT_EQ(data->getUpdateWay(), c.way) << c.body;
        EXPECT_EQ(data->canUpdateOverlook(), c.overlook) << c.body;
    }
    EXPECT_NE(query().find("/api/version/check?gamecode=huzi&version=3.1.7&os=1&channelId=0"), std::string::npos)
        << query();
    testsupport::saveGalleryShot("loading_scene");
    eng::Scene* loading = director()->getRunningScene();
    // 2.9 seconds is just short of the three and the further 0.2 takes it to 3.1, so the change of
    // scene is pinned from both sides.
    advance(2.9);
    frame();
    EXPECT_EQ(director()->getRunningScene(), loading);
    advance(0.2);
    frame();
    frame();
    EXPECT_NE(director()->getRunningScene(), loading);
}

TEST_F(LoadingTest, TheVersionCheckRunsWithTheLobbysTimeOuts) {
    eng::HttpClient* client = eng::HttpClient::getInstance();
    // Values other than the expected 10 and 15, so the check cannot pass on settings left over
    // from elsewhere.
    client->setTimeoutForConnect(30);
    client->setTimeoutForRead(60);
    // No request is running yet, so the answer can be set without the lock.
    answer_ = R"({"State":1})";
    runWith(LoadingScene::scene());
    EXPECT_EQ(client->getTimeoutForConnect(), 10);
    EXPECT_EQ(client->getTimeoutForRead(), 15);
    // The time-outs are already checked; this only lets the request end before the test does.
    ASSERT_TRUE(testsupport::pumpUntilStill([] { return eng::HttpClient::getInstance()->pendingCount() == 0; }));
}

TEST_F(LoadingTest, ALongDescriptionIsCutOnACharacterBoundary) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xe6\x9b\xb4";  // 600 bytes of three-byte characters
    GameData::sharedGameData()->setVersionDescription(text.c_str());
    const std::string kept = GameData::sharedGameData()->getVersionDescription();
    // 510 bytes are 170 whole characters of three bytes. A cut at 511 or 512 would leave a broken
    // one at the end.
    EXPECT_EQ(kept.size(), 510u);
    EXPECT_EQ(kept, text.substr(0, 510));
}

// ---- the self-update dialog ----

class UpdateTest : public ScreensTest, public UpdateLayerListener {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        director()->setContentScaleFactor(480.0f / 720.0f);
        ASSERT_TRUE(GameData::sharedGameData()->getGameConfig()->loadConfigure());
        ASSERT_TRUE(server_.start());
        CurlDown::setRetryPauseMs(5);
        CurlDown::setAttemptTimeoutMs(3000);
        // The layer is expected to work in the common folder plus the package name, both of which
        // it gets from the host answers below. Only the common folder is created here.
        common_ = files_.dir() + "/common/";
        std::filesystem::create_directories(common_);
        folder_ = common_ + "com.example.huzi/";
        eng::HostBridge* bridge = eng::HostBridge::getInstance();
        bridge->reset();
        bridge->setResult(eng::kHostCommonActivity, "getCommonFilePath", "()Ljava/lang/String;",
                          eng::HostValue::ofString(common_));
        bridge->setResult(eng::kHostCommonActivity, "getCurrentPackageName", "()Ljava/lang/String;",
                          eng::HostValue::ofString("com.example.huzi"));
        // Installed version 3.1.0; the patch test publishes its patch under 3_1_0 to match.
        bridge->setResult(eng::kHostCommonActivity, "getVersionInfo", "()Lcom/ruvex/mobile/common/VersionInfo;",
                          eng::HostValue::ofObject({{"MajorVer", 3}, {"MinorVer", 1}, {"BuildNO", 0}}));
        bridge->setResult(eng::kHostCommonActivity, "getAvailableExternalMemorySize", "()F",
                          eng::HostValue::ofFloat(512));
        bridge->setMethod(eng::kHostCommonActivity, "onCopyOldPackage", "(Ljava/lang/String;)Z",
                          [](const eng::HostArgs& a) {
                              // A known text, which the patch test later finds in front of the
                              // patch's own bytes.
                              writeAll(a[0].s, "old package");
                              return eng::HostValue::ofBool(true);
                          });
        bridge->setMethod(eng::kHostCommonActivity, "rename", "(Ljava/lang/String;Ljava/lang/String;)Z",
                          [](const eng::HostArgs& a) {
                              // With an error code the rename does not throw; a failure goes back
                              // to the caller as false, the way the host would report it.
                              std::error_code ec;
                              std::filesystem::rename(a[0].s, a[1].s, ec);
                              return eng::HostValue::ofBool(!ec);
                          });
        bridge->setMethod(eng::kHostCommonActivity, "initallApk", "(Ljava/lang/String;)Z",
                          [this](const eng::HostArgs& a) {
                              // Keeps the bytes as they are at the moment of installing, since the
                              // file may be removed or replaced afterwards. An empty list means
                              // that nothing was installed.
                              installed_.push_back(readAll(a[0].s));
                              return eng::HostValue::ofBool(true);
                          });
        // The kind of download is stored to survive a restart, so one left by another test would
        // change where this one begins.
        eng::UserDefault::getInstance()->setIntegerForKey(CUpdateLayer::kDownloadTypeKey, 0);
        owner_ = eng::Layer::create();
        runWith(owner_);
    }
    void TearDown() override {
        // The layer belongs to the running scene, which the base class takes down next; the plain
        // pointer must not outlast it.
        owner_ = nullptr;
        ScreensTest::TearDown();
        eng::HostBridge::getInstance()->reset();
        CurlDown::setRetryPauseMs(500);
        CurlDown::setAttemptTimeoutMs(0);
        eng::Director::getInstance()->setContentScaleFactor(1.0f);
        testsupport::pumpUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
    }

    // The fixture is itself the dialog's listener and keeps each call as a word, errors with their
    // text, so tests can check both which calls came and which was last.
    void LoadUpdateLayerFinished() override { calls_.push_back("loaded"); }
    void OnCloseUpdateLayer() override { calls_.push_back("closed"); }
    void OnCloseLayerWithError(const char* text) override { calls_.push_back(std::string("error ") + text); }
    void OnQuitGame() override { calls_.push_back("quit"); }

    // Returns null when the layer cannot be created, so callers assert on it. The listener is set
    // before the layer joins the scene, so notices sent on entering already reach the test.
    CUpdateLayer* open(const char* version, int way, bool skippable, const char* description) {
        CUpdateLayer* layer =
            CUpdateLayer::create((server_.url("/apkdl/")).c_str(), version, way, skippable, description);
        if (!layer) return nullptr;
        layer->SetUpdateLayerListener(this);
        owner_->addChild(layer, 10);
        frame();
        return layer;
    }
    // Runs the main loop until the dialog has closed, failed or quit, or 15 seconds have passed.
    // It searches all recorded calls, so a test that opens a second dialog must clear calls_
    // first, or this returns at once on the old entry.
    bool ended() {
        return testsupport::pumpUntil(
            [&] {
                for (const std::string& c : calls_)
                    if (c == "closed" || c.rfind("error", 0) == 0 || c == "quit") return true;
                return false;
            },
            std::chrono::milliseconds(15000));
    }
    // Writes the list as a JSON object from package file name to MD5 in hex, at the address where
    // the dialog looks for it. A second call replaces the first list.
    void publish(const std::map<std::string, std::string>& digests) {
        Json::Value list(Json::objectValue);
        for (const auto& d : digests) list[d.first] = d.second;
        server_.put("/apkdl/huzi/3_2_0/full/huzi_0.txt", Json::FastWriter().write(list));
    }

    DownloadServer server_;
    std::string common_, folder_;
    eng::Layer* owner_ = nullptr;
    std::vector<std::string> calls_;
    std::vector<std::string> installed_;
};

TEST_F(UpdateTest, TheDialogOffersDownloadsAndFailsAsItLooks) {
    // Five lines go in and four are expected, so the count has a limit.
    CUpdateLayer* layer = open("3_2_0", 1, true, "Better tables\r\nFaster start\r\nThird\r\nFourth\r\nFifth");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getDescriptionLineCount(), 4);
    testsupport::saveGalleryShot("update_offer");
    layer->onDownloadCancelClicked(nullptr);
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.back(), "closed");
    // The default passed here is 1, so a 0 can only come from a stored value: declining the update
    // has to write it.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(CUpdateLayer::kRemindUpdateKey, 1), 0);
}

TEST_F(UpdateTest, APackageIsInstalledOnlyWhenItsDigestMatches) {
    const std::string recommender = package(90000, 5);
    server_.put("/apkdl/huzi/3_2_0/full/huzi_0.apk", recommender);
    const std::string official = package(70000, 8);
    server_.put("/apkdl/huzi/3_2_0/full/huzi.apk", official);
    // The recommender's package is published with a wrong digest: it is not
    // installed, and the official one follows.
    publish({{"huzi_0.apk", std::string(32, '0')}, {"huzi.apk", QemMD5Hex(official)}});
    // With answers cut at 40000 bytes the 90000-byte package takes three downloads and the
    // 70000-byte one two, so the digests are checked on files put together from parts.
    server_.setMode(DownloadServer::Mode::CutEach);
    CUpdateLayer* layer = open("3_2_0", 2, false, "");
    ASSERT_NE(layer, nullptr);
    layer->onDownloadClicked(nullptr);
    frame();
    // The picture below should show a download in progress, so the worker has to be running first.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return layer->isWorkerRunning(); }));
    frame();
    testsupport::saveGalleryShot("update_downloading");
    ASSERT_TRUE(ended());
    // A single entry shows that the package with the wrong digest never got as far as the
    // installer.
    ASSERT_EQ(installed_.size(), 1u);
    EXPECT_EQ(QemMD5Hex(installed_[0]), QemMD5Hex(official));
    EXPECT_EQ(calls_.back(), "closed");
    // The stored kind is back at 0 after the install, so the next update starts from the
    // beginning. The default of -1 tells that apart from a missing entry.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(CUpdateLayer::kDownloadTypeKey, -1), 0);
}

TEST_F(UpdateTest, TheServerIsProbedOffTheMainThread) {
    const std::string official = package(30000, 1);
    server_.put("/apkdl/huzi/3_2_0/full/huzi.apk", official);
    publish({{"huzi.apk", QemMD5Hex(official)}});
    // Set before the click, so that the very first probe is caught.
    server_.holdProbes(true);
    CUpdateLayer* layer = open("3_2_0", 3, false, "");
    ASSERT_NE(layer, nullptr);
    layer->onDownloadClicked(nullptr);
    // The frames go on while the server keeps the probe waiting.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server_.probesHeld() == 1; }));
    int frames = 0;
    // The condition counts how often the loop comes round to it. A main thread stuck in the probe
    // would not make ten rounds in two seconds, as the server holds the probe for up to ten.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ++frames == 10; }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(layer->isWorkerRunning());
    EXPECT_EQ(server_.probesHeld(), 1);
    // The probe has to be let go before waiting for the end, because the download cannot start
    // without its length.
    server_.holdProbes(false);
    ASSERT_TRUE(ended());
    ASSERT_EQ(installed_.size(), 1u);
    EXPECT_EQ(installed_[0], official);
}

TEST_F(UpdateTest, WithoutAListOrAnyPackageTheUpdateFailsWithItsText) {
    // No package at all: error 2 through the listener.
    publish({{"huzi.apk", std::string(32, '0')}});
    CUpdateLayer* layer = open("3_2_0", 2, false, "");
    ASSERT_NE(layer, nullptr);
    layer->onDownloadClicked(nullptr);
    frame();
    ASSERT_TRUE(ended());
    EXPECT_EQ(calls_.back(), "error " + text("HLS_UPDATE_ERRORCONTENT_DOWNLOADFILENOTFOUND"));
    EXPECT_TRUE(installed_.empty());
    testsupport::saveGalleryShot("update_failed");
    // Packages but no list (none, or one without digests): none could be
    // installed, so none is asked for.
    for (const char* list : {"", "[]"}) {
        // The error of the dialog before is still recorded and would end the wait below
        // immediately.
        calls_.clear();
        server_.put("/apkdl/huzi/3_2_0/full/huzi_0.txt", list);
        // Both packages are there this time, so if they are not requested, the reason is the list
        // and not their absence.
        server_.put("/apkdl/huzi/3_2_0/full/huzi.apk", package(30000, 2));
        server_.put("/apkdl/huzi/3_2_0/full/huzi_0.apk", package(30000, 3));
        // The server's log covers the whole test; remembering its length lets the check below look
        // at this round only.
        const std::size_t before = server_.paths().size();
        layer = open("3_2_0", 1, false, "");
        ASSERT_NE(layer, nullptr);
        layer->onDownloadClicked(nullptr);
        frame();
        ASSERT_TRUE(ended());
        EXPECT_NE(
            std::find(calls_.begin(), calls_.end(), "error " + text("HLS_UPDATE_ERRORCONTENT_DOWNLOADFILENOTFOUND")),
            calls_.end())
            << list;
        EXPECT_TRUE(installed_.empty());
        const std::vector<std::string> paths = server_.paths();
        // Probes are logged as well, so a single path means that the packages were not even asked
        // for their length.
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()),
                  std::vector<std::string>{"/apkdl/huzi/3_2_0/full/huzi_0.txt"})
            << "only the list was asked for: " << list;
    }
}

TEST_F(UpdateTest, ThePatchComesFirstAndTheKindIsRememberedForARestart) {
    const std::string recommender = package(40000, 4);
    const std::string patch = package(20000, 6);
    // The patch lies under the new version and then the installed one, 3_2_0/3_1_0, since it fits
    // only that pair.
    server_.put("/apkdl/huzi/3_2_0/3_1_0/diff_huzi_0.apk", patch);
    server_.put("/apkdl/huzi/3_2_0/full/huzi_0.apk", recommender);
    server_.put("/apkdl/huzi/3_2_0/full/huzi.apk", package(30000, 7));
    // The list as published: the recommender's full package and the official one.
    publish({{"huzi_0.apk", QemMD5Hex(recommender)}, {"huzi.apk", QemMD5Hex(package(30000, 7))}});
    // The host patches the installed package into `made` and reports.
    std::string made = recommender;
    std::vector<std::string> patched;
    // The handler refers to `made` and does not copy it, so changing the variable further down
    // changes what the next patch run produces.
    eng::HostBridge::getInstance()->setMethod(eng::kHostCommonActivity, "patch",
                                              "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                                              [&](const eng::HostArgs& a) {
                                                  // The arguments are the old package, the file to
                                                  // write and the patch. Recording the first and last
                                                  // joined shows that the right two were combined.
                                                  patched.push_back(readAll(a[0].s) + "+" + readAll(a[2].s));
                                                  writeAll(a[1].s, made);
                                                  // The result is reported from inside the call
                                                  // itself, so the dialog must cope with it arriving
                                                  // before patch returns.
                                                  eng::hostevents::patchFinished(0, "patched");
                                                  return eng::HostValue::null();
                                              });
    CUpdateLayer* layer = open("3_2_0", 1, false, "");
    ASSERT_NE(layer, nullptr);
    layer->onDownloadClicked(nullptr);
    frame();
    ASSERT_TRUE(ended());
    ASSERT_EQ(patched, std::vector<std::string>{"old package+" + patch});
    ASSERT_EQ(installed_.size(), 1u);
    EXPECT_EQ(installed_[0], recommender) << "the patched package, checked against the list";
    EXPECT_EQ(calls_.back(), "closed");
    // For the list both searches find the same position, and for a path outside /full/ both find
    // nothing. A full package would match only the first search, so this shows that none was
    // requested.
    for (const std::string& p : server_.paths()) EXPECT_EQ(p.find("/full/huzi"), p.find("/full/huzi_0.txt")) << p;

    // A patched package that does not match: the recommender's full package.
    std::filesystem::remove(folder_ + "download.apk");
    // These bytes cannot match the published digest, although the patching itself still reports
    // success.
    made = "not the package";
    calls_.clear();
    installed_.clear();
    layer = open("3_2_0", 1, false, "");
    ASSERT_NE(layer, nullptr);
    layer->onDownloadClicked(nullptr);
    frame();
    ASSERT_TRUE(ended());
    const std::vector<std::string> paths = server_.paths();
    // Distance from the end of the log to the last request for a path, so a larger number means an
    // earlier request. A path that was never requested gives the full length of the log.
    auto last = [&](const std::string& p) { return std::find(paths.rbegin(), paths.rend(), p) - paths.rbegin(); };
    // The patch was asked for before the full package. The check also fails if the full package
    // was not requested at all, as its distance would then be the largest possible.
    EXPECT_GT(last("/apkdl/huzi/3_2_0/3_1_0/diff_huzi_0.apk"), last("/apkdl/huzi/3_2_0/full/huzi_0.apk"));
    ASSERT_EQ(installed_.size(), 1u);
    EXPECT_EQ(installed_[0], recommender);

    // A restart during a download of the recommender's package resumes it.
    eng::UserDefault::getInstance()->setIntegerForKey(CUpdateLayer::kDownloadTypeKey, 2);
    std::filesystem::create_directories(folder_);
    // The first 10000 bytes, as a download that was broken off would leave them.
    writeAll(folder_ + ".gamedownload_recom.tem", recommender.substr(0, 10000));
    // The mode is static and lives as long as the process. Clearing it puts it in the state of a
    // fresh start, so the 2 expected after opening must come from the stored key.
    CUpdateLayer::m_nDownloadMode = 0;
    calls_.clear();
    installed_.clear();
    CUpdateLayer* again = open("3_2_0", 1, false, "");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CUpdateLayer::m_nDownloadMode, 2);
    again->onDownloadClicked(nullptr);
    frame();
    ASSERT_TRUE(ended());
    ASSERT_EQ(installed_.size(), 1u);
    // The complete package, not just the planted part, has to reach the installer.
    EXPECT_EQ(installed_[0], recommender);
}

}  // namespace
}  // namespace screens
