// The quick-purchase board a table shows when the player runs short of
// silver: four price buttons with the silver each buys and a note; picking
// a price hands the amount to the table, then the board closes.
#pragma once

#include <string>

#include "engine/Layer.h"

class BaseGame;

class SkyPayPlane : public eng::Layer {
public:
    static constexpr int kTagBoard = 1190;
    static constexpr int kTouchPriority = -129;
    static constexpr int kMenuPriority = -130;
    struct Price {
        int tag;
        int amount;
        float buttonX;
        float silverX;
        float areaX;  // the price area on the board, from its centre
    };
    static const Price kPrices[4];

    static SkyPayPlane* create(BaseGame* game);
    using Layer::init;
    virtual bool init(BaseGame* game);

    // The price buttons.
    void pay(eng::Ref* sender);
    // The amount of a button tag (2 for any tag not in the table).
    static int amountOfTag(int tag);
    // The silver label of a price: the silver its deposit package holds.
    static std::string silverText(int amount);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onExit() override;

private:
    void buy(int amount);
    void close();

    BaseGame* m_pGame = nullptr;
};
