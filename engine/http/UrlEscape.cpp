/*
 * Escapes and unescapes text through a libcurl easy handle that lives for one call, after the
 * global set-up has been requested. Empty or oversized input, or a failure in libcurl, gives an
 * empty string.
 */
#include "engine/http/UrlEscape.h"

#include <curl/curl.h>

#include <climits>

#include "engine/http/CurlGlobal.h"

namespace eng {

namespace {

struct Handle {
    CURL* curl;
    Handle() : curl(curl_easy_init()) {}
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

}  // namespace

std::string urlEscape(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) return std::string();
    ensureCurlGlobalInit();
    Handle h;
    char* out = curl_easy_escape(h.curl, text.data(), static_cast<int>(text.size()));
    if (!out) return std::string();
    std::string s(out);
    curl_free(out);
    return s;
}

std::string urlUnescape(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) return std::string();
    ensureCurlGlobalInit();
    Handle h;
    int len = 0;
    char* out = curl_easy_unescape(h.curl, text.data(), static_cast<int>(text.size()), &len);
    if (!out) return std::string();
    // Built from the reported length because decoded data may hold zero bytes: "a%00b" gives three
    // bytes, not one.
    std::string s(out, static_cast<std::size_t>(len));
    curl_free(out);
    return s;
}

}  // namespace eng
