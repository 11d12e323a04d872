// Remembered accounts: a local file in the writable folder and a common file
// on shared storage (its path comes from the host), of one format, each with
// at most 8 accounts. Names, record ids and passwords are AES-scrambled with
// keys built from device identifiers and the account deployment keys; a
// checksum guards each saved password. Both files are replaced atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 4)
// One account (192 bytes): scrambled in the files; in memory, for the login
// screen, the name and password fields hold the plain texts.
struct _tagUSERLIST_USER20 {
    int32_t nUserID;
    int32_t nSavePassword;
    int32_t nWeight;
    int32_t nLoginCount;
    char reserved0[16];
    char szRecordID[32];
    char szUsername[32];
    char szPassword[32];
    char szVerifyCode[32];
    char reserved1[32];
};
#pragma pack(pop)
static_assert(sizeof(_tagUSERLIST_USER20) == 192, "account record");
static_assert(offsetof(_tagUSERLIST_USER20, szRecordID) == 32, "record id");
static_assert(offsetof(_tagUSERLIST_USER20, szVerifyCode) == 128, "verify code");

class UserData {
public:
    static constexpr const char* kLocalFile = "pelm_an.usl";
    static constexpr const char* kRunCountKey = "norle_run_count";
    static constexpr int kMaxAccounts = 8;
    static constexpr std::size_t kHeaderSize = 128;
    static constexpr std::size_t kFieldSize = 32;

    // Saves the account to the local file, then to the common file. False
    // when neither file could be written.
    static bool saveUserList20(const char* name, int userId, bool savePassword, const char* password);
    // The plain accounts, common file first, then those of the local file the
    // common one lacks, at most 8 (users holds 8 records). lastUserId is set
    // from the account whose name equals a file's latest name.
    static void getUserList20(int& count, int& lastUserId, _tagUSERLIST_USER20* users);
    // Removes the account from the common file, then from the local file.
    static void deleteUser(const char* name);
    // Latest saved name (at most 31 bytes and a NUL) of the common file, or of
    // the local file when the common one has no complete header; buffer
    // unchanged when neither has one.
    static void getLastUserName(char* buffer);
    // Whether the file has a complete header with this device's mark.
    static bool checkUSLHeader(const char* path);

    static std::string getMD5VerifyCode(const char* password, const char* recordId);
    static std::string getPwdCode();

    // Field scrambling (32-byte fields).
    static void encryptName(const char* text, char* field);
    static void decryptName(const char* field, char* text);
    static void encryptLatestName(const char* text, char* field) { encryptName(text, field); }
    static void decryptLatestName(const char* field, char* text) { decryptName(field, text); }
    static void encryptPWD(const char* password, const char* recordId, char* field);
    static void decryptPWD(const char* field, const char* recordId, char* password);
    static void encryptCommonPWD(const char* password, const char* recordId, char* field);
    static void decryptCommonPWD(const char* field, const char* recordId, char* password);

    static std::string localPath();
    static std::string commonPath();
};
