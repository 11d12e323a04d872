// The framework's seat panel: a head frame with a man or woman portrait,
// the player's name under a width limit with an ellipsis when it does not
// fit, and an identity badge that flips in place of the portrait.
#pragma once

#include <string>

#include "engine/Layer.h"

namespace eng {
class Label;
class Sprite;
class Touch;
}  // namespace eng

class CPlayerPlane : public eng::Layer {
public:
    static constexpr int kTagHeadFrame = 0;
    static constexpr int kTagPortrait = 1;
    static constexpr int kTagName = 2;
    static constexpr int kTagBadge = 3;
    static constexpr float kFontSize = 20;
    static constexpr float kFlipSeconds = 0.3f;
    // The name box is as wide as this text.
    static constexpr const char* kNameSample = "一二三四五六";

    static CPlayerPlane* create(const std::string& name, int value, int sex);
    bool init() override;

    virtual void updateplayer_(const char* name, int sex, int value);
    virtual void clearplayer_();
    // Keeps the value and the sex flag.
    virtual void initPlayer(const std::string& name, int value, int sex);
    virtual bool containsTouchLocation(eng::Touch* touch);

    void showIdentity(const char* badgeFrame, const char* unused = nullptr);
    void hideIdentity();
    // The end of a flip: shows the node and scales it back to full size.
    void identityCallback(eng::Node* node, void* data);

    eng::Sprite* getPortrait() const;
    eng::Sprite* getBadge() const { return m_pBadge; }
    eng::Label* getNameLabel() const;
    eng::Label* getEllipsis() const { return m_pEllipsis; }
    float getNameBoxWidth() const { return m_fNameBox; }
    int getSex() const { return m_nSex; }

protected:
    int m_nValue = 0;
    int m_nReserved1 = 0;
    int m_nSex = 1;
    std::string m_strName;
    int m_nReserved2 = 0;
    eng::Sprite* m_pBadge = nullptr;
    int m_nReserved3 = 0;
    eng::Label* m_pEllipsis = nullptr;
    float m_fNameBox = 0;
};
