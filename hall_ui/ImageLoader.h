// Fills sprites with app icons: from the local cache when it holds the icon,
// else from the icon's address, storing what arrives in the cache. Nothing
// in the program asks for icons yet.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/RefPtr.h"

namespace eng {
class HttpClient;
class HttpResponse;
class Sprite;
}  // namespace eng

// One app of a recommended-apps list.
struct __tagMoreApp {
    int id = 0;
    std::string name;
    std::string packageName;
    std::string downloadUrl;
    std::string iconFile;  // the icon's local file name
    std::string iconUrl;   // the icon's address
    bool noLocalCopy = false;
};

// An icon download: the app (a copy, and the caller's record, which is
// compared but never read) and the sprite that waits for it (retained until
// the reply, so a sprite freed meanwhile is never touched).
struct __tagImageStruct {
    __tagMoreApp app;
    const __tagMoreApp* record = nullptr;
    eng::RefPtr<eng::Sprite> sprite;
};

class ImageLoader : public eng::Ref {
public:
    static ImageLoader* sharedImageLoader();

    // Marks the sprite as waiting for this app (its user data) and shows the
    // icon from the cache, or downloads it.
    void loadImage(__tagMoreApp* app, eng::Sprite* sprite);
    // Takes the pair.
    void loadImageFromNetwork(__tagImageStruct* pair);
    void onLoadImageFromNetwork(eng::HttpClient* client, eng::HttpResponse* response);
    // Shows the picture on the sprite when the sprite still waits for this
    // app; data that is no picture shows nothing.
    void displayImage(eng::Sprite* sprite, const __tagMoreApp* app, const char* data, std::size_t length);

    // The cache file of an icon: the host's temporary folder (the writable
    // folder when the host has none) and the local name. "" unless the name
    // is 32 hexadecimal digits, so no list can name a file outside the folder.
    static std::string cachePath(const __tagMoreApp& app);

private:
    ImageLoader() = default;
};
