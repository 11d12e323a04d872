/*
 * Puts app icons on sprites, trying the cache file first and the network second. A download
 * carries a heap-allocated pair through the request's user data, and the reply handler caches the
 * picture, shows it and frees the pair. The sprite's own user data names the app it currently
 * waits for, so a late answer for an earlier app is dropped in displayImage.
 */
#include "hall_ui/ImageLoader.h"

#include "core/JniUtils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/gl/Image.h"
#include "engine/http/HttpClient.h"
#include "network/Qem.h"

namespace {

// Decodes the whole data as PNG and throws the result away, so a picture in another format counts
// as no picture.
bool isPicture(const std::string& data) {
    eng::Image picture;
    return picture.decodePNG(data);
}

}  // namespace

ImageLoader* ImageLoader::sharedImageLoader() {
    static ImageLoader* instance = new ImageLoader();
    return instance;
}

std::string ImageLoader::cachePath(const __tagMoreApp& app) {
    if (!isMD5HexText(app.iconFile)) return "";
    std::string folder = JniUtils_getTempDir();
    if (folder.empty()) folder = eng::FileUtils::getInstance()->getWritablePath();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // The trailing slashes are gone by now, so "/tmp//" and "/tmp" give the same path, and a
    // folder of "/" still gives "/" plus the name.
    return folder + "/" + app.iconFile;
}

void ImageLoader::loadImage(__tagMoreApp* app, eng::Sprite* sprite) {
    if (!app || !sprite) return;
    // Must come before both ways of loading, since displayImage shows nothing unless this mark
    // equals the app it is given.
    sprite->setUserData(app);
    const std::string path = cachePath(*app);
    if (!app->noLocalCopy && !path.empty()) {
        bool ok = false;
        const std::string data = eng::FileUtils::getInstance()->getFileData(path, &ok);
        // A damaged cache file is fetched again.
        if (ok && isPicture(data)) {
            displayImage(sprite, app, data.data(), data.size());
            return;
        }
    }
    // Lives on the heap because the reply comes after this call has returned;
    // onLoadImageFromNetwork deletes it.
    auto* pair = new __tagImageStruct();
    pair->app = *app;
    pair->record = app;
    pair->sprite = sprite;
    loadImageFromNetwork(pair);
}

void ImageLoader::loadImageFromNetwork(__tagImageStruct* pair) {
    if (!pair) return;
    eng::HttpClient::getInstance()->sendGet(pair->app.iconUrl, "GET IMAGE", this,
                                            httpresponse_selector(ImageLoader::onLoadImageFromNetwork), pair);
}

void ImageLoader::onLoadImageFromNetwork(eng::HttpClient*, eng::HttpResponse* response) {
    eng::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    auto* pair = request ? static_cast<__tagImageStruct*>(request->getUserData()) : nullptr;
    if (!pair) return;
    // The pair is deleted below, so the request must not keep a pointer to it. A failed response
    // skips straight to that delete and leaves the sprite as it was.
    request->setUserData(nullptr);
    if (response->isSucceed()) {
        const std::vector<char>* body = response->getResponseData();
        const std::string data(body->begin(), body->end());
        const std::string path = cachePath(pair->app);
        // Only a picture is cached: anything else would stand in for the
        // icon from then on.
        if (!isPicture(data)) eng::logDebug("image loader: the icon's answer is no picture");
        else if (!path.empty() && !eng::FileUtils::getInstance()->writeFileAtomically(path, data))
            eng::logDebug("image loader: the icon could not be cached");
        displayImage(pair->sprite.get(), pair->record, data.data(), data.size());
    }
    delete pair;
}

void ImageLoader::displayImage(eng::Sprite* sprite, const __tagMoreApp* app, const char* data, std::size_t length) {
    // The sprite may have been given another app while the icon was on its way.
    if (!sprite || !app || sprite->getUserData() != app || !data) return;
    eng::Image picture;
    if (!picture.decodePNG(std::string(data, length))) return;
    // The texture is named by the cache file, from which the picture is drawn.
    std::string key = cachePath(*app);
    if (key.empty()) key = "icon:" + app->iconUrl;
    auto* texture = new eng::Texture2D(key, picture.width(), picture.height(), true);
    eng::Sprite* icon = eng::Sprite::createWithTexture(texture);
    // Gives up the reference that new created; from here the icon sprite alone keeps the texture.
    texture->release();
    if (!icon) return;
    icon->setAnchorPoint(eng::Point(0, 0));
    icon->setPosition(0, 0);
    icon->setScale(eng::Director::getInstance()->getContentScaleFactor());
    sprite->addChild(icon);
}
