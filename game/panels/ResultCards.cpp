#include "game/panels/ResultCards.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/rules/HuziTypes.h"
#include "game/rules/MyCard.h"

namespace {

ResultCardMaker g_maker = nullptr;

// The faces as the cards write them: small 一..十, big 壹..拾.
const char* const kFaces[20] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十",
                                "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖", "拾"};

eng::Node* createLayoutCard(int cardId, const char* frame) { return CMyLayoutCard::createWithID(cardId, frame); }

}  // namespace

ResultCardMaker resultCardMaker() { return g_maker ? g_maker : &createLayoutCard; }
void setResultCardMaker(ResultCardMaker maker) { g_maker = maker; }
eng::Node* createResultCard(int cardId, const char* frame) { return resultCardMaker()(cardId, frame); }

eng::Node* createStandInResultCard(int cardId, const char* frame) {
    const int face = HUZI_CardFace(cardId);
    // Faces count from 1, so anything lower would index before the start of kFaces.
    if (face < 1) return nullptr;
    eng::Sprite* card = eng::Sprite::createWithSpriteFrameName(frame ? frame : "");
    if (!card) return nullptr;
    const eng::Size size = card->getContentSize();
    eng::Label* label = eng::Label::create(kFaces[face - 1], "Arial", size.height * 0.6f);
    // Folds big faces onto small ones: face 17 gives 16 % 10 + 1 = 7 and is red, like the small
    // seven.
    const int value = (face - 1) % 10 + 1;
    // 2, 7 and 10 are red.
    label->setColor(value == 2 || value == 7 || value == 10 ? eng::Color3B(200, 30, 30) : eng::Color3B(20, 20, 20));
    label->setPosition(size.width / 2, size.height / 2);
    card->addChild(label);
    return card;
}
