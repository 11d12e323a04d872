// The Huzi table: random rooms, chat, likes and pay.
#include "game/scenes/Game.h"

#include <algorithm>
#include <cstdlib>

#include "core/Charset.h"
#include "core/DepositPackages.h"
#include "core/GameData.h"
#include "core/StringUtils.h"
#include "core/Toast.h"
#include "engine/Animation.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/UserDefault.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/MyChatPlane.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"

using namespace huzitable;

namespace {

// The position in this table is the face number that IsFaceMsg returns and OPE_ShowFaceMsg
// accepts. The code forms the resource names: entry 1 gives "face_ku0.png" and "facemsg_ku.plist".
// OPE_ShowFaceMsg has 8 as its highest number, so a longer table needs that limit raised as well.
const struct {
    const char* text;
    const char* code;
} kFaces[] = {{"#坏笑", "huaix"}, {"#耍酷", "ku"}, {"#拍砖", "paiz"}, {"#好色", "se"},   {"#无辜", "wg"},
              {"#爱钱", "aiq"},   {"#抽烟", "cy"}, {"#鄙视", "bs"},   {"#好衰", "shuai"}};

// The position of a phrase is also the number of its recording, so the first one plays
// "quickchat_0". Reordering the list changes which recording is heard, and IsQuickChat has its
// count of ten written out.
const char* const kQuickChat[] = {
    "小伙伴们，胡子跑起来！",   "对我来说，牌局只有两种...",   "妈妈说，不让我跟你们玩了~",    "各位，快放胡过来吧！",
    "春眠不觉晓，我要胡牌了！", "太慢太慢，我等得花儿都谢了",  "最近手气太差，要去拜拜神了。", "轻轻松松搞定你们！",
    "大家好，很高兴见到各位！", "又断网了，网络怎么这么差啊！"};

// The GBK tables of faces and phrases, made once.
const std::vector<std::string>& gbFaces() {
    static const std::vector<std::string> faces = [] {
        std::vector<std::string> out;
        for (const auto& f : kFaces) out.push_back(Charset::convertToString(Charset::kUtf8ToGbk, f.text));
        return out;
    }();
    return faces;
}
const std::vector<std::string>& gbPhrases() {
    // Each phrase takes two neighbouring places, one for each sex: phrase 3 is at 6 and 7.
    // IsQuickChat depends on this layout when it looks at 2 * i + voice.
    static const std::vector<std::string> phrases = [] {
        std::vector<std::string> out;
        for (const char* p : kQuickChat) {
            const std::string gb = Charset::convertToString(Charset::kUtf8ToGbk, p);
            out.push_back(gb);  // male
            out.push_back(gb);  // female
        }
        return out;
    }();
    return phrases;
}

}  // namespace

// ---- random rooms: arranging a table ----

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_WaitArrageTable() {
    showNode(kTagReadyOwn, false);
    askRandomTableOk();
    showWaitArrangeTable();
    // Removing the timer first makes the three seconds start afresh with each notice.
    unschedule(schedule_selector(THuziGame::waitTooLong));
    schedule(schedule_selector(THuziGame::waitTooLong), 3.0f);
}

template <class Scene, class V>
void THuziGame<Scene, V>::askRandomTableOk() {
    SkGame::askRandomTableOk();
    const int own = ownChair();
    // Only bit 2 is cleared, so a status of 3 becomes 1. The range check keeps a player without a
    // chair from writing outside the table's status list.
    if (own >= 0 && own < kChairs) getGameInfo()->GetGameTableInfo()->nChairStatus[own] &= ~2;
}

template <class Scene, class V>
void THuziGame<Scene, V>::showWaitArrangeTable() {
    // A board already in view means the wait is being shown, so a repeated notice does not add a
    // second one.
    if (eng::Node* board = getChildByTag(SkGame::kTagWaitBoard); board && board->isVisible()) return;
    App::sharedGpGameWinApp()->ClearPending();
    showNode(kTagStartMenu, false);
    if (eng::MenuItem* start = getMenuItem(kTagStartMenu, kTagStartItem)) start->setVisible(false);
    // The frames are loaded before the board is added, since hideWaitArrangeTable drops them each
    // time the wait ends.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("waitting_ani.plist");
    SkGame::addWaitBoard(visible_area::center() - eng::Point(0, 40), 0);
}

template <class Scene, class V>
void THuziGame<Scene, V>::hideWaitArrangeTable() {
    // The board goes first, then the frames, texture and animation it was loaded for. OPE_ShowWait
    // uses the same frame list and loads it again for itself.
    removeChildByTag(SkGame::kTagWaitBoard);
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("waitting_ani.plist");
    eng::TextureCache::getInstance()->removeTextureForKey("waitting_ani.pvr.ccz");
    eng::AnimationCache::getInstance()->removeAnimationByName("arragetable_animation");
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_UserPosition(_tagUser_Position* pPosition) {
    if (!pPosition) return;
    App* app = App::sharedGpGameWinApp();
    _tagENTER_GAME_INFO* enter = getGameInfo()->GetEnterInfo();
    const int own = ownChair();
    // Starts at 1 to pass over the own chair and goes round the table from there: with three
    // chairs and own chair 2, it visits 0 and then 1.
    for (int k = 1; k < kChairs; ++k) {
        const int chair = (own + k) % kChairs;
        const int d = RUL_GetDrawIndexByChairNO(chair);
        if (d <= 0 || d >= kChairs) continue;
        // The mark is put out first and lit again only for a seated player whose status has bit 2,
        // so a chair that has just become empty does not keep the mark of its last player.
        showNode(V::kReadyTags[d], false);
        const int tag = getPlayerTagByChair(chair);
        // An id of -1 is an empty chair: its panel is cleared and the update below is skipped.
        if (app->GetPlayerIDByChairNO(chair) == -1) {
            if (auto* plane = dynamic_cast<Seat*>(getChildByTag(tag))) plane->clearplayer_();
            continue;
        }
        updatePlayer(tag, chair);
        if (enter->nChairStatus[chair] & 2) showNode(V::kReadyTags[d], true);
    }
    RSP_AskNewTable();
    if (infoPlane) infoPlane->setVisible(false);
}

// Restarts the kickoff countdown and then runs the start action without a sender. The countdown
// stays off in one case: the own ready mark is visible while the status bit for ready is not set.
template <class Scene, class V>
void THuziGame<Scene, V>::RSP_AskNewTable() {
    cancleKickoff();
    const int own = ownChair();
    const bool ready = own >= 0 && own < kChairs && (getGameInfo()->GetEnterInfo()->nChairStatus[own] & 2);
    eng::Node* mark = getChildByTag(kTagReadyOwn);
    if (ready || !mark || !mark->isVisible()) SkGame::startupKickoff();
    menuStartCallback(nullptr);
}

// ---- chat, likes, pay ----

template <class Scene, class V>
int THuziGame<Scene, V>::IsFaceMsg(const char* gbText) {
    // The stored names are GBK, so the text must be compared before it is converted to UTF-8. The
    // whole message has to match; a face name inside a longer line is not found.
    if (!gbText) return -1;
    const auto& faces = gbFaces();
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (faces[i] == gbText) return static_cast<int>(i);
    return -1;
}

// Returns the number of the phrase, 0 to 9, or -1 for free text. Any nonzero sex selects the
// second entry of each pair.
template <class Scene, class V>
int THuziGame<Scene, V>::IsQuickChat(const char* gbText, int nSex) const {
    if (!gbText) return -1;
    const auto& phrases = gbPhrases();
    const int voice = nSex ? 1 : 0;
    for (int i = 0; i < 10; ++i)
        if (phrases[static_cast<std::size_t>(2 * i + voice)] == gbText) return i;
    return -1;
}

template <class Scene, class V>
int THuziGame<Scene, V>::chatSenderChair(const _tagCHAT_FROM_TABLE& chat, bool& atTable) {
    App* app = App::sharedGpGameWinApp();
    atTable = app->IsTablePlayer(chat.nUserID) != 0;
    return app->GetChairNOByUserID(chat.nUserID);
}

template <class Scene, class V>
void THuziGame<Scene, V>::onChatFromTable(_tagCHAT_FROM_TABLE* pChat) {
    if (!pChat) return;
    const std::string line = chatText(pChat);
    bool atTable = false;
    const int chair = chatSenderChair(*pChat, atTable);
    const int face = IsFaceMsg(line.c_str());
    // A face replaces the message: after it is shown, no voice, toast or bubble follows.
    if (face >= 0) {
        OPE_ShowFaceMsg(chair, face);
        return;
    }
    // The voice comes in addition to the text, so a quick phrase from a player at this table is
    // spoken and still goes on to the display below.
    if (atTable) {
        const int phrase = IsQuickChat(line.c_str(), seatSex(chair));
        if (phrase >= 0) playVoice(("quickchat_" + std::to_string(phrase)).c_str(), chair);
    }
    const std::string utf8 = Charset::convertToString(Charset::kGbkToUtf8, line.data(), static_cast<long>(line.size()));
    // Messages with the flag value 2 appear as a toast and do not reach a bubble, whoever sent
    // them.
    if (pChat->dwFlags == 2) {
        Toast::show(utf8.c_str(), Toast::kShort, this);
        return;
    }
    // A table line shows in the bubble of its sender's seat, under the
    // dialogs that open over the table.
    if (pChat->dwFlags == 8 && atTable) OPE_ShowChatMsg(utf8, RUL_GetDrawIndexByChairNO(chair));
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowChatMsg(const std::string& text, int nDrawIndex) {
    if (text.empty() || nDrawIndex < 0 || nDrawIndex >= kChairs) return;
    if (auto* tip = dynamic_cast<CMyChatTip*>(getChildByTag(V::kChatTags[nDrawIndex]))) tip->show(text.c_str());
}

template <class Scene, class V>
int THuziGame<Scene, V>::getChatTagByChair(int nChairNO) {
    const int seat = RUL_GetDrawIndexByChairNO(nChairNO);
    return seat >= 0 && seat < kChairs ? V::kChatTags[seat] : eng::Node::kInvalidTag;
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowFaceMsg(int nChairNO, int nFace) {
    const int seat = RUL_GetDrawIndexByChairNO(nChairNO);
    // The face number indexes kFaces, whose last entry is 8, so the check has to stand before the
    // lookup.
    if (seat < 0 || seat >= kChairs || nFace < 0 || nFace > 8) return;
    eng::Node* plane = getChildByTag(V::kSeatTags[seat]);
    if (!plane) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("chat_widgets.plist");
    const std::string code = kFaces[nFace].code;
    const eng::Point at(plane->getPositionX() + widthOf(plane) / 2, plane->getPositionY() + heightOf(plane) + 30);
    // The seat is added to the tag, which gives faces at different seats separate tags.
    playOnce(this, ("face_" + code + "0.png").c_str(), ("facemsg_" + code + ".plist").c_str(),
             ("facemsg_" + code).c_str(), at, 6, kTagFace + seat);
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_ZanInfo(tagZanInfo_t* pInfo) {
    if (!pInfo) return;
    const int own = ownChair();
    if (own < 0 || own >= kChairs) return;
    // The list carries three chairs.
    const int listed = std::min(kChairs, static_cast<int>(std::size(pInfo->nUpCounts)));
    // The own chair is also an index into the listed counts. At the 4-seat table chair 3 is not
    // among the three listed chairs, so nothing is filled in for a player there.
    if (own >= listed) return;
    for (int i = 0; i < listed; ++i) {
        // Each record is built as if the own chair had sent it to chair i, and is marked local.
        // NTF_PlayerUp then uses it to refresh the display without storing a new like.
        likeRecords[i] = tagUpPlayerRes_t{};
        likeRecords[i].nFromChair = own;
        likeRecords[i].nToChair = i;
        likeRecords[i].nUpCount = pInfo->nUpCounts[i];
        likeRecords[i].bLocal = 1;
        likeRecords[i].nGivenToday = pInfo->nGivenToday[own];
        likeRecords[i].nDailyLimit = pInfo->nDailyLimit;
    }
    // Nothing given today means the stored ids are from before, so the list is emptied. This has
    // to happen before UpdataZanInfo reads it half a second later.
    if (pInfo->nGivenToday[own] == 0) eng::UserDefault::getInstance()->setStringForKey("IDstring", "");
    scheduleOnce(schedule_selector(THuziGame::UpdataZanInfo), 0.5f);
}

template <class Scene, class V>
void THuziGame<Scene, V>::UpdataZanInfo(float) {
    const std::string liked = eng::UserDefault::getInstance()->getStringForKey("IDstring", "");
    App* app = App::sharedGpGameWinApp();
    for (int chair = 0; chair < kChairs; ++chair) {
        const int userId = app->GetPlayerIDByChairNO(chair);
        // The store holds user ids each followed by a bar, such as "12|305|". An empty chair has
        // the id -1 and counts as not given.
        likeRecords[chair].bAlreadyGiven = userId > 0 && huzimove::idListHas(liked, userId) ? 1 : 0;
        // A copy is handed over because NTF_PlayerUp writes to likeRecords while it reads its
        // argument.
        tagUpPlayerRes_t record = likeRecords[chair];
        NTF_PlayerUp(&record);
    }
}

// Handles both an answered like and the local records from UpdataZanInfo. A local record or one
// sent by the own chair replaces the stored record; a like between other players changes just the
// count. A daily limit of 0 or less ends it at once, as does a missing panel for the receiver.
template <class Scene, class V>
void THuziGame<Scene, V>::NTF_PlayerUp(tagUpPlayerRes_t* pResult) {
    if (!pResult || pResult->nDailyLimit <= 0) return;
    const int own = ownChair();
    if (pResult->bLocal && pResult->nFromChair != own) return;
    const int to = pResult->nToChair;
    if (to < 0 || to >= kChairs) return;
    auto* plane = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(to)));
    if (!plane) return;
    if (pResult->bLocal || pResult->nFromChair == own) likeRecords[to] = *pResult;
    if (pResult->nFromChair == own) {
        // The number given today belongs to the own player and not to one receiver, so it is
        // copied into the records of all chairs.
        for (auto& record : likeRecords) record.nGivenToday = pResult->nGivenToday;
        // Only a new like that was really sent is remembered. Giving one to user 305 turns "12|"
        // into "12|305|"; a local refresh passing through here would otherwise add the same id
        // again.
        if (!pResult->bLocal && pResult->bNewUp) {
            eng::UserDefault* store = eng::UserDefault::getInstance();
            const int userId = App::sharedGpGameWinApp()->GetPlayerIDByChairNO(to);
            store->setStringForKey("IDstring", store->getStringForKey("IDstring", "") + std::to_string(userId) + "|");
        }
    }
    likeRecords[to].nUpCount = pResult->nUpCount;
    plane->NTF_PlayerUp(pResult);
    if (infoPlane && infoPlane->isVisible() && infoPlane->getShownChair() == to)
        infoPlane->UpdateUpInfo(&likeRecords[to]);
    if (pResult->bNewUp) {
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_dianzan", false);
        OPE_UpPlayer(RUL_GetDrawIndexByChairNO(to));
    }
    // All panels are updated, not just the receiver's, because the own count of likes given may
    // have changed for every button.
    for (int chair = 0; chair < kChairs; ++chair)
        if (auto* seat = dynamic_cast<Seat*>(getChildByTag(getPlayerTagByChair(chair))))
            seat->UpdataUpButton(&likeRecords[chair]);
    // Turns the two flags into task numbers 0 and 1, with -1 for a task that is not finished. One
    // answer can finish both, and each then gets its own sound.
    for (int task : {pResult->bTask1Finished ? 0 : -1, pResult->bTask2Finished ? 1 : -1}) {
        if (task < 0) continue;
        FinishTask(task);
        if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_finishtask", false);
    }
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_UpPlayer(int nDrawIndex) {
    if (nDrawIndex < 0 || nDrawIndex >= kChairs) return;
    if (eng::Node* seat = getChildByTag(V::kSeatTags[nDrawIndex])) {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_persional_ani.plist");
        const eng::Point at(seat->getPositionX() + widthOf(seat) / 2, seat->getPositionY() + heightOf(seat) / 2 - 10);
        playOnce(this, "ani_upplayer0.png", "game_upplayer.plist", "game_upplayer", at, 6, kTagLike + nDrawIndex);
    }
    OPE_ShowChatMsg(StringUtils::getStringById("G_UPPLAYER_CHAT"), nDrawIndex);
}

template <class Scene, class V>
int THuziGame<Scene, V>::onUpdateDeposit() {
    // A task reward reaches the shown silver once, however many takes from
    // the safe box are answered after it.
    App* app = App::sharedGpGameWinApp();
    _tagGAMEPLAYER* me = app->GetGamePlayerByUserID(app->GetUserID());
    if (!me) return 0;
    if (!taskRewardCounted) {
        me->nDeposit += taskReward;
        taskRewardCounted = true;
    }
    // A hidden panel is brought up to date too, but one that is showing another player is left
    // alone so that the own data does not replace it.
    if (infoPlane && (!infoPlane->isVisible() || infoPlane->getShownChair() == ownChair()))
        infoPlane->update(app->GetUserID(), ownChair());
    return me->nDeposit;
}

template <class Scene, class V>
int THuziGame<Scene, V>::calcSafeDeposit(int nPrice) {
    return depositpackages::silverForPrice(nPrice);
}

template <class Scene, class V>
void THuziGame<Scene, V>::onSuccess(const char* price, bool flag) {
    // An exchange of owned coins bought nothing to take out of the safe box
    // and claims no task; a package moves what the hall's screens move.
    moveDepositAmount = flag ? 0 : calcSafeDeposit(price ? std::atoi(price) : 0);
    if (flag) return;
    // The amount is stored before this is scheduled, because moveSafeDeposit takes no amount and
    // reads the member a second later.
    scheduleOnce(schedule_selector(THuziGame::moveSafeDeposit), 1.0f);
    GetTaskBonusFromServer(10);
}

template <class Scene, class V>
void THuziGame<Scene, V>::moveSafeDeposit(float) {
    // An amount below 1 moves nothing. An exchange sets it to 0, so a transfer still waiting from
    // an earlier call also ends here.
    if (moveDepositAmount >= 1) onMoveSaveDeposit(moveDepositAmount, 0);
}

template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
