// The pay library's only view of the application: identities, channel
// settings, device services and texts. The slot order is fixed.
//
// Texts returned as const char* belong to the application and stay valid at
// least until the end of the current frame; callers copy what they keep.
#pragma once

#include <string>

class IGameData {
public:
    virtual const char* getAppName() = 0;  // 0
    // The caller passes a zeroed buffer of 32 bytes.
    virtual void getHardId(char* buffer) = 0;            // 1
    virtual std::string getLastOperatePwd() = 0;         // 2
    virtual std::string getNd91Appid() = 0;              // 3
    virtual std::string getBD1Appid() = 0;               // 4
    virtual std::string getSDKAppid() = 0;               // 5
    virtual std::string getThirdChannelid() = 0;         // 6
    virtual int getMobileCarriersID() = 0;               // 7
    virtual std::string getWostoreAppid() = 0;           // 8
    virtual std::string getEgamesAppid() = 0;            // 9
    virtual std::string getMobileMMAppid() = 0;          // 10
    virtual std::string getWostoreThirdchannelid() = 0;  // 11
    virtual std::string getWechatPaychannelid() = 0;     // 12
    virtual int getBD1GameId() = 0;                      // 13
    virtual int getSDKGameId() = 0;                      // 14
    virtual int getSDKNameID() = 0;                      // 15
    virtual const char* getClientChannelId() = 0;        // 16
    // The caller passes a zeroed buffer of 32 bytes.
    virtual void getImei(char* buffer) = 0;      // 17
    virtual void getSystemId(char* buffer) = 0;  // 18
    virtual int getRecommenderID() = 0;          // 19
    virtual int getVersionCode() = 0;            // 20
    virtual const char* getPayExtraInfo() = 0;   // 21
    virtual const char* getVersionName() = 0;    // 22
    virtual const char* getMD5UUID() = 0;        // 23
    // The canonical text of a request's query, which is then signed.
    virtual const char* makePayParams(const char* query) = 0;  // 24
    // Lower-case hex MD5 of the text, by the host.
    virtual const char* MD5(const char* text) = 0;  // 25
    // Standard Base64 of length input characters into a new buffer stored
    // through output (the caller frees it with delete[]); the number of bytes
    // decoded, 0 (and a null output) for an empty or malformed input.
    virtual int decode(const unsigned char* input, unsigned length, unsigned char** output) = 0;  // 26
    virtual const char* getStringById(const char* id) = 0;                                        // 27

protected:
    ~IGameData() = default;
};
