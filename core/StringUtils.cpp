/*
 * Keeps one lazily created table of display texts and answers lookups by id or by hall result
 * code. A lookup goes through sharedStringUtils(), which creates the table and loads the hall's
 * file when there is none. Result codes are first mapped to an id by a fixed list and then looked
 * up like other ids.
 */
#include "core/StringUtils.h"

#include <tinyxml2.h>

#include <cstring>

#include "engine/FileUtils.h"

namespace {

// Null before the first use and again after purgeStringUtils(); both cases lead to a fresh load.
StringUtils* g_table = nullptr;

struct ReturnCode {
    unsigned int code;
    const char* id;
};

const ReturnCode kReturnCodes[] = {
    {1000, "HLS_OBJECT_NOT_EXIST"}, {1001, "HLS_OBJECT_EXIST"},      {1010, "HLS_PROCESS_FAILED"},
    {1011, "HLS_INVALID_PARAM"},    {1020, "HLS_PASSWORD_WRONG"},    {10000, "HLS_REQUEST_UNKNOWN"},
    {10100, "HLS_OPERATE_FAILED"},  {60017, "HLS_NO_THIS_FUNCTION"}, {60019, "HLS_SYSTEM_LOCKED"},
    {60021, "HLS_SIMPLE_PASSWORD"}, {60023, "HLS_CONNECT_DISABLE"},  {60027, "HLS_HARDID_MISMATCH"},
    {60035, "HLS_NO_PERMISSION"},   {60038, "HLS_PWDLEN_INVALID"},   {60039, "HLS_NEED_LOGON"},
    {60040, "HLS_ROOM_NOT_EXIST"},  {60043, "HLS_NAMELEN_INVALID"},  {60050, "HLS_ROOM_CLOSED"},
    {60060, "HLS_INVALID_IDCARD"},  {60061, "HLS_INVALID_TRUENAME"}, {60078, "HLS_ROOM_NOT_OPENED"},
    {60087, "HLS_SERVICE_BUSY"},    {60101, "HLS_USER_FORBIDDEN"},   {80900, "HLS_MATCH_NOTREADY"},
};

}  // namespace

StringUtils* StringUtils::sharedStringUtils() {
    if (!g_table) {
        // The pointer must be set before loadString(), which calls sharedStringUtils() itself and
        // would otherwise recurse without end. A failed load is not repeated on later lookups: the
        // table exists by then, though empty.
        g_table = new StringUtils();
        loadString(kHallStringsFile);
    }
    return g_table;
}

bool StringUtils::loadString(const char* fileName) {
    if (!fileName || !*fileName) return false;
    StringUtils* t = sharedStringUtils();
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    std::string path = fu->fullPathForFilename(fileName);
    if (path.empty()) return false;
    bool ok = false;
    std::string data = fu->getFileData(path, &ok);
    return ok && t->addFromXml(data);
}

bool StringUtils::addFromXml(const std::string& data) {
    // Whitespace is preserved so that leading and trailing spaces in a text survive.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // The whole document is parsed before the first entry is added, so a malformed file leaves the
    // table as it was.
    if (doc.Parse(data.data(), data.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return false;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "string") != 0) continue;
        const char* id = e->Attribute("name");
        const char* text = e->GetText();
        // An entry without text is not stored, so lookups give the fallback and a file loaded
        // later can still supply the id.
        if (!id || !text || !*text) continue;
        table_.emplace(id, text);  // an id already present keeps its first text
    }
    return true;
}

const char* StringUtils::getStringById(const char* id) { return valueForKey(id, ""); }

const char* StringUtils::valueForKey(const char* id, const char* fallback) {
    if (!id) return fallback;
    StringUtils* t = sharedStringUtils();
    auto it = t->table_.find(id);
    // The pointer refers to the string inside the map. Later insertions do not move map nodes, so
    // it survives further loadString() calls.
    return it == t->table_.end() ? fallback : it->second.c_str();
}

const char* StringUtils::returnStringId(unsigned int code) {
    for (const ReturnCode& r : kReturnCodes) {
        if (r.code == code) return r.id;
    }
    return nullptr;
}

const char* StringUtils::getReturnString(unsigned int code) {
    const char* id = returnStringId(code);
    // Code 1020 maps to "HLS_PASSWORD_WRONG" and then to its text. A listed code whose id has no
    // text gives "", whereas an unlisted code gives null.
    return id ? getStringById(id) : nullptr;
}

void StringUtils::purgeStringUtils() {
    delete g_table;
    g_table = nullptr;
}
