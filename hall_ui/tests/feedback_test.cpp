// The feedback client against a feedback server on 127.0.0.1, the feedback
// panel over it, and the help and customer-service screens that show it.
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/Charset.h"
#include "core/GameData.h"
#include "core/VisibleArea.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/http/HttpClient.h"
#include "engine/http/UrlEscape.h"
#include "engine/ui/WebView.h"
#include "hall/CoreImpl.h"
#include "hall_ui/CustomHelpScene.h"
#include "hall_ui/FeedbackClient.h"
#include "hall_ui/FeedbackUI.h"
#include "host/HostEntryPoints.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"
#include "pay/BaseMultiTabLayer.h"
#include "tests/support/Gallery.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MainLoopPump.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

// The form fields of a body ("&name=value..."), unescaped, in order.
std::vector<std::pair<std::string, std::string>> fieldsOf(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    // Dropping the leading "&" avoids an empty first piece: "&action=get_list&uid=5" gives
    // "action=get_list" and "uid=5". The test for an empty body is needed because substr(1) on an
    // empty string throws.
    for (const std::string& piece : split(body.substr(body.empty() ? 0 : 1), "&")) {
        const std::size_t eq = piece.find('=');
        // Splitting comes before unescaping, so an escaped "&" or "=" stays inside its value, as
        // in "B & Co". A piece without "=" becomes a name with an empty value.
        fields.emplace_back(eng::urlUnescape(piece.substr(0, eq)),
                            eq == std::string::npos ? "" : eng::urlUnescape(piece.substr(eq + 1)));
    }
    return fields;
}

// The first field of that name wins. "<absent>" lets a test tell a missing field from one sent
// empty.
std::string field(const std::string& body, const std::string& name) {
    for (const auto& f : fieldsOf(body))
        if (f.first == name) return f.second;
    return "<absent>";
}

// A feedback server whose answer per action the test sets.
class FeedbackServer {
public:
    // The constructor installs the handler, starts the server and then points the feedback setting
    // at it, so a client made afterwards talks to this server.
    FeedbackServer() {
        http_.server().Post("/client/mobilegameapi.aspx", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test sets answers and reads bodies, so
            // both containers are touched under the mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the answer is looked up, so requests that end in a 500 count as hits
            // too.
            bodies_.push_back(req.body);
            const std::string action = field(req.body, "action");
            auto it = answers_.find(action);
            if (it == answers_.end()) {
                // An action without an answer gets a server error; tests use this by leaving an
                // action unset.
                res.status = 500;
                return;
            }
            res.set_content(it->second, "application/json");
        });
        started_ = http_.start();
        // A stop before the listening loop runs would not end it.
        for (int i = 0; started_ && !http_.server().is_running() && i < 2000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        zq::keys::setSetting(zq::keys::kFeedbackServer, http_.url("/"));
    }
    // The setting outlives this object, so a fixed local address replaces that of the server about
    // to stop.
    ~FeedbackServer() { zq::keys::setSetting(zq::keys::kFeedbackServer, "http://127.0.0.1:31685/"); }

    // A later answer for the same action replaces the earlier one, so a test can change the
    // server's mind between two requests.
    void answer(const std::string& action, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[action] = body;
    }
    // Copies under the lock, so the test can go through the bodies while further requests arrive.
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_;
    }
    std::size_t hits() { return bodies().size(); }
    bool started() const { return started_; }

private:
    testsupport::LocalHttpServer http_;
    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    std::vector<std::string> bodies_;
    bool started_ = false;
};

// Writes each callback except isDebug as one line of text, so a test can compare the whole
// sequence of calls, including that nothing else was called.
struct RecordingUI : FeedbackUIDesign {
    bool isDebug() override { return false; }
    void onSubmitFeedbackOk(bool ok, const std::string& m) override { log.push_back("submit " + flag(ok) + " " + m); }
    void onObtainFeedbackMsgListOk(bool ok, const Json::Value& data, const std::string& m) override {
        // Logs the number of entries, not their content: a list of two empty objects gives "list
        // true 2 m".
        log.push_back("list " + flag(ok) + " " + std::to_string(data.size()) + " " + m);
    }
    void onObtainFeedbackStateOk(bool ok, int state, const std::string& m) override {
        log.push_back("state " + flag(ok) + " " + std::to_string(state) + " " + m);
    }
    void onRespondFault() override { log.push_back("fault"); }
    void onSendRequestFailed(const HttpParams& p, const std::string&) override {
        // at() throws on a missing key, so this also requires the client to hand over "tag" and
        // "userID".
        log.push_back("refused " + p.at("tag") + " " + p.at("userID"));
    }
    void onRequestSent(const HttpParams& p) override { log.push_back("sent " + p.at("message")); }
    static std::string flag(bool b) { return b ? "true" : "false"; }
    std::vector<std::string> log;
};

// Joins the fake server with a logged-on user, 4711. The server is a member, so it runs and the
// setting points at it before SetUp starts.
class FeedbackTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The app shows the 854x480 art at 1.5 points per pixel.
        director()->setContentScaleFactor(480.0f / 720.0f);
        ASSERT_TRUE(server_.started());
        CoreImpl::sharedCoreImpl()->logonResult().nUserID = 4711;
        // These two values live in the shared hall core and outlast a test; a flag left true would
        // keep a panel from loading its first list.
        HallCore::sharedHallCore()->setObtainedFeedbackMsgListOnce(false);
        HallCore::sharedHallCore()->setFeedbackState(0);
    }
    void TearDown() override {
        // Requests still under way are finished first, so their answers can't arrive during a
        // later test.
        testsupport::pumpUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
        CoreImpl::sharedCoreImpl()->logonResult().nUserID = 0;
        director()->setContentScaleFactor(1.0f);
        ScreensTest::TearDown();
    }
    // A complete set of parameters with fixed values, so the signatures can be worked out by hand.
    // The brand contains "&" and spaces to test the escaping.
    static HttpParams params() {
        return {{"uid", "4711"},       {"wifiID", "wifi"},      {"imeiID", "imei"},   {"systemID", "sys"},
                {"gameid", "36"},      {"key", "abcdefghijkl"}, {"gamever", "1.2.3"}, {"sysver", "19"},
                {"system", "Android"}, {"brand", "B & Co"},     {"model", "M"},       {"channelid", "c9"}};
    }
    // Here n is the total since the server started, not the number of new requests. Both
    // conditions are needed: the server counts a request before it answers, so the hits alone
    // could end the wait while the answer is still on its way.
    bool waitHits(std::size_t n) {
        return testsupport::pumpUntil(
            [&] { return server_.hits() >= n && eng::HttpClient::getInstance()->pendingCount() == 0; });
    }
    // The cache is kept per user, here "feedbackmsg_4711.json" in the writable folder.
    std::string cacheFile(const char* uid) {
        return eng::FileUtils::getInstance()->getWritablePath() + "feedbackmsg_" + uid + ".json";
    }
    FeedbackServer server_;
};

// The first message has a reply and the second has none, so a panel showing this list has 2 + 1 =
// 3 rows.
const char* const kListReply =
    R"({"is_success": true, "message": "", "data": [
        {"message": "When does the evening tournament start?", "reply": "At eight o'clock every day.",
         "message_time": 1700000000, "reply_time": 1700003600},
        {"message": "Thank you for the quick answer!", "reply": "", "message_time": 1700007200, "reply_time": 0}]})";

TEST_F(FeedbackTest, RequestsAreSignedAndCarryTheirFieldsInOrder) {
    RecordingUI ui;
    FeedbackClient* client = FeedbackProxy::createFeedbackClient(&ui);
    client->setClientParas(params());
    // The device signature is the MD5 of imeiID, systemID and wifiID joined in that order. The
    // request's signature is the MD5 of uid, that result and the key.
    const std::string hardsign = QemMD5Hex("imeisyswifi");
    EXPECT_EQ(client->getParas().at("hardsign"), hardsign);
    EXPECT_EQ(client->getParas().at("sign"), QemMD5Hex("4711" + hardsign + "abcdefghijkl"));

    server_.answer("get_list", R"({"is_success": true, "message": "m", "data": [{}, {}]})");
    server_.answer("check_new_replay", R"({"is_success": false, "message": "x", "data": 0})");
    client->obtainFeedbackMsgList();
    // Waiting here puts the list request first, so bodies()[0] below is known to be it.
    ASSERT_TRUE(waitHits(1));
    client->obtainFeedbackState();
    ASSERT_TRUE(waitHits(2));
    const std::string list = server_.bodies()[0];
    std::vector<std::string> names;
    for (const auto& f : fieldsOf(list)) names.push_back(f.first);
    // Compared as a vector, so the order of the fields counts as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"action", "uid", "hardsign", "gameid", "msg", "sign"}));
    EXPECT_EQ(field(list, "action"), "get_list");
    EXPECT_EQ(field(list, "msg"), "") << "no message submitted yet";
    // A refused state check reports -1 instead of the 0 its data holds.
    EXPECT_EQ(ui.log, (std::vector<std::string>{"list true 2 m", "state false -1 x"}));

    // A submit carries the device fields too, escaped; the text is cut to
    // 120 characters, never inside one.
    server_.answer("submit_message", R"({"is_success": true, "message": "ok"})");
    std::string long_text;
    // Each character takes three UTF-8 bytes, so the text has 130 x 3 = 390 bytes; after the cut
    // 120 x 3 = 360 remain.
    for (int i = 0; i < 130; ++i) long_text += "\xe4\xb8\xad";
    client->submitFeedbackMessage(long_text);
    ASSERT_TRUE(waitHits(3));
    const std::string submit = server_.bodies()[2];
    EXPECT_EQ(field(submit, "brand"), "B & Co");
    EXPECT_EQ(field(submit, "channelid"), "c9");
    EXPECT_EQ(MyCharset::getUtf8StrLen(field(submit, "msg").c_str()), 120);
    EXPECT_EQ(field(submit, "msg").size(), 360u);
    EXPECT_EQ(ui.log.size(), 4u);
    // Just the start is compared, as the rest of the line is the long message.
    EXPECT_EQ(ui.log[2].substr(0, 5), "sent ");
    EXPECT_EQ(ui.log[3], "submit true ok");
    // The client calls back into ui, a local of this test, so it is released while ui still
    // exists.
    FeedbackProxy::releaseFeedbackClient(client);
}

TEST_F(FeedbackTest, UnusableAnswersAndAMissingLogin) {
    RecordingUI ui;
    FeedbackClient* client = FeedbackProxy::createFeedbackClient(&ui);
    client->setClientParas(params());
    // An array body: a fault for a submit, nothing for the list; a 500 the same.
    server_.answer("submit_message", "[1, 2]");
    server_.answer("get_list", "[1, 2]");
    client->submitFeedbackMessage("hello there");
    client->obtainFeedbackMsgList();
    // The submit and the list may reach the server in either order, so both are awaited before the
    // log is read.
    ASSERT_TRUE(waitHits(2));
    client->obtainFeedbackState();  // the server answers 500
    ASSERT_TRUE(waitHits(3));
    // The two lines both come from the submit: neither the unusable list nor the failed state
    // check reaches the interface.
    EXPECT_EQ(ui.log, (std::vector<std::string>{"sent hello there", "fault"}));

    // No logged-on user: a submit is refused locally, the others are skipped.
    HttpParams guest = params();
    // A uid of "0" stands for no logged-on user.
    guest["uid"] = "0";
    client->setClientParas(guest);
    ui.log.clear();
    client->submitFeedbackMessage("hello there");
    client->obtainFeedbackMsgList();
    frame();
    // The total is still 3, so neither call reached the server.
    EXPECT_EQ(server_.hits(), 3u);
    // The refusal carries the name of the call and the user, which lets the interface tell what
    // was refused.
    EXPECT_EQ(ui.log, (std::vector<std::string>{"refused submitFeedbackMessage 0"}));
    FeedbackProxy::releaseFeedbackClient(client);
}

// Checks what the program itself fills in, where the other tests pass params(): the uid comes from
// the logon result and the key from the deployment keys.
TEST_F(FeedbackTest, TheSessionParametersUseTheDeploymentKey) {
    FeedbackClientParaGettor gettor;
    const HttpParams p = gettor.initFeedbackParas(GameData::sharedGameData());
    EXPECT_EQ(p.at("uid"), "4711");
    EXPECT_EQ(p.at("key"), zq::keys::getKeyText(zq::keys::kFeedbackKey));
    EXPECT_EQ(p.at("key").size(), zq::keys::kFeedbackKeySize);
    for (const char* id : {"wifiID", "imeiID", "systemID"}) EXPECT_LE(p.at(id).size(), 31u) << id;
    EXPECT_TRUE(p.at("system") == "Android" || p.at("system") == "Simulator");
}

// The panel as the customer-service screen shows it.
class FeedbackPanelTest : public FeedbackTest {
protected:
    FeedbackUI* openPanel() {
        // The panel opened before may still use its client, so that client is set aside and
        // released in TearDown.
        if (client_) older_.push_back(client_);
        client_ = FeedbackProxy::prepareClient(nullptr, {{"curLayer", "helpScene"}});
        FeedbackUI* panel = FeedbackProxy::createFeedbackUI(client_, -200);
        EXPECT_NE(panel, nullptr);
        eng::Layer* host = eng::Layer::create();
        host->addChild(panel);
        runWith(host);
        frame();
        return panel;
    }
    // The base goes first: it waits for pending requests and takes the screens down. The clients
    // are released after that, because panels and requests may use them until then.
    void TearDown() override {
        FeedbackTest::TearDown();
        if (client_) client_->release();
        for (FeedbackClient* c : older_) c->release();
    }
    // Sets the text and calls the button's handler directly, with no sender, so the panel's own
    // checks decide whether anything is sent.
    void send(FeedbackUI* panel, const std::string& typed) {
        panel->getEditBox()->setText(typed.c_str());
        panel->onSendButtonClicked(nullptr);
    }
    static std::string boxText(FeedbackUI* panel) {
        return panel->getMessageBox() ? panel->getMessageBox()->getLabel()->getString() : "<none>";
    }
    FeedbackClient* client_ = nullptr;
    std::vector<FeedbackClient*> older_;  // of panels opened before
};

TEST_F(FeedbackPanelTest, ListWithRepliesLoadsIsCachedPerUserAndADamagedCacheIsIgnored) {
    {
        // The file has to be complete before the panel opens; the inner block closes the stream,
        // which writes it out.
        std::ofstream damaged(cacheFile("4711"));
        damaged << "{\"truncated\": [";
    }
    server_.answer("get_list", kListReply);
    FeedbackUI* panel = openPanel();
    // The damaged cache shows the default reply alone until the list comes.
    ASSERT_TRUE(waitHits(1));
    EXPECT_EQ(field(server_.bodies()[0], "action"), "get_list");
    EXPECT_TRUE(HallCore::sharedHallCore()->getObtainedFeedbackMsgListOnce());
    // Two messages, one reply: three rows, the player's right, the reply left.
    ASSERT_EQ(panel->getList().count(), 3u);
    // The cast is unchecked, so it relies on every row of the list being a FeedbackMsgCom.
    auto piece = [&](std::size_t i) { return static_cast<FeedbackMsgCom*>(panel->getList().itemAt(i))->getPiece(); };
    EXPECT_TRUE(piece(0)->isPlayer());
    EXPECT_FALSE(piece(1)->isPlayer());
    EXPECT_EQ(piece(1)->getTextLabel()->getString(), "At eight o'clock every day.");
    EXPECT_TRUE(piece(2)->isPlayer());
    Json::Value cached =
        SimpleFileOperator::loadJsonFromString(SimpleFileOperator::loadFromFile("feedbackmsg_4711.json"));
    ASSERT_TRUE(cached.isArray());
    // The cache holds the two messages as the server sent them, not the three rows made from them.
    EXPECT_EQ(cached.size(), 2u);
    EXPECT_TRUE(testsupport::saveGalleryShot("feedback_panel_replies"));

    // The next panel shows the cache at once, before any answer.
    server_.answer("get_list", R"({"is_success": false, "message": "", "data": []})");
    FeedbackUI* again = openPanel();
    EXPECT_EQ(again->getList().count(), 3u);
    (void)panel;
}

TEST_F(FeedbackPanelTest, TextsAreCheckedBeforeSending) {
    server_.answer("get_list", kListReply);
    FeedbackUI* panel = openPanel();
    // Lets the first load finish, so the hit count taken below doesn't change by itself.
    ASSERT_TRUE(waitHits(1));  // the first list
    const std::string eight =
        "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad";
    // Spaces at both ends are trimmed before the length is checked: "  abcde  " counts as 5 and is
    // too short, while the last text has 124 characters as typed but 120 after trimming and is
    // sent. The 121 letters are one over the limit.
    struct Case {
        std::string typed;
        const char* tip;  // null: sent
    } cases[] = {
        {"", "HLS_FEEDBACK_TEXT_INPUT_NOTHING"},
        {"     ", "HLS_FEEDBACK_TEXT_INPUT_NOTHING"},
        {"  abcde  ", "HLS_FEEDBACK_TEXT_INPUT_TOO_FEW"},
        {std::string(121, 'a'), "HLS_FEEDBACK_TEXT_INPUT_TOO_MUCH"},
        {eight, nullptr},
        {"  " + std::string(120, 'b') + "  ", nullptr},
    };
    server_.answer("submit_message", R"({"is_success": true, "message": ""})");
    // The running total: a rejected text must leave it as it is, and a sent one raises it by two.
    std::size_t hits = server_.hits();
    for (const Case& c : cases) {
        send(panel, c.typed);
        if (c.tip) {
            EXPECT_EQ(boxText(panel), text(c.tip)) << c.typed;
            frame();
            EXPECT_EQ(server_.hits(), hits) << c.typed;
            // Passes the tip's 2 s, so the next case starts without a box.
            advance(2.1);
            EXPECT_EQ(panel->getMessageBox(), nullptr) << "a tip goes after 2 s";
        } else {
            // The submit, then the list the success asks for.
            ASSERT_TRUE(waitHits(hits + 2)) << c.typed;
            hits = server_.hits();
            const auto bodies = server_.bodies();
            // The submit is the last request but one, as the reloaded list follows it. None of the
            // sent texts has a space inside, so a space found here would be an untrimmed end.
            EXPECT_EQ(field(bodies[bodies.size() - 2], "msg").find(' '), std::string::npos) << "sent trimmed";
            EXPECT_EQ(field(bodies.back(), "action"), "get_list");
            EXPECT_STREQ(panel->getEditBox()->getText(), "");
            EXPECT_EQ(boxText(panel), text("HLS_FEEDBACK_TEXT_SUBMIT_SUCCEED"));
        }
    }
    // The box's own limit equals the panel's, yet the 121 letters above reached the panel's check,
    // because they were set by the program and not typed.
    EXPECT_EQ(panel->getEditBox()->getMaxLength(), 120);
}

TEST_F(FeedbackPanelTest, ASentMessageShowsAtOnceAndIsTakenBackWhenRefused) {
    server_.answer("get_list", kListReply);
    FeedbackUI* panel = openPanel();
    // The totals awaited in this test are 1 for the list, then 2 and 3 for the submits: a refused
    // submit doesn't load the list again.
    ASSERT_TRUE(waitHits(1));
    ASSERT_EQ(panel->getList().count(), 3u);
    server_.answer("submit_message", R"({"is_success": false, "message": "Too many messages today"})");
    send(panel, "Please add more tables in the evening.");
    // Checked before the answer is awaited: the 3 rows of the list plus the new message. The
    // refusal then takes that row away again.
    EXPECT_EQ(panel->getList().count(), 4u) << "shown at once";
    ASSERT_TRUE(waitHits(2));
    EXPECT_EQ(panel->getList().count(), 3u);
    EXPECT_EQ(boxText(panel), "Too many messages today");
    // No usable answer: the same, with the network text.
    server_.answer("submit_message", "not json");
    send(panel, "Please add more tables in the evening.");
    ASSERT_TRUE(waitHits(3));
    EXPECT_EQ(panel->getList().count(), 3u);
    EXPECT_EQ(boxText(panel), text("HLS_FEEDBACK_TIP_NETWORK_RESPOND_FAILED"));
    // The back key closes the box first.
    panel->keyBackClicked();
    EXPECT_EQ(panel->getMessageBox(), nullptr);
}

TEST_F(FeedbackPanelTest, ThePollRunsOnEngineTimeAndANewReplyReloadsTheList) {
    HallCore::sharedHallCore()->setObtainedFeedbackMsgListOnce(true);  // no first load
    FeedbackUI* panel = openPanel();
    frame();
    EXPECT_EQ(server_.hits(), 0u);
    server_.answer("check_new_replay", R"({"is_success": true, "message": "", "data": 2})");
    server_.answer("get_list", kListReply);
    // The first check is due after 600 s: nothing is sent at 599, and the 2 s below bring the time
    // to 601.
    advance(599);
    frame();
    EXPECT_EQ(server_.hits(), 0u);
    advance(2);
    // The answer's data of 2 reports new replies, which makes the panel fetch the list without a
    // tap.
    ASSERT_TRUE(waitHits(2)) << "the check, then the list";
    const auto bodies = server_.bodies();
    EXPECT_EQ(field(bodies[0], "action"), "check_new_replay");
    EXPECT_EQ(field(bodies[1], "action"), "get_list");
    EXPECT_EQ(panel->getList().count(), 3u);
    // 2400 s are the 40 minutes between later checks. The server still reports 2, so this check
    // brings a list request as well and the total goes from 2 to 4.
    advance(2400);
    ASSERT_TRUE(waitHits(4)) << "every 40 minutes";
}

// ---- help screens

TEST_F(FeedbackTest, HelpScenePagesItsTabsFromTheTextTable) {
    eng::Scene* scene = HelpScene::scene(-1);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* help = dynamic_cast<HelpScene*>(scene->getChildren()[0]);
    ASSERT_NE(help, nullptr);
    director()->runWithScene(scene);
    frame();
    ASSERT_NE(help->getFeedbackClient(), nullptr);
    EXPECT_EQ(help->getFeedbackClient()->getParas().at("curLayer"), "helpScene");
    const char* links[] = {"HLS_HELP_GAMERULES_LINK", "HLS_HELP_FAQ_LINK", "HLS_HELP_ABOUT_LINK"};
    const char* shots[] = {"help_scene_rules", "help_scene_faq", "help_scene_about"};
    for (unsigned i = 0; i < 3; ++i) {
        // The first page shows without a touch, so just the tabs 1 and 2 are touched.
        if (i > 0) help->tableCellTouched(help->getTabs(), help->getTabs()->cellAtIndex(i));
        EXPECT_EQ(help->getPage(), static_cast<int>(i));
        EXPECT_EQ(help->getWebView()->getURL(), text(links[i]));
        EXPECT_TRUE(help->getWebView()->isVisible());
        EXPECT_TRUE(testsupport::saveGalleryShot(shots[i]));
    }
    // The top: the two base halves and corners, the line stretched between
    // the corners reaching one unit under each.
    auto* line = dynamic_cast<eng::Sprite*>(help->getChildByTag(GameHelpScene::kTagTopLine));
    ASSERT_NE(line, nullptr);
    const eng::SpriteFrame* corner = eng::SpriteFrameCache::getInstance()->spriteFrameByName("all_topcorner.png");
    ASSERT_NE(corner, nullptr);
    const float cornerWidth = corner->getOriginalSize().width;
    // Anchored at its top left corner, so the position below is where the line starts.
    EXPECT_EQ(line->getAnchorPoint(), eng::Point(0, 1));
    EXPECT_FLOAT_EQ(line->getPositionX(), visible_area::topLeft().x + cornerWidth - 1);
    EXPECT_FLOAT_EQ(line->getPositionY(), visible_area::topLeft().y);
    // With corners 100 wide on a screen of 1280 the line is 1280 - 200 + 2 = 1082 wide. It runs
    // from 99 to 1181, while the right corner begins at 1180.
    EXPECT_NEAR(line->getContentSize().width * line->getScaleX(), visible_area::size().width - 2 * cornerWidth + 2,
                0.01);
    // A touched tab that sticks out is scrolled just into view.
    eng::TableView* tabs = help->getTabs();
    // Moves the tabs 40 units to the left, so the first one is partly cut off.
    tabs->setContentOffset(eng::Point(-40, 0));
    help->tableCellTouched(tabs, tabs->cellAtIndex(0));
    // The scroll takes time, so the offset is read after it has ended.
    advance(1);
    EXPECT_FLOAT_EQ(tabs->getContentOffset().x, 0);
    EXPECT_EQ(help->getPage(), 0);
    // The host's feedback notice reloads the page on the main thread.
    const std::size_t loads = help->getWebView()->getRequests().size();
    eng::hostevents::feedBackNotify();
    // The notice itself loads nothing; the reload waits for the next frame, which runs on the main
    // thread.
    EXPECT_EQ(help->getWebView()->getRequests().size(), loads);
    frame();
    EXPECT_EQ(help->getWebView()->getRequests().size(), loads + 1);
    // A connection error hides the page and logs out locally; the scene stays.
    help->processConnectError();
    EXPECT_FALSE(help->getWebView()->isVisible());
    EXPECT_EQ(director()->getRunningScene(), scene);
    // Back: the lobby.
    help->onKeyBackClicked();
    frame();
    // The old scene may be gone by now, so its pointer is compared but not used.
    EXPECT_NE(director()->getRunningScene(), scene);
}

TEST_F(FeedbackTest, CustomerServiceShowsTheFeedbackPanel) {
    // Set before the scene is built, because the panel asks for the list as soon as it opens.
    server_.answer("get_list", kListReply);
    eng::Scene* scene = CustomHelpScene::scene(-1);
    auto* help = dynamic_cast<CustomHelpScene*>(scene->getChildren()[0]);
    ASSERT_NE(help, nullptr);
    director()->runWithScene(scene);
    frame();
    // The panel is added after a short delay, so time has to pass before it can be found.
    advance(0.02);
    frame();
    ASSERT_NE(help->getFeedbackPanel(), nullptr);
    ASSERT_NE(help->getWebView(), nullptr);
    // The web view exists but stays hidden while the panel takes its place.
    EXPECT_FALSE(help->getWebView()->isVisible());
    ASSERT_TRUE(waitHits(1));
    EXPECT_EQ(help->getFeedbackPanel()->getList().count(), 3u);
    // Back in the foreground the one panel stays.
    FeedbackUI* panel = help->getFeedbackPanel();
    // Plays the app's return to the foreground; the same wait as above gives a second panel the
    // time to appear if one were made.
    eng::NotificationCenter::getInstance()->postNotification(GameHelpScene::kResumeNotification);
    advance(0.02);
    frame();
    EXPECT_EQ(help->getFeedbackPanel(), panel);
    EXPECT_TRUE(testsupport::saveGalleryShot("custom_help_feedback"));
    // The panel's back key leaves for the lobby.
    panel->keyBackClicked();
    frame();
    EXPECT_NE(director()->getRunningScene(), scene);
}

}  // namespace
}  // namespace screens
