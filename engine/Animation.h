// Frame animations, their cache (loaded from property lists) and the
// Animate action that plays one on a sprite.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Action.h"

namespace eng {

class Dictionary;
class Sprite;
class SpriteFrame;
class Texture2D;

class AnimationFrame : public Ref {
public:
    ~AnimationFrame() override;
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    float getDelayUnits() const { return delayUnits_; }

private:
    SpriteFrame* frame_ = nullptr;
    float delayUnits_ = 1;
};

class Animation : public Ref {
public:
    ~Animation() override;
    static Animation* create();
    // Each frame lasts delay seconds.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay = 0,
                                             unsigned loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    // False when the image cannot be read.
    bool addSpriteFrameWithFileName(const std::string& file);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    const std::vector<AnimationFrame*>& getFrames() const { return frames_; }
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    float getTotalDelayUnits() const;
    // One loop.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    // Show the frame from before the animation when it ends.
    void setRestoreOriginalFrame(bool on) { restoreOriginalFrame_ = on; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

private:
    std::vector<AnimationFrame*> frames_;  // retained
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();

    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    // Null when there is none of that name.
    Animation* animationByName(const std::string& name) const;
    // Loads the animations of a property list (formats 1 and 2; the sprite
    // sheets it names are loaded first). False when it cannot be read.
    bool addAnimationsWithFile(const std::string& plist);
    bool addAnimationsWithDictionary(Dictionary* dict);
    void removeAllAnimations();
    std::size_t count() const { return animations_.size(); }

private:
    AnimationCache() = default;
    std::map<std::string, Animation*> animations_;  // retained
};

// Plays an animation on a sprite target (other targets are left alone).
class Animate : public ActionInterval {
public:
    ~Animate() override;
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }

private:
    Animation* animation_ = nullptr;
    std::vector<float> splitTimes_;
    SpriteFrame* originalFrame_ = nullptr;  // retained while running
    std::size_t nextFrame_ = 0;
    unsigned executedLoops_ = 0;
};

}  // namespace eng
