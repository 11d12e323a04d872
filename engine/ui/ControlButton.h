// A push button: a stretchable background and a title per state, zoom on
// touch, and control events (32, touch up inside, for a touch released
// inside the button).
#pragma once

#include <map>
#include <string>

#include "engine/ui/Control.h"

namespace eng {

class Label;
class Scale9Sprite;
class SpriteFrame;

class ControlButton : public Control {
public:
    ControlButton() = default;
    ~ControlButton() override;
    ENG_CREATE_FUNC(ControlButton)
    // A button over the background (normal state) with no title.
    static ControlButton* create(Scale9Sprite* background);
    // A button with the title label over the background.
    static ControlButton* create(Label* title, Scale9Sprite* background);
    // A button with a title in the font over an empty background.
    static ControlButton* create(const std::string& title, const std::string& font, float fontSize);

    bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(Label* title, Scale9Sprite* background);
    virtual bool initWithBackgroundSprite(Scale9Sprite* background);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& font, float size);

    // ---- per state (the normal state stands in for states not set)
    virtual void setTitleForState(const std::string& title, unsigned state);
    std::string getTitleForState(unsigned state) const;
    virtual void setTitleColorForState(const Color3B& color, unsigned state);
    Color3B getTitleColorForState(unsigned state) const;
    virtual void setBackgroundSpriteForState(Scale9Sprite* sprite, unsigned state);
    // Null when the frame is null.
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* frame, unsigned state);
    Scale9Sprite* getBackgroundSpriteForState(unsigned state) const;
    void setTitleTTFForState(const std::string& font, unsigned state);
    void setTitleTTFSizeForState(float size, unsigned state);

    // The background and title shown now.
    Scale9Sprite* getBackgroundSprite() const { return currentBackground_; }
    Label* getTitleLabel() const { return titleLabel_; }
    std::string getCurrentTitle() const;

    // ---- settings
    void setZoomOnTouchDown(bool on) { zoomOnTouchDown_ = on; }
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }
    // On: the background is sized to the title plus the margins; off: to the
    // preferred size, or its own size when none is set.
    void setAdjustBackgroundImage(bool on);
    bool doesAdjustBackgroundImage() const { return adjustBackgroundImage_; }
    // Also switches background adjusting off.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setMargins(float horizontal, float vertical);
    void setLabelAnchorPoint(const Point& p);
    bool isPushed() const { return pushed_; }

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    static constexpr int kZoomActionTag = 0xCCB0;

protected:
    Label* titleLabel_ = nullptr;                // child
    Scale9Sprite* currentBackground_ = nullptr;  // child
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color3B> titleColors_;
    std::map<unsigned, Scale9Sprite*> backgrounds_;  // retained, children
    bool zoomOnTouchDown_ = true;
    bool adjustBackgroundImage_ = true;
    bool pushed_ = false;
    bool parentInited_ = false;
    Size preferredSize_;
    float marginH_ = 24, marginV_ = 12;
    Point labelAnchor_ = Point(0.5f, 0.5f);
};

}  // namespace eng
