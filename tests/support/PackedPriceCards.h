// The price cards the application ships, read from the source of its packed
// pay configuration, with the silver each one's confirmation page promises.
#pragma once

#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FileEnv.h"

namespace testsupport {

struct PackedPriceCard {
    int price = 0;
    int product = 0;
    int reward = 0;
    // The silver the confirmation page promises for the card.
    int silver() const { return (product + reward) * 100; }
};

inline std::vector<PackedPriceCard> packedPriceCards() {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(FileEnv::read(HUZI_SOURCE_DIR "/tools/payconfig.json"));
    std::vector<PackedPriceCard> cards;
    if (!Json::parseFromStream(builder, in, &root, &errors)) return cards;
    for (const Json::Value& v : root["payconfig"]["payvalues"]["payvalue"])
        cards.push_back({v["price"].asInt(), v["product"].asInt(), v["reward"].asInt()});
    return cards;
}

}  // namespace testsupport
