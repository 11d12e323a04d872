#include "game/scenes/ConsoleScene.h"

#include <cstring>

#include "framework/GameProtocol.h"
#include "game/scenes/HuziTableScene.h"
#include "game/scenes/TableScene.h"

namespace {
ConsoleScene* s_live = nullptr;
}  // namespace

eng::Scene* ConsoleScene::scene() { return tableScene<ConsoleScene>(); }

ConsoleScene::ConsoleScene() {
    setLiveTable(s_live, this, &CMyGameDelegate::setConsoleScene, &CMyGameDelegate::getConsoleScene, true);
}

ConsoleScene::~ConsoleScene() {
    setLiveTable(s_live, this, &CMyGameDelegate::setConsoleScene, &CMyGameDelegate::getConsoleScene, false);
}

void ConsoleScene::onChatFromTable(char* text, int nChairNO) {
    _tagCHAT_FROM_TABLE chat{};
    CGameWinApp* app = GetGameWinApp();
    chat.nUserID = app->GetPlayerIDByChairNO(nChairNO);
    chat.nRoomID = app->GetRoomID();
    if (text) std::memcpy(chat.szChatMsg, text, strnlen(text, 128));
    onChatFromTable(&chat);
}

void ConsoleScene::menuShareCallback(eng::Ref*) { openShareLayer(this); }
void ConsoleScene::menuMyChatCallback(eng::Ref*) { openChatPlane(this, GetGameWinApp()); }
