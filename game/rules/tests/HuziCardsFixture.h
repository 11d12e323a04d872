// A Huzi table for the card-view tests: a scene with the seat panels, the
// operation board, the strip backgrounds and the remaining-deck labels the
// card managers look for, placed as the table scenes place them, and a card
// manager of the variant on it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/NumberLabel.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "engine/Sprite.h"
#include "framework/BaseGame.h"
#include "game/rules/MyCard.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/MyGameWinApp.h"
#include "game/rules/ZeltCardManager.h"
#include "tests/support/CardTableFixture.h"

namespace huzicards {

// A bare table scene whose nodes are found by tag. The frames named in init() must be registered
// and init() must have run before a manager works on it, which is the order table() keeps.
class HuziScene : public BaseGame {
public:
    explicit HuziScene(bool zelt) : m_bZelt(zelt) {}
    bool init() override {
        if (!BaseGame::init()) return false;
        // Places a sprite by its lower left corner: the 120 by 150 panel stub at (35, 35) reaches
        // to (155, 185). The created sprite is used unchecked, so an unregistered frame name has
        // to be fixed in table()'s stub list. The sprite is returned for callers that adjust it
        // further.
        auto add = [this](const char* frame, int tag, eng::Point at, bool visible = true) {
            eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
            s->setAnchorPoint(eng::Point(0, 0));
            s->setPosition(at);
            s->setVisible(visible);
            addChild(s, 1, tag);
            return s;
        };
        add("seat_panel.png", 32, eng::Point(35, 35));
        if (m_bZelt) {
            // Tag 10048, the panel opposite, exists on the 4-seat table alone. The other variant
            // has the own panel and two side panels, which sit higher, at y 540.
            add("seat_panel.png", 10047, eng::Point(35, 420));
            add("seat_panel.png", 10048, eng::Point(460, 550));
            add("seat_panel.png", 10049, eng::Point(1125, 420));
        } else {
            add("seat_panel.png", 10047, eng::Point(35, 540));
            add("seat_panel.png", 10049, eng::Point(1125, 540));
        }
        add("game_button_bg.png", CHuziCardManager::kTagOperationBoard, eng::Point(700, 200), false);
        for (int tag : {CHuziCardManager::kTagChiBackground, CHuziCardManager::kTagBiBackground,
                        CHuziCardManager::kTagBiExBackground}) {
            eng::Sprite* bg = add(tag == CHuziCardManager::kTagChiBackground ? "game_chi_bg.png" : "game_bi_bg.png",
                                  tag, eng::Point(), false);
            // Replaces the corner anchor set by add(), so the positions given below are centres.
            // The 300 wide chi strip at x 400 spans 250 to 550.
            bg->setAnchorPoint(eng::Point(0.5f, 0.5f));
        }
        getChildByTag(CHuziCardManager::kTagChiBackground)->setPosition(400, 330);
        getChildByTag(CHuziCardManager::kTagBiBackground)->setPosition(640, 330);
        getChildByTag(CHuziCardManager::kTagBiExBackground)->setPosition(880, 330);
        for (int tag : {CHuziCardManager::kTagSurplusPicture, CHuziCardManager::kTagSurplusNumber}) {
            NumberLabel* label = NumberLabel::create("card_number.plist", "card_number.png", "card_");
            label->setVisible(false);
            addChild(label, 1, tag);
        }
        return true;
    }
    CGameWinApp* GetGameWinApp() override {
        // The casts give both branches one pointer type; the two app classes are different types
        // and the conditional operator needs a common one.
        return m_bZelt ? static_cast<CGameWinApp*>(CZeltGameWinApp::sharedGpGameWinApp())
                       : static_cast<CGameWinApp*>(CMyGameWinApp::sharedGpGameWinApp());
    }

private:
    // Chooses both the panel layout and the shared app object, so the two agree for the life of
    // the scene.
    bool m_bZelt;
};

// A test calls table() first and then hand(); the pointers below are null until table() has run.
class HuziCardViewsTest : public testsupport::CardTableTest {
protected:
    // Either variant may have run, so both shared apps are purged. The card functions are shared
    // by the whole process and are set back to the defaults for the next test.
    void TearDown() override {
        // The manager and the observer were made with new and kept, so their references are given
        // back here. The scene was autoreleased in table() and must not be released again.
        if (manager) manager->release();
        eng::NotificationCenter::getInstance()->removeObserver(observer, "DealDone");
        eng::NotificationCenter::getInstance()->removeObserver(observer, "ConsoleThrowOneCard");
        if (observer) observer->release();
        CMyGameWinApp::purgeGpGameWinApp();
        CZeltGameWinApp::purgeGpGameWinApp();
        SK_InstallCardFunctions(SK_DefaultCardFunctions());
        CardTableTest::TearDown();
    }

    // A table of the variant with its manager, cards created.
    void table(bool zelt) {
        // The stubs come before the scene, because its init() creates sprites from these frame
        // names.
        testsupport::addStubFrames({{"seat_panel.png", 120, 150},
                                    {"game_button_bg.png", 400, 90},
                                    {"game_chi_bg.png", 300, 110},
                                    {"game_bi_bg.png", 200, 110}});
        scene = new HuziScene(zelt);
        scene->init();
        scene->autorelease();
        runWith(scene);
        // The own chair is chair 0, whatever an earlier test left in the session.
        if (zelt) CZeltGameWinApp::sharedGpGameWinApp()->SetChairNO(0);
        else CMyGameWinApp::sharedGpGameWinApp()->SetChairNO(0);
        if (zelt) manager = new ZeltCardManager(scene);
        else manager = new MyCardManager(scene);
        manager->init();
        manager->createCards();
        // Made once per test and reused if table() is called again.
        if (!observer) observer = new eng::Node();
    }

    // The hand built at once from the ids and laid out as after a deal.
    void hand(std::vector<int> ids) {
        // createSelfCards() is told to read HUZI_HAND_SLOTS ids, so the list is brought to that
        // length. Three ids are followed by -1 in the remaining slots, and a longer list is cut.
        ids.resize(HUZI_HAND_SLOTS, -1);
        manager->createSelfCards(ids.data(), HUZI_HAND_SLOTS, CMyCard::kKindHand);
        manager->sortCardParentHand(1);
        manager->adjustPostionWhenDeal(false);
    }

    // The index is the place in the manager's hand array, not a column or a height within one.
    CMyCard* handCard(int i) { return static_cast<CMyCard*>(manager->getHandCards()->objectAtIndex(i)); }
    // Gives null when the id is not in the hand, so a test that expects the card to have gone can
    // check for that.
    CMyCard* handCardWithId(int id) {
        for (eng::Ref* r : *manager->getHandCards())
            if (static_cast<CMyCard*>(r)->getId() == id) return static_cast<CMyCard*>(r);
        return nullptr;
    }
    // Ids of each column from its base up.
    std::vector<std::vector<int>> columns() {
        // Follows getUpper() from each base until it gives null. Card 13 lying on card 3, beside a
        // lone card 45, comes out as {{3, 13}, {45}}.
        std::vector<std::vector<int>> out;
        for (CMyCard* base : manager->getColumns()) {
            out.emplace_back();
            for (CMyCard* c = base; c; c = c->getUpper()) out.back().push_back(c->getId());
        }
        return out;
    }

    HuziScene* scene = nullptr;
    CHuziCardManager* manager = nullptr;
    eng::Node* observer = nullptr;
};

}  // namespace huzicards
