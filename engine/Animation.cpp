/*
 * Builds frame animations, caches them by name and plays them on sprites. An Animation holds
 * frames that each last a number of delay units; the cache can load a property list, turning
 * sprite frame names into such animations. When created, Animate turns the delays into start
 * times, as fractions of one loop, and update() then shows the frames whose start has been
 * reached. Create functions return autoreleased objects, so the lists and the map here retain what
 * they hold and release it on removal or destruction.
 */
#include "engine/Animation.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Objects.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace eng {

AnimationFrame::~AnimationFrame() {
    if (frame_) frame_->release();
}

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    if (!frame) return nullptr;
    auto* f = new AnimationFrame();
    f->frame_ = frame;
    frame->retain();
    f->delayUnits_ = delayUnits;
    f->autorelease();
    return f;
}

Animation::~Animation() {
    for (AnimationFrame* f : frames_) f->release();
}

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    Animation* a = create();
    // addSpriteFrame() drops null entries, so the animation can end up with fewer frames than the
    // list.
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delayPerUnit_ = delay;
    a->loops_ = loops;
    return a;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (AnimationFrame* f : frames) {
        if (!f) continue;
        f->retain();
        a->frames_.push_back(f);
    }
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* f = AnimationFrame::create(frame, 1);
    if (!f) return;
    // The new frame is only autoreleased; without this retain the list would keep a dangling
    // pointer once the pool clears.
    f->retain();
    frames_.push_back(f);
}

bool Animation::addSpriteFrameWithFileName(const std::string& file) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    if (!tex) return false;
    const Size s = tex->getContentSize();
    addSpriteFrameWithTexture(tex, Rect(0, 0, s.width, s.height));
    return true;
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (AnimationFrame* f : frames_) total += f->getDelayUnits();
    return total;
}

// ---- cache

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* instance = new AnimationCache();
    return instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so adding the same animation again under its name
    // cannot free it halfway.
    animation->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = animation;
    } else {
        animations_.emplace(name, animation);
    }
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    it->second->release();
    animations_.erase(it);
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAllAnimations() {
    // The map is emptied before anything is released, so code run by a destructor finds an empty
    // cache, not half-released entries.
    std::map<std::string, Animation*> old;
    old.swap(animations_);
    for (auto& kv : old) kv.second->release();
}

namespace {

float floatOf(Dictionary* d, const char* key, float def) {
    auto* s = dynamic_cast<String*>(d->objectForKey(key));
    return s ? s->floatValue() : def;
}

}  // namespace

// In format 1 an animation lists frame names; from format 2 on each frame is a dictionary with its
// own delay units. Unusable animations are skipped and the rest still load, so true does not mean
// that every one was added.
bool AnimationCache::addAnimationsWithDictionary(Dictionary* dict) {
    if (!dict) return false;
    auto* animations = dynamic_cast<Dictionary*>(dict->objectForKey("animations"));
    if (!animations) {
        log("animation list without animations");
        return false;
    }
    int format = 1;
    if (auto* props = dynamic_cast<Dictionary*>(dict->objectForKey("properties"))) {
        format = static_cast<int>(floatOf(props, "format", 1));
        if (auto* sheets = dynamic_cast<Array*>(props->objectForKey("spritesheets"))) {
            for (Ref* s : *sheets)
                if (auto* name = dynamic_cast<String*>(s))
                    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name->getString());
        }
    }
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const auto& kv : animations->stringEntries()) {
        auto* ad = dynamic_cast<Dictionary*>(kv.second);
        auto* list = ad ? dynamic_cast<Array*>(ad->objectForKey("frames")) : nullptr;
        if (!list) continue;
        std::vector<AnimationFrame*> found;
        for (Ref* item : *list) {
            std::string name;
            float units = 1;
            if (format >= 2) {
                auto* fd = dynamic_cast<Dictionary*>(item);
                if (!fd) continue;
                name = fd->valueForKey("spriteframe");
                units = floatOf(fd, "delayUnits", 1);
            } else if (auto* s = dynamic_cast<String*>(item)) {
                name = s->getString();
            }
            SpriteFrame* frame = frames->spriteFrameByName(name);
            // A missing frame only shortens the animation; the frames found keep their order and
            // delays.
            if (!frame) {
                log("animation %s: frame %s not found", kv.first.c_str(), name.c_str());
                continue;
            }
            found.push_back(AnimationFrame::create(frame, units));
        }
        if (found.empty()) {
            log("animation %s has no frames; not added", kv.first.c_str());
            continue;
        }
        Animation* a = nullptr;
        if (format >= 2) {
            a = Animation::create(found, floatOf(ad, "delayPerUnit", 0),
                                  static_cast<unsigned>(floatOf(ad, "loops", 1)));
            // Format 2 restores the original frame unless the key says otherwise; format 1 keeps
            // the class default, which is off.
            auto* restore = dynamic_cast<String*>(ad->objectForKey("restoreOriginalFrame"));
            a->setRestoreOriginalFrame(restore ? restore->boolValue() : true);
        } else {
            a = Animation::create(found, floatOf(ad, "delay", 0), 1);
        }
        addAnimation(a, kv.first);
    }
    return true;
}

bool AnimationCache::addAnimationsWithFile(const std::string& plist) {
    Dictionary* dict = Dictionary::createWithContentsOfFile(plist);
    if (!dict) {
        log("animation list %s cannot be read", plist.c_str());
        return false;
    }
    return addAnimationsWithDictionary(dict);
}

// ---- Animate

Animate::~Animate() {
    if (animation_) animation_->release();
    if (originalFrame_) originalFrame_->release();
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation_ = animation;
    animation->retain();
    // The action lasts for all loops: units 1, 2 and 1 at 0.1 seconds each, looped twice, give 0.8
    // seconds.
    a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    const float total = animation->getTotalDelayUnits();
    float accumulated = 0;
    for (AnimationFrame* f : animation->getFrames()) {
        // Units 1, 2 and 1 give starts of 0, 0.25 and 0.75; a total of zero gives 0 throughout
        // instead of dividing by it. update() reads this list by frame index, so the animation
        // must not gain frames afterwards.
        a->splitTimes_.push_back(total > 0 ? accumulated / total : 0);
        accumulated += f->getDelayUnits();
    }
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops the frame kept from an earlier run, so that starting the action again does not leak
    // it.
    if (originalFrame_) originalFrame_->release();
    originalFrame_ = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        if (animation_->getRestoreOriginalFrame()) {
            originalFrame_ = sprite->displayFrame();
            originalFrame_->retain();
        }
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && originalFrame_ && animation_->getRestoreOriginalFrame()) sprite->setDisplayFrame(originalFrame_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    const unsigned loops = std::max(1u, animation_->getLoops());
    // t covers all loops, so scaling it gives the loop and the place in it: with 2 loops, 0.6
    // becomes 1.2, which is loop 1 at 0.2. A t of 1 stays as it is, since fmod would turn it into
    // 0 and the remaining frames would not be shown.
    if (t < 1.0f) {
        t *= static_cast<float>(loops);
        const unsigned loop = static_cast<unsigned>(t);
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            ++executedLoops_;
        }
        t = std::fmod(t, 1.0f);
    }
    const auto& frames = animation_->getFrames();
    // Goes on from the first frame not yet shown in this loop. A long step can pass several: with
    // starts 0, 0.25 and 0.75, going from 0.1 to 0.8 sets frames 1 and 2, and the last one set
    // stays.
    for (std::size_t i = nextFrame_; i < frames.size(); ++i) {
        if (splitTimes_[i] > t) break;
        sprite->setDisplayFrame(frames[i]->getSpriteFrame());
        nextFrame_ = i + 1;
    }
}

}  // namespace eng
