/*
 * Turns the JSON configuration text into GameConfig's members and cuts version strings into
 * numbers. loadConfigure finds and reads the file, then hands its text to loadFromText, which
 * walks the blocks under "mconfig" and passes the larger ones to readRoomConfig and readUtils;
 * readUtils in turn calls readPay. A block that is absent leaves its members as they were, so the
 * defaults in the class stand. One order matters: the safebox switch has to be read before the pay
 * block, because readPay consults it.
 */
#include "core/GameConfig.h"

#include <cctype>
#include <climits>
#include <memory>

#include <json/reader.h>

#include "core/JsonFields.h"
#include "engine/FileUtils.h"
#include "host/HostClasses.h"

namespace {

using jsonf::boolAt;
using jsonf::has;
using jsonf::intAt;
using jsonf::intOf;
using jsonf::member;
using jsonf::textAt;
using jsonf::textOf;

// An integer (kept as its decimal text) or a text; false for anything else.
bool intOrText(const Json::Value& v, std::string& out) {
    if (v.isString()) {
        out = v.asString();
        return true;
    }
    // A real number with no fraction also counts as integral in JsonCpp, so 5.0 is kept as "5".
    // Booleans, nulls, objects and arrays fall through to false, and out then keeps its earlier
    // content.
    if (v.isIntegral()) {
        // Only values above the signed 64-bit range take the unsigned path, as asInt64 cannot
        // represent them: 9223372036854775808 stays exact instead of failing the conversion.
        out = v.isUInt64() && !v.isInt64() ? std::to_string(v.asUInt64()) : std::to_string(v.asInt64());
        return true;
    }
    return false;
}

// block is the parent that holds the "debug" object, not that object itself. use is overwritten on
// each call, while a value that is neither text nor integer leaves out.value as it was.
void readDebug(const Json::Value& block, GameConfig::CustomDebug& out) {
    const Json::Value& debug = member(block, "debug");
    out.use = intAt(debug, "use");
    intOrText(member(debug, "value"), out.value);
}

}  // namespace

// ---- RoomConfig ----------------------------------------------------------------

const GameConfig::RoomState* GameConfig::RoomConfig::stateFor(int n) const {
    // Both bounds are inclusive and file order decides between overlapping ranges: with 0 to 10
    // listed before 10 to 20, n = 10 gives the first.
    for (const RoomState& s : states) {
        if (s.min <= n && n <= s.max) return &s;
    }
    return nullptr;
}

const char* GameConfig::RoomConfig::getStateName(int n) const {
    const RoomState* s = stateFor(n);
    return s ? s->name.c_str() : nullptr;
}

const char* GameConfig::RoomConfig::getStateImage(int n) const {
    const RoomState* s = stateFor(n);
    return s ? s->image.c_str() : nullptr;
}

// A null rank name is treated as an unknown one, so the result is never null. A known rank with an
// empty picture returns that empty text; the default is only for names missing from the map.
const char* GameConfig::RoomConfig::getRankImage(const char* rankName) const {
    auto it = rankName ? ranks.find(rankName) : ranks.end();
    return it == ranks.end() ? defaultRank.c_str() : it->second.rank.c_str();
}

const char* GameConfig::RoomConfig::getRankBgImage(const char* rankName) const {
    auto it = rankName ? ranks.find(rankName) : ranks.end();
    return it == ranks.end() ? defaultRankBg.c_str() : it->second.rankBg.c_str();
}

// ---- loading -----------------------------------------------------------------

bool GameConfig::loadConfigure() {
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(kFileName);
    if (path.empty()) return false;
    bool ok = false;
    const std::string data = fu->getFileData(path, &ok);
    return ok && loadFromText(data);
}

bool GameConfig::loadFromText(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // Nothing has been assigned yet at this point, so text that fails to parse, or whose root is
    // not an object, leaves the configuration exactly as it was.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) return false;
    const Json::Value& m = member(root, "mconfig");

    readOverride(m, "hallip", hallIp_);
    readOverride(m, "roomip", roomIp_);
    readOverride(m, "gameip", gameIp_);
    readOverride(m, "areaid", areaId_);
    readOverride(m, "hallport", hallPort_);
    readOverride(m, "roomport", roomPort_);
    readOverride(m, "gameport", gamePort_);
    readOverride(m, "agrentgroup", agentGroup_);

    if (has(m, "offline")) {
        const Json::Value& v = m["offline"];
        offline_ = intAt(v, "support");
        offlineDeposit_ = intAt(v, "deposit");
    }
    if (has(m, "roomconfig")) readRoomConfig(m["roomconfig"]);
    if (has(member(m, "gameconfig"), "gametype")) {
        const Json::Value& v = m["gameconfig"]["gametype"];
        scoreGame_ = boolAt(v, "isscoregame");
        depositGame_ = boolAt(v, "isdepositgame");
    }
    if (has(m, "preventupdate")) preventUpdate_ = intAt(m["preventupdate"], "support");
    if (has(m, "appversioninfo")) {
        const Json::Value& v = m["appversioninfo"];
        gameId_ = intAt(v, "gameid");
        appName_ = textAt(v, "appname");
        intOrText(member(v, "clientid"), clientId_);
        hallVersion_ = textAt(v, "hallversion");
        gameVersion_ = textAt(v, "gameversion");
        resOptimize_ = intAt(v, "resoptimize");
    }
    if (has(m, "utils")) readUtils(m["utils"]);
    // "paymethods" is read by nothing here.
    return true;
}

void GameConfig::readOverride(const Json::Value& root, const char* key, CustomDebug& out) {
    if (has(root, key)) readDebug(root[key], out);
}

void GameConfig::readRoomConfig(const Json::Value& v) {
    const Json::Value& states = member(member(v, "roomstates"), "roomstate");
    if (states.isArray()) {
        for (const Json::Value& s : states) {
            RoomState st;
            st.name = textAt(s, "name");
            st.image = textAt(s, "image");
            st.min = intAt(s, "min");
            st.max = intAt(s, "max");
            // States are appended in file order, which stateFor relies on, and they are not
            // cleared first: loading twice into one object would list them twice.
            roomConfig_.states.push_back(st);
        }
    }
    const Json::Value& ranks = member(v, "roomranks");
    const Json::Value& list = member(ranks, "roomrank");
    if (list.isArray()) {
        for (const Json::Value& r : list) {
            RoomRank rank;
            rank.name = textAt(r, "name");
            rank.rank = textAt(r, "rank");
            rank.rankBg = textAt(r, "rankbg");
            roomConfig_.ranks[rank.name] = rank;  // a later entry of the same name replaces an earlier one
        }
    }
    if (has(ranks, "defaultrank")) roomConfig_.defaultRank = textAt(ranks, "defaultrank");
    if (has(ranks, "defaultrankbg")) roomConfig_.defaultRankBg = textAt(ranks, "defaultrankbg");
    if (has(v, "roomPanelType")) roomConfig_.panelType = intAt(v["roomPanelType"], "type");
}

void GameConfig::readUtils(const Json::Value& u) {
    if (has(u, "safebox")) safebox_ = intAt(u["safebox"], "support");
    if (has(u, "authlogin")) {
        const Json::Value& v = u["authlogin"];
        authSupport_ = intAt(v, "support");
        postLogin_ = boolAt(v, "postlogin");
        authDebug_ = boolAt(v, "debugmode");
        ownSwitchable_ = boolAt(v, "ownswitchable");
    }
    if (has(u, "pay")) readPay(u["pay"]);
    if (has(u, "checkin")) {
        const Json::Value& v = u["checkin"];
        checkin_ = intAt(v, "support");
        checkinActId_ = intAt(v, "actid");
        // The debug record is read only when support is exactly 1, so a switched-off block keeps
        // the default record. Welfare and activity follow the same pattern.
        if (checkin_ == 1) readDebug(v, checkinDebug_);
    }
    if (has(u, "welfare")) {
        const Json::Value& v = u["welfare"];
        welfare_ = intAt(v, "support");
        welfareActId_ = intAt(v, "actid");
        if (welfare_ == 1) readDebug(v, welfareDebug_);
    }
    if (has(u, "activity")) {
        const Json::Value& v = u["activity"];
        activity_ = intAt(v, "support");
        if (activity_ == 1) readDebug(v, activityDebug_);
    }
    if (has(u, "sns")) {
        const Json::Value& v = u["sns"];
        sns_ = intAt(v, "support");
        const Json::Value& wx = member(v, "wechat");
        wechat_ = intAt(wx, "support");
        wechatAppId_ = textAt(wx, "appid");
    }
    struct Switch {
        const char* key;
        int* value;
    };
    // Blocks whose "support" number is all that is read. A new switch of this kind needs one row
    // here with the address of its member.
    const Switch plain[] = {{"nolauncher", &nolauncher_}, {"salary", &salary_},         {"task", &task_},
                            {"silence", &silence_},       {"officialQQ", &officialQQ_}, {"ranklist", &ranklist_},
                            {"xinge", &xinge_},           {"gamecenter", &gamecenter_}};
    for (const Switch& s : plain) {
        if (has(u, s.key)) *s.value = intAt(u[s.key], "support");
    }
    if (has(u, "qrcode")) {
        qrcode_ = intAt(u["qrcode"], "support");
        qrcodeSms_ = intAt(u["qrcode"], "supportsms");
    }
    if (has(u, "ditui")) {
        ditui_ = intAt(u["ditui"], "support");
        dituiActId_ = intAt(u["ditui"], "actid");
    }
    if (has(u, "sharesdk")) {
        sharesdk_ = intAt(u["sharesdk"], "support");
        sharesdkAppKey_ = textAt(u["sharesdk"], "appkey");
    }
    if (has(u, "feedback")) {
        feedbackDebug_ = boolAt(u["feedback"], "debug");
        feedbackOffline_ = boolAt(u["feedback"], "offlinemode");
    }
}

void GameConfig::readPay(const Json::Value& v) {
    pay_.support = intAt(v, "support");
    // Any value but 1 turns payment off. The two sub-switches are cleared here because
    // isMemberSupport and isDepositSupport test them without asking pay_.support.
    if (pay_.support != 1) {
        pay_.memberSupport = 0;
        pay_.depositSupport = 0;
        return;
    }
    pay_.skypay = intAt(v, "skypay");
    pay_.sshellpay = intAt(v, "sshellpay");
    pay_.mobilecarrierspay = intAt(v, "mobilecarrierspay");
    if (pay_.mobilecarrierspay == 1) {
        pay_.wostoreAppid = textAt(v, "wostoreappid");
        pay_.wostoreThirdchannelid = textAt(v, "wostorethirdchannelid");
        pay_.mobileMMAppid = textAt(v, "mobilemmappid");
        pay_.mobileMMAppkey = textAt(v, "mobilemmappkey");
        pay_.egamesAppid = textAt(v, "egamesappid");
    }
    pay_.wechatPaychannelid = textAt(v, "wechatpaychannelid");
    if (has(v, "vipmember")) pay_.memberSupport = intAt(v["vipmember"], "support");
    // Deposits need the safe box as well: with safebox_ at 0, a deposit block with support 1 still
    // ends as 0.
    if (has(v, "deposit")) pay_.depositSupport = safebox_ == 1 ? intAt(v["deposit"], "support") : 0;
    if (has(v, "debug")) readDebug(v, pay_.debug);
    // With neither membership nor deposits on, payment is switched off as a whole. For example
    // support 1 and skypay 1, with no vipmember block and deposits refused for lack of a safe box,
    // ends with support 0, so isSkyPaySupport is false too.
    if (pay_.memberSupport != 1 && pay_.depositSupport != 1) pay_.support = 0;
}

// ---- versions and host classes -------------------------------------------------

void GameConfig::splitVersion(const std::string& text, int& major, int& minor, int& build) {
    int* outs[3] = {&major, &minor, &build};
    int piece = 0;
    std::size_t i = 0;
    // piece counts the filled outputs and i walks the text. "3..7" puts 3 in major and 7 in minor,
    // and build is left alone; a fourth piece is never read.
    while (piece < 3 && i < text.size()) {
        if (text[i] == '.') {  // empty pieces are skipped
            ++i;
            continue;
        }
        long value = 0;
        bool digits = true;
        for (; i < text.size() && text[i] != '.'; ++i) {
            // digits stays false after the first other character, so the rest of the piece is only
            // walked over: "12b3" gives 12 and "beta" gives 0. The cast is needed because isdigit
            // is undefined for negative char values.
            digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
            if (digits) value = value * 10 + (text[i] - '0');
            if (value > INT_MAX) value = INT_MAX;
        }
        *outs[piece++] = static_cast<int>(value);
    }
}

// Returns true even when the version text is empty, and the outputs are then untouched, so callers
// need to set them beforehand.
bool GameConfig::getGameVersion(int& major, int& minor, int& build) {
    splitVersion(gameVersion_, major, minor, build);
    return true;
}

bool GameConfig::getHallVersion(int& major, int& minor, int& build) {
    splitVersion(hallVersion_, major, minor, build);
    return true;
}

const char* GameConfig::getMainClassName() { return eng::kHostCommonActivity; }
const char* GameConfig::getVersionInfoClassName() { return eng::kHostVersionInfo; }
