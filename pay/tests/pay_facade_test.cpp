// The pay library's facade, its host-data answers and the hall pay bridge.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/GameData.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "hall/CoreImpl.h"
#include "hall/HallMessages.h"
#include "hall/ICore.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "pay/OqaMobilePay.h"
#include "pay/PayMain.h"
#include "pay/PayWrap.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/FileEnv.h"

namespace {

// Returns the decoded bytes as a string and passes decode's own return value out through count, so
// a test can tell a zero result from the text. A result of zero or less, or a null buffer, gives
// an empty string.
std::string decoded(const std::string& input, int* count = nullptr) {
    // Starts as a non-null dummy address, so decode has to overwrite it on every path, failures
    // included. Left untouched, it would reach delete[] through the owner below.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    const int n = OqaMobilePay::sharedOqaMobilePay()->decode(reinterpret_cast<const unsigned char*>(input.data()),
                                                             static_cast<unsigned>(input.size()), &out);
    // The caller owns the buffer and releases it with delete[]; a null pointer is fine here.
    std::unique_ptr<unsigned char[]> owned(out);
    if (count) *count = n;
    return n > 0 && out ? std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n)) : std::string();
}

TEST(PayFacadeTest, OneFacadeThatAnswersForTheApplication) {
    testsupport::FileEnv files(HUZI_SOURCE_DIR "/assets");
    OqaMobilePay* pay = OqaMobilePay::sharedOqaMobilePay();
    EXPECT_EQ(pay, OqaMobilePay::sharedOqaMobilePay());
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    ASSERT_TRUE(config->loadConfigure());
    IGameData* host = pay;
    EXPECT_STREQ(host->getAppName(), "huzi");
    EXPECT_EQ(host->getSDKGameId(), 516);
    EXPECT_EQ(host->getBD1GameId(), 516);
    EXPECT_EQ(host->getWechatPaychannelid(), "wxpay");
    EXPECT_EQ(host->getSDKAppid(), "");
    EXPECT_EQ(host->getSDKNameID(), 0);
    EXPECT_STREQ(host->getStringById("no such text id"), "");

    eng::HostBridge* bridge = eng::HostBridge::getInstance();
    // The bridge is a single shared instance, so it is reset before the canned answers are set and
    // again once they have been used.
    bridge->reset();
    // An answer is set for a class, a method name and a JNI signature together; this signature
    // takes no arguments and returns a Java string.
    bridge->setResult(eng::kHostCommonActivity, "getImei", "()Ljava/lang/String;", eng::HostValue::ofString("86001"));
    bridge->setResult(eng::kHostCommonActivity, "MD5", "(Ljava/lang/String;)Ljava/lang/String;",
                      eng::HostValue::ofString("0123abcd"));
    char imei[32] = {};
    host->getImei(imei);
    EXPECT_STREQ(imei, "86001");
    EXPECT_STREQ(host->MD5("text"), "0123abcd");
    char hard[32] = {};
    host->getHardId(hard);
    // 31 characters and the terminator fill the 32-byte buffer exactly, so a longer id would
    // overrun it.
    EXPECT_EQ(std::strlen(hard), 31u);
    bridge->reset();

    pay->payInit();
    EXPECT_TRUE(pay->isInitialised());
    eng::Layer* centre = pay->payLayer(1, 0, "1", nullptr, -1, -1);
    EXPECT_NE(dynamic_cast<PayMain*>(centre), nullptr);
    pay->payRelease();
    EXPECT_FALSE(pay->isInitialised());
    eng::Director::getInstance()->mainLoop();
    StringUtils::purgeStringUtils();
}

TEST(PayFacadeTest, Base64Decoding) {
    int n = -1;
    EXPECT_EQ(decoded("aGVsbG8=", &n), "hello");
    // Eight characters make two groups of three bytes, less one for the single '=': 6 - 1 = 5.
    EXPECT_EQ(n, 5);
    EXPECT_EQ(decoded("aGVsbG8gd29ybGQ=", &n), "hello world");
    EXPECT_EQ(decoded("", &n), "");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(decoded("a!b?", &n), "");
    EXPECT_EQ(n, 0);
    // Output through a null pointer is refused.
    const auto* input = reinterpret_cast<const unsigned char*>("aGk=");
    // The input itself is valid and would decode to the two bytes "hi", so the 0 comes from the
    // null output pointer.
    EXPECT_EQ(OqaMobilePay::sharedOqaMobilePay()->decode(input, 4, nullptr), 0);
    std::string big(3000, 'A');
    // 3000 / 4 * 3 = 2250. 'A' stands for six zero bits, so every byte is zero, and the size is
    // right only because the helper builds its string by length, not up to the first NUL.
    EXPECT_EQ(decoded(big, &n).size(), 2250u);
}

TEST(PayFacadeTest, PayWrapAsksTheHallForTheLoggedOnUser) {
    testsupport::CapturingClient hall;
    CoreImpl* impl = CoreImpl::sharedCoreImpl();
    impl->setClients(&hall, nullptr);
    impl->logonResult().nUserID = 77;
    PayWrap* wrap = PayWrap::create();
    EXPECT_EQ(wrap->getResultListener(), nullptr);
    wrap->queryWealth();
    // Must be an ASSERT, as the lines below dereference the message.
    ASSERT_NE(hall.last(), nullptr);
    EXPECT_EQ(hall.last()->id, hallmsg::kQueryWealth);
    int32_t user = 0;
    // The user id is the first four bytes of the body, in the machine's own byte order.
    std::memcpy(&user, hall.last()->body.data(), sizeof user);
    EXPECT_EQ(user, 77);
    impl->clearStatus();
    wrap->exchangeWealth(12.5);
    EXPECT_EQ(hall.last()->id, hallmsg::kExchangeWealth);
    impl->disconnectClients();
    // CoreImpl is shared and outlives this test, while hall is a local, so its pointer is taken
    // back before hall is destroyed.
    impl->setClients(nullptr, nullptr);
    impl->logonResult().nUserID = 0;
    eng::Director::getInstance()->mainLoop();
}

}  // namespace
