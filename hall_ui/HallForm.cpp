/*
 * Builds the shared parts of the hall's form screens: a styled text box, the screen's frame and
 * the row labels. The two add functions place their nodes straight on the given screen and measure
 * from the visible area, while the box is returned for the caller to place and add.
 */
#include "hall_ui/HallForm.h"

#include "core/Backgrounds.h"
#include "core/StringUtils.h"
#include "core/TopBar.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Scale9Sprite.h"

namespace {
constexpr int kMaxCharacters = 16;
}

eng::EditBox* makeHallEditBox(const eng::Size& size, float fontSize, const eng::Color3B& placeholderColour,
                              bool password, eng::EditBoxDelegate* delegate) {
    eng::Scale9Sprite* frame = eng::Scale9Sprite::createWithSpriteFrameName("all_editbox.png");
    // No box is created without its frame picture, so callers have to test the result for null
    // before they place it.
    eng::EditBox* box = frame ? eng::EditBox::create(size, frame) : nullptr;
    if (!box) return nullptr;
    box->setFont("Arial", fontSize);
    box->setFontColor(eng::Color3B(0, 0, 0));
    box->setPlaceholderFontColor(placeholderColour);
    box->setMaxLength(kMaxCharacters);
    box->setReturnType(eng::KeyboardReturnType::Done);
    box->setInputMode(eng::EditBoxInputMode::SingleLine);
    if (password) box->setInputFlag(eng::EditBoxInputFlag::Password);
    box->setDelegate(delegate);
    return box;
}

void addHallFormFrame(eng::Node* screen, const char* titleId) {
    const eng::Point center = visible_area::center();
    const eng::Point origin = visible_area::origin();
    const eng::Size visible = visible_area::size();
    if (eng::Sprite* bg = eng::Sprite::create("all_background.jpg")) {
        bg->setPosition(center);
        screen->addChild(bg, 0);
    }
    if (CTopBar* bar = CTopBar::create()) {
        bar->setPosition(0, 0);
        screen->addChild(bar, 0);
    }
    if (CDialogBG* panel = CDialogBG::Create(eng::Size(visible.width - 50, 560))) {
        // The panel is placed from the bottom edge and the title from the top edge, so a taller
        // visible area widens the gap between them.
        panel->setPosition(center.x, origin.y + 308);
        screen->addChild(panel, 0);
    }
    eng::Label* title = eng::Label::create(StringUtils::getStringById(titleId), "Arial", 42);
    title->setColor(eng::Color3B(255, 215, 45));
    title->setAnchorPoint(eng::Point(0.5f, 1));
    title->setPosition(center.x, origin.y + visible.height - 25);
    screen->addChild(title, 1);
}

eng::Label* addHallFormLabel(eng::Node* screen, const char* textId, float y) {
    eng::Label* label = eng::Label::create(StringUtils::getStringById(textId), "Arial", 36);
    label->setColor(eng::Color3B(220, 165, 110));
    // With the right edge as anchor, a longer translation grows to the left, away from the centre.
    label->setAnchorPoint(eng::Point(1, 0.5f));
    label->setPosition(visible_area::center().x - 189, y);
    screen->addChild(label, 1);
    return label;
}
