// Sprite frames (a rectangle of a texture) and the cache that loads them
// from property-list sprite sheets.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {

class Dictionary;
class Texture2D;

class SpriteFrame : public Ref {
public:
    ~SpriteFrame() override;
    // rect in points; untrimmed, not rotated.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // All values in pixels, as the sheets give them.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Point& offsetInPixels, const Size& originalSizeInPixels);
    // A frame of an image file (loaded through the texture cache); null when
    // the image cannot be read.
    static SpriteFrame* create(const std::string& file, const Rect& rect);

    Texture2D* getTexture() const { return texture_; }
    // In points (pixels divided by the content scale factor).
    const Rect& getRect() const { return rect_; }
    const Rect& getRectInPixels() const { return rectInPixels_; }
    bool isRotated() const { return rotated_; }
    const Point& getOffset() const { return offset_; }
    const Point& getOffsetInPixels() const { return offsetInPixels_; }
    const Size& getOriginalSize() const { return originalSize_; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }

private:
    SpriteFrame() = default;
    void init(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Point& offsetInPixels,
              const Size& originalSizeInPixels);

    Texture2D* texture_ = nullptr;
    Rect rect_, rectInPixels_;
    bool rotated_ = false;
    Point offset_, offsetInPixels_;
    Size originalSize_, originalSizeInPixels_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads the frames of a sheet (formats 0 to 3 of the property-list
    // sprite sheets) over its texture: the one named in the sheet's metadata
    // (next to the sheet), else the sheet's name with ".png". Loading the
    // same sheet again does nothing. Returns false when the sheet or its
    // texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null when no frame has that name.
    SpriteFrame* spriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that the sheet defines.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    std::size_t count() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    static Dictionary* readSheet(const std::string& plist);
    bool addFromDictionary(Dictionary* dict, Texture2D* texture, const std::string& plistKey);
    bool eraseFrame(const std::string& name);
    // A sheet that lost frames is loaded again by the next add.
    void forgetSheetsOf(const std::set<std::string>& names);
    static std::string sheetKey(const std::string& plist);

    std::map<std::string, SpriteFrame*> frames_;           // retained
    std::map<std::string, std::string> aliases_;           // alias -> frame name
    std::map<std::string, std::set<std::string>> sheets_;  // sheet -> its frame names
};

}  // namespace eng
