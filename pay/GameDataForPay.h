// The application's answers to the pay library, read afresh on every call
// from the session data, the configuration, the host and the text table.
#pragma once

#include "pay/IGameData.h"

class GameDataForPay : public IGameData {
public:
    // A new instance owned by the caller.
    static GameDataForPay* create();
    GameDataForPay() = default;
    virtual ~GameDataForPay() = default;

    const char* getAppName() override;
    void getHardId(char* buffer) override;
    std::string getLastOperatePwd() override;
    // The configuration has no channel-SDK, "nd91" or "bd1" records: empty
    // texts and 0.
    std::string getNd91Appid() override { return ""; }
    std::string getBD1Appid() override { return ""; }
    std::string getSDKAppid() override { return ""; }
    std::string getThirdChannelid() override { return ""; }
    int getMobileCarriersID() override;
    std::string getWostoreAppid() override;
    std::string getEgamesAppid() override;
    std::string getMobileMMAppid() override;
    std::string getWostoreThirdchannelid() override;
    std::string getWechatPaychannelid() override;
    int getBD1GameId() override;
    int getSDKGameId() override;
    int getSDKNameID() override { return 0; }
    const char* getClientChannelId() override;
    void getImei(char* buffer) override;
    void getSystemId(char* buffer) override;
    int getRecommenderID() override;
    int getVersionCode() override;
    const char* getPayExtraInfo() override;
    const char* getVersionName() override;
    const char* getMD5UUID() override;
    const char* makePayParams(const char* query) override;
    const char* MD5(const char* text) override;
    int decode(const unsigned char* input, unsigned length, unsigned char** output) override;
    const char* getStringById(const char* id) override;
};
