// The hall controller: the one receiver of the hall protocol client's
// results, which forwards them to the hall scene on screen, and the keeper of
// the hall-side state that outlives a screen.
#pragma once

#include <cstdint>

#include "engine/Ref.h"
#include "hall_ui/CheckIn.h"

class BaseScene;
class GameDelegate;
class ICore;
class OnNegativeClickListener;
class OnPositiveClickListener;

class HallCore : public eng::Ref {
public:
    // Bits of the flags word.
    static constexpr uint32_t kFlagRegistered = 0x01;
    static constexpr uint32_t kFlagVersionChecked = 0x02;
    static constexpr uint32_t kFlagLoggedOn = 0x08;
    static constexpr uint32_t kFlagUserGameInfo = 0x10;
    static constexpr uint32_t kFlagReloginAfterReset = 0x20;
    static constexpr uint32_t kFlagQuickSignupPending = 0x40;
    static constexpr uint32_t kFlagHallConnectionFailed = 0x80;

    static HallCore* sharedHallCore();

    // Keeps the game delegate.
    void init(GameDelegate* delegate);
    GameDelegate* getGameDelegate() const { return gameDelegate_; }

    // The hall scene on screen; written by the scene base when a hall scene
    // enters (itself) and leaves (null).
    BaseScene* getCurrentScene() const { return currentScene_; }
    void setCurrentScene(BaseScene* scene) { currentScene_ = scene; }

    uint32_t getFlags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    bool hasFlag(uint32_t bit) const { return (flags_ & bit) != 0; }
    void setFlag(uint32_t bit) { flags_ |= bit; }
    void clearFlag(uint32_t bit) { flags_ &= ~bit; }

    // The current scene's message box, when a scene is current.
    void showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative);
    // Local logout: clears the logged-on flag; sends nothing.
    void logout();
    // The current scene's onResume, when a scene is current.
    void onResume();

    // The check-in record, used by the lobby's check-in screens.
    CheckIn& getCheckIn() { return checkIn_; }

private:
    HallCore();

    ICore* core_;
    BaseScene* currentScene_ = nullptr;
    GameDelegate* gameDelegate_ = nullptr;
    CheckIn checkIn_;
    uint32_t flags_ = 0;
};
