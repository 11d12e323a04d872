/*
 * Makes the picture files and the result handler that the share popups rely on. Both picture
 * functions find the host's folder first, draw a node into a render texture and save it, returning
 * the path on success and an empty string on failure. Callers test for that empty string and log a
 * failed share instead of calling share. Nothing is kept in memory between calls; the logo copy on
 * disk is what gets reused.
 */
#include "game/panels/ShareSupport.h"

#include <cmath>

#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/gl/Image.h"
#include "engine/gl/RenderTexture.h"

namespace share_support {

std::string sharedFolder() {
    // A null path has to be caught here, since a std::string cannot be built from a null pointer.
    const char* common = JniUtils_getCommonFilePath();
    std::string folder = common ? common : "";
    // "/data/common" becomes "/data/common/". An empty folder stays empty: with a slash added it
    // would pass the callers' empty() test and point at the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

namespace {

// Draws the node into a picture of the size and writes it to path.
bool drawTo(eng::Node* node, int width, int height, const std::string& path) {
    eng::RenderTexture* picture = eng::RenderTexture::create(width, height);
    if (!picture) return false;
    // Held through drawing and saving, and released on the single way out below.
    picture->retain();
    picture->beginWithClear(0, 0, 0, 0);
    picture->visitNode(node);
    picture->end();
    const bool saved = picture->saveToFile(path);
    picture->release();
    return saved;
}

}  // namespace

std::string saveScreenshot(eng::Node* node, int width, int height) {
    const std::string folder = sharedFolder();
    if (folder.empty()) {
        eng::log("share: the host has no shared folder, no screenshot is saved");
        return "";
    }
    const std::string path = folder + kScreenshotName;
    // The null test comes first, so drawTo can use the node without checking it.
    if (!node || !drawTo(node, width, height, path)) {
        eng::log("share: the screenshot %s could not be written", path.c_str());
        return "";
    }
    return path;
}

std::string logoCopyName(const char* picture) {
    std::string stem = picture ? picture : "";
    // The folder is cut off before the extension, so a dot in a folder name does no harm:
    // "pack.v2/logo" becomes "logo". "art/sharelogo_zelt.png" becomes "sharelogo_zelt", and its
    // copy is named nickname + "_sharelogo_zelt" + suffix.
    const std::size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos) stem.erase(0, slash + 1);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.erase(dot);
    // The common logo keeps the name every sharer knows; any other picture
    // has a copy of its own beside it.
    const std::string nickname = text("HLS_GAME_NICKNAME");
    if (stem == kCommonLogoStem) return nickname + kLogoCopySuffix;
    return nickname + "_" + stem + kLogoCopySuffix;
}

std::string ensureLogoCopy(const char* picture) {
    const std::string folder = sharedFolder();
    if (folder.empty()) {
        eng::log("share: the host has no shared folder, no logo copy is made");
        return "";
    }
    const std::string path = folder + logoCopyName(picture);
    eng::Sprite* logo = eng::Sprite::create(picture ? picture : "");
    // The name is tried as a picture file first and then as a frame of a sheet already loaded.
    if (!logo) logo = eng::Sprite::createWithSpriteFrameName(picture ? picture : "");
    if (!logo) {
        eng::log("share: the logo picture %s is missing", picture ? picture : "");
        return "";
    }
    // Puts the logo's lower left corner on the picture's origin. With a centred anchor only its
    // upper right quarter would be drawn.
    logo->setAnchorPoint(eng::Point(0, 0));
    logo->setPosition(0, 0);
    const eng::Size size = logo->getContentSize();
    // Rounded to the nearest whole size, so 127.6 gives 128 where a plain cast would cut it to
    // 127.
    eng::RenderTexture* drawn = eng::RenderTexture::create(static_cast<int>(std::lround(size.width)),
                                                           static_cast<int>(std::lround(size.height)));
    if (!drawn) {
        eng::log("share: the logo copy %s could not be drawn", path.c_str());
        return "";
    }
    drawn->beginWithClear(0, 0, 0, 0);
    drawn->visitNode(logo);
    drawn->end();
    // A copy left by another picture or an older package is replaced; one
    // that shows this picture already is shared as it is.
    eng::Image existing;
    const eng::Image& wanted = drawn->getImage();
    // The tests run from cheap to costly: a missing or unreadable file ends the check at once, and
    // the pixels are compared only when the sizes agree.
    if (eng::FileUtils::getInstance()->isFileExist(path) && existing.loadPNG(path) &&
        existing.width() == wanted.width() && existing.height() == wanted.height() &&
        existing.pixels() == wanted.pixels())
        return path;
    if (!wanted.savePNG(path)) {
        eng::log("share: the logo copy %s could not be written", path.c_str());
        return "";
    }
    return path;
}

// The names are copied into the handler because the result can arrive after the caller and its
// layer are gone. A null name becomes an empty string, which std::string needs.
eng::ShareResultHandler resultLogger(const char* successEvent, const char* failureEvent) {
    const std::string success = successEvent ? successEvent : "";
    const std::string failure = failureEvent ? failureEvent : "";
    return [success, failure](int state, int, const eng::ShareDict&, const eng::ShareDict&) {
        if (state == eng::kShareSuccess) {
            eng::log("分享成功");
            HallInterface::logEvent(success.c_str(), nullptr);
        } else if (state == eng::kShareFail) {
            eng::log("分享失败");
            HallInterface::logEvent(failure.c_str(), nullptr);
        }
    };
}

void share(int platform, const eng::ShareDict& content, const char* successEvent, const char* failureEvent) {
    eng::ShareKit::getInstance()->shareContent(platform, content, resultLogger(successEvent, failureEvent));
}

std::string text(const char* id) { return StringUtils::getStringById(id); }

}  // namespace share_support
