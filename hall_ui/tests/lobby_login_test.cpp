// The lobby logging the player on against the fake hall server on
// 127.0.0.1, with stepped frames: the quick sign-up of a new device, the
// remembered accounts, the typed login and its refusals, the hand-over
// account, the password reset, the sign-up, and the lobby rebuilt on the
// way back from a table.
#include <cstring>
#include <thread>

#include "core/Charset.h"
#include "core/HallInterface.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "hall_ui/LoginLayer.h"
#include "hall_ui/QuickSignupResultDialog.h"
#include "hall_ui/ResetPwdScene.h"
#include "hall_ui/SignupScene.h"
#include "hall_ui/tests/LobbyTest.h"

using namespace hallmsg;

namespace lobbytest {
namespace {

// Runs the lobby against the fake server hall_. Most tests fill the server's accounts and the
// device's remembered ones first, then start the server and the lobby, and pump frames until a
// condition holds. What was sent is read back from the server's record of requests.
class LobbyLoginTest : public LobbyTest {
protected:
    // Creates the account on the server only; remember() is what puts one on the device. Giving
    // the two different passwords is how a refused logon is staged. The default deposit of 2500 is
    // the amount a later test expects in the deposit label.
    void addAccount(const char* name, const char* password, int userId, int deposit = 2500) {
        testsupport::FakeHallServer::Account a;
        a.password = password;
        a.userId = userId;
        a.gameDeposit = deposit;
        hall_.addAccount(name, a);
    }
    std::string loggedName(int requestIndex = -1) const {
        (void)requestIndex;
        // The name is read from the raw body of the latest logon, bytes 40 to 71, and the password
        // follows directly at 72. The bytes are as sent, so a Chinese name comes back in GBK, not
        // UTF-8.
        return testsupport::bodyText(hall_.lastRequest(kLogon).body, 40, 32);
    }
    std::string loggedPassword() const { return testsupport::bodyText(hall_.lastRequest(kLogon).body, 72, 32); }
    // Null when the panel is not open, which lets the tests use it as the condition they pump for.
    LoginLayer* panel(RoomScene* lobby) const {
        return dynamic_cast<LoginLayer*>(lobby->getChildByTag(RoomScene::kTagLoginLayer));
    }
};

TEST_F(LobbyLoginTest, ANewDeviceQuickSignsUpLogsOnAndShowsTheNewAccount) {
    startServer();
    RoomScene* lobby = runLobby();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(pump(gameInfoArrived));
    frame();
    // A new device needs three requests, one of each kind: the quick sign-up, the sign-up that
    // follows it and the logon. A count of 2 would mean that a step was repeated.
    EXPECT_EQ(hall_.requestCount(kQuickSignUp), 1);
    EXPECT_EQ(hall_.requestCount(kSignUp), 1);
    EXPECT_EQ(hall_.requestCount(kLogon), 1);
    const std::string name = loggedName();
    // rfind with position 0 can only match at the very start, so this is a test for the prefix
    // "guest".
    EXPECT_EQ(name.rfind("guest", 0), 0u) << name;
    auto* result = dynamic_cast<QuickSignupResultDialog*>(lobby->getChildByTag(RoomScene::kTagQuickSignupResult));
    ASSERT_NE(result, nullptr) << "the quick sign-up result is shown after the logon";
    EXPECT_NE(result->getAccountLabel()->getString().find(name), std::string::npos);
    EXPECT_NE(result->getPasswordLabel()->getString().find(loggedPassword()), std::string::npos);
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagNameLabel)
                  ? static_cast<eng::Label*>(lobby->getChildByTag(6))->getString()
                  : "",
              name);
    EXPECT_FALSE(HallCore::sharedHallCore()->hasFlag(HallCore::kFlagQuickSignupPending));

    // The account is remembered with its password; the back key closes the result.
    _tagUSERLIST_USER20 users[UserData::kMaxAccounts] = {};
    int count = 0, last = 0;
    UserData::getUserList20(count, last, users);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(users[0].szUsername, name.c_str());
    EXPECT_EQ(users[0].nSavePassword, 1);
    director()->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagQuickSignupResult), nullptr);
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagExitDialog), nullptr) << "one back press, one dialog closed";
}

TEST_F(LobbyLoginTest, RememberedAccountsLogOnWithTheLastUser) {
    addAccount("first", "pass111", 101);
    addAccount("second", "pass222", 102);
    remember("first", 101, true, "pass111");
    // The order matters: the account remembered last becomes the last user, and that is the one
    // expected to log on.
    remember("second", 102, true, "pass222");
    startServer();
    RoomScene* lobby = runLobby();
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(loggedName(), "second");
    EXPECT_EQ(hall_.requestCount(kQuickSignUp), 0);
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagLoginLayer), nullptr);
    frame();
    EXPECT_EQ(lobby->getDepositLabel()->getString(), formatTextId("HLS_ROOM_DESPOIT_NOTITLE", {2500}));
    EXPECT_EQ(static_cast<eng::Label*>(lobby->getChildByTag(RoomScene::kTagNameLabel))->getString(), "second");
}

TEST_F(LobbyLoginTest, RememberedAccountsWithoutAMatchingLastUserLogOnWithTheFirst) {
    addAccount("first", "pass111", 101);
    addAccount("second", "pass222", 102);
    remember("first", 101, true, "pass111");
    remember("second", 102, true, "pass222");
    remember("ghost", 103, true, "pass333");
    // Deleting the account remembered last can leave a last user id that belongs to nobody in the
    // list. The list is read before the lobby runs, because a logon saves its own account and
    // would change it.
    UserData::deleteUser("ghost");
    int count = 0, last = 0;
    _tagUSERLIST_USER20 users[UserData::kMaxAccounts] = {};
    UserData::getUserList20(count, last, users);
    ASSERT_EQ(count, 2);
    startServer();
    runLobby();
    ASSERT_TRUE(pump(gameInfoArrived));
    // The test accepts whatever id the deletion leaves behind. With 102 the logon must be
    // "second"; with 103, which is no longer in the list, it must be the first entry.
    const bool matches = last == 101 || last == 102;
    EXPECT_EQ(loggedName(), matches ? (last == 101 ? "first" : "second") : users[0].szUsername);
}

TEST_F(LobbyLoginTest, AnAccountWithoutItsPasswordOpensTheLoginPanel) {
    addAccount("nopass", "secret1", 7);
    remember("nopass", 7, false, "");
    startServer();
    RoomScene* lobby = runLobby();
    // The panel opens without any logon being tried, because the account was remembered without
    // its password. Its name is already filled in, so just the password has to be typed.
    ASSERT_TRUE(pump([&] { return panel(lobby) != nullptr; }));
    EXPECT_EQ(hall_.requestCount(kLogon), 0);
    EXPECT_STREQ(panel(lobby)->getNameBox()->getText(), "nopass");
    EXPECT_STREQ(panel(lobby)->getPasswordBox()->getText(), "");
}

TEST_F(LobbyLoginTest, AWrongPasswordShowsTheTextAndItsOkOpensTheLoginPanel) {
    addAccount("player", "right123", 9);
    remember("player", 9, true, "wrong123");
    startServer();
    RoomScene* lobby = runLobby();
    ASSERT_TRUE(pump([&] { return !boxText(lobby).empty(); }));
    EXPECT_EQ(boxText(lobby), text("HLS_PASSWORD_WRONG"));
    EXPECT_FALSE(loggedOn());
    auto* box = static_cast<InfoDialog*>(lobby->getChildByTag(BaseScene::kTagMessageBox));
    tap(worldCenterOf(box->getOkButton()));
    ASSERT_NE(panel(lobby), nullptr);

    // The player types the right password.
    LoginLayer* login = panel(lobby);
    // Only the password is set. The logon can succeed because the panel already holds the name of
    // the refused account.
    login->getPasswordBox()->setText("right123");
    tap(worldCenterOf(login->getChildByTag(LoginLayer::kTagLogin)));
    // The panel is removed in the same tap, before the server has answered, so the login pointer
    // is no longer valid from here on.
    EXPECT_EQ(panel(lobby), nullptr) << "the panel goes when the login is sent";
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(loggedPassword(), "right123");
    EXPECT_FALSE(lobby->isTypedLogin());
}

TEST_F(LobbyLoginTest, TypedLoginRulesSendNothingAndLogNoCredential) {
    RoomScene* lobby = runLobby();
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the previous one must be back before the test
    // returns. The loop uses EXPECT only, since a failing ASSERT would leave early and skip that.
    eng::LogSink previous = eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
    struct Case {
        const char* name;
        const char* password;
        std::string message;  // "" when accepted
    };
    const std::string limit = formatTextId("HLS_PASSWORDLEN_LIMIT", {6, 16});
    // The limits are tried from both sides: 5 and 17 letters are refused, 6 and 16 accepted.
    // Length is counted in UTF-8 bytes, so six Chinese characters make 18 and are too long.
    const Case cases[] = {
        {"", "abcdef", text("HLS_NAMELEN_EMPTY")},
        {"bad name", "abcdef", text("HLS_CHECK_USERNAME")},
        {"player", "abcde", limit},
        {"player", "abcdefghijklmnopq", limit},
        {"player", "\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81",
         limit},  // 6 characters, 18 bytes
        {"player", "abcdef", ""},
        {"player", "abcdefghijklmnop", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        // The box of the case before has to go, as an accepted entry is recognised by there being
        // no box. The login panel may still be open after a refusal; createLoginLayer then adds no
        // second one.
        lobby->removeChildByTag(BaseScene::kTagMessageBox);
        lobby->createLoginLayer();
        lobby->onLoginClicked(c.name, c.password);
        EXPECT_EQ(boxText(lobby), c.message);
        EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagLoginLayer) != nullptr, !c.message.empty())
            << "a refused entry keeps the panel";
    }
    eng::setLogSink(previous);
    for (const std::string& line : lines) {
        // Every plain password in the table begins with "abcde", so one search covers them all.
        // The three bytes searched for next are the first character of the Chinese password.
        EXPECT_EQ(line.find("abcde"), std::string::npos) << line;
        EXPECT_EQ(line.find("\xE5\xAF\x86"), std::string::npos) << line;
    }
}

TEST_F(LobbyLoginTest, ATypedNameIsCutOnACharacterBoundaryToItsField) {
    addAccount("x", "abcdef", 3);
    startServer();
    RoomScene* lobby = runLobby();
    ASSERT_TRUE(pump([&] { return HallCore::sharedHallCore()->areRoomsFetched(); }));
    // Sixteen two-byte characters: 32 bytes in GBK, one more than the field holds.
    std::string typed;
    // Each character takes three bytes in UTF-8 and two in GBK: 48 bytes typed, 32 to send. The
    // field has room for 31, which would split the last character, so 30 are sent. Those fifteen
    // characters are the first 45 bytes of the typed text.
    for (int i = 0; i < 16; ++i) typed += "\xE4\xB8\xAD";  // U+4E2D
    lobby->onLoginClicked(typed.c_str(), "abcdef");
    // No account on the server has this name, so the logon ends in a message box. Waiting for the
    // box as well means the request has been answered.
    ASSERT_TRUE(pump([&] { return hall_.requestCount(kLogon) > 0 && !boxText(lobby).empty(); }));
    const std::string sent = loggedName();
    EXPECT_EQ(sent.size(), 30u) << "fifteen whole characters";
    EXPECT_EQ(Charset::convertToString(Charset::kGbkToUtf8, sent), typed.substr(0, 45));
    // With one single-byte letter in front, fifteen characters fill the field exactly: 1 + 30 =
    // 31.
    EXPECT_EQ(ICore::fieldName("a" + typed).size(), 31u) << "one byte and fifteen characters";
}

TEST_F(LobbyLoginTest, TheHandOverAccountIsUsedOncePerRun) {
    addAccount("inside", "insidepw", 55);
    addAccount("kept", "keptpw1", 56);
    remember("kept", 56, true, "keptpw1");
    char field[32] = {};
    UserData::encryptName("inside", field);
    // The whole 32 byte field is encoded, not just the part up to a terminator, so the receiver
    // gets the encrypted field at its full length.
    const std::string name = base64Encode(reinterpret_cast<unsigned char*>(field), 32);
    UserData::encryptName("insidepw", field);
    const std::string password = base64Encode(reinterpret_cast<unsigned char*>(field), 32);
    eng::HostBridge* host = eng::HostBridge::getInstance();
    const char* main = GameConfig::getMainClassName();
    // The host's answers must be registered before the lobby runs, because its first login already
    // uses them. They stay registered, so the later logins could still fetch them.
    host->setResult(main, "insideName", "()Ljava/lang/String;", eng::HostValue::ofString(name));
    host->setResult(main, "insidePwd", "()Ljava/lang/String;", eng::HostValue::ofString(password));
    startServer();
    RoomScene* lobby = runLobby();
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(loggedName(), "inside");
    EXPECT_EQ(loggedPassword(), "insidepw");

    // After a logout the remembered accounts are used, not the hand-over.
    HallCore::sharedHallCore()->logout();
    // The flag from the first logon is cleared so that the next pump waits for a new answer and
    // not for the one already received.
    HallCore::sharedHallCore()->clearFlag(HallCore::kFlagUserGameInfo);
    lobby->startLogin(false);
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(loggedName(), "inside") << "the last account saved is the hand-over's";
    HallCore::sharedHallCore()->logout();
    HallCore::sharedHallCore()->clearFlag(HallCore::kFlagUserGameInfo);
    // The second logon could not tell the two sources apart, as both give "inside". With that
    // account deleted the hand-over would still offer it, so logging on as "kept" proves that it
    // is not used again.
    UserData::deleteUser("inside");
    lobby->startLogin(false);
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(loggedName(), "kept");
}

TEST_F(LobbyLoginTest, APasswordResetIsFollowedByALogonWithTheNewPassword) {
    addAccount("forgot", "oldpass1", 31);
    remember("forgot", 31, false, "");
    startServer();
    RoomScene* lobby = runLobby();
    ASSERT_TRUE(pump([&] { return panel(lobby) != nullptr; }));
    // The tap is aimed at the centre of the item's first child, so the item must have at least
    // one.
    tap(worldCenterOf(panel(lobby)->getChildByTag(LoginLayer::kTagLostPassword)->getChildren().front()));
    frame();
    auto* reset = shown<ResetPwdScene>();
    ASSERT_NE(reset, nullptr);
    EXPECT_STREQ(reset->getNameBox()->getText(), "forgot");
    reset->getPasswordBox()->setText("newpass7");
    reset->menuSubmitCallback(nullptr);
    ASSERT_TRUE(pump([&] { return !boxText(reset).empty(); }));
    EXPECT_EQ(boxText(reset), text("HLS_RESET_PWD_SUCCEED"));
    // The flag carries the wish to log on from the reset scene to the lobby. It is raised by the
    // successful reset and must be down again after the logon, or a later return to the lobby
    // would find it still set.
    EXPECT_TRUE(HallCore::sharedHallCore()->hasFlag(HallCore::kFlagReloginAfterReset));
    auto* box = static_cast<InfoDialog*>(reset->getChildByTag(BaseScene::kTagMessageBox));
    tap(worldCenterOf(box->getOkButton()));
    frame();
    EXPECT_EQ(shown<RoomScene>(), lobby) << "back in the lobby";
    EXPECT_EQ(games_.events.back(), 8);
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(loggedName(), "forgot");
    // The account was remembered without a password, so the new one can only have come from the
    // reset.
    EXPECT_EQ(loggedPassword(), "newpass7");
    EXPECT_EQ(lobby->getChildByTag(RoomScene::kTagLoginLayer), nullptr);
    EXPECT_FALSE(HallCore::sharedHallCore()->hasFlag(HallCore::kFlagReloginAfterReset));
}

TEST_F(LobbyLoginTest, SignUpChecksTheNameThenRegistersAndTheLobbyLogsOn) {
    addAccount("taken", "whatever1", 40);
    // A remembered account without a password keeps the lobby from signing up a guest and opens
    // the login panel instead, which is where the sign-up item is.
    remember("taken", 40, false, "");
    startServer();
    RoomScene* lobby = runLobby();
    ASSERT_TRUE(pump([&] { return panel(lobby) != nullptr; }));
    tap(worldCenterOf(panel(lobby)->getChildByTag(LoginLayer::kTagSignup)));
    frame();
    auto* signup = shown<SignupScene>();
    ASSERT_NE(signup, nullptr);

    // Check-name with a taken name, then with a free one.
    signup->getNameBox()->setText("taken");
    signup->menuCheckUserName(nullptr);
    ASSERT_TRUE(pump([&] { return !boxText(signup).empty(); }));
    EXPECT_EQ(boxText(signup), formatTextId("HLS_USERNAME_EXIST", {"taken"}));
    EXPECT_STREQ(signup->getNameBox()->getText(), "");
    // Without removing the box the next pump would end at once on the old text, before the second
    // answer had come.
    signup->removeChildByTag(BaseScene::kTagMessageBox);
    signup->getNameBox()->setText("newcomer");
    signup->menuCheckUserName(nullptr);
    ASSERT_TRUE(pump([&] { return !boxText(signup).empty(); }));
    EXPECT_EQ(boxText(signup), text("HLS_CHECK_USER_NAME"));
    EXPECT_FALSE(signup->isNameCheckMarked());
    signup->removeChildByTag(BaseScene::kTagMessageBox);

    // Submit without the agreement asks first; its OK ticks the box and goes on.
    signup->getPasswordBox()->setText("Qw7e9r2t");
    signup->getAgreementToggle()->setSelectedIndex(0);
    signup->menuSubmitCallback(nullptr);
    EXPECT_EQ(boxText(signup), text("HLS_SURE_PRIVACY"));
    // The two queries are the name checks made above. While the question about the agreement is
    // open, the submit has sent no further one.
    EXPECT_EQ(hall_.requestCount(kQueryUserName), 2);
    auto* ask = static_cast<InfoDialog*>(signup->getChildByTag(BaseScene::kTagMessageBox));
    tap(worldCenterOf(ask->getOkButton()));
    EXPECT_EQ(signup->getAgreementToggle()->getSelectedIndex(), 1u);
    // The exact text is awaited, as any other box on the way would satisfy a test for a non-empty
    // one. No second submit is made: the OK of the question carries the first one on.
    ASSERT_TRUE(pump([&] { return boxText(signup) == text("HLS_SINGUP_SUCCEED"); }));
    std::string stored;
    EXPECT_TRUE(hall_.hasAccount("newcomer", &stored));
    EXPECT_EQ(stored, "Qw7e9r2t");
    // The offset comes from the message struct, so the read follows the field if the layout
    // changes. The server's copy of the body must have that same layout.
    EXPECT_EQ(testsupport::bodyInt(hall_.lastRequest(kSignUp).body, offsetof(_tagSIGNUP_USER, nickSex)), 0)
        << "the man item is selected";

    // OK: back to the lobby, which logs on with the new account.
    tap(worldCenterOf(static_cast<InfoDialog*>(signup->getChildByTag(BaseScene::kTagMessageBox))->getOkButton()));
    frame();
    EXPECT_EQ(shown<RoomScene>(), lobby);
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(loggedName(), "newcomer");
    EXPECT_EQ(hall_.requestCount(kQuickSignUp), 0);
}

TEST_F(LobbyLoginTest, TheLobbyRebuiltFromATableKeepsTheLoginAndLogsOnOnlyWhenNeeded) {
    addAccount("back", "backpw1", 77);
    remember("back", 77, true, "backpw1");
    startServer();
    runLobby();
    ASSERT_TRUE(pump(gameInfoArrived));
    EXPECT_EQ(hall_.requestCount(kLogon), 1);
    // The number of queries so far is kept as a base, so that the check further down asks for one
    // more without relying on how many the first lobby sent.
    const int infoQueries = hall_.requestCount(kQueryUserGameInfo);

    // Back from a table: a new lobby, still logged on, only the game info is asked.
    director()->replaceScene(eng::Scene::create());
    frame();
    HallInterface::startRoomScene();
    frame();
    RoomScene* rebuilt = shown<RoomScene>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(loggedOn());
    ASSERT_TRUE(pump([&] { return hall_.requestCount(kQueryUserGameInfo) > infoQueries; }));
    // Twenty more frames give an unwanted logon time to reach the server before the count is
    // checked.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(hall_.requestCount(kLogon), 1) << "no second logon";
    EXPECT_EQ(static_cast<eng::Label*>(rebuilt->getChildByTag(RoomScene::kTagNameLabel))->getString(), "back");

    // A lost hall connection: the next lobby logs on again.
    HallCore::sharedHallCore()->logout();
    HallInterface::startRoomScene();
    frame();
    ASSERT_TRUE(pump([&] { return hall_.requestCount(kLogon) == 2; }));
}

}  // namespace
}  // namespace lobbytest
