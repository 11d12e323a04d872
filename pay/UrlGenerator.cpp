/*
 * Builds query strings by streaming escaped pairs into one member stream, which both generators
 * empty before they write. One walks a whole map, the other asks split for the names and looks
 * them up in that order. Because the stream is shared, one generator object must not serve two
 * threads at once.
 */
#include "pay/UrlGenerator.h"

#include "engine/http/UrlEscape.h"

void UrlGenerator::reset() {
    // str() replaces the text but leaves the error flags, which clear() resets.
    stream_.str(std::string());
    stream_.clear();
}

std::string UrlGenerator::generatorUrlPara(const std::map<std::string, std::string>& params,
                                           const std::string& prefix) {
    reset();
    if (!prefix.empty()) stream_ << prefix << "?";
    for (const auto& entry : params)
        stream_ << "&" << eng::urlEscape(entry.first) << "=" << eng::urlEscape(entry.second);
    return stream_.str();
}

std::string UrlGenerator::generatorUrlParaByParaList(std::map<std::string, std::string>& params,
                                                     const std::string& names) {
    reset();
    for (const std::string& name : split(names, "&"))
        stream_ << "&" << eng::urlEscape(name) << "=" << eng::urlEscape(params[name]);
    return stream_.str();
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    // An empty separator is found at every position without moving start forward, so the loop
    // below would not end.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        // For "a&&b" the pieces are "a", "" and "b". After a trailing separator start equals the
        // length, which substr accepts, giving an empty last piece.
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}
