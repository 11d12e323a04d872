// The hall's small services: the start-up picture and the icon loader
// against an HTTP server on 127.0.0.1 (with its failures: 500, garbage,
// silence and names that try to leave their folder), the user-account
// switchboard over the plug-in layer, and the push registration of the
// logged-on user and of the logout.
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/GameData.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "engine/Sprite.h"
#include "engine/gl/Image.h"
#include "engine/http/HttpClient.h"
#include "engine/plugin/PluginRegistry.h"
#include "hall_ui/ImageLoader.h"
#include "hall_ui/MyUserManager.h"
#include "hall_ui/Splash.h"
#include "hall_ui/tests/LobbyTest.h"
#include "host/HostPush.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"
#include "tests/support/LocalHttpServer.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

// Makes a picture of one colour. A different size gives different bytes, which lets the tests tell
// pictures apart, while the same size has to encode to the same bytes each time, since some tests
// compare a stored file with a second call.
std::string png(int w, int h) { return eng::Image(w, h, eng::Pixel{200, 40, 40, 255}).encodePNG(); }

// Serves one body per path; a path it has no body for answers 500. A
// silent path answers only when the server goes, long after the client has
// given up.
class WebServer {
public:
    // The handler answers every GET and runs on the server's side while the test goes on, so what
    // it shares with the test's calls is guarded by mutex_. It is registered before the server
    // starts.
    WebServer() {
        http_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            bool silent = false, found = false;
            {
                // The body is copied out and the lock given up before any waiting or answering, so
                // the test can still call serve() or hits() while a silent request is held.
                std::lock_guard<std::mutex> lock(mutex_);
                // Counted before the answer is chosen, so failed and silent requests count too.
                hits_.push_back(req.path);
                silent = silent_.count(req.path) > 0;
                auto it = bodies_.find(req.path);
                found = it != bodies_.end();
                if (found) body = it->second;
            }
            if (silent) {
                // Bounded, so that a stuck client cannot keep the server alive.
                std::unique_lock<std::mutex> lock(mutex_);
                // The wait gives up the mutex while it sleeps. Testing closing_ makes it return at
                // once if the server is already going, and keeps a stray wake-up from ending it
                // early.
                wake_.wait_for(lock, std::chrono::seconds(120), [this] { return closing_; });
            }
            // A silent path gets past this check, because silence() stores a body for it.
            if (!found) {
                res.status = 500;
                return;
            }
            res.set_content(body, "application/octet-stream");
        });
        // The result is kept for SetUp() to assert on, as a constructor cannot use the fatal
        // ASSERT macros.
        started_ = http_.start();
    }
    // The flag is set under the lock so that a handler about to sleep cannot miss the wake-up, and
    // the waiters are woken before the stop so that none sits out its 120 s. The stop is made here
    // because http_, the first member, is destroyed last, after the mutex and the maps its handler
    // uses.
    ~WebServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        http_.stop();
    }
    // The latest of serve(), fail() and silence() decides how a path answers, so a test can change
    // a path between requests.
    void serve(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        bodies_[path] = body;
        silent_.erase(path);
    }
    void fail(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        bodies_.erase(path);
        silent_.erase(path);
    }
    // The stored "{}" makes the late answer an ordinary one instead of a 500.
    void silence(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        bodies_[path] = "{}";
        silent_.insert(path);
    }
    // Counts from the start of the server and is never set back, so tests compare running totals:
    // 1 after the first fetch, 2 after the next.
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const std::string& p : hits_) n += p == path ? 1 : 0;
        return n;
    }
    std::string url(const std::string& path) const { return http_.url(path); }
    bool started() const { return started_; }

private:
    testsupport::LocalHttpServer http_;
    std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
    std::set<std::string> silent_;
    std::vector<std::string> hits_;
    std::condition_variable wake_;
    bool closing_ = false;
    bool started_ = false;
};

// Points the host's folders, the static server setting and the HTTP client at this test's own
// folder and server. These are shared by the whole process, so TearDown() has to put them back.
class HallServicesTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_TRUE(web_.started());
        eng::HostBridge::getInstance()->reset();
        // This path ends in a slash and temp_ does not, so names are joined as common_ + "splash/"
        // but temp_ + "/" + name.
        common_ = files_.dir() + "/common/";
        temp_ = files_.dir() + "/temp";
        // Only the temporary folder is made here. A test that puts a picture in the splash folder
        // itself has to create that folder first.
        fs::create_directories(temp_);
        const char* main = GameConfig::getMainClassName();
        eng::HostBridge::getInstance()->setResult(main, "getCommonFilePath", "()Ljava/lang/String;",
                                                  eng::HostValue::ofString(common_));
        eng::HostBridge::getInstance()->setResult(main, "getTempDir", "()Ljava/lang/String;",
                                                  eng::HostValue::ofString(temp_));
        zq::keys::setSetting(zq::keys::kStaticServer, web_.url("/"));
        // A silent path has to fail by timing out, and 300 ms keeps that short. TearDown() sets
        // 60000.
        eng::HttpClient::getInstance()->setTimeoutForReadMs(300);
        descriptionPath_ =
            std::string("/static/splash/") + GameData::sharedGameData()->getGameConfig()->getAppName() + "/splash.json";
    }
    // Requests are drained first, while the server and the settings they use are still in place;
    // only then is the splash dropped and the shared state put back. The server itself goes later,
    // with the fixture.
    void TearDown() override {
        settle();
        Splash::purge();
        eng::HttpClient::getInstance()->setTimeoutForReadMs(60000);
        zq::keys::setSetting(zq::keys::kStaticServer, "http://127.0.0.1:31687/");
        eng::HostBridge::getInstance()->reset();
        ScreensTest::TearDown();
    }

    // Steps frames until every request has been answered or has failed.
    static void settle() {
        // This waits for the requests now pending. Where an answer leads to a second request, as a
        // description leads to its picture, the tests call it twice.
        testsupport::pumpUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
    }

    // The window runs from a minute ago to an hour ahead, so the splash is due now. The text holds
    // the current time, so two calls may differ; a test that compares it later keeps the string
    // instead of building it again.
    std::string description(int id, const std::string& sign, int delay = 4) const {
        const long long now = static_cast<long long>(std::time(nullptr));
        return "{\"id\":" + std::to_string(id) + ",\"delay\":" + std::to_string(delay) +
               ",\"name\":\"new year\",\"startTime\":" + std::to_string(now - 60) +
               ",\"endTime\":" + std::to_string(now + 3600) + ",\"link\":\"" + web_.url("/pic.png") + "\",\"sign\":\"" +
               sign + "\"}";
    }
    // Reads the file itself instead of asking Splash, so the tests see what was really written.
    std::string storedDescription() const {
        return eng::FileUtils::getInstance()->getFileData(files_.writable() + Splash::kDescriptionFile);
    }
    // A picture is stored under its sign, which for a matching picture is the MD5 of its bytes in
    // hex.
    std::string picturePath(const std::string& sign) const { return common_ + "splash/" + sign; }

    // Files in the test's folder that an interrupted write would leave.
    int leftovers() const {
        // Goes through the whole tree, so it covers the stored description, the splash folder and
        // the icon cache alike.
        int n = 0;
        for (const auto& e : fs::recursive_directory_iterator(files_.dir()))
            n += eng::FileUtils::isTemporaryName(e.path().filename().string()) ? 1 : 0;
        return n;
    }

    WebServer web_;
    std::string common_, temp_, descriptionPath_;
};

TEST_F(HallServicesTest, TheSplashTakesTheDescriptionAndItsPictureAndKeepsAKnownOne) {
    const std::string picture = png(6, 4);
    const std::string sign = QemMD5Hex(picture);
    const std::string first = description(7, sign);
    web_.serve(descriptionPath_, first);
    web_.serve("/pic.png", picture);
    Splash* splash = Splash::getInstance();
    splash->init();
    settle();
    settle();  // the picture follows the description
    EXPECT_EQ(storedDescription(), first);
    EXPECT_EQ(eng::FileUtils::getInstance()->getFileData(picturePath(sign)), picture);
    EXPECT_TRUE(splash->isAvaiable());
    EXPECT_EQ(splash->getSplashImageAbsolutePath(), picturePath(sign));
    EXPECT_EQ(splash->getRecord().delay, 4);
    EXPECT_EQ(splash->getRecord().name, "new year");

    // The same id again keeps the record, still rewrites the stored
    // description, and asks for no picture it already has.
    const std::string second = description(7, sign, 9);
    web_.serve(descriptionPath_, second);
    splash->requestSplash();
    settle();
    // The second description carried a delay of 9, but the record in use keeps the 4 of the first
    // one with id 7.
    EXPECT_EQ(splash->getRecord().delay, 4);
    EXPECT_EQ(storedDescription(), second);
    EXPECT_EQ(web_.hits("/pic.png"), 1);
    EXPECT_EQ(leftovers(), 0);

    // A new start reads the stored description.
    Splash::purge();
    // With the server failing, the record can come only from the file. Its delay is therefore 9,
    // from the second description, and no longer the 4 kept in memory.
    web_.fail(descriptionPath_);
    // There is no settle() before the checks, so init() must have read the file by the time it
    // returns. Whatever it requested is drained in TearDown().
    Splash::getInstance()->init();
    EXPECT_TRUE(Splash::getInstance()->getRecord().valid);
    EXPECT_EQ(Splash::getInstance()->getRecord().delay, 9);
    EXPECT_TRUE(Splash::getInstance()->isAvaiable());
}

TEST_F(HallServicesTest, ASplashPictureThatDoesNotMatchItsSignIsFetchedAgain) {
    const std::string picture = png(6, 4);
    const std::string sign = QemMD5Hex(picture);
    web_.serve(descriptionPath_, description(3, sign));
    // A 5x5 picture is served under the sign of the 6x4 one, so it arrives but its digest does not
    // match.
    web_.serve("/pic.png", png(5, 5));
    Splash* splash = Splash::getInstance();
    splash->requestSplash();
    settle();
    settle();
    EXPECT_EQ(web_.hits("/pic.png"), 1);
    EXPECT_FALSE(splash->checkSplashImage());
    EXPECT_FALSE(splash->isAvaiable());
    // With no matching picture the path is empty, so a caller never gets the name of a file that
    // should not be shown.
    EXPECT_EQ(splash->getSplashImageAbsolutePath(), "");

    web_.serve("/pic.png", picture);
    // The description is unchanged, id included. The picture is asked for again only because the
    // one on disk does not match.
    splash->requestSplash();
    settle();
    settle();
    EXPECT_EQ(web_.hits("/pic.png"), 2);
    EXPECT_TRUE(splash->isAvaiable());
}

TEST_F(HallServicesTest, ASplashOutsideItsWindowIsNotAvailable) {
    const std::string picture = png(6, 4);
    const std::string sign = QemMD5Hex(picture);
    const long long now = static_cast<long long>(std::time(nullptr));
    // Written out by hand because description() always gives an open window and a delay. This
    // window opens in 100 s, and there is no delay.
    const std::string later = "{\"id\":1,\"startTime\":" + std::to_string(now + 100) +
                              ",\"endTime\":" + std::to_string(now + 200) + ",\"link\":\"" + web_.url("/pic.png") +
                              "\",\"sign\":\"" + sign + "\"}";
    web_.serve(descriptionPath_, later);
    web_.serve("/pic.png", picture);
    Splash* splash = Splash::getInstance();
    splash->requestSplash();
    settle();
    settle();
    // The picture and the window are judged apart: the picture is present and matches, yet the
    // splash is not available.
    EXPECT_TRUE(splash->checkSplashImage());
    EXPECT_FALSE(splash->isAvaiable());
    EXPECT_EQ(splash->getRecord().delay, Splash::kDefaultDelay) << "a description without a delay";
}

TEST_F(HallServicesTest, ABadSplashAnswerChangesNothing) {
    const std::string picture = png(6, 4);
    const std::string sign = QemMD5Hex(picture);
    // What an earlier run stored, picture included.
    const std::string stored = description(1, sign);
    files_.writableFile(Splash::kDescriptionFile, stored);
    fs::create_directories(common_ + "splash");
    std::ofstream(picturePath(sign), std::ios::binary) << picture;
    // An outside file that a picture name could try to reach, and a link
    // in the picture folder that points at it.
    const std::string outside = files_.dir() + "/outside.txt";
    std::ofstream(outside) << "keep";
    // 32 letters "a" have the length and the digits of an MD5 in hex, so this name is accepted as
    // a sign. The 31 letters "b" in the cases below are one short.
    const std::string linked = std::string(32, 'a');
    fs::create_symlink(outside, picturePath(linked));

    struct Case {
        const char* what;
        std::function<void()> serve;
    };
    // Each case sets how the description path answers. The two with a bad sign are otherwise well
    // formed and due now, so the sign alone has to turn them down.
    const std::vector<Case> cases = {
        {"500", [&] { web_.fail(descriptionPath_); }},
        {"garbage", [&] { web_.serve(descriptionPath_, "\x89PNG not a description {"); }},
        {"a JSON list", [&] { web_.serve(descriptionPath_, "[1,2,3]"); }},
        {"silence", [&] { web_.silence(descriptionPath_); }},
        {"a sign that climbs out", [&] { web_.serve(descriptionPath_, description(2, "../../outside.txt")); }},
        {"a sign of 31 digits", [&] { web_.serve(descriptionPath_, description(2, std::string(31, 'b'))); }},
    };
    // If a refused description still led to a fetch, the hit count would show it.
    web_.serve("/pic.png", "overwritten");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the splash makes init() read the stored description afresh, so no case leans on
        // the record of the one before.
        Splash::purge();
        c.serve();
        Splash* splash = Splash::getInstance();
        splash->init();
        settle();
        settle();
        // The stored description has id 1 and the refused ones have id 2, so the id tells which
        // was taken.
        EXPECT_EQ(splash->getRecord().id, 1);
        EXPECT_TRUE(splash->isAvaiable());
        EXPECT_EQ(storedDescription(), stored);
        // The count runs over all the cases, so it has to stay 0 through the whole loop.
        EXPECT_EQ(web_.hits("/pic.png"), 0);
    }
    EXPECT_EQ(testsupport::FileEnv::read(outside), "keep");

    // A picture stored under a name that is a link replaces the link and
    // never writes through it.
    web_.serve(descriptionPath_, description(5, linked));
    Splash::purge();
    Splash::getInstance()->requestSplash();
    settle();
    settle();
    // The first fetch in this test: the new id 5 comes with a sign of the right form.
    EXPECT_EQ(web_.hits("/pic.png"), 1);
    EXPECT_EQ(testsupport::FileEnv::read(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(picturePath(linked)));
    // The body is stored under the given name although its digest is not that name.
    EXPECT_EQ(testsupport::FileEnv::read(picturePath(linked)), "overwritten");
    EXPECT_EQ(leftovers(), 0);
}

// ---- icons

class ImageLoaderTest : public HallServicesTest {
protected:
    // The tests hand the loader the address of this record, so they keep it in a local variable
    // that lives until the request has settled.
    __tagMoreApp app(const std::string& iconFile, const std::string& path) const {
        __tagMoreApp a;
        a.name = "app";
        a.iconFile = iconFile;
        a.iconUrl = web_.url(path);
        return a;
    }
    // The loader adds the icon as a child of the holder, so a holder without children has no icon
    // yet.
    static eng::Sprite* shownIcon(eng::Sprite* holder) {
        return holder->getChildren().empty() ? nullptr : dynamic_cast<eng::Sprite*>(holder->getChildren().front());
    }
    // An MD5 in hex, 32 digits, which is the form the loader accepts as a cache name.
    const std::string name_ = QemMD5Hex("icon-1");
};

TEST_F(ImageLoaderTest, AnIconComesFromTheCacheOrTheNetworkAndIsCached) {
    director()->setContentScaleFactor(480.0f / 720.0f);
    __tagMoreApp fetched = app(name_, "/icon1.png");
    web_.serve("/icon1.png", png(30, 20));
    eng::RefPtr<eng::Sprite> holder(eng::Sprite::create());
    ImageLoader::sharedImageLoader()->loadImage(&fetched, holder.get());
    // The holder is marked with its app as soon as loadImage() returns, before any answer. That
    // mark tells later which app the sprite is meant for.
    EXPECT_EQ(holder->getUserData(), &fetched);
    settle();
    eng::Sprite* icon = shownIcon(holder.get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getAnchorPoint(), eng::Point(0, 0));
    // The icon is scaled by the content scale factor, 480 / 720 or about 0.67, while its texture
    // keeps all 30 pixels of width.
    EXPECT_FLOAT_EQ(icon->getScale(), 480.0f / 720.0f);
    EXPECT_EQ(icon->getTexture()->getPixelsWide(), 30);
    EXPECT_EQ(testsupport::FileEnv::read(temp_ + "/" + name_), png(30, 20));

    // The second time the cache serves it.
    eng::RefPtr<eng::Sprite> again(eng::Sprite::create());
    ImageLoader::sharedImageLoader()->loadImage(&fetched, again.get());
    // Checked without a settle(), so a cached icon has to be in place when loadImage() returns.
    EXPECT_NE(shownIcon(again.get()), nullptr);
    EXPECT_EQ(web_.hits("/icon1.png"), 1);

    // Unless the app forbids the local copy.
    fetched.noLocalCopy = true;
    eng::RefPtr<eng::Sprite> fresh(eng::Sprite::create());
    ImageLoader::sharedImageLoader()->loadImage(&fetched, fresh.get());
    settle();
    EXPECT_EQ(web_.hits("/icon1.png"), 2);
    EXPECT_NE(shownIcon(fresh.get()), nullptr);
}

TEST_F(ImageLoaderTest, AnIconForASpriteGivenAnotherAppMeanwhileIsCachedButNotShown) {
    __tagMoreApp first = app(name_, "/icon1.png");
    __tagMoreApp second = app(QemMD5Hex("icon-2"), "/icon2.png");
    web_.serve("/icon1.png", png(8, 8));
    eng::RefPtr<eng::Sprite> holder(eng::Sprite::create());
    ImageLoader::sharedImageLoader()->loadImage(&first, holder.get());
    // Does what a reused sprite would do: the mark now names another app while the first request
    // is under way. The answer finds a mark that is not its own and leaves the sprite alone, but
    // the file is still worth keeping.
    holder->setUserData(&second);
    settle();
    EXPECT_EQ(shownIcon(holder.get()), nullptr);
    EXPECT_EQ(testsupport::FileEnv::read(temp_ + "/" + name_), png(8, 8));
}

TEST_F(ImageLoaderTest, AnIconWhoseSpriteWentMeanwhileIsStillHandledSafely) {
    __tagMoreApp first = app(name_, "/icon1.png");
    web_.serve("/icon1.png", png(8, 8));
    {
        eng::RefPtr<eng::Sprite> holder(eng::Sprite::create());
        ImageLoader::sharedImageLoader()->loadImage(&first, holder.get());
    }
    // create() leaves the sprite to the autorelease pool, so clearing the pool after the block
    // drops the last hold the test's side has on it before the answer is handled.
    eng::AutoreleasePool::current()->clear();
    settle();
    EXPECT_EQ(testsupport::FileEnv::read(temp_ + "/" + name_), png(8, 8));
}

TEST_F(ImageLoaderTest, BadIconAnswersAndNamesShowAndStoreNothing) {
    // Where "../outside.png" leads from the temporary folder, which lies directly under
    // files_.dir().
    const std::string outside = files_.dir() + "/outside.png";
    struct Case {
        const char* what;
        std::string iconFile;
        std::function<void()> serve;
        bool shown;
    };
    // In the last case "sub/" adds 4 characters and substr(4) takes 4 off the 32 digits, leaving
    // 28, so the name is again 32 long. A check of the length alone would let it through; the
    // slash has to be what refuses it.
    const std::vector<Case> cases = {
        {"500", name_, [&] { web_.fail("/icon.png"); }, false},
        {"garbage", name_, [&] { web_.serve("/icon.png", "GIF89a garbage"); }, false},
        {"silence", name_, [&] { web_.silence("/icon.png"); }, false},
        // A name that is no digest is neither read nor written, the icon still shows.
        {"a name that climbs out", "../outside.png", [&] { web_.serve("/icon.png", png(4, 4)); }, true},
        {"a name with a folder", "sub/" + name_.substr(4), [&] { web_.serve("/icon.png", png(4, 4)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.serve();
        __tagMoreApp a = app(c.iconFile, "/icon.png");
        eng::RefPtr<eng::Sprite> holder(eng::Sprite::create());
        ImageLoader::sharedImageLoader()->loadImage(&a, holder.get());
        settle();
        EXPECT_EQ(shownIcon(holder.get()) != nullptr, c.shown);
        // The folder stays empty after each case, so a garbage answer is not cached either, even
        // under a proper name.
        EXPECT_TRUE(fs::is_empty(temp_));
        EXPECT_FALSE(fs::exists(outside));
    }
    // A cached file that is no picture is fetched again and replaced.
    std::ofstream(temp_ + "/" + name_) << "broken";
    // The file "broken" carries the accepted name, so the loader does find it and has to fall back
    // to the network when it cannot be read as a picture.
    web_.serve("/icon.png", png(4, 4));
    __tagMoreApp a = app(name_, "/icon.png");
    eng::RefPtr<eng::Sprite> holder(eng::Sprite::create());
    ImageLoader::sharedImageLoader()->loadImage(&a, holder.get());
    settle();
    EXPECT_NE(shownIcon(holder.get()), nullptr);
    EXPECT_EQ(testsupport::FileEnv::read(temp_ + "/" + name_), png(4, 4));
    EXPECT_EQ(leftovers(), 0);
}

// ---- user-account plug-ins

class Notices : public eng::Ref {
public:
    // The object has to be an eng::String or null. Its text is copied at once, and a notice
    // without an object is logged by its name alone.
    void heard(const std::string& name, void* object) {
        auto* text = static_cast<eng::String*>(object);
        log.push_back(name + (text ? " " + text->getString() : ""));
    }
    std::vector<std::string> log;
};

TEST_F(HallServicesTest, TheUserSwitchboardServesItsModesAndPostsTheLoginResults) {
    MyUserManager::purgeManager();
    MyUserManager* users = MyUserManager::getInstance();
    // Only mode 3 is given a plug-in. The name has to be set before loadPlugin(), which looks the
    // plug-in up by it.
    users->setPluginName(3, "UserAccount");
    users->loadPlugin();
    auto* plugin = eng::asUser(eng::PluginRegistry::getInstance()->getPlugin("UserAccount"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getActionListener(), users->getListener());

    eng::RefPtr<Notices> notices(new Notices());
    // A new object starts with one reference and the RefPtr adds its own, so the first is given
    // back here; the RefPtr is then the only owner.
    notices->release();
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    for (const char* name : {MyUserActionResult::kOnLoginSucceed, MyUserActionResult::kOnLoginFailed,
                             MyUserActionResult::kOnLoginCanceled})
        centre->addObserver(
            notices.get(), [n = notices.get(), name](void* o) { n->heard(name, o); }, name);

    // Cleared first, so that the check after the loop shows that a mode without a plug-in does not
    // mark a login as begun.
    HallCore::sharedHallCore()->setIsLogining(false);
    for (int mode : {1, 2, 5}) {
        users->loginByMode(mode);
        users->switchByMode(mode);
        EXPECT_FALSE(users->isLoginedByMode(mode));
    }
    EXPECT_FALSE(HallCore::sharedHallCore()->getIsLogining()) << "no plug-in serves those modes";
    EXPECT_EQ(plugin->callCount("login"), 0u);

    users->loginByMode(3);
    EXPECT_TRUE(HallCore::sharedHallCore()->getIsLogining());
    EXPECT_EQ(plugin->callCount("login"), 1u);
    // The account is set before the result is fired, because the success notice carries its
    // session.
    plugin->setAccount("session-9", "uin", "nick");
    plugin->fireActionResult(eng::kLoginSucceed, "ok");
    plugin->fireActionResult(eng::kLoginFailed, "no");
    // Four results are fired but three notices are expected: a logout posts none of the three
    // watched here.
    plugin->fireActionResult(eng::kLogoutSucceed, "bye");
    plugin->fireActionResult(eng::kLoginCanceled, "back");
    // The log is read only after some frames, so a notice that is not posted at once still has
    // time to arrive.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(notices->log,
              (std::vector<std::string>{"MyUserActionResult::onLoginSucceed session-9",
                                        "MyUserActionResult::onLoginFailed", "MyUserActionResult::onLoginCanceled"}));
    users->switchByMode(3);
    EXPECT_EQ(plugin->callCount("switchUser"), 1u);
    users->logoutByMode(3);
    EXPECT_EQ(plugin->callCount("logout"), 1u);

    // An unloaded plug-in is looked up again and no longer reached.
    eng::PluginRegistry::getInstance()->unloadPlugin("UserAccount");
    users->loginByMode(3);
    EXPECT_FALSE(users->isLoginedByMode(3));
    // The observers hold a plain pointer to the notices object, so they are removed before it
    // goes.
    centre->removeAllObservers(notices.get());
    MyUserManager::purgeManager();
    // The logins by mode 3 set this flag on the shared hall core, so it is cleared for the tests
    // that follow.
    HallCore::sharedHallCore()->setIsLogining(false);
}

}  // namespace
}  // namespace screens

// ---- push

namespace lobbytest {
namespace {

TEST_F(LobbyTest, PushRegistersTheLoggedOnUserAndAnEmptyAccountAtLogout) {
    eng::HostPush* push = eng::HostPush::getInstance();
    push->reset();
    // The helper has to be in place before the lobby logs on, or the registration would reach
    // nobody.
    push->install(eng::HostBridge::getInstance());
    testsupport::FakeHallServer::Account account;
    account.password = "pass111";
    account.userId = 4321;
    hall_.addAccount("first", account);
    // The remembered name, id and password match the server's account, so the lobby can log on
    // without any input from the test.
    remember("first", 4321, true, "pass111");
    startServer();
    ASSERT_NE(runLobby(), nullptr);
    ASSERT_TRUE(pump(gameInfoArrived));
    // The account registered is the user id as text, not the name, and it is registered once.
    EXPECT_EQ(push->calls(), std::vector<std::string>{"registerPush(\"4321\")"});
    HallCore::sharedHallCore()->logout();
    // Checked straight after logout() with no frames run, so the empty account has to be
    // registered within that call.
    EXPECT_EQ(push->calls(), (std::vector<std::string>{"registerPush(\"4321\")", "registerPush(\"\")"}));
    push->reset();
}

}  // namespace
}  // namespace lobbytest
