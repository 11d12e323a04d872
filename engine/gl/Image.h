// An RGBA picture of 8 bits per channel (straight alpha), rows top to
// bottom, with PNG reading and writing over libpng and JPEG reading over
// libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Pixel& o) const { return !(*this == o); }
};

class Image {
public:
    Image() = default;
    // A picture of that size filled with fill. Sizes above 16384 per side
    // give an empty picture.
    Image(int width, int height, Pixel fill = Pixel());

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // x from the left, y from the top; out-of-range reads give a transparent
    // pixel and writes are ignored.
    Pixel at(int x, int y) const;
    void set(int x, int y, Pixel p);
    const std::vector<Pixel>& pixels() const { return pixels_; }
    std::vector<Pixel>& pixels() { return pixels_; }

    // Decodes a PNG held in memory; false (and the picture unchanged) for
    // anything that is not a well-formed PNG or is too large.
    bool decodePNG(const std::string& data);
    // Decodes a JPEG held in memory (opaque pixels); false (and the picture
    // unchanged) for anything that is not a well-formed JPEG or is too large.
    bool decodeJPEG(const std::string& data);
    // Decodes a PNG or a JPEG held in memory, told apart by their first
    // bytes; false for anything else.
    bool decode(const std::string& data);
    // Reads a PNG file (a path as given, not looked up).
    bool loadPNG(const std::string& path);
    // Decodes an uncompressed 32-bit RGBA PVR (version 2 or 3) wrapped in
    // a zlib CCZ container; false for anything else.
    bool decodePVRCCZ(const std::string& data);
    // Reads a PNG or an RGBA PVR.CCZ file, told apart by their first bytes.
    bool loadFile(const std::string& path);
    // Encodes as an 8-bit RGBA PNG; "" for an empty picture.
    std::string encodePNG() const;
    // Writes the PNG atomically (temporary file, then rename).
    bool savePNG(const std::string& path) const;
    // Encodes as a CCZ-wrapped version-2 PVR of RGBA 8888; "" when empty.
    std::string encodePVRCCZ() const;

    static constexpr int kMaxSide = 16384;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace eng
