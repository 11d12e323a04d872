/*
 * Builds sprite frames, which pair a retained texture with a rectangle, offset and original size
 * in pixels and points, and keeps them by name in a cache filled from property-list sheets.
 * Loading resolves the sheet's key, skips known sheets, finds the texture and lets
 * addFromDictionary turn entries into frames. Three maps share the state: frames_ owns a reference
 * to each frame, aliases_ leads other names to frame names, and sheets_ records what was loaded.
 * Erasing a frame also drops its aliases, and a sheet forgotten after losing frames can be loaded
 * again.
 */
#include "engine/SpriteFrame.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Objects.h"
#include "engine/Texture.h"

namespace eng {

namespace {

float csf() { return Director::getInstance()->getContentScaleFactor(); }

// At a scale factor of 2, a rectangle of 64x32 pixels becomes 32x16 points.
Rect rectToPoints(const Rect& r) {
    const float f = csf();
    return Rect(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f);
}

Rect rectToPixels(const Rect& r) {
    const float f = csf();
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

// Keeps the trailing slash so that a file name can be appended directly: "ui/menu.plist" gives
// "ui/". Without a slash the result is empty.
std::string directoryOf(const std::string& path) {
    const auto pos = path.find_last_of('/');
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

// Numbers are taken from String objects; anything else under the key counts as 0.
float numberOf(Dictionary* d, const char* key) {
    auto* s = dynamic_cast<String*>(d->objectForKey(key));
    return s ? s->floatValue() : 0.0f;
}

bool flagOf(Dictionary* d, const char* key) {
    auto* s = dynamic_cast<String*>(d->objectForKey(key));
    return s && s->boolValue();
}

}  // namespace

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

// Retains the texture without releasing an earlier one, so it must run only once per frame;
// createWithTexture calls it on a fresh object. The point values are computed here and stored, so
// a later change of the content scale factor does not reach existing frames.
void SpriteFrame::init(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Point& offsetInPixels,
                       const Size& originalSizeInPixels) {
    texture_ = texture;
    if (texture_) texture_->retain();
    rectInPixels_ = rectInPixels;
    rect_ = rectToPoints(rectInPixels);
    rotated_ = rotated;
    offsetInPixels_ = offsetInPixels;
    offset_ = offsetInPixels / csf();
    originalSizeInPixels_ = originalSizeInPixels;
    originalSize_ = originalSizeInPixels / csf();
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // The other overload expects pixels, and init divides by the same factor again. An untrimmed
    // frame has its rectangle's size as its original size.
    const Rect px = rectToPixels(rect);
    return createWithTexture(texture, px, false, Point(), px.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Point& offsetInPixels, const Size& originalSizeInPixels) {
    auto* f = new SpriteFrame();
    f->init(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    // The caller gets no reference of its own and has to retain the frame to keep it, as
    // addSpriteFrame does.
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    return tex ? createWithTexture(tex, rect) : nullptr;
}

// ---- cache

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

// The resolved path lets different spellings that lead to the same file share one entry; a name
// that cannot be resolved stands for itself.
std::string SpriteFrameCache::sheetKey(const std::string& plist) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Comes before the release below: if the same frame is added again under its name, releasing
    // first could destroy it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
}

bool SpriteFrameCache::addFromDictionary(Dictionary* dict, Texture2D* texture, const std::string& plistKey) {
    auto* framesDict = dynamic_cast<Dictionary*>(dict->objectForKey("frames"));
    if (!framesDict) return false;
    // Stays 0 when the sheet has no metadata, which selects the layout with separate number keys.
    int format = 0;
    if (auto* meta = dynamic_cast<Dictionary*>(dict->objectForKey("metadata")))
        format = static_cast<int>(numberOf(meta, "format"));
    if (format < 0 || format > 3) {
        log("sprite sheet %s has the unknown format %d", plistKey.c_str(), format);
        return false;
    }
    // This creates the entry that marks the sheet as loaded, so it waits until the frames and the
    // format are accepted; a refused sheet can be tried again.
    std::set<std::string>& names = sheets_[plistKey];
    for (const auto& kv : framesDict->stringEntries()) {
        auto* fd = dynamic_cast<Dictionary*>(kv.second);
        // An entry that is not a dictionary is skipped, and the rest of the sheet still loads.
        if (!fd) continue;
        Rect rect;
        Point offset;
        Size original;
        bool rotated = false;
        if (format == 0) {
            rect = Rect(numberOf(fd, "x"), numberOf(fd, "y"), numberOf(fd, "width"), numberOf(fd, "height"));
            offset = Point(numberOf(fd, "offsetX"), numberOf(fd, "offsetY"));
            original = Size(std::fabs(numberOf(fd, "originalWidth")), std::fabs(numberOf(fd, "originalHeight")));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(fd->valueForKey("frame"));
            // Rotation is honoured from format 2 on; a "rotated" key in format 1 is ignored.
            rotated = format == 2 && flagOf(fd, "rotated");
            offset = pointFromString(fd->valueForKey("offset"));
            original = sizeFromString(fd->valueForKey("sourceSize"));
        } else {
            const Size spriteSize = sizeFromString(fd->valueForKey("spriteSize"));
            const Rect textureRect = rectFromString(fd->valueForKey("textureRect"));
            // Only the origin comes from textureRect; the size is that of the sprite.
            rect = Rect(textureRect.origin, spriteSize);
            rotated = flagOf(fd, "textureRotated");
            offset = pointFromString(fd->valueForKey("spriteOffset"));
            original = sizeFromString(fd->valueForKey("spriteSourceSize"));
            // An alias maps to the frame's name, not to the frame object, so it also finds a frame
            // that later replaces this one under the same name.
            if (auto* aliases = dynamic_cast<Array*>(fd->objectForKey("aliases"))) {
                for (Ref* a : *aliases)
                    if (auto* s = dynamic_cast<String*>(a)) aliases_[s->getString()] = kv.first;
            }
        }
        // Without a usable source size the frame counts as untrimmed: 0x0 with a 60x40 rectangle
        // becomes 60x40. One bad dimension replaces both.
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        addSpriteFrame(SpriteFrame::createWithTexture(texture, rect, rotated, offset, original), kv.first);
        names.insert(kv.first);
    }
    return true;
}

Dictionary* SpriteFrameCache::readSheet(const std::string& plist) {
    Dictionary* dict = Dictionary::createWithContentsOfFile(plist);
    if (!dict) log("sprite sheet %s cannot be read", plist.c_str());
    return dict;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return false;
    const std::string key = sheetKey(plist);
    // A known sheet succeeds at once, and the texture passed in is not used, even if it differs
    // from the first one.
    if (sheets_.count(key)) return true;
    Dictionary* dict = readSheet(plist);
    return dict && addFromDictionary(dict, texture, key);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // Tested here as well, so that a known sheet does not cause its image to be loaded; the
    // overload called below would test only afterwards.
    if (sheets_.count(sheetKey(plist))) return true;
    Texture2D* tex = TextureCache::getInstance()->addImage(textureFile);
    if (!tex) {
        log("texture %s of sprite sheet %s cannot be loaded", textureFile.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, tex);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string key = sheetKey(plist);
    if (sheets_.count(key)) return true;
    Dictionary* dict = readSheet(plist);
    if (!dict) return false;
    std::string texturePath;
    if (auto* meta = dynamic_cast<Dictionary*>(dict->objectForKey("metadata"))) {
        texturePath = meta->valueForKey("textureFileName");
        if (texturePath.empty()) texturePath = meta->valueForKey("realTextureFileName");
    }
    if (!texturePath.empty() && !FileUtils::isAbsolutePath(texturePath)) {
        // Relative to the sheet itself.
        const std::string dir = directoryOf(FileUtils::getInstance()->fullPathForFilename(plist));
        // With the sheet at "/res/ui/menu.plist", "menu.png" becomes "/res/ui/menu.png".
        if (!dir.empty()) texturePath = dir + texturePath;
    }
    // The metadata named no texture, so the name is derived: "ui/menu.plist" gives "ui/menu.png",
    // and a name without ".plist" just gets ".png" appended.
    if (texturePath.empty()) {
        texturePath = plist;
        const auto dot = texturePath.rfind(".plist");
        if (dot != std::string::npos) texturePath.erase(dot);
        texturePath += ".png";
    }
    Texture2D* tex = TextureCache::getInstance()->addImage(texturePath);
    if (!tex) {
        log("texture %s of sprite sheet %s cannot be loaded", texturePath.c_str(), plist.c_str());
        return false;
    }
    return addFromDictionary(dict, tex, key);
}

// A real frame name wins over an equal alias, and an alias is followed one step only. The pointer
// returned carries no new reference, so a caller who keeps it past a removal must retain it.
SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    auto al = aliases_.find(name);
    if (al != aliases_.end()) {
        it = frames_.find(al->second);
        if (it != frames_.end()) return it->second;
    }
    return nullptr;
}

// Drops the frame and the aliases that lead to it, but leaves sheets_ to the callers. name must
// not refer to a string inside frames_ or aliases_, because it is still read after entries are
// erased.
bool SpriteFrameCache::eraseFrame(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return false;
    it->second->release();
    frames_.erase(it);
    for (auto al = aliases_.begin(); al != aliases_.end();) {
        if (al->second == name) al = aliases_.erase(al);
        else ++al;
    }
    return true;
}

// One lost frame is enough to forget a sheet. Its other frames stay in the cache until the sheet
// is loaded again and replaces them.
void SpriteFrameCache::forgetSheetsOf(const std::set<std::string>& names) {
    if (names.empty()) return;
    for (auto it = sheets_.begin(); it != sheets_.end();) {
        bool touched = false;
        for (const std::string& n : names)
            if (it->second.count(n)) touched = true;
        if (touched) it = sheets_.erase(it);
        else ++it;
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    std::string real = name;
    if (!frames_.count(real)) {
        auto al = aliases_.find(name);
        if (al == aliases_.end()) return;
        // Copied out of the alias entry, which eraseFrame deletes while the name is still in use.
        real = al->second;
    }
    if (eraseFrame(real)) forgetSheetsOf({real});
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = sheets_.find(sheetKey(plist));
    if (it == sheets_.end()) return;
    // A copy, because erasing the entry destroys the set. Names already removed one by one do no
    // harm: eraseFrame returns false for them.
    const std::set<std::string> names = it->second;
    sheets_.erase(it);
    for (const std::string& name : names) eraseFrame(name);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    std::set<std::string> names;
    // Names are collected first because eraseFrame changes frames_, which would invalidate the
    // iterator of this loop.
    for (auto& kv : frames_)
        if (kv.second->getTexture() == texture) names.insert(kv.first);
    for (auto& n : names) eraseFrame(n);
    forgetSheetsOf(names);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::set<std::string> names;
    // A count of 1 is the cache's own reference. Sprites copy a frame's values and retain its
    // texture, not the frame, so a frame on display can be dropped here without changing the
    // sprite.
    for (auto& kv : frames_)
        if (kv.second->getReferenceCount() == 1) names.insert(kv.first);
    for (auto& n : names) eraseFrame(n);
    forgetSheetsOf(names);
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, SpriteFrame*> old;
    // frames_ is emptied before the releases, so nothing that runs during them finds a frame
    // already let go.
    old.swap(frames_);
    for (auto& kv : old) kv.second->release();
    aliases_.clear();
    sheets_.clear();
}

}  // namespace eng
