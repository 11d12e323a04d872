// URL builder and request class, pay configuration and SMS limits, plug-in
// dispatch, and the trade client against a fake pay proxy.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/DepositPackages.h"
#include "core/GameData.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "engine/plugin/PluginRegistry.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "network/DeploymentKeys.h"
#include "pay/HttpClientDesign.h"
#include "pay/MyPurchase.h"
#include "pay/OqaMobilePay.h"
#include "pay/PayConfig.h"
#include "pay/PayTrades.h"
#include "pay/UrlGenerator.h"
#include "tests/support/FileEnv.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MainLoopPump.h"
#include "tests/support/PackedPriceCards.h"
#include "tests/support/PaySupport.h"

namespace {

// Returns the MD5 of the text as 32 lowercase hex digits. The trade tests use it to work out the
// request signature and the hashed card password on their own, so what the client sends is
// compared with a value it did not compute.
std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // The high half of the byte goes first: 0x3f becomes "3f", and a byte below 16 keeps its
        // leading zero, so each byte gives two digits.
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// ---- URL builder ----

TEST(UrlGeneratorTest, EscapesKeysAndValuesInKeyOrder) {
    UrlGenerator urls;
    struct Case {
        std::map<std::string, std::string> params;
        std::string prefix;
        std::string expected;
    };
    // Each pair gets a leading "&", the first one included, and "?" appears only with a prefix, so
    // "P" with no parameters still gives "P?". The order comes from the map, which is why "a"
    // precedes "b" although "b" is written first. Characters outside ASCII are escaped byte by
    // byte: the three UTF-8 bytes in the name case become %E4%B8%AD.
    const Case cases[] = {
        {{{"b", "x y"}, {"a", "1/2"}}, "P", "P?&a=1%2F2&b=x%20y"},
        {{}, "", ""},
        {{}, "P", "P?"},
        {{{"k", ""}}, "", "&k="},
        {{{"name", "\xe4\xb8\xad"}, {"a b", "&="}}, "", "&a%20b=%26%3D&name=%E4%B8%AD"},
        {{{"t", "-._~"}}, "", "&t=-._~"},
    };
    for (const Case& c : cases) EXPECT_EQ(urls.generatorUrlPara(c.params, c.prefix), c.expected) << c.expected;

    std::map<std::string, std::string> params{{"a", "1"}, {"b", "2"}};
    // With a parameter list the order of the list decides, not that of the map: "b&a" puts b
    // first.
    EXPECT_EQ(urls.generatorUrlParaByParaList(params, "b&a"), "&b=2&a=1");
    EXPECT_EQ(urls.generatorUrlParaByParaList(params, "a&missing"), "&a=1&missing=");
    // A listed name that the map lacks goes out with an empty value and is also inserted into the
    // caller's map. Code that reuses the map after this call will find the extra key.
    EXPECT_EQ(params.count("missing"), 1u);
    // An empty list is split into one empty name, not into no names, so a single pair with empty
    // key and value comes out.
    EXPECT_EQ(urls.generatorUrlParaByParaList(params, ""), "&=");
}

// n separators give n + 1 pieces: "a&&b" has two and yields three, the middle one empty. The empty
// text yields one empty piece, which is what produces the "&=" in the test above.
TEST(UrlGeneratorTest, SplitKeepsEmptyPieces) {
    EXPECT_EQ(split("", "&"), std::vector<std::string>{""});
    EXPECT_EQ(split("a&&b", "&"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(split("a&", "&"), (std::vector<std::string>{"a", ""}));
}

// ---- request class ----

class ChainRecorder : public HttpClientDesign {
public:
    // Names of the handlers in the order in which they ran. The tests wait for a certain length
    // and then compare the whole sequence, so an extra or swapped step shows up.
    std::vector<std::string> steps;
    // Starts the JSON parse itself, so that the outcome is recorded next as "json" or "nojson".
    void onResponseCorrect(eng::HttpClient* c, eng::HttpResponse* r) override {
        steps.push_back("correct");
        parseJsonFromResponse(c, r);
    }
    void onRespondFault() override { steps.push_back("fault"); }
    // The inherited handler still has to run after the record is made. The override adds a step to
    // the list and must not replace the end of the request.
    void onRequestCallback() override {
        steps.push_back("callback");
        HttpClientDesign::onRequestCallback();
    }
    void onParseJsonResultCorrect(const Json::Value&) override { steps.push_back("json"); }
    void onParseJsonResultFailed() override { steps.push_back("nojson"); }
};

// Serves one good and one failing address. The handlers run on the server's threads while the test
// pumps the main loop, so the recorded target and body are read and written under the mutex.
class HttpDesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.server().Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            res.set_content("{\"a\":1}", "application/json");
        });
        // The same address answers a POST with an array instead of an object. That lets the POST
        // half of the test reach the failed-parse step with a 200 reply and well-formed JSON.
        server_.server().Post("/ok", [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            res.set_content("[1]", "application/json");
        });
        server_.server().Get("/fail", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        ASSERT_TRUE(server_.start());
    }
    void remember(const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(mutex_);
        target_ = req.target;
        body_ = req.body;
    }
    testsupport::LocalHttpServer server_;
    std::mutex mutex_;
    std::string target_, body_;
};

TEST_F(HttpDesignTest, KeepsItselfAliveUntilItsReplyWentThroughTheChain) {
    auto* get = new ChainRecorder();
    get->retain();  // the test's own look at it
    get->sendRequestByDefault(server_.url("/ok"), {{"b", "2 3"}, {"a", "1"}});
    get->release();  // the creator's reference: the request keeps it alive
    // One reference is the test's own, so a count of at least 2 right after the creator let go
    // shows that the running request holds one too. The test does not fix how many the request
    // takes.
    EXPECT_GE(get->getReferenceCount(), 2u);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return get->steps.size() == 3; }));
    // A good reply passes through three steps: the response handler, the parse result, and the
    // closing callback, which comes last on the failure path as well.
    EXPECT_EQ(get->steps, (std::vector<std::string>{"correct", "json", "callback"}));
    eng::Director::getInstance()->mainLoop();
    eng::Director::getInstance()->mainLoop();
    // After two more turns of the main loop the references taken for the request must be gone,
    // leaving the test's own. A higher count here would mean that a finished request leaks.
    EXPECT_EQ(get->getReferenceCount(), 1u);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // For a GET the parameters are built into the address in key order and escaped: "2 3"
        // arrives as 2%203.
        EXPECT_EQ(target_, "/ok?&a=1&b=2%203");
    }
    get->release();

    auto* post = new ChainRecorder();
    // The type must be set before sending. It moves the parameters from the address to the body,
    // as the checks on target and body below show.
    post->setHttpType(HttpClientDesign::kPost);
    post->sendRequestByDefault(server_.url("/ok"), {{"k", "v"}});
    // Here the test takes its reference after sending. Retain has to come before release, so that
    // the creator's reference is not dropped while the test has none of its own.
    post->retain();
    post->release();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return post->steps.size() == 3; }));
    // "[1]" is valid JSON but not an object, and it is reported as a failed parse. The closing
    // callback still follows.
    EXPECT_EQ(post->steps, (std::vector<std::string>{"correct", "nojson", "callback"}));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(target_, "/ok");
        // The body uses the same builder without a prefix, hence no "?" but still the leading "&".
        EXPECT_EQ(body_, "&k=v");
    }
    post->release();
    eng::Director::getInstance()->mainLoop();

    auto* failing = new ChainRecorder();
    failing->retain();
    failing->sendRequestByDefault(server_.url("/fail"), {});
    failing->release();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return failing->steps.size() == 2; }));
    // A status of 500 skips both the response handler and the parse, so there are two steps to
    // wait for instead of three.
    EXPECT_EQ(failing->steps, (std::vector<std::string>{"fault", "callback"}));
    eng::Director::getInstance()->mainLoop();
    failing->release();
}

// ---- pay configuration ----

class PayConfigTest : public ::testing::Test {
protected:
    // The configuration and the limits are process-wide objects, and the update time is kept in
    // the user defaults. All three are reset so that nothing from an earlier test is read, and
    // config_ is fetched after the purge so that it points to the new object.
    void SetUp() override {
        PayConfig::purgePayConfig();
        SkyLimit::purgeSkyLimit();
        eng::UserDefault::getInstance()->setIntegerForKey(PayConfig::kUpdateTimeKey, 0);
        config_ = PayConfig::sharedPayConfig();
    }
    void TearDown() override {
        PayConfig::purgePayConfig();
        SkyLimit::purgeSkyLimit();
        // The clock and the keys are process-wide too. A test that froze the time or redirected
        // the static server would otherwise pass that on to the tests after it.
        SkyLimit::setClock(nullptr);
        zq::keys::resetKeys();
        eng::Director::getInstance()->mainLoop();
    }
    void writeCache(const std::string& bytes) {
        eng::FileUtils* f = eng::FileUtils::getInstance();
        // A failed ASSERT leaves just this helper. The calling test is marked as failed but
        // carries on with its next line.
        ASSERT_TRUE(f->writeFileAtomically(f->getWritablePath() + PayConfig::kFileName, bytes));
    }
    // Gives an empty list both when there is no item list yet and when the list has no items. A
    // test that needs to tell these apart checks getPayItems() for null.
    std::vector<std::string> itemNames() const {
        std::vector<std::string> names;
        if (config_->getPayItems())
            for (const PayItem& i : *config_->getPayItems()) names.push_back(i.name);
        return names;
    }
    testsupport::FileEnv files_;
    PayConfig* config_ = nullptr;
};

TEST_F(PayConfigTest, TheCachedDocumentIsLoadedAndSwappedInAtTheFirstOpening) {
    writeCache(PayConfig::encryptDocument(testsupport::kPayDocument));
    config_->loadPayConfig();
    EXPECT_EQ(config_->getPayItems(), nullptr);  // nothing in front before the first opening
    // Loading and showing are separate steps: loadPayConfig() prepares the document and
    // reopenForReading() puts it in front. A reader that skips the second step still gets null
    // from getPayItems().
    ASSERT_TRUE(config_->reopenForReading());
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"alipay", "wechat"}));
    ASSERT_EQ(config_->getPayValuesSize(), 2);
    EXPECT_EQ((*config_->getPayValues())[1].sid, "p30");
    EXPECT_EQ((*config_->getPayValues())[1].reward, 30000);
    EXPECT_EQ(config_->getSkyPay()->userdaymax, 18);
    EXPECT_EQ(config_->getSkyPay()->channelid, "SMS");
}

TEST_F(PayConfigTest, ADocumentThatLoadsWhileOpenShowsAtTheNextOpening) {
    writeCache(PayConfig::encryptDocument(testsupport::kPayDocument));
    config_->loadPayConfig();
    config_->reopenForReading();
    writeCache(
        PayConfig::encryptDocument(R"({"payconfig":{"payitems":{"payitem":[{"id":2,"name":"union","support":1}]}}})"));
    // The reload reports success although the readers still see the old items. The new document
    // waits until the next reopenForReading(), so lists already on display do not change under the
    // user.
    EXPECT_TRUE(config_->reloadConfig());
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"alipay", "wechat"}));
    config_->reopenForReading();
    EXPECT_EQ(itemNames(), std::vector<std::string>{"union"});
}

TEST_F(PayConfigTest, TheDownloadIsDailyAndOnlyAGoodOneReplacesTheCache) {
    // The mutex, the counter and the served text are used by the server's handler. They are
    // declared before the server and so are destroyed after it, which keeps the handler's
    // references valid while it can still run.
    std::mutex mutex;
    int hits = 0;
    std::string served = PayConfig::encryptDocument(testsupport::kPayDocument);
    testsupport::LocalHttpServer server;
    server.server().Get("/static/payconfig/huzi/payconfig.json", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex);
        ++hits;
        res.set_content(served, "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    // Points the static server at the local one. The base ends in "/", and the handler above is
    // registered for the full path that the configuration is expected to ask for.
    zq::keys::setSetting(zq::keys::kStaticServer, server.url("/"));
    testsupport::FileEnv assets(HUZI_SOURCE_DIR "/assets");
    ASSERT_TRUE(GameData::sharedGameData()->getGameConfig()->loadConfigure());
    config_->setGameData(OqaMobilePay::sharedOqaMobilePay());
    auto hitCount = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return hits;
    };

    const std::time_t now = std::time(nullptr);
    // The clock is frozen so that the age of the last update is exact to the second and the stored
    // time can be compared for equality.
    SkyLimit::setClock([now] { return now; });
    // An age of exactly 86400 seconds, one day, does not yet trigger a download; 86401 below does.
    eng::UserDefault::getInstance()->setIntegerForKey(PayConfig::kUpdateTimeKey, static_cast<int>(now - 86400));
    config_->preRequestPayConfig();
    // A request that must not happen gives nothing to wait for, so the loop is turned a fixed
    // number of times before the counter is read.
    for (int i = 0; i < 20; ++i) eng::Director::getInstance()->mainLoop();
    EXPECT_EQ(hitCount(), 0);
    eng::UserDefault::getInstance()->setIntegerForKey(PayConfig::kUpdateTimeKey, static_cast<int>(now - 86401));
    config_->preRequestPayConfig();
    // The update time is the sign of success: it becomes the current time once the downloaded
    // document has been accepted. Waiting for the hit alone would end too early, before the reply
    // is handled.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return eng::UserDefault::getInstance()->getIntegerForKey(PayConfig::kUpdateTimeKey) == static_cast<int>(now);
    }));
    EXPECT_EQ(hitCount(), 1);
    config_->reopenForReading();
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"alipay", "wechat"}));

    // A cut download (half of it) and plain garbage keep the cache and the time.
    const std::string good = eng::FileUtils::getInstance()->getFileData(
        eng::FileUtils::getInstance()->getWritablePath() + PayConfig::kFileName);
    // Both bad bodies are built before the first round, so overwriting the served text inside the
    // loop does not alter the second one.
    for (const std::string& bad : {served.substr(0, served.size() / 2), std::string("<html>error</html>")}) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            served = bad;
        }
        // 5 is a marker. An accepted download would replace it with the frozen current time, so
        // finding 5 afterwards shows that the bad body did not count as an update.
        eng::UserDefault::getInstance()->setIntegerForKey(PayConfig::kUpdateTimeKey, 5);
        const int before = hitCount();
        // Calls the request directly, past the daily check, so each round really downloads.
        config_->requestPayConfig();
        // A rejected download leaves no trace to wait for. The test therefore waits until the
        // server was hit once more and the client has no request pending, and only then looks at
        // the file.
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return hitCount() == before + 1 && eng::HttpClient::getInstance()->pendingCount() == 0; }));
        EXPECT_EQ(eng::FileUtils::getInstance()->getFileData(eng::FileUtils::getInstance()->getWritablePath() +
                                                             PayConfig::kFileName),
                  good);
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(PayConfig::kUpdateTimeKey), 5);
    }
}

TEST_F(PayConfigTest, WithoutACacheThePackedFileIsUsed) {
    eng::FileUtils* f = eng::FileUtils::getInstance();
    ASSERT_TRUE(f->createDirectory(f->getResourceRoot() + "/norle"));
    // The document goes under the resource root and no cache is written, so what appears after
    // opening can only come from the packed file. It is encrypted in the same way as the cached
    // one.
    ASSERT_TRUE(f->writeFileAtomically(f->getResourceRoot() + "/norle/payconfig.json",
                                       PayConfig::encryptDocument(testsupport::kPayDocument)));
    config_->loadPayConfig();
    config_->reopenForReading();
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"alipay", "wechat"}));
}

TEST_F(PayConfigTest, TheShippedPackedFileDecryptsToTheSixPayChannelsAndItsSourcesCards) {
    // Switches the resource root to the shipped assets. The test writes no cache, so the load
    // falls through to the packed file there.
    testsupport::FileEnv assets(HUZI_SOURCE_DIR "/assets");
    config_->loadPayConfig();
    config_->reopenForReading();
    EXPECT_EQ(itemNames().size(), 6u);
    // The packed cards are their source's, and each promises the silver
    // that a purchase of its package takes out of the safe box.
    const std::vector<testsupport::PackedPriceCard> source = testsupport::packedPriceCards();
    // The sizes must match before the loop, since it uses one index for both lists.
    ASSERT_EQ(static_cast<std::size_t>(config_->getPayValuesSize()), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const PayValue& packed = (*config_->getPayValues())[i];
        EXPECT_EQ(packed.price, source[i].price);
        EXPECT_EQ(packed.product, source[i].product);
        EXPECT_EQ(packed.reward, source[i].reward);
        // Ties the card's advertised silver to the amount the deposit package gives for the same
        // price. Changing a price or a reward in one place and not in the other fails here and
        // prints the price.
        EXPECT_EQ(source[i].silver(), depositpackages::silverForPrice(source[i].price)) << source[i].price;
    }
}

TEST_F(PayConfigTest, ADocumentWithoutSmsLimitsReadsThemAsZero) {
    writeCache(PayConfig::encryptDocument(testsupport::kPayDocument));
    config_->loadPayConfig();
    config_->reopenForReading();
    // A document with limits is loaded first on purpose. If a missing field kept its former value
    // instead of reading as zero, the 18 seen here would still be there in the cases below.
    ASSERT_EQ(config_->getSkyPay()->userdaymax, 18);
    // The skypay text is spliced in behind the payitems object, which is why the second case
    // starts with a comma. With the empty text the document is just the payitems object closed by
    // "}}".
    const struct {
        const char* skypay;
        int deviceDay, userDay;
        const char* channel;
    } cases[] = {
        {"", 0, 0, ""},
        {R"(,"skypay":{"userdaymax":9,"channelid":"C"})", 0, 9, "C"},
    };
    for (const auto& c : cases) {
        writeCache(
            PayConfig::encryptDocument(std::string(R"({"payconfig":{"payitems":{"payitem":[]})") + c.skypay + "}}"));
        ASSERT_TRUE(config_->reloadConfig());
        config_->reopenForReading();
        const SkyPayConfig* sky = config_->getSkyPay();
        EXPECT_EQ(sky->devicedaymax, c.deviceDay) << c.skypay;
        EXPECT_EQ(sky->devicemonthmax, 0);
        EXPECT_EQ(sky->userdaymax, c.userDay);
        EXPECT_EQ(sky->usermonthmax, 0);
        EXPECT_EQ(sky->userstart, 0);
        EXPECT_EQ(sky->maxparvalue, 0);
        EXPECT_EQ(sky->channelid, c.channel);
    }
    // The last case loaded leaves a user limit of 9 a day but device limits of 0, so even a
    // payment of 1 is refused. A limit of zero means nothing may be paid, not that there is no
    // limit.
    EXPECT_FALSE(SkyLimit::sharedSkyLimit()->isInLimit(7, 1)) << "no SMS payment within limits of 0";
}

// ---- SMS limits ----

class SkyLimitTest : public PayConfigTest {
protected:
    // Freezes the clock at a local time, noon unless told otherwise, which stays well away from
    // the change of day. struct tm counts years from 1900 and months from 0, and tm_isdst = -1
    // leaves daylight saving to mktime, so the hour is right in any time zone.
    void at(int year, int month, int day, int hour = 12) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_isdst = -1;
        const std::time_t when = std::mktime(&t);
        SkyLimit::setClock([when] { return when; });
    }
    // Imitates a new start of the app: the object is dropped and the next one has to get its
    // totals from the file. Callers must go on with the returned pointer, not with one taken
    // before.
    SkyLimit* restart() {
        SkyLimit::purgeSkyLimit();
        return SkyLimit::sharedSkyLimit();
    }
    // Writes the limit file as 32-bit integers, low byte first: 7 becomes 07 00 00 00 and -5
    // becomes fb ff ff ff. Building it by hand lets the tests produce files that saveUserPay()
    // would not write.
    void writeLimitFile(const std::vector<int>& ints) {
        std::string bytes;
        for (int v : ints)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xff));
        eng::FileUtils* f = eng::FileUtils::getInstance();
        ASSERT_TRUE(f->writeFileAtomically(f->getWritablePath() + SkyLimit::kFileName, bytes));
    }
};

TEST_F(SkyLimitTest, LimitsAreStrictPerUserAndDeviceAcrossDaysAndMonths) {
    at(2026, 3, 10);
    SkyLimit* limit = restart();
    // With nothing paid yet, 15 passes and 16 is refused. A total that reaches the limit is
    // already too much.
    EXPECT_TRUE(limit->isInLimit(7, 15));
    EXPECT_FALSE(limit->isInLimit(7, 16));
    limit->saveUserPay(7, 10);
    // Next day, same month: day totals reset, month totals kept.
    at(2026, 3, 11);
    limit = restart();
    EXPECT_EQ(limit->getUserDayCost(7), 0);
    EXPECT_EQ(limit->getUserMonthCost(7), 10);
    // saveUserPay() books what has been paid and does not check the limits: the second 15 takes
    // the day to 30 and is still counted towards the month.
    limit->saveUserPay(7, 15);
    limit->saveUserPay(7, 15);  // 40 this month
    at(2026, 3, 12);
    limit = restart();
    limit->saveUserPay(7, 10);  // 10 today, 50 this month: over the default 48
    // Today's 10 + 1 would be fine, so the refusal comes from the month total of 50.
    EXPECT_FALSE(limit->isInLimit(7, 1));
    at(2026, 4, 1);
    limit = restart();
    // The first start in a new month clears the month totals of the user and of the device.
    EXPECT_EQ(limit->getUserMonthCost(7), 0);
    EXPECT_EQ(limit->getDeviceMonthCost(), 0);

    struct Case {
        int day, month, amount;
        bool ok;
    };
    // A user who paid 10 today and 40 this month may pay 5 but not 6.
    const Case cases[] = {{10, 40, 5, true}, {10, 40, 6, false}, {0, 0, 15, true},
                          {0, 0, 16, false}, {0, 44, 3, true},   {0, 44, 4, false}};
    for (const Case& c : cases) {
        at(2026, 5, 20);
        // Shows the layout of the file: day stamp, month stamp, device total for the day and for
        // the month, then a count with that many pairs of user and day total, then the same for
        // the month totals. With 44 this month, 3 more makes 47 and passes, while 4 more makes 48
        // and is refused.
        writeLimitFile(
            {SkyLimit::dayStart(payNow()), SkyLimit::monthStart(payNow()), c.day, c.month, 1, 7, c.day, 1, 7, c.month});
        EXPECT_EQ(restart()->isInLimit(7, c.amount), c.ok) << c.day << "/" << c.month << " + " << c.amount;
    }
}

TEST_F(SkyLimitTest, TheFileIsReadOnlyAsFarAsItGoes) {
    at(2026, 6, 2);
    const int day = SkyLimit::dayStart(payNow());
    const int month = SkyLimit::monthStart(payNow());
    // A count far beyond the file, a negative count, a cut pair.
    writeLimitFile({day, month, 3, 9, 1000000, 7, 3, 8});
    // The count claims a million pairs, but the file holds one whole pair, user 7 with 3, and the
    // first half of another. The whole pair is kept and user 8 reads as 0.
    SkyLimit* limit = restart();
    EXPECT_EQ(limit->getUserDayCost(7), 3);
    EXPECT_EQ(limit->getUserDayCost(8), 0);
    writeLimitFile({day, month, 3, 9, -5, 1, 7, 9});
    // The count of -5 is taken as no day pairs, and reading goes on right behind it: one month
    // pair, user 7 with 9.
    limit = restart();
    EXPECT_EQ(limit->getUserDayCost(7), 0);
    EXPECT_EQ(limit->getUserMonthCost(7), 9);
    // A file that ends after the two stamps leaves the totals at zero.
    writeLimitFile({day, month});
    limit = restart();
    EXPECT_EQ(limit->getDeviceDayCost(), 0);

    // Without a file the first payment is stamped today and kept at the next start.
    eng::FileUtils::getInstance()->removeFile(eng::FileUtils::getInstance()->getWritablePath() + SkyLimit::kFileName);
    limit = restart();
    EXPECT_TRUE(limit->isInLimit(7, 15));
    limit->saveUserPay(7, 12);
    limit = restart();
    EXPECT_EQ(limit->getUserDayCost(7), 12);
    // The 12 came back from the file, so 4 more would make 16, the first refused total. Had the
    // payment been stored without today's stamp, the restart would have dropped it and this check
    // would fail.
    EXPECT_FALSE(limit->isInLimit(7, 4));
}

// ---- plug-in dispatch ----

class PurchaseTest : public ::testing::Test {
protected:
    // Clears plug-ins left in the registry by other tests, then loads the game configuration from
    // the assets. files_ is a member and so is set up before this runs.
    void SetUp() override {
        eng::PluginRegistry::getInstance()->reset();
        ASSERT_TRUE(GameData::sharedGameData()->getGameConfig()->loadConfigure());
    }
    void TearDown() override {
        MyPurchase::purgePurchase();
        eng::PluginRegistry::getInstance()->reset();
        // The flag and both configurations outlive a test. Leaving the flag set would let a later
        // test read the SDK configuration as if the pay library had started.
        ConfigLoader::s_Opened = false;
        ChannelConfig::releaseConfig_s();
        PayPluginConfig::releaseConfig_s();
    }
    testsupport::FileEnv files_{HUZI_SOURCE_DIR "/assets"};
};

// Keeps the latest result and a count. The count is what shows that a notification did not arrive,
// since the other fields would simply keep their old values.
class ResultObserver : public eng::Ref {
public:
    int code = -1;
    std::string msg, mode;
    int seen = 0;
    void onResult(void* object) {
        // The cast is unchecked, so this handler may be registered only for notifications that
        // carry a NotificationResult.
        auto* r = static_cast<NotificationResult*>(object);
        ++seen;
        code = r->getCode();
        msg = r->getMsg();
        mode = r->getPayMode();
    }
};

TEST_F(PurchaseTest, PaymentsGoToThePluginOfTheirModeAndResultsBecomeNotifications) {
    MyPurchase* purchase = MyPurchase::sharedPurchase();
    purchase->loadIAPPlugin();
    ASSERT_NE(purchase->pluginOf(kPayModeAlipay), nullptr);
    EXPECT_EQ(purchase->pluginOf(kPayModeAlipay)->getDeveloperInfo().at("AlipayPluginName"), "alipay_plugin.apk");
    ASSERT_NE(purchase->pluginOf(kPayModeWeChat), nullptr);
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    // The SMS plug-in is loaded exactly when the configuration supports SMS payment, so pluginOf()
    // may return null and callers have to test for it.
    EXPECT_EQ(purchase->pluginOf(kPayModeSkypay) != nullptr, config->isSkyPaySupport());
    if (!config->isSkyPaySupport()) purchase->payByMode({{"k", "v"}}, kPayModeSkypay);  // nothing happens
    purchase->payByMode({{"k", "v"}}, 4);                                               // no such mode

    ResultObserver observer;
    // The name registered here has to equal the "NotificationResult" entry passed to payByMode():
    // the payment itself says which notification its result becomes.
    eng::NotificationCenter::getInstance()->addObserver(&observer, notification_selector(ResultObserver::onResult),
                                                        "PayMain::onPayResult");
    const std::pair<eng::PayResultCode, int> codes[] = {
        {eng::kPaySuccess, 0}, {eng::kPayFail, 1}, {eng::kPayCancel, 2}, {eng::kPayTimeOut, 3}};
    for (const auto& c : codes) {
        purchase->payByMode({{"NotificationResult", "PayMain::onPayResult"}, {"PayModeInfo", "PAYMODE_ALIPAY"}},
                            kPayModeAlipay);
        purchase->pluginOf(kPayModeAlipay)->firePayResult(c.first, "m");
        // The result is checked only after a turn of the main loop, which gives the notification
        // its chance to be delivered.
        eng::Director::getInstance()->mainLoop();
        EXPECT_EQ(observer.code, c.second);
        EXPECT_EQ(observer.mode, "PAYMODE_ALIPAY");
    }
    EXPECT_EQ(observer.seen, 4);
    // A map without a notification name reaches nobody.
    purchase->payByMode({{"PayModeInfo", "PAYMODE_ALIPAY"}}, kPayModeAlipay);
    purchase->pluginOf(kPayModeAlipay)->firePayResult(eng::kPaySuccess, "m");
    eng::Director::getInstance()->mainLoop();
    EXPECT_EQ(observer.seen, 4);
    // The observer lives on the stack, so the centre has to forget it before the test returns.
    eng::NotificationCenter::getInstance()->removeAllObservers(&observer);

    MyPurchase::purgePurchase();
    EXPECT_FALSE(eng::PluginRegistry::getInstance()->isLoaded("IAPAlipay"));
}

TEST_F(PurchaseTest, SdkConfigurationIsReadOnlyAfterThePayLibraryStarted) {
    eng::FileUtils* f = eng::FileUtils::getInstance();
    // A second environment replaces the shipped assets, so the test can write a plug-in
    // configuration of its own into the resource root.
    testsupport::FileEnv own;
    ASSERT_TRUE(f->createDirectory(f->getResourceRoot() + "/norle"));
    f->writeFileAtomically(f->getResourceRoot() + "/norle/pluginconfig.json",
                           R"({"pluginconfig":{"appid":"A","payproxyname":"","commonproxyname":"x",
                               "loginproxyname":"y","paranamepairs":{"k":"f"}}})");
    EXPECT_EQ(PayPluginConfig::getInstance()->getUsingSDKPayProxyName(), "");
    // The instance made before the flag was set stays empty. It has to be released so that the
    // next getInstance() builds one that reads the file.
    PayPluginConfig::releaseConfig_s();
    ConfigLoader::s_Opened = true;
    PayPluginConfig* sdk = PayPluginConfig::getInstance();
    // The pay proxy name in the file is empty, so the common one, "x", takes its place. The login
    // name is the configured "y" with "login" added.
    EXPECT_EQ(sdk->getUsingSDKPayProxyName(), "x");
    EXPECT_EQ(sdk->getLoginProxyName(), "ylogin");
    EXPECT_EQ(sdk->getSDKPayParaPairs().at("k"), "f");
    EXPECT_FALSE(sdk->isSDKDebug());
    // An unknown plug-in id yields an empty channel id.
    EXPECT_EQ(ChannelConfig::getInstance()->getChannelIdByPluginId("none"), "");
}

// ---- trade client against a fake pay proxy ----

class RecordingOwner : public ITradesBackDelegate {
public:
    // One completed callback. ok and code are kept apart because a refusal by the server arrives
    // with ok true and a code other than 1.
    struct Report {
        std::string what;
        bool ok;
        int code;
        std::string msg;
    };
    // Collects the callbacks of all the channels in one list, in order of arrival. Tests wait for
    // the list to grow and then look at its last entry.
    std::vector<Report> reports;
    std::vector<std::string> events;
    std::vector<int> starts, finishes;
    // The parameter map and mode of each payment that the trade client hands over. Nothing is paid
    // here, so an empty list shows that no plug-in would have been started.
    std::vector<std::pair<std::map<std::string, std::string>, int>> payments;
    int modeCard = 0;
    bool trading = true;
    int imageWidth = -1;
    std::string base;

    void add(const char* what, bool ok, int code, const char* msg) {
        // Some callers pass no message. A std::string must not be built from a null pointer, so
        // null is stored as an empty text.
        reports.push_back({what, ok, code, msg ? msg : ""});
    }
    void onCreateSkyPayTradeCompleted(bool o, int c, const char* m) override { add("sky", o, c, m); }
    void onCreateAliPayTradeCompleted(bool o, int c, const char* m) override { add("ali", o, c, m); }
    void onCreateUnionPayTradeCompleted(bool o, int c, const char* m) override { add("union", o, c, m); }
    void onGetVerifyCodeCompleted(bool o, VerifyCodeImage* image) override {
        add("verify", o, 0, nullptr);
        // Only the width is taken from the image, and no pointer to it is kept after the callback.
        // A missing image is recorded as -1, which no real picture can have.
        imageWidth = image ? image->getImage().width() : -1;
    }
    void onCreate360PayTradeCompleted(bool o, int c, const char* m) override { add("360", o, c, m); }
    void onCreateNd91PayTradeCompleted(bool o, int c, const char* m) override { add("91", o, c, m); }
    void onCreateBaiduPayTradeCompleted(bool o, int c, const char* m) override { add("baidu", o, c, m); }
    void onCreateSDKPayTradeCompleted(bool o, int c, const char* m) override { add("sdk", o, c, m); }
    void onCreateSilverShellPayTradeCompleted(bool o, int c, const char* m) override { add("sshell", o, c, m); }
    void onCreateWeChatPayTradeCompleted(bool o, int c, const char* m) override { add("wechat", o, c, m); }
    void onCreateMobileCarriersPayTradeCompleted(bool o, int c, const char* m) override { add("carrier", o, c, m); }
    void onPayCardFailed() override {}
    void onPayCardSucceed(bool o, int c, const char* m) override { add("card", o, c, m); }
    void onPayResult(eng::Ref*) override {}
    void requestFinish(int code) override { finishes.push_back(code); }
    void requestStart(int code) override { starts.push_back(code); }
    bool isOnTradingBack() override { return trading; }
    int getPayModeCard() const override { return modeCard; }
    std::string getPayBaseUrl() override { return base; }
    void logEvent(const char* name, std::map<std::string, std::string>*) override { events.push_back(name); }
    IGameData* getSharedGameDataForPay() override { return OqaMobilePay::sharedOqaMobilePay(); }
    void payByMode(std::map<std::string, std::string> params, MyPayMode mode) override {
        payments.push_back({params, mode});
    }
    int getExchange() override { return 1; }
    int getUsingSDKNameID() override { return 0; }
    int getGameID() override { return 516; }
    // This name comes back in the SDK trade, as "way_op=demo" in the address and as
    // PAYMODE_DEMOPAY in the parameters.
    std::string getUsingSDKPayProxyName() override { return "demo"; }
    // Maps a parameter name of the SDK to the reply field that fills it: "EXT" takes its value
    // from res_client_ext.
    std::map<std::string, std::string> getSDKParaPairs() override { return {{"EXT", "res_client_ext"}}; }
    std::string getPayNotificationMethod() override { return "PayMain::onPayResult"; }
};

class PayTradesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GameData::sharedGameData()->getGameConfig()->loadConfigure());
        eng::HostBridge* bridge = eng::HostBridge::getInstance();
        bridge->reset();
        testsupport::answerPaySigning(bridge);
        // The version and the nonce are fixed so that the signed query can be compared word for
        // word.
        bridge->setResult(eng::kHostCommonActivity, "getVersionName", "()Ljava/lang/String;",
                          eng::HostValue::ofString("1.0.7"));
        bridge->setResult(eng::kHostCommonActivity, "getMD5UUID", "()Ljava/lang/String;",
                          eng::HostValue::ofString("nonce1"));
        server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::string answer;
            int status = 200;
            {
                // The answer is copied under the lock and sent after it is released. Otherwise the
                // long wait of the silent case would also block answer() and lastTarget() in the
                // test.
                std::lock_guard<std::mutex> lock(mutex_);
                targets_.push_back(req.target);
                answer = answer_;
                status = status_;
            }
            // "silence" is a signal to this handler, not a body: it holds the reply back for 1500
            // ms, well past the 300 ms read time-out that the test sets.
            if (answer == "silence") {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                return;
            }
            res.status = status;
            res.set_content(answer, "application/json");
        });
        ASSERT_TRUE(server_.start());
        owner_.base = server_.url("/");
        trades_ = PayTrades::create();
        // The fixture takes its own reference so that the client lives across turns of the main
        // loop. TearDown gives it back.
        trades_->retain();
        trades_->setPayMain(&owner_);
        trades_->setClientId("c1");
        trades_->setUserId(42);
        value_.price = 6;
        value_.product = 60000;
        // The client gets a pointer to a member of the fixture, so a change to value_ can reach
        // later trades, and value_ has to outlive them.
        trades_->setPayValue(&value_);
    }
    void TearDown() override {
        trades_->release();
        eng::HostBridge::getInstance()->reset();
        // One test shortens the read time-out of the shared client, so it is put back to 15
        // seconds for the tests that follow.
        eng::HttpClient::getInstance()->setTimeoutForReadMs(15000);
        eng::Director::getInstance()->mainLoop();
    }
    void answer(const std::string& body, int status = 200) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = body;
        status_ = status;
    }
    // n is the total number of reports since the start of the test, not the number of new ones.
    // Callers pass the count taken before the request plus one.
    bool replied(std::size_t n) {
        return testsupport::pumpUntil([&] { return owner_.reports.size() >= n; });
    }
    std::string lastTarget() {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_.empty() ? "" : targets_.back();
    }

    testsupport::FileEnv files_{HUZI_SOURCE_DIR "/assets"};
    testsupport::LocalHttpServer server_;
    std::mutex mutex_;
    std::vector<std::string> targets_;
    std::string answer_;
    int status_ = 200;
    RecordingOwner owner_;
    PayTrades* trades_ = nullptr;
    PayValue value_;
};

TEST_F(PayTradesTest, AnAlipayTradeIsSignedParsedAndHandedToItsPlugin) {
    answer(R"({"data":{"result_code":1,"order_no":"ORD1","ext_info":{"res_client_content":"a%3Db",
              "res_client_sign":"S","res_client_sign_type":"RSA"}}})");
    trades_->createAliPayTrade(3);
    ASSERT_TRUE(replied(1));
    const std::string target = lastTarget();
    const std::string query = target.substr(0, target.find("&sign="));
    // rfind with position 0 tests for a beginning, so parameters may follow the nonce without
    // failing the check. The price and user come from SetUp, and exchange_id is the 3 passed to
    // the call. The order matters because the signature covers the text as it is written.
    EXPECT_EQ(query.rfind("/thirdpay/createtrade.aspx?op=oqa_wap_create_lpzn&input_charset=UTF-8"
                          "&way_op=way_wap_alipay_secure&client_channel_id=100001&app_client_id=c1&price=6"
                          "&user_id=42&exchange_id=3&way_version_no=1.1&game_id=516&app_version_no=1.0.7"
                          "&nonce_str=nonce1",
                          0),
              0u)
        << target;
    // The base ends in "/" and the target begins with one, so one of them is dropped. The signed
    // text is the full address up to the signature.
    const std::string signedText = owner_.base.substr(0, owner_.base.size() - 1) + query;
    // The key is appended to the signed text, and the hex form of the first MD5 is hashed once
    // more. The 6 skips "&sign=".
    EXPECT_EQ(target.substr(target.find("&sign=") + 6),
              md5Hex(md5Hex(signedText + zq::keys::getKeyText(zq::keys::kPayRequestKey))));
    // Start and finish are each reported once with the same request code, so the owner can match
    // them.
    EXPECT_EQ(owner_.starts, std::vector<int>{PayTrades::kReqAlipay});
    EXPECT_EQ(owner_.finishes, std::vector<int>{PayTrades::kReqAlipay});
    EXPECT_EQ(owner_.reports[0].what, "ali");
    EXPECT_TRUE(owner_.reports[0].ok);
    EXPECT_EQ(owner_.reports[0].code, 1);
    EXPECT_EQ(trades_->getOrderNo(), "ORD1");
    EXPECT_EQ(trades_->getPayWeayID(), 17);
    ASSERT_EQ(owner_.payments.size(), 1u);
    const auto& params = owner_.payments[0].first;
    EXPECT_EQ(owner_.payments[0].second, kPayModeAlipay);
    // The content is unescaped, "a%3Db" to "a=b", before the signature and its type are added in
    // quotes.
    EXPECT_EQ(params.at("AlipayServerTrade"), "a=b&sign=\"S\"&sign_type=\"RSA\"");
    EXPECT_EQ(params.at("NotificationResult"), "PayMain::onPayResult");
    EXPECT_EQ(params.at("PayModeInfo"), "PAYMODE_ALIPAY");
    EXPECT_EQ(params.at("SDKOrderNo"), "ORD1");
    EXPECT_EQ(params.at("version_no"), "1.1");
    EXPECT_EQ(owner_.events, (std::vector<std::string>{"np_createalipaytrade", "np_alipaytradesucceed"}));
}

TEST_F(PayTradesTest, EveryChannelsTradeGoesToItsPathWithItsCode) {
    struct Case {
        std::function<void()> start;
        const char* path;
        int code;
        const char* report;
        int mode;  // 0: no plug-in started
    };
    // The value of res_client_ext is itself JSON in a string, so reading the order number A1 takes
    // a second parse.
    const std::string ok =
        R"({"data":{"result_code":1,"order_no":"O","ext_info":{"res_client_ext":"{\"o\":\"A1\"}"}}})";
    PayTrades* t = trades_;
    // The first five channels hand the trade to a plug-in through payByMode(). The last four have
    // mode 0: they report to the owner and leave their parameters in the trade client.
    const Case cases[] = {
        {[t] { t->createUnionPayTrade(1); }, "way_op=way_wap_unionbank_secure", PayTrades::kReqUnionPay, "union",
         kPayModeUppay},
        {[t] { t->createSkyPayTrade(1); }, "way_op=way_wap_skysms_secure", PayTrades::kReqSkyPay, "sky",
         kPayModeSkypay},
        {[t] { t->createSilvershellPayTrade(1); }, "way_op=way_wap_sshellsms_secure", PayTrades::kReqSilverShell,
         "sshell", kPayModeSShell},
        {[t] { t->createWeChatPayTrade(1); }, "way_op=way_wap_weixin_secure", PayTrades::kReqWeChat, "wechat",
         kPayModeWeChat},
        {[t] { t->createMobileCarriersPayTrade(0); }, "createtrade.aspx", PayTrades::kReqMobileCarriers, "carrier",
         kPayModeMobileCarriers},
        {[t, this] { t->create360PayTrade(&value_); }, "//qihoo/wapsecure/", PayTrades::kReq360, "360", 0},
        {[t, this] { t->createBaiduPayTrade(&value_); }, "/baidu/wapsecure/", PayTrades::kReqBaidu, "baidu", 0},
        {[t, this] { t->createNd91PayTrade(&value_); }, "/jiuyi/wapsecure/", PayTrades::kReqNd91, "91", 0},
        {[t, this] { t->createSDKPayTrade(&value_); }, "way_op=demo", PayTrades::kReqSDK, "sdk", 0},
    };
    answer(ok);
    for (const Case& c : cases) {
        const std::size_t before = owner_.reports.size();
        const std::size_t paid = owner_.payments.size();
        c.start();
        ASSERT_TRUE(replied(before + 1)) << c.report;
        EXPECT_NE(lastTarget().find(c.path), std::string::npos) << lastTarget();
        // A raw space would mean that some parameter went into the address unescaped.
        EXPECT_EQ(lastTarget().find(' '), std::string::npos) << lastTarget();
        EXPECT_EQ(owner_.starts.back(), c.code);
        EXPECT_EQ(owner_.finishes.back(), c.code);
        EXPECT_EQ(owner_.reports.back().what, c.report);
        EXPECT_TRUE(owner_.reports.back().ok);
        EXPECT_EQ(owner_.payments.size(), paid + (c.mode ? 1 : 0)) << c.report;
        if (c.mode) {
            EXPECT_EQ(owner_.payments.back().second, c.mode);
        }
    }
    // The channel SDK finds the order number inside its "EXT" field.
    EXPECT_EQ(trades_->getPayParams().at("SDKOrderNo"), "A1");
    // This check and the one before it read what the last case, the SDK trade, left in the client,
    // so that case has to stay at the end of the table.
    EXPECT_EQ(trades_->getPayParams().at("PayModeInfo"), "PAYMODE_DEMOPAY");
}

TEST_F(PayTradesTest, RefusalsGarbageErrorsAndSilenceReachTheOwner) {
    struct Case {
        std::string body;
        int status;
        bool ok;
        int code;
        std::string msg;
    };
    // ok says that the reply could be read, not that the trade was accepted: code 5 arrives with
    // ok true. A missing result_code reads as 0. Text that is not a JSON object, and a 500 even
    // with a good body, give ok false, code 0 and no message.
    const Case cases[] = {
        {R"({"data":{"result_code":5,"result_msg":"no"}})", 200, true, 5, "no"},
        {R"({"data":{"result_msg":"no code"}})", 200, true, 0, "no code"},
        {"not json at all", 200, false, 0, ""},
        {"[1,2]", 200, false, 0, ""},
        {"{}", 500, false, 0, ""},
    };
    for (const Case& c : cases) {
        answer(c.body, c.status);
        const std::size_t before = owner_.reports.size();
        trades_->createUnionPayTrade(1);
        ASSERT_TRUE(replied(before + 1)) << c.body;
        EXPECT_EQ(owner_.reports.back().ok, c.ok) << c.body;
        EXPECT_EQ(owner_.reports.back().code, c.code) << c.body;
        EXPECT_EQ(owner_.reports.back().msg, c.msg) << c.body;
    }
    // None of these replies had a result code of 1, so no plug-in may have been asked to pay.
    EXPECT_TRUE(owner_.payments.empty());
    // The token time-out text for the 360 reply, the server's text for UnionPay.
    answer(R"({"data":{"result_code":101024,"result_msg":"server"}})");
    trades_->create360PayTrade(&value_);
    ASSERT_TRUE(replied(owner_.reports.size() + 1));
    // Both trades get the same code and text from the server. The 360 channel shows the app's own
    // wording, while UnionPay passes the server's on.
    EXPECT_EQ(owner_.reports.back().msg, StringUtils::getStringById("HLS_TOKEN_TIMEOUT"));
    trades_->createUnionPayTrade(1);
    ASSERT_TRUE(replied(owner_.reports.size() + 1));
    EXPECT_EQ(owner_.reports.back().msg, "server");
    // A silent server times out into a failure.
    eng::HttpClient::getInstance()->setTimeoutForReadMs(300);
    answer("silence");
    trades_->createAliPayTrade(1);
    ASSERT_TRUE(replied(owner_.reports.size() + 1));
    EXPECT_FALSE(owner_.reports.back().ok);
}

TEST_F(PayTradesTest, SkyPayPointsAndCardPaths) {
    // Each pair is a price and its pay point. A price without a point, such as 4, gives 0.
    const std::pair<int, int> points[] = {{2, 5}, {6, 6}, {10, 7}, {4, 0}};
    for (const auto& p : points) EXPECT_EQ(PayTrades::payPointOf(p.first), p.second);

    answer(R"({"data":{"result_code":1}})");
    struct Card {
        const char* number;
        const char* path;
        int way;
    };
    // Twelve digits beginning with 3 go to the first path with pay way 26. One digit fewer, one
    // more, or another first digit sends the card down the general path with way 1.
    const Card cards[] = {{"312345678901", "/brellumcard/wapweb/charge.aspx", 26},
                          {"31234567890", "/gamecard/wapweb/charge.aspx", 1},
                          {"3123456789012", "/gamecard/wapweb/charge.aspx", 1},
                          {"412345678901", "/gamecard/wapweb/charge.aspx", 1}};
    for (const Card& c : cards) {
        const std::size_t before = owner_.reports.size();
        trades_->payCard(1, c.number, "pw", "code");
        // The pay way is checked before the reply is awaited, because payCard() sets it while
        // sending.
        EXPECT_EQ(trades_->getPayWeayID(), c.way);
        ASSERT_TRUE(replied(before + 1));
        EXPECT_NE(lastTarget().find(c.path), std::string::npos) << lastTarget();
        // The password travels as its MD5 and not in plain form.
        EXPECT_NE(lastTarget().find("&card_pwd=" + md5Hex("pw")), std::string::npos);
        EXPECT_EQ(owner_.reports.back().what, "card");
        // The reply carries no message, so the report falls back to the app's own success text.
        EXPECT_EQ(owner_.reports.back().msg, StringUtils::getStringById("HLS_ALIPAY_SUCCEED"));
    }
    const std::size_t sent = owner_.starts.size();
    // Without a verify code no request is started, so the list of starts must not grow.
    trades_->payCard(1, "312345678901", "pw", "");
    EXPECT_EQ(owner_.starts.size(), sent);
}

TEST_F(PayTradesTest, AVerifyCodeWithoutAPictureIsAnError) {
    owner_.modeCard = 4;
    // A 1x1 PNG.
    const std::string png = eng::Image(1, 1, eng::Pixel{1, 2, 3, 255}).encodePNG();
    std::string b64;
    {
        // Base64 needs four characters for each three bytes begun, and EVP_EncodeBlock writes a
        // closing zero byte after them. For 70 bytes that is 4 * 24 + 1 = 97. The returned length
        // leaves out the zero, so it can be used for the text as it is.
        std::vector<unsigned char> out(4 * ((png.size() + 2) / 3) + 1);
        const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(png.data()),
                                      static_cast<int>(png.size()));
        b64.assign(reinterpret_cast<char*>(out.data()), static_cast<std::size_t>(n));
    }
    answer(R"({"data":{"result_code":1,"ext_info":{"verify_code_key":"K","verify_code_image":")" + b64 + "\"}}}");
    trades_->getVerifyCode();
    ASSERT_TRUE(replied(1));
    EXPECT_TRUE(owner_.reports.back().ok);
    EXPECT_EQ(owner_.imageWidth, 1);
    answer(R"({"data":{"result_code":1,"ext_info":{"verify_code_key":"K","verify_code_image":"aGVsbG8="}}})");
    trades_->getVerifyCode();
    ASSERT_TRUE(replied(2));
    // A result code of 1 is not enough: when the image field does not give a picture, the request
    // is reported as failed and no image is passed.
    EXPECT_FALSE(owner_.reports.back().ok);
    EXPECT_EQ(owner_.imageWidth, -1);
    // While the pay centre shows another entry the body is not read.
    owner_.modeCard = 1;
    // The server still sends the previous answer, and this time the entry shown by the owner is
    // what makes the request fail.
    trades_->getVerifyCode();
    ASSERT_TRUE(replied(3));
    EXPECT_FALSE(owner_.reports.back().ok);
    // The key goes with the next card charge.
    owner_.modeCard = 4;
    answer(R"({"data":{"result_code":1}})");
    // The answer set just before has no key in it, so the K in this request can only be one that
    // the client kept from an earlier verify-code reply.
    trades_->payCard(1, "123", "pw", "c");
    ASSERT_TRUE(replied(4));
    EXPECT_NE(lastTarget().find("&verify_code_key=K"), std::string::npos);
}

}  // namespace
