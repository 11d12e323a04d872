/*
 * Lays out the game-over dialog of a four-seat table and carries out its share actions. init reads
 * the record once into ResultFigures, and the header words, seat slots, title and buttons are all
 * chosen from those figures. slotsOfChairs settles which screen slot each chair gets, so
 * backgrounds are picked per slot while rows are filled per chair. In a won game the title stays
 * hidden until a timer calls showResultIcon. The picture share goes from SaveScreenShot to
 * ShareToWX, which then dismisses the dialog.
 */
#include "game/panels/ZeltResultPlane.h"

#include <cstdlib>
#include <cstring>

#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "framework/Random.h"
#include "game/panels/GameAudio.h"
#include "game/panels/ShareSupport.h"
#include "game/rules/MyGameWinApp.h"

namespace {

const eng::Color3B kWhite(255, 255, 255);

// The 4-seat fields behind the plain record's multiplier counts.
int discardWin(const ResultFigures& f) { return f.multipliers[0]; }
int red(const ResultFigures& f) { return f.multipliers[1]; }
int black(const ResultFigures& f) { return f.multipliers[2]; }
int oneRed(const ResultFigures& f) { return f.multipliers[3]; }

}  // namespace

ZeltResultPlane* ZeltResultPlane::create(_tagZELT_GAME_WIN_RESULT* record, OnDialogDismissListener* listener,
                                         const int* portraits) {
    return createPlane<ZeltResultPlane>(record, listener, portraits);
}

eng::Scene* ZeltResultPlane::scene() { return previewScene<ZeltResultPlane, _tagZELT_GAME_WIN_RESULT>(); }

// Adds the values of the fields, not the number of fields that are set: red 2 with self-drawn 1
// gives 3. A discard win or a heavenly win adds nothing by itself, so without the other fields it
// shows as 1.
int ZeltResultPlane::multiplierCount(const ResultFigures& f) {
    const int sum = red(f) + black(f) + oneRed(f) + f.selfDrawn;
    return sum == 0 ? 1 : sum;
}

// The winner always lands in slot 1, the one with the winning background. With winner chair 2 and
// no single payer, chairs 0, 1, 2, 3 get slots 0, 2, 1, 3; if chair 0 pays alone they get 2, 0, 1,
// 3.
void ZeltResultPlane::slotsOfChairs(const ResultFigures& f, int slotOf[kChairs]) {
    for (int chair = 0; chair < kChairs; ++chair) slotOf[chair] = chair;
    // A drawn game, or a winner outside 0..3, keeps every chair in its own slot. The range check
    // also guards the write to slotOf just below.
    if (!f.won() || f.winner < 0 || f.winner >= kChairs) return;
    slotOf[f.winner] = 1;
    int payer = -1;
    if (f.huKind == kHuKindOnePays) {
        // The fee is added back before the sign test, so a seat that is down by the table fee
        // alone is not taken for the payer: -50 with a fee of 50 gives 0, while -550 gives -500.
        // The first match in chair order is kept; with no match payer stays -1 and the plain order
        // is used.
        for (int chair = 0; chair < kChairs && payer < 0; ++chair)
            if (chair != f.winner && f.depositDiff[chair] + f.tableFee[chair] < 0) payer = chair;
    }
    // The others fill S1, S3, S4 in chair order, or S1, S4 around the payer in S3.
    const int plain[3] = {0, 2, 3};
    const int withPayer[2] = {0, 3};
    // Advances just for chairs that draw from an array: three of them without a payer, two with
    // one, which is exactly the length of each array.
    int next = 0;
    for (int chair = 0; chair < kChairs; ++chair) {
        if (chair == f.winner) continue;
        if (payer >= 0) slotOf[chair] = chair == payer ? 2 : withPayer[next++];
        else slotOf[chair] = plain[next++];
    }
}

// Returns false on a null record or when the frame, the header rows, the drawn mark or the slot
// backgrounds cannot be made. The frame has to come first, because nearly every position below is
// measured from m_frame.
bool ZeltResultPlane::init(_tagZELT_GAME_WIN_RESULT* record, const int* portraits) {
    if (!record || !initFrame()) return false;
    const ResultFigures f = ResultFigures::read(record, sizeof *record, ZELT_HU_UNITS);
    const bool won = f.won();
    const float L = m_frame.left();
    const float T = m_frame.top();
    const eng::Point v = visible_area::center();

    // 1. Header: the common rows, then the hu kinds without sprites.
    if (!addHeaderRows(figureRows(f, "G_DRIX_GAME_RESULT_MATTER", multiplierCount(f)))) return false;
    const eng::Point kindAt(L + 65, T - 210);
    // True when a word for the way of winning already stands at kindAt, so that a colour kind has
    // to move to the right of it. Heavenly hides the self-drawn and discard words, so it does not
    // share the spot with them.
    const bool first = f.selfDrawn || discardWin(f) || f.heavenly;
    const bool plainWin = !f.selfDrawn && !discardWin(f) && !f.heavenly && !red(f) && !black(f) && !oneRed(f);
    addHeaderLabel("G_GAME_RESULT_ZIMO", 32, kWhite, kindAt, won && f.selfDrawn && !f.heavenly);
    // Made hidden, and shown by the loop below just when a first kind is followed by a colour
    // kind.
    eng::Node* kong = addHeaderLabel("G_GAME_RESULT_KONG", 32, kWhite, eng::Point(L + 115, T - 210), false);
    addHeaderLabel("G_GAME_RESULT_FANG", 32, kWhite, kindAt, won && discardWin(f) && !f.heavenly);
    addHeaderLabel("G_GAME_RESULT_PING", 32, kWhite, kindAt, won && plainWin);
    const struct {
        const char* id;
        int set;
    } colours[] = {{"G_GAME_RESULT_RED", red(f)}, {"G_GAME_RESULT_WU", black(f)}, {"G_GAME_RESULT_ONE", oneRed(f)}};
    // A self-drawn red win puts ZIMO at L + 65, KONG at L + 115 and RED at L + 150. Without a
    // first kind the colour word stays at L + 65 and KONG stays hidden.
    for (const auto& c : colours) {
        eng::Node* label = addHeaderLabel(c.id, 32, kWhite, kindAt, won && c.set);
        // After a first kind the line reads: first kind, KONG, this kind.
        if (label && won && c.set && first) {
            if (kong) kong->setVisible(true);
            label->setPosition(L + 150, T - 210);
        }
    }
    addHeaderLabel("G_GAME_RESULT_TIANHU", 32, kWhite, kindAt, won && f.heavenly);

    // 3. The winner's groups.
    if (won) addUnits(f, m_frame.bx - m_frame.bw / 6 + 60, m_frame.bx - m_frame.bw / 6 + 53, 6);

    // The drawn mark.
    if (!addDrawnMark(won)) return false;

    // 4. Seat backgrounds S1..S4.
    const char* ping = "game_result_ping_user.png";
    const char* win = "game_result_win_user.png";
    const char* loss = "game_result_loss_user.png";
    // These sets are indexed by slot, not by chair, and rely on slotsOfChairs putting the winner
    // in slot 1 and a lone payer in slot 2. Changing the slot order there means changing it here.
    const char* drawnSet[kChairs] = {ping, ping, ping, ping};
    const char* onePays[kChairs] = {ping, win, loss, ping};
    const char* usual[kChairs] = {loss, win, loss, loss};
    const char** frames = !won ? drawnSet : (f.huKind == kHuKindOnePays ? onePays : usual);
    eng::Sprite* slots[kChairs] = {};
    if (!makeSlots(frames, kChairs, slots)) return false;
    // The first slot's size spaces all four. Whatever the width, the gaps between neighbours come
    // out as 11, 10 and 11.
    const float w = slots[0]->getContentSize().width;
    const float h = slots[0]->getContentSize().height;
    const float y = m_frame.by - h - 20;
    slots[0]->setPosition(m_frame.bx - 2 * w - 16, y);
    slots[1]->setPosition(m_frame.bx - w - 5, y);
    slots[2]->setPosition(m_frame.bx + 5, y);
    slots[3]->setPosition(m_frame.bx + w + 16, y);
    for (eng::Sprite* slot : slots) m_pContent->addChild(slot, 1);

    // 5, 6. Rows.
    int slotOf[kChairs];
    slotsOfChairs(f, slotOf);
    CZeltGameWinApp* app = CZeltGameWinApp::sharedGpGameWinApp();
    const int own = app->GetChairNO();
    // Figures, portraits and seat data are looked up by chair; only the place on the screen goes
    // through slotOf.
    for (int chair = 0; chair < kChairs; ++chair) {
        eng::Sprite* slot = slots[slotOf[chair]];
        const SeatLayout layout{10, -25, slotOf[chair] == 1};
        const ResultChange change = ResultChange::of(f.depositDiff[chair], f.tableFee[chair]);
        // Null portraits give portrait 0 to every seat. A row that cannot be made ends the
        // remaining rows, but the dialog is still built.
        if (!addSeatRow(resultSeat(app, chair, kNameLimit), portraits ? portraits[chair] : 0, change, won, slot,
                        layout))
            break;
        // Reads the slot's position, so it has to run after the slots are placed.
        if (chair == own) CreateZeltUserFrameAni(eng::Point(slot->getPositionX() - 17, slot->getPositionY() - 22));
    }

    // 7. Title, shown after the animation in a won game.
    const bool ownWin = won && f.winner == own;
    const char* title =
        !won ? "game_result_titleping.png" : (ownWin ? "game_result_titlewin.png" : "game_result_titlelose.png");
    if (eng::Sprite* t = eng::Sprite::createWithSpriteFrameName(title)) {
        t->setAnchorPoint(eng::Point(0.5f, 0));
        t->setPosition(v.x, 555);
        // A drawn game plays neither animation, so its title shows at once. The tag given below is
        // how showResultIcon finds a hidden title later.
        t->setVisible(!won);
        m_pContent->addChild(t, 1, kTagTitle);
    }
    if (won) {
        if (ownWin) CreateWinAni(eng::Point(v.x - 250, 530));
        else CreateLoseAni(eng::Point(v.x - 250, 480));
        scheduleOnce(schedule_selector(ZeltResultPlane::showResultIcon), 1.5f);
    }

    // 8. Buttons.
    addMenu();
    const Frame fr = m_frame;
    const float bottom = fr.by - fr.bh / 2 + 5;
    const bool offline = app->IsOffLineRoom();
    addButton("game_resultlose.png", "game_resultloselight.png", "game_resultlosedark.png",
              menu_selector(ZeltResultPlane::menuCloseCallback),
              [&](const eng::Size& s) { return eng::Point(fr.bx + fr.bw / 2 - s.width / 2, T - s.height - 10); });
    // The animation takes its place from the finished button, so without the button there is none.
    if (eng::MenuItemSprite* restart =
            addButton("resultrestart.png", "resultrestartlight.png", "resultrestartdark.png",
                      menu_selector(ZeltResultPlane::menuRestartCallback),
                      [&](const eng::Size& s) { return eng::Point(fr.bx - s.width / 2, fr.by - fr.bh / 2 + 10); }))
        CreateZeltRestartAni(restart->getPosition());
    // Pay and share use the same spot. Pay requires that the own player did not win and share
    // requires that he did, so the two conditions can never hold together.
    addButton(
        "game_result_pay.png", "game_result_paylight.png", "game_result_paydark.png",
        menu_selector(ZeltResultPlane::menuPayCallback),
        [&](const eng::Size& s) { return eng::Point(fr.bx + fr.bw / 2 - s.width - 20, bottom); }, !ownWin && !offline);
    addButton(
        "game_result_help.png", "game_result_helplight.png", "game_result_helpdark.png",
        menu_selector(ZeltResultPlane::menuHelpCallback),
        [&](const eng::Size&) { return eng::Point(fr.bx - fr.bw / 2 + 20, bottom); }, !offline);
    if (eng::MenuItemSprite* share = addButton(
            "result_share.png", "result_sharelight.png", "result_sharedark.png",
            menu_selector(ZeltResultPlane::menuShareCallback),
            [&](const eng::Size& s) { return eng::Point(fr.bx + fr.bw / 2 - s.width - 20, bottom); }, ownWin))
        share->setTag(kTagShareItem);
    return true;
}

// The title may be absent, as init goes on when its picture is missing, so a failed lookup is
// simply ignored.
void ZeltResultPlane::showResultIcon(float) {
    unschedule(schedule_selector(ZeltResultPlane::showResultIcon));
    if (eng::Node* title = m_pContent ? m_pContent->getChildByTag(kTagTitle) : nullptr) title->setVisible(true);
}

void ZeltResultPlane::menuShareCallback(eng::Ref*) {
    GameAudio::shareGameAudio()->playPressEffect();
    HallInterface::logEvent("Game_ResultLayer", nullptr);
    gotoScreenShot();
}

void ZeltResultPlane::SaveScreenShot() {
    const eng::Size size = getContentSize();
    // Kept in a member because ShareToWX takes no arguments. An empty path means the picture was
    // not saved, and the chain stops before ShareToWX.
    m_strScreenShotPath =
        share_support::saveScreenshot(this, static_cast<int>(size.width), static_cast<int>(size.height));
    if (m_strScreenShotPath.empty()) {
        // Nothing to share: reported as a failed share; the dialog stays.
        HallInterface::logEvent("Game_ResultLayer_Timeline_F", nullptr);
        return;
    }
    ShareToWX();
}

void ZeltResultPlane::ShareToWX() {
    // No result comes back from this call, so the dismissal below happens whether or not the share
    // succeeds.
    CResultPlaneBase::ShareToWX();
    // The picture is handed over; the dialog goes as its close button would
    // take it, so the table gives the winner the restart button back.
    dismiss(kDismissClose);
}

// Carries no tag of its own, unlike the seat frame and restart animations, so there is no matching
// Hide method for it or for the lose animation.
void ZeltResultPlane::CreateWinAni(const eng::Point& at) {
    addAnimation("game_result_win_ani.plist", "game_result_win00.png", "result_win_ani.plist", "game_result_win_ani",
                 at, 0, eng::Node::kInvalidTag, false, 0);
}

void ZeltResultPlane::CreateLoseAni(const eng::Point& at) {
    addAnimation("game_result_lose_ani.plist", "game_result_lose00.png", "result_lose_ani.plist",
                 "game_result_lose_ani", at, 0, eng::Node::kInvalidTag, false, 0);
}

// The tag is what HideZeltUserFrameAni removes it by; the restart animation pairs with its Hide
// method in the same way.
void ZeltResultPlane::CreateZeltUserFrameAni(const eng::Point& at) {
    addAnimation("game_result_user_frame_ani.plist", "game_result_user_frame_ani00.png", "game_result_frame_ani.plist",
                 "game_result_user_frame_ani", at, 0, kTagZeltUserFrameAni, true, 0);
}

void ZeltResultPlane::HideZeltUserFrameAni() { removeAnimation(kTagZeltUserFrameAni); }

void ZeltResultPlane::CreateZeltRestartAni(const eng::Point& at) {
    addAnimation("result_restart_ani.plist", "game_result_restart_ani01.png", "result_new_restart_ani.plist",
                 "result_restart_ani", at, 10, kTagZeltRestartAni, true, 2.0f);
}

void ZeltResultPlane::HideZeltRestartAni() { removeAnimation(kTagZeltRestartAni); }

void ZeltResultPlane::menuShareCallback2(eng::Ref*) {
    ShareToPYQ();
    HallInterface::logEvent("Game_ResultLayer_btn_share2", nullptr);
}

void ZeltResultPlane::ShareToPYQ() {
    // Clearing a pending call first means that repeated requests within the 0.1 s wait restart it
    // and end in one share, not several.
    unschedule(schedule_selector(ZeltResultPlane::popWeixiTimeline));
    scheduleOnce(schedule_selector(ZeltResultPlane::popWeixiTimeline), 0.1f);
}

// Needs a copy of the logo first; without one it logs the failure event and shares nothing.
void ZeltResultPlane::popWeixiTimeline(float) {
    const std::string logo = share_support::ensureLogoCopy("sharelogo.png");
    if (logo.empty()) {
        HallInterface::logEvent("Game_ResultLayer_Timeline_F", nullptr);
        return;
    }
    // atoi gives 0 for text that is not a number, so the floor of 1 keeps the remainder below from
    // dividing by zero.
    int count = std::atoi(share_support::text("HLS_SHARE_WEIXINTIMELINE_CONTENT_COUNT").c_str());
    if (count < 1) count = 1;
    // Text ids are numbered from 0, so a count of 3 reaches at most the id ending in 2.
    const int pick = static_cast<int>(CRandom::Next() % count);
    const std::string titleId = "HLS_SHARE_WEIXINTIMELINE_CONTENT_" + std::to_string(pick);
    std::string url;
    // With this setting on, a link stored under kRecommenderKey is used, and the official website
    // stands in when none is stored.
    if (GameData::sharedGameData()->getGameConfig()->isDituiSupport())
        url = eng::UserDefault::getInstance()->getStringForKey(kRecommenderKey,
                                                               share_support::text("HLS_SHARE_OFFICIAL_WEBSITE"));
    else url = share_support::text("HLS_SHARE_DOWNLOAD_WEBSITE");
    share_support::share(eng::kShareWeChatMoments,
                         {{"title", share_support::text(titleId.c_str())},
                          {"url", url},
                          {"imagePath", logo},
                          {"image", logo},
                          {"type", "2"}},
                         "Game_ResultLayer_Timeline_S", "Game_ResultLayer_Timeline_F");
}

// The names after kSheet are the sheets passed first in the Create...Ani calls above. An animation
// that brings a new sheet needs its name added here.
std::vector<const char*> ZeltResultPlane::sheetsToDrop() const {
    return {kSheet, "game_result_user_frame_ani.plist", "result_restart_ani.plist", "game_result_win_ani.plist",
            "game_result_lose_ani.plist"};
}

// These are animation names, the fourth argument of the addAnimation calls, not plist names.
std::vector<const char*> ZeltResultPlane::animationsToDrop() const {
    return {"game_result_restart_ani", "game_result_user_ani", "game_result_user_frame_ani",
            "result_restart_ani",      "game_result_win_ani",  "game_result_lose_ani"};
}
