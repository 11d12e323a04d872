/*
 * Reads the pixel size of image files from their headers and caches textures by resolved path,
 * with no pixels stored in them. addImage resolves the path, returns a cached texture if there is
 * one, and otherwise lets readImageFileSize choose a parser by the leading bytes. The cache owns
 * one reference to each texture and returns plain pointers, so whoever keeps a texture must retain
 * it, as sprites and frames do. Pictures already decoded enter under a caller's key and are passed
 * on to NodeRenderer.
 */
#include "engine/Texture.h"

#include <png.h>
#include <zlib.h>
#include <cstdio>
#include <cstring>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/gl/Image.h"
#include "engine/gl/NodeRenderer.h"

namespace eng {

namespace {

bool g_pvrPremultiplied = false;

// Assembled byte by byte, so neither alignment nor the machine's byte order matters. Bytes 00 00
// 01 02 give 258 here and 0x02010000 in le32. The casts come before the shifts because a high byte
// shifted by 24 would not fit an int.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool pngSize(const std::string& data, int* w, int* h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads the header only, which is enough to fill in width and height; png_image_free then
    // drops the reader's state without decoding pixels.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
    *w = static_cast<int>(image.width);
    *h = static_cast<int>(image.height);
    png_image_free(&image);
    return true;
}

// Walks the JPEG markers to the first start-of-frame.
bool jpegSize(const std::string& d, int* w, int* h) {
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    // Starts after the two-byte start marker, which the caller has already matched.
    std::size_t i = 2, n = d.size();
    // Four bytes cover a marker and its length field, so both can be read without a further test.
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        const unsigned char marker = p[i + 1];
        // Extra 0xFF bytes may pad a marker, so step by one until its code byte follows.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field to skip.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        const std::size_t len = (std::size_t(p[i + 2]) << 8) | p[i + 3];
        // The length counts its own two bytes, hence the minimum of 2. A segment at offset 2 with
        // length 16 puts the next marker at 2 + 2 + 16 = 20.
        if (len < 2 || i + 2 + len > n) return false;
        // C4, C8 and CC lie within the start-of-frame range but mark other segments, such as
        // Huffman tables.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            // The last byte read below is at i + 8, and a length of 7 ends the segment exactly
            // there. Height is stored before width.
            if (len < 7) return false;
            *h = (p[i + 5] << 8) | p[i + 6];
            *w = (p[i + 7] << 8) | p[i + 8];
            return *w > 0 && *h > 0;
        }
        i += 2 + len;
    }
    return false;
}

// PVR version 2 (tag "PVR!" at 44) or version 3 (magic at 0).
bool pvrSize(const unsigned char* p, std::size_t n, int* w, int* h) {
    // The length is tested before the tag so that a short buffer is not read past its end. Version
    // 3 needs 32 bytes because its width field occupies bytes 28 to 31.
    if (n >= 52 && std::memcmp(p + 44, "PVR!", 4) == 0) {
        *h = static_cast<int>(le32(p + 4));
        *w = static_cast<int>(le32(p + 8));
        return *w > 0 && *h > 0;
    }
    if (n >= 32 && le32(p) == 0x03525650) {
        *h = static_cast<int>(le32(p + 24));
        *w = static_cast<int>(le32(p + 28));
        return *w > 0 && *h > 0;
    }
    return false;
}

// "CCZ!" header (16 bytes, big-endian fields) then a zlib stream of the PVR.
bool cczSize(const std::string& d, int* w, int* h) {
    if (d.size() < 16 || std::memcmp(d.data(), "CCZ!", 4) != 0) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    const unsigned compression = (unsigned(p[4]) << 8) | p[5];
    const uint32_t total = be32(p + 12);
    // The unpacked size serves only this check: anything below 52 bytes cannot hold a version 2
    // header.
    if (compression != 0 || total < 52) return false;  // only zlib is defined
    // Room for either PVR header, so only the start of the stream is unpacked, however large the
    // picture is.
    unsigned char head[64];
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(p + 16);
    zs.avail_in = static_cast<uInt>(d.size() - 16);
    zs.next_out = head;
    zs.avail_out = sizeof head;
    const int rc = inflate(&zs, Z_SYNC_FLUSH);
    const std::size_t got = sizeof head - zs.avail_out;
    inflateEnd(&zs);
    // Z_OK is the usual result, as the buffer fills before the stream ends; Z_STREAM_END means the
    // data fitted. Fewer than 64 bytes may have arrived, so pvrSize gets the real count.
    if (rc != Z_OK && rc != Z_STREAM_END) return false;
    return pvrSize(head, got, w, h);
}

}  // namespace

Texture2D::Texture2D(const std::string& key, int pixelsWide, int pixelsHigh, bool premultipliedAlpha)
    : key_(key), pixelsWide_(pixelsWide), pixelsHigh_(pixelsHigh), premultiplied_(premultipliedAlpha) {}

// Computed on each call, so it follows a change of the scale factor: 512x256 pixels are 256x128
// points at factor 2.
Size Texture2D::getContentSize() const {
    return getContentSizeInPixels() / Director::getInstance()->getContentScaleFactor();
}

void Texture2D::setAntiAliasTexParameters() {
    params_.minFilter = kTexLinear;
    params_.magFilter = kTexLinear;
}

void Texture2D::setAliasTexParameters() {
    params_.minFilter = kTexNearest;
    params_.magFilter = kTexNearest;
}

void Texture2D::setPVRImagesHavePremultipliedAlpha(bool on) { g_pvrPremultiplied = on; }
bool Texture2D::getPVRImagesHavePremultipliedAlpha() { return g_pvrPremultiplied; }

bool readImageFileSize(const std::string& fullPath, int* width, int* height, bool* compressed) {
    bool ok = false;
    const std::string d = FileUtils::getInstance()->getFileData(fullPath, &ok);
    // Eight bytes are enough for the signature comparisons below.
    if (!ok || d.size() < 8) return false;
    int w = 0, h = 0;
    bool pvr = false;
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Data that matches none of the leading signatures goes to pvrSize, since a version 2 tag sits
    // at byte 44 and not at the start.
    if (std::memcmp(p, kPng, 8) == 0) ok = pngSize(d, &w, &h);
    else if (p[0] == 0xFF && p[1] == 0xD8) ok = jpegSize(d, &w, &h);
    else if (std::memcmp(p, "CCZ!", 4) == 0) ok = pvr = cczSize(d, &w, &h);
    else ok = pvr = pvrSize(p, d.size(), &w, &h);
    // The outputs are written only after this point, so a failure leaves the caller's values
    // alone.
    if (!ok) return false;
    *width = w;
    *height = h;
    if (compressed) *compressed = pvr;
    return true;
}

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache();
    return instance;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        log("texture %s not found", file.c_str());
        return nullptr;
    }
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    int w = 0, h = 0;
    bool compressed = false;
    if (!readImageFileSize(full, &w, &h, &compressed)) {
        log("texture %s is not a readable image", file.c_str());
        return nullptr;
    }
    // PNG and JPEG textures count as premultiplied. For PVR the global setting is copied now, so
    // changing it later does not affect cached textures.
    auto* tex = new Texture2D(full, w, h, compressed ? g_pvrPremultiplied : true);
    textures_[full] = tex;  // the cache's reference
    return tex;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    // Tested before anything is removed, so an empty picture or key leaves the cache as it was.
    if (image.empty() || key.empty()) return nullptr;
    removeTextureForKey(key);
    NodeRenderer::setImageForKey(key, image);
    auto* tex = new Texture2D(key, image.width(), image.height(), true);
    textures_[key] = tex;  // the cache's reference
    return tex;
}

Texture2D* TextureCache::textureForKey(const std::string& file) const {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    // The key of a decoded picture need not name a file, so a name that cannot be resolved is
    // looked up as it stands.
    auto it = textures_.find(full.empty() ? file : full);
    return it == textures_.end() ? nullptr : it->second;
}

// Searches by pointer, because the map is ordered by key. A texture the cache does not hold is not
// released. The entry goes first, so the map never holds a pointer to a destroyed texture.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
    if (Texture2D* t = textureForKey(file)) removeTexture(t);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Only the cache's reference is left. Cached sprite frames retain their textures, so
        // calling SpriteFrameCache::removeUnusedSpriteFrames first can free more of them here.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> old;
    // The map is emptied before the releases; textures that sprites or frames still retain live on
    // outside the cache.
    old.swap(textures_);
    for (auto& kv : old) kv.second->release();
}

}  // namespace eng
