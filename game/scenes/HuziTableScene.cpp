// The free helpers of the Huzi table scenes.
#include "game/scenes/HuziTableScene.h"

#include "framework/BaseGame.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MyChatPlane.h"
#include "game/panels/SharePopups.h"

const char* huziTaskEvent(int nTaskID) {
    static const char* const kEvents[] = {"Game_task_FiveCount",  "Game_task_ThreeWin",
                                          "Game_task_SelfDrawn",  "Game_task_MingTang",
                                          "Game_task_share",      "Game_task_TwentyCount",
                                          "Game_task_TenWin",     "Game_task_HongWin",
                                          "Game_task_HuPointWin", "Game_task_pay",
                                          "Game_task_HdlyWin",    "Game_task_TianHuWin",
                                          "Game_task_ShuahouWin", "Game_task_MingTangThreeWin",
                                          "Game_task_TwentyWin"};
    // Task ids count from 1, so id 1 reads kEvents[0] and id 15 reads kEvents[14]. Ids such as 0
    // or 16 give an empty string rather than null, so the result can be passed on as text. A new
    // task needs both its entry and a higher upper bound.
    return nTaskID >= 1 && nTaskID <= 15 ? kEvents[nTaskID - 1] : "";
}

void openShareLayer(BaseGame* table) {
    if (!table) return;
    // Played before the layer is made, so the press is heard even when create returns null.
    GameAudio::shareGameAudio()->playPressEffect();
    if (CShareLayer* layer = CShareLayer::create()) {
        layer->setPosition(0, 0);
        table->addChild(layer, 100, CShareLayer::kTagOnTable);
    }
}

void openChatPlane(BaseGame* table, CGameWinApp* app) {
    if (!table || !app) return;
    const int me = app->GetUserID();
    const int sex = app->GetUserNickSexByChairNO(app->GetChairNO());
    CMyChatPlane* plane = CMyChatPlane::create(app->IsAdmin(me) != 0, app->IsMember(me) != 0, sex, 10);
    // Leaving here also skips the sound below, so unlike the share popup a chat panel that could
    // not be made stays silent.
    if (!plane) return;
    plane->setPosition(0, 0);
    table->addChild(plane, CMyChatPlane::kZOrderOnTable, CMyChatPlane::kTagOnTable);
    plane->setDelegate(table);
    GameAudio::shareGameAudio()->playEffect("Snd_playerinfo", GameAudio::kVoiceNone, false);
}
