// Render tests write what a screen looks like to the build tree's gallery/
// folder, one PNG per screen and state ("lobby_logged_on.png"), so the
// screens can be looked at after a test run.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/gl/RenderTexture.h"

#ifndef HUZI_BINARY_DIR
#define HUZI_BINARY_DIR "."
#endif

namespace testsupport {

inline std::string galleryPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(HUZI_BINARY_DIR) / "gallery";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return (dir / (name + ".png")).string();
}

// Draws the running scene (or the given node, placed by its own position)
// on a black picture of the window's size and saves it as gallery/NAME.png.
// False when there is nothing to draw or the file cannot be written.
inline bool saveGalleryShot(const std::string& name, eng::Node* node = nullptr) {
    eng::Director* director = eng::Director::getInstance();
    if (!node) node = director->getRunningScene();
    if (!node) return false;
    const eng::Size size = director->getWinSize();
    eng::RenderTexture* picture = eng::RenderTexture::create(static_cast<int>(std::lround(size.width)),
                                                             static_cast<int>(std::lround(size.height)));
    if (!picture) return false;
    picture->retain();
    picture->beginWithClear(0, 0, 0, 1);
    picture->visitNode(node);
    picture->end();
    const bool saved = picture->saveToFile(galleryPath(name));
    picture->release();
    return saved;
}

}  // namespace testsupport
