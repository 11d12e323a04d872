/*
 * Holds an RGBA pixel buffer and moves it in and out of PNG and zlib-packed PVR data, and reads
 * JPEG. decode picks PNG or JPEG by the leading bytes, while loadFile tells CCZ from PNG. The
 * decoders check the picture's size against kMaxSide before making the pixel buffer, fill a local
 * vector and store it in the image as the last step, so a failed decode leaves the earlier picture
 * in place. The encoders return an empty string for an empty image or a library error.
 */
#include "engine/gl/Image.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

// After <cstdio>: the JPEG library's header needs FILE and size_t.
#include <jpeglib.h>

#include "engine/FileUtils.h"

namespace eng {

Image::Image(int width, int height, Pixel fill) {
    // A side that is zero, negative or above kMaxSide leaves the members at their defaults and
    // allocates nothing.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

Pixel Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Pixel();
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void Image::set(int x, int y, Pixel p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = p;
}

bool Image::decodePNG(const std::string& data) {
    if (data.size() < 8) return false;
    png_image img;
    // The simplified libpng API needs a zeroed struct with its version set before the first call.
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size())) return false;
    if (img.width == 0 || img.height == 0 || img.width > static_cast<png_uint_32>(kMaxSide) ||
        img.height > static_cast<png_uint_32>(kMaxSide)) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<Pixel> out(static_cast<std::size_t>(img.width) * img.height);
    static_assert(sizeof(Pixel) == 4, "pixels are packed RGBA");
    // Row stride 0 means tightly packed rows, which matches out.
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    width_ = static_cast<int>(img.width);
    height_ = static_cast<int>(img.height);
    pixels_ = std::move(out);
    return true;
}

namespace {

// The JPEG library reports a fatal error by calling error_exit, which must
// not return: it jumps back to the decoding call instead.
struct JpegErrors {
    // Must stay the first member: jpegFailed casts info->err, which points here, back to
    // JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void jpegMessage(j_common_ptr) {}

// Decodes a JPEG into RGBA rows; false for anything that is not a
// well-formed JPEG, is too large, or has colours it cannot turn into RGB.
// Only objects without destructors live in this frame, which the error jump
// leaves; out belongs to the caller.
bool decodeJpegInto(const std::string& data, std::vector<Pixel>* out, int* width, int* height) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.output_message = jpegMessage;
    // Set before the first library call that can fail. A fatal error in the calls below lands here
    // with a nonzero value, and the decoder is released.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > static_cast<JDIMENSION>(Image::kMaxSide) ||
        info.image_height > static_cast<JDIMENSION>(Image::kMaxSide)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after jpeg_read_header, which fills in defaults, and before jpeg_start_decompress, which
    // fixes the output. This libjpeg-turbo format writes four bytes a pixel with alpha 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out->assign(static_cast<std::size_t>(info.output_width) * info.output_height, Pixel());
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out->data() +
                                                  static_cast<std::size_t>(info.output_scanline) * info.output_width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool Image::decodeJPEG(const std::string& data) {
    if (data.size() < 3) return false;
    std::vector<Pixel> out;
    int width = 0, height = 0;
    static_assert(sizeof(Pixel) == 4, "pixels are packed RGBA");
    if (!decodeJpegInto(data, &out, &width, &height)) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(out);
    return true;
}

bool Image::decode(const std::string& data) {
    static const char kPng[] = "\x89PNG";
    static const char kJpeg[] = "\xFF\xD8\xFF";
    // Data shorter than the signature compares unequal, so no length check is needed.
    if (data.compare(0, 4, kPng, 4) == 0) return decodePNG(data);
    if (data.compare(0, 3, kJpeg, 3) == 0) return decodeJPEG(data);
    return false;
}

bool Image::loadPNG(const std::string& path) {
    bool ok = false;
    std::string data = FileUtils::getInstance()->getFileData(path, &ok);
    return ok && decodePNG(data);
}

namespace {

uint32_t readLE32(const unsigned char* p) {
    // Widened before the shift, since p[3] << 24 as an int would overflow from 0x80 up. Bytes 50
    // 56 52 03 give 0x03525650 on any host.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void putLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putBE32(std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

constexpr uint32_t kPvr2Rgba8888 = 0x12;
constexpr uint32_t kPvr2HasAlpha = 0x8000;
constexpr std::size_t kPvr2Header = 52;
constexpr std::size_t kPvr3Header = 52;
constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ull;  // "rgba" with 8 bits each

}  // namespace

// Reads a 16-byte CCZ header with big-endian fields (compression at 4, unpacked size at 12), then
// a zlib stream holding a little-endian PVR file. Only 8-bit RGBA pixels are accepted, under a
// version 2 or version 3 header.
bool Image::decodePVRCCZ(const std::string& data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    if (data.size() < 16 || std::memcmp(p, "CCZ!", 4) != 0) return false;
    const unsigned compression = (unsigned(p[4]) << 8) | p[5];
    const uint32_t total = (uint32_t(p[12]) << 24) | (uint32_t(p[13]) << 16) | (uint32_t(p[14]) << 8) | p[15];
    // Bounds the allocation below, as total comes from the data: the largest picture plus 4096
    // bytes for header and metadata. The lower bound on total keeps the header reads, up to byte
    // 51, inside pvr.
    const uint64_t largest = uint64_t(kMaxSide) * kMaxSide * 4 + 4096;
    if (compression != 0 || total < kPvr2Header || total > largest) return false;
    std::string pvr(total, '\0');
    uLongf got = total;
    // got goes in as the capacity and comes out as the bytes written; a stream shorter than
    // announced is refused.
    if (uncompress(reinterpret_cast<Bytef*>(&pvr[0]), &got, p + 16, static_cast<uLong>(data.size() - 16)) != Z_OK ||
        got != total)
        return false;
    const auto* h = reinterpret_cast<const unsigned char*>(pvr.data());
    uint32_t width = 0, height = 0;
    std::size_t offset = 0;
    if (std::memcmp(h + 44, "PVR!", 4) == 0) {
        // The low byte of the flags is the pixel format; the bits above it, such as kPvr2HasAlpha,
        // are ignored: 0x8012 & 0xFF is 0x12.
        if (readLE32(h) != kPvr2Header || (readLE32(h + 16) & 0xFF) != kPvr2Rgba8888) return false;
        height = readLE32(h + 4);
        width = readLE32(h + 8);
        offset = kPvr2Header;
    } else if (readLE32(h) == 0x03525650) {
        const uint64_t format = uint64_t(readLE32(h + 8)) | (uint64_t(readLE32(h + 12)) << 32);
        if (format != kPvr3Rgba8888) return false;
        height = readLE32(h + 24);
        width = readLE32(h + 28);
        // Version 3 has metadata of variable length between header and pixels: 12 bytes of it put
        // the pixels at 64.
        offset = kPvr3Header + readLE32(h + 48);
    } else {
        return false;
    }
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(kMaxSide) ||
        height > static_cast<uint32_t>(kMaxSide))
        return false;
    const std::size_t bytes = std::size_t(width) * height * 4;
    // The first test keeps the subtraction from wrapping. Bytes past the first picture, such as
    // smaller mipmaps, are allowed and ignored.
    if (offset > pvr.size() || pvr.size() - offset < bytes) return false;
    std::vector<Pixel> out(std::size_t(width) * height);
    std::memcpy(out.data(), pvr.data() + offset, bytes);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    pixels_ = std::move(out);
    return true;
}

bool Image::loadFile(const std::string& path) {
    bool ok = false;
    std::string data = FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok) return false;
    if (data.size() >= 4 && std::memcmp(data.data(), "CCZ!", 4) == 0) return decodePVRCCZ(data);
    return decodePNG(data);
}

// Writes the version 2 layout that decodePVRCCZ reads. The 13 four-byte fields make up the 52-byte
// header and put "PVR!" at byte 44, so their order and number must not change. A 2 x 2 image gives
// 16 pixel bytes and an unpacked size of 68.
std::string Image::encodePVRCCZ() const {
    if (empty()) return std::string();
    std::string pvr;
    const uint32_t bytes = static_cast<uint32_t>(pixels_.size() * 4);
    putLE32(pvr, kPvr2Header);
    putLE32(pvr, static_cast<uint32_t>(height_));
    putLE32(pvr, static_cast<uint32_t>(width_));
    putLE32(pvr, 0);  // mipmaps
    putLE32(pvr, kPvr2Rgba8888 | kPvr2HasAlpha);
    putLE32(pvr, bytes);
    putLE32(pvr, 32);  // bits per pixel
    putLE32(pvr, 0x000000FF);
    putLE32(pvr, 0x0000FF00);
    putLE32(pvr, 0x00FF0000);
    putLE32(pvr, 0xFF000000);
    pvr += "PVR!";
    putLE32(pvr, 1);  // surfaces
    pvr.append(reinterpret_cast<const char*>(pixels_.data()), bytes);
    uLongf packedSize = compressBound(static_cast<uLong>(pvr.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(pvr.data()),
                  static_cast<uLong>(pvr.size()), Z_BEST_SPEED) != Z_OK)
        return std::string();
    // compressBound gave the worst case; compress2 has set packedSize to the real length.
    packed.resize(packedSize);
    std::string out = "CCZ!";
    out.push_back(0);  // zlib
    out.push_back(0);
    out.push_back(0);  // version 2
    out.push_back(2);
    putBE32(out, 0);
    putBE32(out, static_cast<uint32_t>(pvr.size()));
    return out + packed;
}

std::string Image::encodePNG() const {
    if (empty()) return std::string();
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width_);
    img.height = static_cast<png_uint_32>(height_);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng just reports the size needed; the second call writes into a buffer
    // of that size.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels_.data(), 0, nullptr)) return std::string();
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, &out[0], &size, 0, pixels_.data(), 0, nullptr)) return std::string();
    out.resize(size);
    return out;
}

bool Image::savePNG(const std::string& path) const {
    const std::string data = encodePNG();
    // Covers both an empty image and a failed encode, so no empty file is written.
    if (data.empty()) return false;
    return FileUtils::getInstance()->writeFileAtomically(path, data);
}

}  // namespace eng
