// The game-over dialogs of the Huzi tables: the header figures of the game,
// the winner's groups with their huxi, one row per seat with the signed
// change of silver, a win / lose / draw title and the buttons that tell the
// table how the dialog was left. CResultPlaneBase holds what the 3-seat
// ResultPlane and the 4-seat ZeltResultPlane share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/DialogBase.h"
#include "core/TwoPhase.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "game/rules/GameInfoEx.h"

namespace eng {
class Scene;
class Sprite;
}  // namespace eng

// How a result dialog was left; every table scene implements it.
class OnDialogDismissListener {
public:
    virtual ~OnDialogDismissListener() = default;
    virtual void onDialogDissmiss(int code) = 0;
};

// The figures of a game-over record of either variant, read by the byte
// offsets both records share.
struct ResultFigures {
    static constexpr int kMaxChairs = 8;
    static constexpr int kMultipliers = 9;

    int kind = 0;  // 2: drawn
    int odds = 0;
    int depositDiff[kMaxChairs] = {};
    int tableFee[kMaxChairs] = {};
    int winner = -1;
    int huKind = 0;  // 4-seat: 0x20000 when one seat pays alone
    int huPoints = 0;
    int basePoints = 0;
    int selfDrawn = 0;
    int lastCard = 0;
    int heavenly = 0;
    int multipliers[kMultipliers] = {};  // 4-seat: discard win, red, black, one red first
    int unitCount = 0;                   // limited to the units the record holds
    std::vector<_tagHU_UNIT> units;

    bool won() const { return kind != 2; }
    // size bytes of the record; maxUnits the units it has room for.
    static ResultFigures read(const void* record, std::size_t size, int maxUnits);
};

// One seat row's player.
struct ResultSeat {
    std::string name;  // UTF-8
    int sex = -1;      // -1 and 0 man, else woman
    int deposit = 0;
    std::string level;  // UTF-8 deposit level title
    bool isWoman() const { return sex != -1 && sex != 0; }
};

// The signed change a seat row shows: the sign and the digits' colour
// follow the chair's deposit change, the amount is that change plus the fee.
struct ResultChange {
    bool negative = false;
    int amount = 0;
    static ResultChange of(int depositDiff, int tableFee);
};

class CResultPlaneBase : public DialogBase {
public:
    enum DismissCode { kDismissRestart = 0, kDismissClose = 1, kDismissHelp = 2, kDismissPay = 3 };
    static constexpr int kTagShareItem = 10067;
    static constexpr int kTagRestartAni = 10068;
    static constexpr int kTagUserFrameAni = 10070;
    // Where the table scenes put the dialog.
    static constexpr int kTagOnTable = 10075;
    static constexpr int kZOrderOnTable = 100;
    static constexpr const char* kSheet = "game_resultplane.plist";
    static constexpr const char* kTexture = "game_resultplane.png";
    static constexpr const char* kCardFrame = "game_cardlayout.png";

    void setListener(OnDialogDismissListener* listener) { m_pListener = listener; }

    // ---- buttons: each sends its code (when a listener is set) and the
    // dialog removes itself ----
    void menuCloseCallback(eng::Ref* sender);
    void menuRestartCallback(eng::Ref* sender);
    void menuPayCallback(eng::Ref* sender);
    void menuHelpCallback(eng::Ref* sender);
    // The confirm action a table may invoke: code 0.
    void menuSureCallback(eng::Ref* sender);
    // Press sound; shares a screenshot when the menu holds the share item.
    virtual void menuShareCallback(eng::Ref* sender);

    // ---- the screenshot share ----
    void gotoScreenShot();
    void startScreenShot(float dt);
    // Saves the picture to share; ShareToWX follows when it was written.
    virtual void SaveScreenShot();
    virtual void ShareToWX();
    const std::string& getScreenShotPath() const { return m_strScreenShotPath; }

    // ---- animations on the dialog ----
    void CreateUserFrameAni(const eng::Point& at);
    void HideUserFrameAni();
    void CreateRestartAni(const eng::Point& at);
    void HideRestartAni();

    // n values in place, largest first.
    static void SortByValue(int* values, int n);
    // The huxi of a group from its kind and its cards sorted largest first;
    // -1 for a kind that has none.
    static int UnitHuxi(int kind, const int sorted[4]);
    // The kind's picture; null for a kind that has none.
    static const char* UnitKindFrame(int kind);
    // The card id of a card value 1..20.
    static int CardIdOfValue(int value) { return ((value - 1) / 10) * 40 + (value - 1); }

    eng::Menu* getMenu() const { return m_pMenu; }
    eng::Node* getContent() const { return m_pContent; }
    eng::Sprite* getBackground() const { return m_pBackground; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    void onExit() override;

protected:
    // Geometry of the background: centre, size, left and top edges.
    struct Frame {
        float bx = 0, by = 0, bw = 0, bh = 0;
        float left() const { return bx - bw / 2; }
        float top() const { return by + bh / 2; }
    };
    struct SeatLayout {
        float nameDy;  // name at Sy + h/2 + nameDy
        float iconDy;  // money icon at Sy + h/2 + iconDy
        bool middle;   // the winner's slot: the sign at Sx + w/2 - 35
    };

    // One header line: a label, then a digit number (or a sprite) at the
    // label's position plus the offset.
    struct HeaderRow {
        const char* id;
        float size;
        eng::Color3B colour;
        eng::Point at;
        bool visible;
        int number;          // shown unless a sprite is given
        const char* sprite;  // null: the number
        eng::Point offset;
    };

    // The colour layer, the sheet, the content node and the background.
    bool initFrame();
    // False when a label, number or sprite is missing.
    bool addHeaderRows(const std::vector<HeaderRow>& rows);
    // The odds, fee, hu-point, base-point and multiplier rows both dialogs show.
    std::vector<HeaderRow> figureRows(const ResultFigures& f, const char* basePointsId, int multipliers) const;
    // The drawn mark, shown in a drawn game only; false when missing.
    bool addDrawnMark(bool won);
    // The dialog's menu at z 4 on the content node.
    void addMenu();
    // A button of the menu placed by place(its size); null when its normal
    // frame is missing.
    eng::MenuItemSprite* addButton(const char* normal, const char* light, const char* dark, eng::SEL_MenuHandler action,
                                   const std::function<eng::Point(const eng::Size&)>& place, bool visible = true);
    // A label of the header at z 1 (anchor (0, 0)).
    eng::Node* addHeaderLabel(const char* textId, float size, const eng::Color3B& colour, const eng::Point& at,
                              bool visible);
    // A digit label of the sheet showing n at z 1, null when it cannot be made.
    eng::Node* addNumber(const char* prefix, int n, const eng::Point& at, int z, bool visible);
    // The winner's groups: one column per unit.
    void addUnits(const ResultFigures& figures, float x0, float x1, float bigShift);
    // One seat row in the slot whose background is slot; false when an
    // element is missing (the remaining rows are then skipped).
    bool addSeatRow(const ResultSeat& seat, int portrait, const ResultChange& change, bool won, eng::Node* slot,
                    const SeatLayout& layout);
    // A sprite button of three frames, null when its normal frame is missing.
    eng::MenuItemSprite* makeItem(const char* normal, const char* light, const char* dark, eng::SEL_MenuHandler action);
    // Two-phase creation of a dialog of either table, and a preview scene
    // holding one built from an all-zero record.
    template <class Plane, class Record>
    static Plane* createPlane(Record* record, OnDialogDismissListener* listener, const int* portraits) {
        return createInited<Plane>([&](Plane* plane) {
            plane->setListener(listener);
            return plane->init(record, portraits);
        });
    }
    template <class Plane, class Record>
    static eng::Scene* previewScene() {
        eng::Scene* scene = eng::Scene::create();
        static Record zero;
        zero = Record();
        const int portraits[Plane::kChairs] = {};
        if (Plane* plane = createPlane<Plane>(&zero, nullptr, portraits)) scene->addChild(plane);
        return scene;
    }
    // The seat backgrounds of the frames (anchor (0, 0), not yet placed);
    // false when one is missing.
    bool makeSlots(const char* const* frames, int count, eng::Sprite** out);
    // Stops and removes the dialog's child of the tag.
    void removeAnimation(int tag);
    // Sends the code (when a listener is set), then the dialog goes.
    void dismiss(int code);
    // Sheets and animations dropped when the dialog leaves the stage.
    virtual std::vector<const char*> sheetsToDrop() const { return {kSheet}; }
    virtual std::vector<const char*> animationsToDrop() const {
        return {"game_result_restart_ani", "game_result_user_ani"};
    }
    // A looping animation sprite on the dialog, anchored at (0, 0).
    eng::Sprite* addAnimation(const char* sheet, const char* firstFrame, const char* animationFile,
                              const char* animation, const eng::Point& at, int z, int tag, bool forever, float pause);

    std::string m_strScreenShotPath;
    eng::Menu* m_pMenu = nullptr;
    bool m_bMenuTracking = false;
    OnDialogDismissListener* m_pListener = nullptr;
    eng::Node* m_pContent = nullptr;
    eng::Sprite* m_pBackground = nullptr;
    Frame m_frame;
};

class ResultPlane : public CResultPlaneBase {
public:
    static constexpr int kChairs = 3;

    // Null when the dialog cannot be built (missing art).
    static ResultPlane* create(_tagGAME_WIN_RESULT* record, OnDialogDismissListener* listener, const int* portraits);
    using CResultPlaneBase::init;
    bool init(_tagGAME_WIN_RESULT* record, const int* portraits);
    // A preview scene built from an all-zero record.
    static eng::Scene* scene();
};

// The multiplier count of the 3-seat header: the nine counts, plus 4 for the
// last card; 0 shows as 1.
int resultMultiplierCount(const ResultFigures& figures);
// The seat's player from the session model of App, or from its offline
// record in the offline room; names longer than nameLimit bytes (0: no
// limit) are cut on a character boundary and get "...".
template <class App>
ResultSeat resultSeat(App* app, int chair, std::size_t nameLimit);
