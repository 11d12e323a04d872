// How the lobby logs the player on: the choice of credentials, the typed
// login with its password rule, the login panel's buttons, the logon and
// sign-up results, the refreshed player block and the phone-binding page.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/Charset.h"
#include "core/DialogListeners.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "core/UserData.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/http/UrlEscape.h"
#include "framework/GameDelegate.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/QuickSignupResultDialog.h"
#include "hall_ui/ResetPwdScene.h"
#include "hall_ui/RoomScene.h"
#include "hall_ui/SignupScene.h"
#include "hall_ui/XgUtils.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"

namespace {

// Two routes lead to ICore::login: startLoginNormal picks the credentials itself, and loginNormal
// takes what was typed in the panel and keeps it in members that startLoginNormal prefers. When
// there are no credentials at all, a quick sign-up is made instead. A successful logon saves the
// account and, one frame later, asks for the game information. That reply drives the rest: the
// player block, the sign-up result, the waiting button, welfare and the check-in. A wrong name or
// password drops the typed pair and shows a message.
const char* text(const char* id) { return StringUtils::getStringById(id); }

// A hand-over field: Base64 of a scrambled 32-byte name, unscrambled into a
// terminated text ("" when it is not Base64).
std::string handOverText(const char* base64) {
    std::string bytes;
    if (!base64Decode(base64 ? base64 : "", bytes)) return "";
    char field[UserData::kFieldSize] = {};
    // Copies at most one field; shorter input keeps the zeros behind it, so decryptName is given a
    // full field.
    std::memcpy(field, bytes.data(), bytes.size() < sizeof field ? bytes.size() : sizeof field);
    char plain[UserData::kFieldSize + 1] = {};
    UserData::decryptName(field, plain);
    // The last byte is given up for the terminator, so the text has at most kFieldSize - 1 bytes.
    plain[UserData::kFieldSize - 1] = '\0';
    return plain;
}

}  // namespace

// ---- choosing the credentials

void RoomScene::startLoginNormal(bool afterSignup) {
    // Read much later by onSignupResult, when the game information has arrived.
    m_bSignupResultPending = afterSignup;
    if (!versionCanGoHead()) return;
    m_bAreasRequested = false;

    bool have = false;
    std::string name;  // GBK
    std::string password;
    // The sources are tried in a fixed order: the typed pair, the core's last credentials after a
    // registration or password reset, the hand-over from the host, then the saved accounts. The
    // first that applies wins, so a typed name is not overridden by a saved one.
    if (m_bTypedLogin) {
        have = true;
        name = m_strTypedName;
        password = m_strTypedPassword;
    } else if (m_pHallCore->hasFlag(HallCore::kFlagRegistered) ||
               m_pHallCore->hasFlag(HallCore::kFlagReloginAfterReset)) {
        have = true;
        name = m_pCore->getLastGbName();
        password = m_pCore->getLastPwd();
    } else {
        const char* inside = JniUtils_insideName();
        // The hand-over is taken once. The mark set below sends later starts on to the saved
        // accounts, so the player can change to another one.
        if (inside && *inside && !m_pCore->getOpenedInside()) {
            have = true;
            name = handOverText(inside);
            password = handOverText(JniUtils_insidePwd());
            m_pCore->setOpenedInside(1);
        } else {
            _tagUSERLIST_USER20 accounts[UserData::kMaxAccounts] = {};
            int count = 0;
            int lastUserId = 0;
            UserData::getUserList20(count, lastUserId, accounts);
            // The array has kMaxAccounts entries and the loop below relies on count to stay inside
            // it.
            if (count > UserData::kMaxAccounts) count = UserData::kMaxAccounts;
            if (count > 0) {
                // The first entry stands when the last user is not in the list. With ids 11, 22
                // and 33, a last id of 22 picks the second and a last id of 44 the first.
                const _tagUSERLIST_USER20* chosen = &accounts[0];
                for (int i = 0; i < count; ++i) {
                    if (accounts[i].nUserID == lastUserId) {
                        chosen = &accounts[i];
                        break;
                    }
                }
                name = ICore::fieldName(chosen->szUsername);
                // A name without a saved password is not enough to log on. The panel opens and the
                // login goes on from loginNormal.
                if (chosen->nSavePassword == 0) {
                    createLoginLayer();
                    return;
                }
                have = true;
                password = chosen->szPassword;
            }
        }
    }
    // The flags count for one start. Left set, they would make the next start use the core's last
    // credentials again and never reach the saved accounts.
    m_pHallCore->clearFlag(HallCore::kFlagRegistered | HallCore::kFlagReloginAfterReset);
    // A separate flag is used because a source may give an empty name; only when no source applied
    // is a new account requested.
    if (have) m_pCore->login(name.c_str(), ICore::fieldPassword(password).c_str());
    else m_pCore->quickSignup();
}

// ---- the login panel

void RoomScene::createLoginLayer() {
    removeChildByTag(kTagLoginLayer);
    LoginLayer* panel = LoginLayer::create();
    if (!panel) return;
    panel->setTouchPriority(kLoginLayerPriority);
    // The lobby answers the panel's buttons itself, in the on...Clicked methods below.
    panel->setListener(this);
    panel->setPosition(0, 0);
    addChild(panel, 5, kTagLoginLayer);
}

void RoomScene::removeLoginLayer() { removeChildByTag(kTagLoginLayer); }

void RoomScene::onLoginClicked(const char* name, const char* password) { loginNormal(name, password); }

void RoomScene::loginNormal(const char* name, const char* password) {
    // Null becomes an empty text, and the copies do not depend on the panel, which is removed
    // before the login is sent.
    const std::string typed = name ? name : "";
    const std::string typedPassword = password ? password : "";
    // Kept ahead of the version check, so that a login stopped there can still be made with the
    // typed pair when startLoginNormal runs later.
    m_bTypedLogin = true;
    m_strTypedName = ICore::fieldName(typed);
    m_strTypedPassword = ICore::fieldPassword(typedPassword);
    if (!versionCanGoHead()) return;
    std::string message;
    // A refused name or password returns with the panel still open, so the player can correct the
    // entry; the panel is removed only after both checks.
    if (!ICore::checkLoginName(m_strTypedName.c_str(), typed.c_str(), message)) {
        showDialog(message.c_str(), OnPositiveClickListener::create(), nullptr);
        return;
    }
    // The length is counted in bytes of the text as typed, not of the converted
    // m_strTypedPassword. Both limits are themselves allowed.
    if (typedPassword.size() < static_cast<std::size_t>(kMinPassword) ||
        typedPassword.size() > static_cast<std::size_t>(kMaxPassword)) {
        showDialog(formatTextId("HLS_PASSWORDLEN_LIMIT", {kMinPassword, kMaxPassword}).c_str(),
                   OnPositiveClickListener::create(), nullptr);
        return;
    }
    m_pHallCore->clearFlag(HallCore::kFlagRegistered);
    removeLoginLayer();
    m_pCore->login(m_strTypedName.c_str(), m_strTypedPassword.c_str());
}

void RoomScene::onSignUpClicked() {
    if (!versionCanGoHead()) return;
    removeLoginLayer();
    // The last name is set as the registering name; onSignupResult empties it again after a
    // sign-up that was not a quick one.
    m_pHallCore->setRegisteringName(m_pCore->getLastGbName());
    // Pushing keeps the lobby on the scene stack underneath, so popping the sign-up scene returns
    // to it.
    if (eng::Scene* signup = SignupScene::scene()) eng::Director::getInstance()->pushScene(signup);
}

void RoomScene::onQuickSignUpClicked() {
    if (!versionCanGoHead()) return;
    removeLoginLayer();
    m_pHallCore->setRegisteringName(m_pCore->getLastGbName());
    m_pCore->quickSignup();
}

void RoomScene::onLostPwdClicked(const char* name) {
    if (!versionCanGoHead()) return;
    m_pHallCore->logout();
    removeLoginLayer();
    if (eng::Scene* reset = ResetPwdScene::scene(name)) eng::Director::getInstance()->pushScene(reset);
}

// ---- results

void RoomScene::onRegUserOk() {
    m_nPendingButton = kGateNone;
    startLogin(true);
}

void RoomScene::onLogonSucceed() {
    // The typed pair is used up, so a later start chooses among the other sources.
    m_bTypedLogin = false;
    m_pHallCore->setObtainedFeedbackMsgListOnce(false);
    const int userId = m_pCore->getUserId();
    loginSucess(userId);
    if (GameData::sharedGameData()->getGameConfig()->isXingeSupport()) xg_registerPush(std::to_string(userId).c_str());
}

void RoomScene::loginSucess(int userId) {
    // This is the list that startLoginNormal searches on a later start, where the user id picks
    // out the last account.
    UserData::saveUserList20(m_pCore->getLastUtf8Name().c_str(), userId, true, m_pCore->getLastPwd().c_str());
    // A delay of 0 moves the label and picture work to the next frame, out of the logon callback.
    scheduleOnce(schedule_selector(RoomScene::updateLoginedScene), 0);
}

void RoomScene::updateLoginedScene(float) {
    // Loaded before the head frames are set and before the reply to the query looks up frames by
    // name.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("room_new.plist");
    if (m_pNameLabel) m_pNameLabel->setString(m_pCore->getLastUtf8Name());
    m_pHallCore->queryUserGameInfo();
    setHeadFrames();
}

// Runs for each successful game-information reply, including those after a safe-box move. The
// sign-up result and the check-in therefore depend on marks of their own, which keep them from
// appearing again with every refresh.
void RoomScene::onQueryUserGameInfoSucceed() {
    onQueryUserGameInfo();
    onSignupResult();
    onWaitingButton();
    OnGetWelfareConfig();
    if (m_pFeedbackClient) {
        FeedbackClientParaGettor gettor;
        HttpParams params = gettor.initFeedbackParas(GameData::sharedGameData());
        params["curLayer"] = "RoomScene";
        m_pFeedbackClient->setClientParas(params);
    }
    // The first game information after a login offers today's check-in.
    if (!m_pHallCore->isCheckInShown()) {
        // Marked before the check-in is opened, so a second reply that comes while its request is
        // still under way does not start another.
        m_pHallCore->setCheckInShown(true);
        // Passing true keeps it unobtrusive: no waiting display, and no dialog unless a reward for
        // today is still to be received.
        openCheckIn(true);
    }
}

// Redraws from what the core holds and sends no query for it, so the deposit handlers can call it
// straight after a move. Without user info the deposit shows as 0, and without a game delegate the
// level text is empty.
void RoomScene::onQueryUserGameInfo() {
    IUserGameInfo* info = m_pCore->getUserGameInfo();
    const int deposit = info ? info->getDeposit() : 0;
    GameDelegate* games = m_pHallCore->getGameDelegate();
    if (m_pLevelLabel) {
        const char* level = games ? games->getDepositLevel(deposit) : "";
        m_pLevelLabel->setString(formatTextId("HLS_ROOM_LEVEL", {level}));
    }
    if (m_pDepositLabel) m_pDepositLabel->setString(formatTextId("HLS_ROOM_DESPOIT_NOTITLE", {deposit}));
    if (GameData::sharedGameData()->getGameConfig()->isMemberSupport() && m_pVipDiamond) {
        // Only the lowest bit decides: user types 1 and 3 show as members, type 2 does not.
        const bool member = (m_pCore->getUserType() & 1) != 0;
        // A frame missing from the cache leaves the current picture, and the diamond is still made
        // visible.
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(
                member ? "room_playerdiamond.png" : "room_unplayerdiamond.png"))
            m_pVipDiamond->setDisplayFrame(frame);
        m_pVipDiamond->setVisible(true);
    }
    // Game updates wait while the hall itself needs one.
    if (!m_pHallCore->needUpdateHall()) DealGameUpdate();
}

void RoomScene::onSignupResult() {
    if (m_bSignupResultPending) {
        // Two marks work together: the pending flag says that this logon follows a sign-up, the
        // core's flag that it was a quick one. A quick sign-up shows the new account and password,
        // any other a plain success message.
        if (m_pHallCore->hasFlag(HallCore::kFlagQuickSignupPending)) {
            HallInterface::recordHallEvent(78);
            removeChildByTag(kTagMessageBox);
            // With this setting on, the event is still recorded and the message box removed, but
            // the account and password are not shown.
            if (!GameData::sharedGameData()->getGameConfig()->isNolauncherSupport()) {
                removeChildByTag(kTagQuickSignupResult);
                if (QuickSignupResultDialog* result = QuickSignupResultDialog::create(
                        NextTimeListener::create(this), ModifyNowListener::create(this))) {
                    result->setPosition(0, 0);
                    addChild(result, 1000, kTagQuickSignupResult);
                    result->setAccountAndPwd(m_pCore->getLastUtf8Name().c_str(), m_pCore->getLastPwd().c_str());
                }
            }
        } else {
            m_pHallCore->setRegisteringName("");
            showDialog(text("HLS_SINGUP_SUCCEED"), NextTimeListener::create(this), nullptr);
        }
    }
    // Both marks are cleared whether or not anything was shown; otherwise the result would come up
    // again at the next refresh.
    m_bSignupResultPending = false;
    m_pHallCore->clearFlag(HallCore::kFlagQuickSignupPending);
}

void RoomScene::onLoginObjectNotExsit() {
    // Otherwise the next start would send the refused pair again, since typed credentials come
    // first.
    m_bTypedLogin = false;
    showDialog(text("HLS_USERNAME_NOT_EXIST"), CloseLoginErrBoxListener::create(this), nullptr);
}

void RoomScene::onLoginPasswordWrong() {
    m_bTypedLogin = false;
    showDialog(text("HLS_PASSWORD_WRONG"), CloseLoginErrBoxListener::create(this), nullptr);
}

void RoomScene::onCloseLoginErrBoxButtonClick() { switchUser(); }

// ---- the phone-binding page

void RoomScene::onLogonHardidMismatchPositiveClick() {
    char hardId[32] = {}, imei[32] = {}, systemId[32] = {}, imsi[32] = {}, sim[32] = {};
    GameData::sharedGameData()->getHardId(hardId);
    JniUtils_getImei(imei);
    JniUtils_getSystemId(systemId);
    JniUtils_getImsi(imsi);
    JniUtils_getSimSerialNumber(sim);
    // The buffers are filled by other functions, so the last byte is forced to zero. Each value
    // then ends within its 32 bytes and holds at most 31 characters.
    for (char* field : {hardId, imei, systemId, imsi, sim}) field[31] = '\0';
    // Read once and used for both the signature and the Time field; two readings could fall in
    // different seconds and disagree.
    const int t = static_cast<int>(std::time(nullptr));
    const std::string name = m_pCore->getLastLoginUtf8Name();

    // The values are signed raw, before the escaping done for the address. Their order is part of
    // the result: moving or dropping one gives a different digest.
    const std::string signed_ = zq::keys::getKeyText(zq::keys::kPhoneBindingPrefix) + name + imei + imsi + sim +
                                systemId + hardId + std::to_string(t);
    QemMD5Context md5;
    QemMD5Init(&md5, nullptr);
    QemMD5Update(&md5, reinterpret_cast<const unsigned char*>(signed_.data()), signed_.size());
    QemMD5Final(&md5);
    // Hex digits need no escaping, so the signature goes into the query as it is, like the decimal
    // time.
    const std::string sign = to_hex(md5.digest, sizeof md5.digest);

    // Every value is escaped: the device texts come from the host and must
    // not add fields of their own to the query.
    const std::string url = zq::keys::getSetting(zq::keys::kUserServer) +
                            "mobile/UserBindAuthMobile.aspx?UserName=" + eng::urlEscape(name) +
                            "&ImeiID=" + eng::urlEscape(imei) + "&ImsiID=" + eng::urlEscape(imsi) +
                            "&SimSerialNO=" + eng::urlEscape(sim) + "&SystemID=" + eng::urlEscape(systemId) +
                            "&WifiID=" + eng::urlEscape(hardId) + "&Time=" + std::to_string(t) + "&Sign=" + sign;
    JniUtils_openBrowser(url.c_str());
}

NextTimeListener* NextTimeListener::create(RoomScene* lobby) { return createInited<NextTimeListener>(lobby); }

ModifyNowListener* ModifyNowListener::create(RoomScene* lobby) { return createInited<ModifyNowListener>(lobby); }

void ModifyNowListener::onNegativeClick() {
    // If the scene is null or not the lobby, the cast gives null and the press does nothing.
    if (auto* lobby = dynamic_cast<RoomScene*>(m_pScene)) lobby->showPlayerInfo();
}
