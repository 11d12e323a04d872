#include "engine/gl/Image.h"

#include <png.h>

#include <cstring>

#include "engine/FileUtils.h"

namespace eng {

Image::Image(int width, int height, Pixel fill) {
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
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    width_ = static_cast<int>(img.width);
    height_ = static_cast<int>(img.height);
    pixels_ = std::move(out);
    return true;
}

bool Image::loadPNG(const std::string& path) {
    bool ok = false;
    std::string data = FileUtils::getInstance()->getFileData(path, &ok);
    return ok && decodePNG(data);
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
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels_.data(), 0, nullptr)) return std::string();
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, &out[0], &size, 0, pixels_.data(), 0, nullptr)) return std::string();
    out.resize(size);
    return out;
}

bool Image::savePNG(const std::string& path) const {
    const std::string data = encodePNG();
    if (data.empty()) return false;
    return FileUtils::getInstance()->writeFileAtomically(path, data);
}

}  // namespace eng
