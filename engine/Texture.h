// Textures (headless: only the image's size and the texture settings are
// kept) and the texture cache keyed by file.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {

// Texture parameter values (the GL numbers).
enum : unsigned {
    kTexNearest = 0x2600,
    kTexLinear = 0x2601,
    kTexRepeat = 0x2901,
    kTexClampToEdge = 0x812F,
};

struct TexParams {
    unsigned minFilter = kTexLinear;
    unsigned magFilter = kTexLinear;
    unsigned wrapS = kTexClampToEdge;
    unsigned wrapT = kTexClampToEdge;
};

class Image;

class Texture2D : public Ref {
public:
    Texture2D(const std::string& key, int pixelsWide, int pixelsHigh, bool premultipliedAlpha);

    const std::string& getKey() const { return key_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    Size getContentSizeInPixels() const {
        return Size(static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_));
    }
    // Pixels divided by the director's content scale factor.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return premultiplied_; }

    void setTexParameters(const TexParams& p) { params_ = p; }
    const TexParams& getTexParameters() const { return params_; }
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    // Whether compressed (PVR) images are taken as premultiplied (stored
    // for the textures loaded afterwards; nothing is drawn).
    static void setPVRImagesHavePremultipliedAlpha(bool on);
    static bool getPVRImagesHavePremultipliedAlpha();

private:
    std::string key_;
    int pixelsWide_, pixelsHigh_;
    bool premultiplied_;
    TexParams params_;
};

// Reads the pixel size of a PNG, JPEG, PVR or PVR.CCZ file (found through
// the search paths) from its header; false when it is not one of them.
// compressed tells a PVR image.
bool readImageFileSize(const std::string& file, int* width, int* height, bool* compressed = nullptr);

class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of an image file found through the search paths (loaded
    // once); null when it cannot be found or read.
    Texture2D* addImage(const std::string& file);
    // The texture of a decoded picture under a key of the caller's (not a
    // file); a second picture under the same key replaces the first, and
    // sprites of the old texture show the new one. Null for an empty picture.
    Texture2D* addImage(const Image& image, const std::string& key);
    Texture2D* textureForKey(const std::string& file) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& file);
    // Drops textures nothing else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t count() const { return textures_.size(); }

private:
    TextureCache() = default;
    std::map<std::string, Texture2D*> textures_;  // by full path, retained
};

}  // namespace eng
