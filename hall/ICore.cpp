/*
 * Keeps one shared facade over the protocol client and checks typed names and passwords. The
 * facade owns one counted reference to the client, and its setters write straight into the records
 * the client keeps. Names come in two forms: the GBK text is measured, the typed UTF-8 text is
 * scanned for forbidden characters. The checks touch no client state, stop at the first broken
 * rule and write the message only when they refuse.
 */
#include "hall/ICore.h"

#include <cstring>

#include "core/Charset.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"

ICore* ICore::s_Instance = nullptr;

// The constructor takes over a reference without adding one, so retain comes first and the
// destructor's release gives it back. After the shared facade is deleted, the next call builds a
// new one.
ICore* ICore::sharedCore() {
    if (!s_Instance) {
        CoreImpl* impl = CoreImpl::sharedCoreImpl();
        impl->retain();
        s_Instance = new ICore(impl);
    }
    return s_Instance;
}

ICore::ICore(CoreImpl* impl) : impl_(impl) {}

ICore::~ICore() {
    if (impl_) impl_->release();
    // A facade built separately through the public constructor must leave the shared pointer
    // alone.
    if (s_Instance == this) s_Instance = nullptr;
}

std::string ICore::getUniqueID() const {
    const _tagLOGON_SUCCEED& rec = impl_->logonResult();
    return recordText(rec.szUniqueID, sizeof rec.szUniqueID);
}

void ICore::changeNickSex() {
    int& sex = impl_->logonResult().nNickSex;
    sex = sex == 0 ? 1 : 0;
}

void ICore::updateUserGameInfo(IUserGameInfo* info) {
    if (!info) return;
    _tagUSER_GAMEINFO& kept = impl_->userGameInfo();
    // Only these two values are taken over; the record's other fields, nUserID among them, stay as
    // they were.
    kept.nDeposit = info->getDeposit();
    kept.nScore = info->getScore();
}

IPlayer* ICore::getCurPlayer() const { return IPlayer::createWithData(&impl_->curPlayer(), sizeof(_tagPLAYER)); }

IUserGameInfo* ICore::getUserGameInfo() const {
    return IUserGameInfo::createWithData(&impl_->userGameInfo(), sizeof(_tagUSER_GAMEINFO));
}

std::string ICore::getLastUtf8Name() const {
    return Charset::convertToString(Charset::kGbkToUtf8, impl_->lastGbName());
}

std::string ICore::getLastLoginUtf8Name() const {
    return Charset::convertToString(Charset::kGbkToUtf8, impl_->loginingGbName());
}

bool ICore::needWaitVersion() const {
    const int status = impl_->hallVersion().status;
    return status == 3 || status == 4;
}

// ---- name and password rules -------------------------------------------------

std::string ICore::fieldName(const std::string& typedUtf8) {
    // Convert first, since the limit counts GBK bytes: sixteen Chinese characters make 32 bytes,
    // and the cut keeps fifteen (30 bytes) rather than half a character at 31.
    const std::string gbk = Charset::convertToString(Charset::kUtf8ToGbk, typedUtf8);
    return gbk.substr(0, Charset::gbkPrefixLength(gbk.data(), gbk.size(), kCredentialBytes));
}

std::string ICore::fieldPassword(const std::string& typed) {
    return typed.substr(0, MyCharset::utf8CutLength(typed.data(), typed.size(), kCredentialBytes));
}

namespace {

const char kLoginSet[] = " %*`'\"";
const char kStrictSet[] = " !@#$%^~&*`'.,:;\"/\\|?<>()[]{}+-=";
static_assert(sizeof kLoginSet - 1 == 6, "login set");
static_assert(sizeof kStrictSet - 1 == 32, "strict set");

// Guessable passwords, each held in a 32-byte slot.
const char kWeakPasswords[][32] = {
    "123456",    "1234567",    "12345678",  "123456789", "1234567890", "654321",   "7654321", "87654321",
    "987654321", "0123456789", "121212",    "112233",    "123123",     "332211",   "abcdef",  "abcdefg",
    "aabbcc",    "aaabbbccc",  "111222333", "123321",    "12341234",   "abcdabcd",
};
static_assert(sizeof kWeakPasswords / sizeof kWeakPasswords[0] == 22, "weak passwords");

constexpr std::size_t kNameMin = 4;
constexpr std::size_t kNameMax = 16;
constexpr std::size_t kPasswordMin = 6;
constexpr std::size_t kPasswordMax = 16;

// strchr also finds the terminating zero, so without the first test byte 0 would belong to every
// set.
bool inSet(unsigned char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }
bool isControl(unsigned char c) { return c >= 1 && c <= 31; }

int reject(std::string& out, const char* id) {
    out = StringUtils::getStringById(id);
    return 0;
}

int rejectWithLimits(std::string& out, const char* id, std::size_t low, std::size_t high) {
    out = formatTextId(id, {static_cast<int>(low), static_cast<int>(high)});
    return 0;
}

// Whether any of the first n bytes of typed (stopping at its end) is in set.
bool typedHas(const char* typed, std::size_t n, const char* set, bool controls) {
    if (!typed) return false;
    // In UTF-8 the bytes of a multi-byte character are 128 or above and cannot match the ASCII
    // sets. The second byte of a GBK character can, for example as a backslash.
    for (std::size_t i = 0; i < n && typed[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        if (inSet(c, set) || (controls && isControl(c))) return true;
    }
    return false;
}

}  // namespace

int ICore::checkLoginName(const char* gbName, const char* typed, std::string& out) {
    if (!gbName || !*gbName) return reject(out, "HLS_NAMELEN_EMPTY");
    if (typedHas(typed, std::strlen(gbName), kLoginSet, false)) return reject(out, "HLS_CHECK_USERNAME");
    return 1;
}

int ICore::checkSignUpName(const char* gbName, const char* typed, std::string& out) {
    const std::size_t len = gbName ? std::strlen(gbName) : 0;
    // A null name counts as length 0 and ends here, so the code below may index gbName up to len -
    // 1.
    if (len < kNameMin || len > kNameMax) return rejectWithLimits(out, "HLS_NAMELEN_LIMIT", kNameMin, kNameMax);
    if (typedHas(typed, SIZE_MAX, kStrictSet, true)) return reject(out, "HLS_CHECK_USERNAME");
    for (const char* id : {"HLS_CHINESE_MASK1", "HLS_CHINESE_MASK2", "HLS_CHINESE_MASK3"}) {
        const std::string mask = Charset::convertToString(Charset::kUtf8ToGbk, StringUtils::getStringById(id));
        // A missing mask text would match every name.
        if (!mask.empty() && std::strstr(gbName, mask.c_str())) return reject(out, "HLS_CHECK_USERNAME");
    }
    // Only the ends matter here: "a_bc" passes and "_abc" does not, whereas checkUserName refuses
    // an underscore anywhere.
    if (gbName[0] == '_' || gbName[len - 1] == '_') return reject(out, "HLS_UNDERLINE_LIMIT");
    return 1;
}

int ICore::checkUserName(const char* gbName, const char* typed, std::string& out, bool strict) {
    const std::size_t len = gbName ? std::strlen(gbName) : 0;
    if (len < kNameMin || len > kNameMax) return rejectWithLimits(out, "HLS_NAMELEN_LIMIT", kNameMin, kNameMax);
    for (std::size_t i = 0; i < len; ++i)
        if (isControl(static_cast<unsigned char>(gbName[i]))) return reject(out, "HLS_CHECK_USERNAME");
    if (typedHas(typed, len, strict ? kStrictSet : kLoginSet, false)) return reject(out, "HLS_CHECK_USERNAME");
    if (std::strchr(gbName, '_') || std::strchr(gbName, ' ')) return reject(out, "HLS_CHECK_USERNAME");
    return 1;
}

int ICore::checkPassword(const char* gbName, const char* password, std::string& out) {
    const std::size_t len = password ? std::strlen(password) : 0;
    if (len < kPasswordMin || len > kPasswordMax)
        return rejectWithLimits(out, "HLS_PASSWORDLEN_LIMIT", kPasswordMin, kPasswordMax);
    // With an empty name neither comparison below can match, as the password has at least 6 bytes
    // by now.
    const char* name = gbName ? gbName : "";
    // Equality must be tested before containment, because strstr would also match and give the
    // less exact message.
    if (std::strcmp(name, password) == 0) return reject(out, "HLS_PWD_SAME_USERNAME");
    if (std::strstr(name, password)) return reject(out, "HLS_PWD_IN_USERNAME");
    for (const auto& weak : kWeakPasswords)
        if (std::strcmp(weak, password) == 0) return reject(out, "HLS_GUESSED_PASSWORD");
    // Counts distinct bytes: "aabbaabb" has two and is refused below. "112233" has three, so only
    // the table above catches it.
    bool seen[256] = {};
    int distinct = 0;
    for (std::size_t i = 0; i < len; ++i) {
        // A plain char may be negative for bytes from 128 up and would index before the array.
        const unsigned char c = static_cast<unsigned char>(password[i]);
        if (!seen[c]) {
            seen[c] = true;
            ++distinct;
        }
    }
    if (distinct < 3) return reject(out, "HLS_GUESSED_PASSWORD");
    return 1;
}

int ICore::checkPassword1(const char* gbName, const char* password, std::string& out) {
    return checkPassword(gbName, password, out);
}
