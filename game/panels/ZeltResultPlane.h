// The game-over dialog of the 4-seat table: the 3-seat dialog's twin with
// four seats, the wider set of hu kinds, win and lose animations with a
// title shown after them, shortened names and a share button for the
// winner in place of the pay button.
#pragma once

#include "game/panels/ResultPlane.h"

class ZeltResultPlane : public CResultPlaneBase {
public:
    static constexpr int kChairs = 4;
    static constexpr int kTagTitle = 5;
    static constexpr int kTagZeltUserFrameAni = 10071;
    static constexpr int kTagZeltRestartAni = 10069;
    // The hu-kind word of a game in which one seat pays alone.
    static constexpr int kHuKindOnePays = 0x20000;
    // Names longer than this (GBK bytes) are cut and get "...".
    static constexpr std::size_t kNameLimit = 8;
    static constexpr const char* kRecommenderKey = "RecommenderURL";

    static ZeltResultPlane* create(_tagZELT_GAME_WIN_RESULT* record, OnDialogDismissListener* listener,
                                   const int* portraits);
    using CResultPlaneBase::init;
    bool init(_tagZELT_GAME_WIN_RESULT* record, const int* portraits);
    static eng::Scene* scene();

    // The share button: the screenshot chain on the dialog itself.
    void menuShareCallback(eng::Ref* sender) override;
    // Draws the dialog alone into a picture of its content size.
    void SaveScreenShot() override;
    // Shares, then the dialog goes with the close code (stay at the table).
    void ShareToWX() override;
    // Makes the title visible (after the win or lose animation has begun).
    void showResultIcon(float dt);

    void CreateWinAni(const eng::Point& at);
    void CreateLoseAni(const eng::Point& at);
    void CreateZeltUserFrameAni(const eng::Point& at);
    void HideZeltUserFrameAni();
    void CreateZeltRestartAni(const eng::Point& at);
    void HideZeltRestartAni();

    // The link share to the timeline, which no button is bound to.
    void menuShareCallback2(eng::Ref* sender);
    void ShareToPYQ();
    void popWeixiTimeline(float dt);

    // Slot (0..3 for S1..S4) of each chair.
    static void slotsOfChairs(const ResultFigures& figures, int slotOf[kChairs]);
    // red + black + one red + the self-drawn field; 0 shows as 1.
    static int multiplierCount(const ResultFigures& figures);

protected:
    std::vector<const char*> sheetsToDrop() const override;
    std::vector<const char*> animationsToDrop() const override;
};
