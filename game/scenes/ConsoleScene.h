// The offline Huzi table: the player against two computer players, with the
// plain variant's session model.
#pragma once

#include "framework/SkGame.h"
#include "game/panels/GameHelpScene.h"
#include "game/panels/ResultPlane.h"
#include "game/rules/MyGameWinApp.h"

class ConsoleScene : public SkGame, public OnDialogDismissListener {
public:
    ENG_CREATE_FUNC(ConsoleScene)
    // A new scene holding one offline table.
    static eng::Scene* scene();

    // The table registers itself with the game delegate while it lives.
    ConsoleScene();
    ~ConsoleScene() override;

    CGameWinApp* GetGameWinApp() override { return CMyGameWinApp::sharedGpGameWinApp(); }

    // ---- what the panels and dialogs call back (the table screens complete
    // the parts that need the table's own widgets) ----
    // The result dialog was left with its dismiss code.
    void onDialogDissmiss(int /*code*/) override {}
    // Offline chat: the text (up to 128 bytes) from the chair's player goes
    // to the table's chat display as if the server had sent it.
    using BaseGame::onChatFromTable;
    virtual void onChatFromTable(char* text, int nChairNO);
    // Opens the help layer over the table.
    virtual void createHelpLayer() { GameHelpScene::openOn(this); }
    // The share and chat buttons, as at the online tables.
    virtual void menuShareCallback(eng::Ref*);
    virtual void menuMyChatCallback(eng::Ref*);
    // Offline like of the seat with the draw index.
    virtual void OPE_UpPlayer(int /*nDrawIndex*/) {}
};
