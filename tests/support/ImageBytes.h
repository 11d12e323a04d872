// Pictures as bytes for tests: a JPEG encoding over libjpeg and standard
// Base64, as servers send pictures in JSON.
#pragma once

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/gl/Image.h"

namespace testsupport {

// The picture as a baseline JPEG of that quality (alpha dropped).
inline std::string encodeJpeg(const eng::Image& image, int quality = 90) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it. Its standard handler ends the process on a fatal error, so the calls below have
    // no result to check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates and grows the memory itself; the caller
    // releases it with free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    // Reads in_color_space to choose its defaults, so the input format has to be set before it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width()) * 4);
    // jpeg_write_scanlines moves next_scanline on, which ends the loop.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < image.width(); ++x) {
            const eng::Pixel p = image.at(x, static_cast<int>(info.next_scanline));
            unsigned char* at = &row[static_cast<std::size_t>(x) * 4];
            at[0] = p.r, at[1] = p.g, at[2] = p.b, at[3] = p.a;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // The buffer pointer and size are final only after this call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

// Four characters for each group of three bytes begun, plus the NUL that EVP_EncodeBlock writes: 4
// bytes need 4 * 2 + 1 = 9. It returns 8, and the resize drops the NUL.
inline std::string base64(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace testsupport
