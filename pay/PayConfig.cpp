/*
 * Downloads, decrypts and double-buffers the pay configuration, and keeps the SMS spending totals
 * that are checked against its limits. A download is verified, written to the cache and then
 * loaded through the same path as at start-up: open('w'), fillBack, closeWriting. The result waits
 * in the back buffer until open('r') finds no other reader and swaps it to the front, where the
 * getters see it. SkyLimit reads its limits from that front buffer and stores its totals in a
 * small binary file. Both halves take the time from payNow, so one replaced clock moves them
 * together.
 */
#include "pay/PayConfig.h"

#include <json/json.h>

#include <cstdint>
#include <cstring>

#include "core/Charset.h"
#include "core/JsonFields.h"
#include "core/Scramble.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "network/DeploymentKeys.h"
#include "network/Rijndael.h"
#include "pay/IGameData.h"

namespace {

// An empty function means the system clock. Being a local static, it is constructed on first use,
// whatever the order of start-up.
std::function<std::time_t()>& clockFn() {
    static std::function<std::time_t()> fn;
    return fn;
}

std::string aes(const std::string& bytes, bool encrypt) {
    const std::vector<unsigned char> key = scramble::deploymentKey(zq::keys::kPayConfigKeyTable);
    // AES-128 needs 16 key bytes; a shorter key, empty input or input over the size bound gives
    // "", which callers treat as no document.
    if (key.size() < 16 || bytes.empty() || bytes.size() > 0x10000000u) return "";
    const unsigned len = static_cast<unsigned>(bytes.size());
    std::vector<unsigned char> out(CRijndael::reportedLength(len));
    unsigned outLen = 0;
    CEncrypter enc;
    const int flags = CEncrypter::kMethodAes | (encrypt ? CEncrypter::kForward : CEncrypter::kReverse);
    if (enc.Encrypt(key.data(), 128, reinterpret_cast<const unsigned char*>(bytes.data()), len, out.data(), &outLen,
                    flags) != 1)
        return "";
    // Whole blocks: a document rounded up to its last block.
    const std::size_t blocks = (bytes.size() + 15) / 16 * 16;
    return std::string(reinterpret_cast<const char*>(out.data()), encrypt ? blocks : bytes.size());
}

// The parsed document, or null when the text is not a JSON object.
Json::Value parseDocument(const std::string& text) {
    // Decrypted text may end in NUL bytes that fill its last block; they are cut off before the
    // JSON is parsed.
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\0') trimmed.pop_back();
    Json::Value doc = SimpleFileOperator::loadJsonFromString(trimmed);
    return doc.isObject() ? doc : Json::Value();
}

int intOf(const Json::Value& v, const char* name) { return jsonf::intAt(v, name); }
std::string textOf(const Json::Value& v, const char* name) { return jsonf::textAt(v, name, true); }
using jsonf::member;

// The base address without its final "/", so that paths beginning with "/"
// can follow it.
std::string withoutSlash(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

}  // namespace

std::time_t payNow() { return clockFn() ? clockFn()() : std::time(nullptr); }

// ---- PayConfig ----

PayConfig* PayConfig::s_Instance = nullptr;

PayConfig* PayConfig::sharedPayConfig() {
    if (!s_Instance) s_Instance = new PayConfig();
    return s_Instance;
}

// The object is reference counted, so it is released, not deleted: another holder keeps it alive
// while the next sharedPayConfig call makes a new one.
void PayConfig::purgePayConfig() {
    if (!s_Instance) return;
    PayConfig* old = s_Instance;
    s_Instance = nullptr;
    old->release();
}

PayConfig::~PayConfig() {
    m_nReaders = 0;
    clearAll();
}

void PayConfig::clearAll() {
    m_pBackItems.reset();
    m_pBackValues.reset();
    m_pBackSky.reset();
    m_pFrontItems.reset();
    m_pFrontValues.reset();
    m_pFrontSky.reset();
}

bool PayConfig::open(char mode) {
    if (m_bBusy) return false;
    if (mode == 'r') {
        // Catches up on a reload that was refused while the store was busy or being written; if it
        // is refused again the flag stays set for the next reader.
        if (m_bReloadPending && reloadConfig()) m_bReloadPending = false;
        // Must come before the count goes up, because refreshBuffer refuses to swap while a reader
        // is registered. Its result is ignored: a further reader simply shares the current front
        // buffer.
        refreshBuffer();
        ++m_nReaders;
        return true;
    }
    if (mode == 'w') {
        if (m_nWriters > 0) return false;
        resetContainer();
        ++m_nWriters;
        return true;
    }
    return false;
}

// Gives up one reader and takes it again. A single reader goes 1, 0, 1 and lets a ready buffer in
// at 0; with two readers the count goes 2, 1, 2 and the front stays as it is.
bool PayConfig::reopenForReading() {
    closeReading_c();
    return open('r');
}

void PayConfig::closeReading() {
    if (m_nReaders > 0) --m_nReaders;
}

void PayConfig::closeReading_c() {
    if (isReading()) closeReading();
}

void PayConfig::close() { closeReading(); }

void PayConfig::closeWriting() {
    // Without readers the outdated front lists are emptied, and the new ones appear at the next
    // open('r'). With a reader open the front is left alone.
    if (!isReading()) clearBuffer();
    m_nWriters = 0;
}

bool PayConfig::refreshBuffer() {
    // Readers hold raw pointers into the front buffer, so it must not be exchanged under them.
    if (m_nWriters > 0 || m_nReaders > 0 || m_bBusy || m_bReloading) return false;
    m_bBusy = true;
    if (m_pBackItems && m_pBackValues && m_pBackSky && m_bBackReady) {
        // The three front pointers are always swapped together, so a null m_pFrontSky means the
        // lists are null too, as before the first swap.
        if (m_pFrontSky) {
            m_pFrontItems->clear();
            m_pFrontValues->clear();
        }
        // Only ownership changes hands, nothing is copied. After the first swap the back pointers
        // are null, and resetContainer allocates new ones for the next write.
        std::swap(m_pFrontItems, m_pBackItems);
        std::swap(m_pFrontValues, m_pBackValues);
        std::swap(m_pFrontSky, m_pBackSky);
        // Without this, the next open('r') could swap the old, emptied lists back to the front.
        m_bBackReady = false;
    }
    m_bBusy = false;
    // True says that a swap was allowed, not that one took place.
    return true;
}

void PayConfig::clearBuffer() {
    // The limits in m_pFrontSky are kept, so SkyLimit can still check payments between a load and
    // the next opening.
    if (isReading() || !m_pFrontSky) return;
    if (m_pFrontItems) m_pFrontItems->clear();
    if (m_pFrontValues) m_pFrontValues->clear();
}

void PayConfig::resetContainer() {
    if (m_pBackItems && m_pBackValues && m_pBackSky) {
        m_pBackItems->clear();
        m_pBackValues->clear();
        return;
    }
    m_pBackItems = std::make_unique<std::vector<PayItem>>();
    m_pBackValues = std::make_unique<std::vector<PayValue>>();
    m_pBackSky = std::make_unique<SkyPayConfig>();
}

// Loads the file into the back buffer and marks it ready, or leaves the work to the next open('r')
// when a writer is active.
bool PayConfig::reloadConfig() {
    if (m_bReloading) return false;
    m_bReloading = true;
    bool ok = false;
    if (m_bBusy || m_nWriters > 0) {
        m_bReloadPending = true;
    } else {
        loadPayConfig();
        // loadPayConfig does not set this itself. The flag starts out true, which is what lets the
        // direct load in payInit be swapped in.
        m_bBackReady = true;
        ok = true;
    }
    m_bReloading = false;
    return ok;
}

std::string PayConfig::decryptDocument(const std::string& bytes) { return aes(bytes, false); }

std::string PayConfig::encryptDocument(const std::string& text) { return aes(text, true); }

// Needs the back buffer that open('w') prepares. Text that doesn't parse leaves the lists empty.
void PayConfig::fillBack(const std::string& text) {
    const Json::Value doc = parseDocument(text);
    if (doc.isNull()) return;
    const Json::Value& config = member(doc, "payconfig");
    const Json::Value& items = member(member(config, "payitems"), "payitem");
    if (items.isArray()) {
        for (const Json::Value& it : items) {
            PayItem item;
            item.support = intOf(it, "support");
            // A channel with support 0 is dropped here, which keeps the rule that loaded items
            // never have 0.
            if (item.support == 0) continue;
            item.name = textOf(it, "name");
            item.id = intOf(it, "id");
            m_pBackItems->push_back(item);
        }
    }
    const Json::Value& values = member(member(config, "payvalues"), "payvalue");
    if (values.isArray()) {
        for (const Json::Value& v : values) {
            PayValue value;
            value.id = intOf(v, "id");
            value.sid = textOf(v, "sid");
            value.price = intOf(v, "price");
            value.product = intOf(v, "product");
            value.reward = intOf(v, "reward");
            value.material = intOf(v, "material");
            m_pBackValues->push_back(value);
        }
    }
    // All seven limits come from the document: a missing one reads 0 (a
    // document without "skypay" allows no SMS payment).
    const Json::Value& sky = member(config, "skypay");
    m_pBackSky->devicedaymax = intOf(sky, "devicedaymax");
    m_pBackSky->devicemonthmax = intOf(sky, "devicemonthmax");
    m_pBackSky->userdaymax = intOf(sky, "userdaymax");
    m_pBackSky->usermonthmax = intOf(sky, "usermonthmax");
    m_pBackSky->userstart = intOf(sky, "userstart");
    m_pBackSky->maxparvalue = intOf(sky, "maxparvalue");
    m_pBackSky->channelid = textOf(sky, "channelid");
}

void PayConfig::loadPayConfig() {
    if (!open('w')) return;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    bool ok = false;
    std::string bytes = files->getFileData(files->getWritablePath() + kFileName, &ok);
    // The packed copy is tried only when the cached file cannot be read, not when its content
    // fails to parse; onPayConfigCompleted checks the content before it writes the cache.
    if (!ok) {
        const std::string packed = files->fullPathForFilename(kFileName);
        bytes = packed.empty() ? std::string() : files->getFileData(packed, &ok);
        if (!ok) bytes.clear();
    }
    if (!bytes.empty()) fillBack(decryptDocument(bytes));
    // Reached even when no file was found; a writer left open would make each later open('w')
    // fail.
    closeWriting();
}

void PayConfig::preRequestPayConfig() {
    const long long last = eng::UserDefault::getInstance()->getIntegerForKey(kUpdateTimeKey, 0);
    // Without a stored time the sum is 86400, so the first start downloads. With 100000 stored,
    // requests begin at 186401. The sum is 64-bit and cannot overflow an int.
    if (last + kUpdateInterval < static_cast<long long>(payNow())) requestPayConfig();
}

void PayConfig::requestPayConfig() {
    const char* app = m_pGameData ? m_pGameData->getAppName() : nullptr;
    const std::string url = withoutSlash(zq::keys::getSetting(zq::keys::kStaticServer)) + "/static/payconfig/" +
                            (app ? app : "") + "/" + kFileName;
    eng::HttpRequest* request = new eng::HttpRequest();
    request->setUrl(url);
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setResponseCallback(this, httpresponse_selector(PayConfig::onPayConfigCompleted));
    request->setTag("requestPayConfig");
    eng::HttpClient::getInstance()->send(request);
    request->release();
}

void PayConfig::onPayConfigCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    // A failed request leaves the cache and the stored time untouched, so the next
    // preRequestPayConfig is free to try again.
    if (!response || !response->isSucceed()) return;
    const std::vector<char>* body = response->getResponseData();
    const std::string bytes(body->begin(), body->end());
    // A cut or damaged download must not replace a good cache: keep it only
    // when it decrypts to a configuration document.
    if (parseDocument(decryptDocument(bytes)).isNull()) {
        eng::log("pay configuration download does not decrypt to a document; the cached one is kept");
        return;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!files->writeFileAtomically(files->getWritablePath() + kFileName, bytes)) return;
    // The time is stored only once the file is in place; after a failed write the old time stands
    // and the download is still due.
    eng::UserDefault::getInstance()->setIntegerForKey(kUpdateTimeKey, static_cast<int>(payNow()));
    eng::UserDefault::getInstance()->flush();
    // Fills the back buffer only; an open pay centre keeps its front buffer.
    reloadConfig();
}

// ---- SkyLimit ----

SkyLimit* SkyLimit::s_Instance = nullptr;

SkyLimit* SkyLimit::sharedSkyLimit() {
    if (!s_Instance) {
        s_Instance = new SkyLimit();
        s_Instance->loadSkyLimit();
    }
    return s_Instance;
}

void SkyLimit::purgeSkyLimit() {
    delete s_Instance;
    s_Instance = nullptr;
}

// Replaces the clock for the configuration's age check as well; an empty function restores the
// system time. loadSkyLimit takes its stamps from it, so set it before the totals are loaded.
void SkyLimit::setClock(std::function<std::time_t()> clock) { clockFn() = std::move(clock); }

int SkyLimit::dayStart(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies at midnight; the flag of t itself could
    // put the result an hour off on a day when the clocks change.
    local.tm_isdst = -1;
    return static_cast<int>(std::mktime(&local));
}

int SkyLimit::monthStart(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_mday = 1;
    // The first of the month may fall under a different daylight saving rule than t.
    local.tm_isdst = -1;
    return static_cast<int>(std::mktime(&local));
}

namespace {

// Little-endian 32-bit integers, read only as far as the file goes.
class IntReader {
public:
    // Keeps a reference, so the string must outlive the reader.
    explicit IntReader(const std::string& bytes) : bytes_(bytes) {}
    // With fewer than four bytes left, value stays as it was and the position does not move.
    // loadSkyLimit relies on this: fields cut off the end of a file keep their zeros.
    bool next(int& value) {
        if (pos_ + 4 > bytes_.size()) return false;
        uint32_t v = 0;
        // Starts at the highest byte: the bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes_[pos_ + static_cast<std::size_t>(i)]);
        pos_ += 4;
        value = static_cast<int>(v);
        return true;
    }
    std::size_t left() const { return (bytes_.size() - pos_) / 4; }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

void readPairs(IntReader& in, std::map<int, int>& into) {
    int count = 0;
    // A missing, zero or negative count leaves the map as it is.
    if (!in.next(count) || count <= 0) return;
    // A count beyond what the file holds reads the pairs that are there.
    for (int i = 0; i < count && in.left() >= 2; ++i) {
        int user = 0, amount = 0;
        in.next(user);
        in.next(amount);
        into[user] = amount;
    }
}

void putInt(std::string& out, int value) {
    // Shifting the unsigned form writes negative values in the same byte order that IntReader
    // reads.
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

void SkyLimit::loadSkyLimit() {
    const std::time_t now = payNow();
    const int today = dayStart(now);
    const int month = monthStart(now);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    bool ok = false;
    const std::string bytes = files->getFileData(files->getWritablePath() + kFileName, &ok);
    m_nDeviceDay = m_nDeviceMonth = 0;
    m_userDay.clear();
    m_userMonth.clear();
    if (ok) {
        IntReader in(bytes);
        int dayStamp = 0, monthStamp = 0;
        in.next(dayStamp);
        in.next(monthStamp);
        in.next(m_nDeviceDay);
        in.next(m_nDeviceMonth);
        // Both lists are read before any stamp is checked, because the month list begins where the
        // day list ends.
        readPairs(in, m_userDay);
        readPairs(in, m_userMonth);
        // Any difference drops the totals, whether the stamp is older or newer than today. The
        // month is judged separately, so a new day in the same month keeps the month totals.
        if (dayStamp != today) {
            m_userDay.clear();
            m_nDeviceDay = 0;
        }
        if (monthStamp != month) {
            m_userMonth.clear();
            m_nDeviceMonth = 0;
        }
    }
    // Stamped with today even without a file, so the totals of the first
    // payment are kept at the next start.
    m_nDayStamp = today;
    m_nMonthStamp = month;
}

// Layout: four integers, then for the day and the month list a count followed by user and amount
// pairs. With one user in each list that is 4 + 3 + 3 = 10 integers, or 40 bytes. loadSkyLimit
// reads in the same order, so the two must change together.
void SkyLimit::saveSkyLimit() {
    std::string out;
    putInt(out, m_nDayStamp);
    putInt(out, m_nMonthStamp);
    putInt(out, m_nDeviceDay);
    putInt(out, m_nDeviceMonth);
    for (const std::map<int, int>* totals : {&m_userDay, &m_userMonth}) {
        putInt(out, static_cast<int>(totals->size()));
        for (const auto& entry : *totals) {
            putInt(out, entry.first);
            putInt(out, entry.second);
        }
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->writeFileAtomically(files->getWritablePath() + kFileName, out);
}

bool SkyLimit::isInLimit(int userId, int amount) const {
    const SkyPayConfig defaults;
    const SkyPayConfig* sky = PayConfig::sharedPayConfig()->getSkyPay();
    // No front record exists before the first swap, so the built-in limits apply.
    if (!sky) sky = &defaults;
    const long long a = amount;
    // The comparison is strict: with a day limit of 16 and 10 already spent, 5 passes (15) but 6
    // does not (16). The sums are 64-bit, so a large amount cannot wrap round below a limit.
    return a + getUserMonthCost(userId) < sky->usermonthmax && a + getUserDayCost(userId) < sky->userdaymax &&
           a + m_nDeviceDay < sky->devicedaymax && a + m_nDeviceMonth < sky->devicemonthmax;
}

void SkyLimit::saveUserPay(int userId, int amount) {
    // A user's first payment creates the entry at 0 before adding.
    m_userDay[userId] += amount;
    m_userMonth[userId] += amount;
    m_nDeviceDay += amount;
    m_nDeviceMonth += amount;
    saveSkyLimit();
}

int SkyLimit::getUserDayCost(int userId) const {
    // Uses find so that a mere question adds no zero entry for saveSkyLimit to write out.
    auto it = m_userDay.find(userId);
    return it == m_userDay.end() ? 0 : it->second;
}

int SkyLimit::getUserMonthCost(int userId) const {
    auto it = m_userMonth.find(userId);
    return it == m_userMonth.end() ? 0 : it->second;
}
