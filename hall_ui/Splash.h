// A downloadable start-up picture. Its description (splash.json in the
// writable folder) names the picture's address, its validity window and the
// MD5 of its bytes; the picture is kept in the host's common file folder
// under "splash/", named by that MD5. Nothing in the program shows it yet.
#pragma once

#include <string>

#include "engine/Ref.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

struct MySplash {
    bool valid = false;  // holds a parsed description
    int id = 0;
    int delay = 0;
    std::string name;
    int startTime = 0;  // first second of validity (UNIX time)
    int endTime = 0;    // last second of validity
    std::string link;   // the picture's address
    std::string sign;   // lower-case hex MD5 of the picture, also its file name
};

class Splash : public eng::Ref {
public:
    static constexpr const char* kDescriptionFile = "splash.json";
    static constexpr const char* kPictureFolder = "splash/";
    static constexpr int kDefaultDelay = 2;

    static Splash* s_Instance;
    // The one instance, made on first use.
    static Splash* getInstance();
    // Frees the instance (it lives on until a reply it waits for has come).
    static void purge();

    // Asks for the description and takes the stored one, when there is one.
    void init();
    void requestSplash();
    void onSplashCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void requestSplashImage(const std::string& link);
    void onSplashImageCompleted(eng::HttpClient* client, eng::HttpResponse* response);

    // Reads a description into the record (delay starts at 2). False, with
    // the record left as it was, for anything but a JSON object whose sign
    // is 32 hexadecimal digits: the sign names a file, so no answer can
    // reach outside the picture folder.
    static bool parseSplash(MySplash& record, const std::string& text);
    // The record is valid and the stored picture's MD5 equals its sign.
    bool checkSplashImage() const;
    // checkSplashImage, and now lies in the validity window.
    bool isAvaiable() const;
    // The picture's full path when checkSplashImage, else "".
    std::string getSplashImageAbsolutePath() const;

    const MySplash& getRecord() const { return m_splash; }

private:
    Splash() = default;
    // Where the picture of that sign is kept; "" without a host folder.
    static std::string picturePath(const std::string& sign);

    MySplash m_splash;
    std::string m_imageSign;  // the sign of the picture being downloaded
};
