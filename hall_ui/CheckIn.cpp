/*
 * Keeps the check-in period in two places: as JSON text in a record file named after the user, and
 * as fields parsed from the server's replies. AddRecordFileForCurrent writes the text and stamps
 * the user's day in the settings, and IsNewDay compares that stamp with today's date. After a
 * successful receive, OnAddCheckInSucceeded reads the file back, marks today's reward and writes
 * it again. The file and the fields are not synchronised: parsing does not write the file, and
 * marking the file does not touch the fields.
 */
#include "hall_ui/CheckIn.h"

#include <json/json.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "core/GameData.h"
#include "core/JsonFields.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "hall_ui/CurlDown.h"

namespace {

// Valid JSON that is not an object, such as an array or a bare number, is refused too, because the
// callers look members up by name. On failure out may hold a partial result, so callers pass a
// local value and drop it.
bool parseObject(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &out, &errors)) return false;
    return out.isObject();
}

std::string recordFileName() {
    char name[64];
    std::snprintf(name, sizeof name, "checkinRecord_%d.json", GameData::sharedGameData()->getUserId());
    return name;
}

// GetCheckInRecordFilePath appends to what it is given, so starting with the writable path makes
// the result absolute. No separator is put between the two: the writable path has to end with one.
std::string absoluteRecordPath() {
    std::string path = eng::FileUtils::getInstance()->getWritablePath();
    CheckIn::GetCheckInRecordFilePath(path);
    return path;
}

}  // namespace

std::string CheckIn::todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char out[32];
    // The raw tm fields are printed, so 5 March 2024 gives "01240205". The text is compared for
    // equality with stored days; another format would make the stored ones look like a different
    // day.
    std::snprintf(out, sizeof out, "%04d%02d%02d", local.tm_year, local.tm_mon, local.tm_mday);
    return out;
}

bool CheckIn::isRecord(const std::string& text) {
    Json::Value root;
    return parseObject(text, root);
}

std::string CheckIn::userDayKey() {
    return std::string(kLastDayKey) + "_" + std::to_string(GameData::sharedGameData()->getUserId());
}

void CheckIn::GetCheckInRecordFolderPath(std::string& out) {
    out += eng::FileUtils::getInstance()->getWritablePath();
    out += GetCheckInFolderName();
}

void CheckIn::GetCheckInRecordFilePath(std::string& out) {
    out += GetCheckInFolderName();
    out += "/";
    out += recordFileName();
}

std::string CheckIn::GetCurrentCheckInInfo() {
    const std::string path = absoluteRecordPath();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!files->isFileExist(path)) return "";
    const std::string text = files->getFileData(path);
    if (isRecord(text)) return text;
    // Cut or damaged: not trusted, fetched again.
    files->removeFile(path);
    return "";
}

bool CheckIn::AddRecordFileForCurrent(const std::string& text) {
    std::string folder;
    GetCheckInRecordFolderPath(folder);
    CurlDown::createDirectory(folder.c_str());
    // The day is stamped only after the write succeeded, so a failed write does not pass for a
    // cached period.
    if (!eng::FileUtils::getInstance()->writeFileAtomically(absoluteRecordPath(), text)) return false;
    // The period is cached for today.
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setStringForKey(userDayKey(), todayText());
    store->flush();
    return true;
}

void CheckIn::RemoveCurrentRecord() { eng::FileUtils::getInstance()->removeFile(absoluteRecordPath()); }

bool CheckIn::IsCurrentRecordExist() {
    std::string relative;
    GetCheckInRecordFilePath(relative);
    return eng::FileUtils::getInstance()->isFileExist(relative);
}

bool CheckIn::IsNewDay() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // A user's own day; before he has one, the device's day of older versions.
    std::string last = store->getStringForKey(userDayKey(), "");
    // The default can't equal a real day, since tm_mday starts at 1 and the text therefore never
    // ends in "00".
    if (last.empty()) last = store->getStringForKey(kLastDayKey, "00000000");
    // The stored day is left alone here, so the answer stays true until AddRecordFileForCurrent or
    // SetLastCheckInDay stamps today.
    if (last == todayText()) return false;
    store->setIntegerForKey(kFirstOpenKey, 1);
    store->flush();
    return true;
}

void CheckIn::SetLastCheckInDay() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setStringForKey(userDayKey(), todayText());
    store->setIntegerForKey(kFirstOpenKey, 0);
    store->flush();
}

void CheckIn::CleanCheckInInfo() {
    m_nPeriodStatus = m_nAddStatus = -1;
    m_nTotalJoinNum = m_nAddSilverNum = 0;
    m_strPeriodMessage.clear();
    m_strAddMessage.clear();
    m_rewards.clear();
    m_nTodayIndex = -1;
}

bool CheckIn::parseGetCheckInData(const std::string& text) {
    Json::Value root;
    if (!parseObject(text, root)) return false;
    m_nPeriodStatus = jsonf::intAt(root, "Status");
    m_strPeriodMessage = jsonf::textAt(root, "Message");
    m_nTotalJoinNum = jsonf::intAt(root, "TotalJoinNum");
    m_nTodayIndex = -1;
    const Json::Value& rewards = jsonf::member(root, "Reward");
    if (!rewards.isArray()) return true;
    m_rewards.clear();
    for (const Json::Value& item : rewards) {
        if (!item.isObject()) continue;
        Reward r;
        r.continueJoinNum = jsonf::intAt(item, "ContinueJoinNum");
        r.isCheck = jsonf::boolAt(item, "IsCheck");
        r.isRewarded = jsonf::boolAt(item, "IsRewarded");
        r.itemCode = jsonf::textAt(item, "ItemCode");
        r.silverNum = jsonf::intAt(item, "SilverNum");
        r.type = jsonf::intAt(item, "Type");
        // The index is taken before the push, so it is the place this reward is about to get;
        // skipped non-object items don't shift it. The first checked item wins, the same one that
        // ModifyCurrentRecord marks.
        if (r.isCheck && m_nTodayIndex < 0) m_nTodayIndex = static_cast<int>(m_rewards.size());
        m_rewards.push_back(r);
    }
    return true;
}

bool CheckIn::parseAddCheckInData(const std::string& text) {
    Json::Value root;
    if (!parseObject(text, root)) return false;
    m_nAddStatus = jsonf::intAt(root, "Status");
    m_strAddMessage = jsonf::textAt(root, "Message");
    // Any other status leaves the silver amount of an earlier reply in place, so read it together
    // with m_nAddStatus.
    if (m_nAddStatus == 1) m_nAddSilverNum = jsonf::intAt(root, "SilverNum");
    return true;
}

// With no usable record the text is "" and nothing is written, so no file is made up from nothing.
// The write goes through AddRecordFileForCurrent and so stamps the day as well.
void CheckIn::ModifyCurrentRecord(const std::string& text) {
    Json::Value root;
    if (!parseObject(text, root)) return;
    root["Status"] = 3;
    // isMember comes first because operator[] on a non-const Json::Value would insert a null
    // "Reward" into the record.
    if (root.isMember("Reward") && root["Reward"].isArray()) {
        for (Json::Value& item : root["Reward"]) {
            if (item.isObject() && jsonf::boolAt(item, "IsCheck")) {
                item["IsRewarded"] = true;
                break;
            }
        }
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "\t";
    AddRecordFileForCurrent(Json::writeString(writer, root));
}

void CheckIn::OnAddCheckInSucceeded() { ModifyCurrentRecord(GetCurrentCheckInInfo()); }
