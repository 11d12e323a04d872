// Deployment keys: the secret byte strings that this build shares with its
// servers or uses to scramble stored files. They live in one table with a
// default value per key; a deployment overrides them with setKey() or with a
// key file named by the environment variable HUZI_KEYS_FILE (read by
// loadEnvironmentKeyFile() at start-up, or else at the first lookup). A key
// file that is named but cannot be used is an error, never a fall-back to
// the defaults. Key values are never logged or shown.
//
// Adding a key: give it a name constant here and a default entry in the
// table of DeploymentKeys.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zq {
namespace keys {

// The 128-byte key table of the frame codec; AES-128 uses its first 16 bytes.
constexpr const char* kFrameKeyTable = "frame_key_table";
constexpr std::size_t kFrameKeyTableSize = 128;

// The 128-byte key table of the server-list files; AES-128 uses its first 16 bytes.
constexpr const char* kServerListKeyTable = "server_list_key_table";
constexpr std::size_t kServerListKeyTableSize = 128;
// The remembered-account keys: a 256-byte table (the first half for the
// password keys, the second for the name key), the one-byte fill value of the
// password keys and the four little-endian words that start the verify-code MD5.
constexpr const char* kAccountKeyTable = "account_key_table";
constexpr std::size_t kAccountKeyTableSize = 256;
constexpr const char* kAccountPasswordFill = "account_password_fill";
constexpr std::size_t kAccountPasswordFillSize = 1;
constexpr const char* kAccountMd5State = "account_md5_state";
constexpr std::size_t kAccountMd5StateSize = 16;

// The 128-byte key table of the downloaded pay configuration; AES-128 uses
// its first 16 bytes.
constexpr const char* kPayConfigKeyTable = "pay_config_key_table";
constexpr std::size_t kPayConfigKeyTableSize = 128;

// Signing texts agreed with the web services (lower-case letters and digits):
// the pay-request key, the activity key, the phone-binding prefix and the
// feedback key.
constexpr const char* kPayRequestKey = "pay_request_key";
constexpr std::size_t kPayRequestKeySize = 64;
constexpr const char* kActivityKey = "activity_key";
constexpr std::size_t kActivityKeySize = 16;
constexpr const char* kPhoneBindingPrefix = "phone_binding_prefix";
constexpr std::size_t kPhoneBindingPrefixSize = 13;
constexpr const char* kFeedbackKey = "feedback_key";
constexpr std::size_t kFeedbackKeySize = 12;

// Text settings: the base addresses of the web services. Each ends in "/";
// the paths of the requests follow it. In a key file a setting's line is
// "name value" with the value as text (no blanks), not hex.
constexpr const char* kVersionServer = "version_server";
constexpr const char* kActivityServer = "activity_server";
constexpr const char* kWelfareServer = "welfare_server";
constexpr const char* kTaskServer = "task_server";
constexpr const char* kUserServer = "user_server";
constexpr const char* kFeedbackServer = "feedback_server";
constexpr const char* kPayProxyServer = "pay_proxy_server";
constexpr const char* kStaticServer = "static_server";
constexpr const char* kDownloadServer = "download_server";
// The address text the check-in requests send as the client's "ip".
constexpr const char* kCheckInAddress = "checkin_address";

// Environment variable naming a key file to load at the first lookup.
constexpr const char* kKeysFileVariable = "HUZI_KEYS_FILE";

enum Status {
    kOk = 0,
    kUnknownKey = 1,  // no key of that name
    kBadLength = 2,   // the value does not have the key's length
    kBadFile = 3,     // the key file cannot be read or a line is malformed
};

// Copies the current value of a key into out. Returns kOk, kUnknownKey, or
// kBadFile while the key file named by the environment is unusable.
int getKey(const std::string& name, std::vector<unsigned char>& out);
// Replaces the value of a key; the length must be the key's own length.
int setKey(const std::string& name, const unsigned char* data, std::size_t len);
// Loads "name hexvalue" lines ('#' starts a comment). Nothing is changed
// unless every line is valid.
int loadKeyFile(const std::string& path);
// Reads the key file that HUZI_KEYS_FILE names, if any. Returns kOk (also
// when the variable is unset or empty) or the file's error, with a message
// naming the file and what is wrong; after an error every key lookup fails
// with kBadFile until keys are reset or loaded.
int loadEnvironmentKeyFile(std::string* message = nullptr);
// Back to the built-in defaults (the key file is not read again).
void resetKeys();
// Length in bytes of a key, 0 for an unknown name.
std::size_t keyLength(const std::string& name);
// A key's bytes as text (for the signing texts); "" for an unknown name.
std::string getKeyText(const std::string& name);

// The current value of a text setting, "" for an unknown name.
std::string getSetting(const std::string& name);
// Replaces a text setting. Returns kOk or kUnknownKey.
int setSetting(const std::string& name, const std::string& value);

}  // namespace keys
}  // namespace zq
