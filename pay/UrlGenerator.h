// Query and form-body builder: keys and values escaped as URL parts, each
// pair led by an ampersand.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

class UrlGenerator {
public:
    // prefix + "?" (when the prefix is not empty), then "&key=value" for every
    // entry in key order.
    std::string generatorUrlPara(const std::map<std::string, std::string>& params, const std::string& prefix);
    // "&name=value" for each name of the "&"-separated list, in list order; a
    // name missing from the map is written with an empty value (and added to
    // the map empty).
    std::string generatorUrlParaByParaList(std::map<std::string, std::string>& params, const std::string& names);

private:
    std::stringstream stream_;
    void reset();
};

// The pieces of text between separators, empty pieces included; the text
// reads as if it ended with one more separator ("" gives one empty piece).
std::vector<std::string> split(const std::string& text, const std::string& separator);
