// The build's feature switches and identities, read once at start-up from the
// packed mconfig.json. It is also the hall client's source of the game id,
// versions, application name and client id (BaseGameConfig).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <json/value.h>

// What the hall protocol client asks of the configuration. The custom
// getters return true when they filled their argument with a server override.
class BaseGameConfig {
public:
    // The caller has to test the result before using out: the GameConfig version returns false and
    // leaves it untouched.
    virtual bool getCustomRoomIp(std::string& out) = 0;
    virtual bool getCustomRoomPort(std::string& out) = 0;
    virtual bool getCustomGameIp(std::string& out) = 0;
    virtual bool getCustomGamePort(std::string& out) = 0;
    virtual bool getCustomAreaId(int& out) = 0;
    virtual bool getCustomHallIp(std::string& out) = 0;
    virtual bool getCustomHallPort(std::string& out) = 0;
    virtual bool getCustomAgentGroup(int& out) = 0;
    virtual bool getGameVersion(int& major, int& minor, int& build) = 0;
    virtual bool getHallVersion(int& major, int& minor, int& build) = 0;
    virtual int getGameId() = 0;
    // Borrowed text: GameConfig returns a pointer into its own string member, which stays valid
    // until that member is reassigned or the object goes away.
    virtual const char* getAppName() = 0;
    virtual const char* getAppClientId() = 0;

protected:
    // Protected, so code that holds only a BaseGameConfig pointer cannot delete the object;
    // deletion goes through the derived class.
    virtual ~BaseGameConfig() = default;
};

// The loader fills private integers, and the support getters turn them into yes or no by comparing
// with exactly 1, so 2 or -1 counts as off. Until a file is loaded each of these switches is off;
// isOwnSwitchable alone starts as true. The getters do not load anything themselves, so
// loadConfigure has to run before their answers reflect the file.
class GameConfig : public BaseGameConfig {
public:
    static constexpr const char* kFileName = "mconfig.json";

    // One override or debug record: use is its switch number, and value is kept as text even for
    // ports and ids, so 2000 and "2000" in the file read the same.
    struct CustomDebug {
        int use = 0;
        std::string value;
    };

    // One range of numbers, both ends included, with the name and picture that belong to it. A min
    // above max makes a range that never matches.
    struct RoomState {
        int min = 0;
        int max = 0;
        std::string name;
        std::string image;
    };

    // name is also the key under which the loader files the record in RoomConfig::ranks, so the
    // two have to stay equal.
    struct RoomRank {
        std::string name;
        std::string rank;
        std::string rankBg;
    };

    // Lookup tables filled by GameConfig::readRoomConfig and then only read by the methods here.
    // The returned C strings point into these containers, so changing the tables or destroying the
    // GameConfig can invalidate them.
    class RoomConfig {
    public:
        // Name / image of the first state whose range holds n; null when none.
        const char* getStateName(int n) const;
        const char* getStateImage(int n) const;
        // Picture / background picture of a rank name; the defaults when unknown.
        const char* getRankImage(const char* rankName) const;
        const char* getRankBgImage(const char* rankName) const;
        const char* getDefaultRank() const { return defaultRank.c_str(); }
        const char* getDefaultRankBg() const { return defaultRankBg.c_str(); }

        std::vector<RoomState> states;
        std::map<std::string, RoomRank> ranks;
        // Both defaults are empty until loaded, so an unknown rank then gives an empty string and
        // not null.
        std::string defaultRank;
        std::string defaultRankBg;
        int panelType = 0;

    private:
        const RoomState* stateFor(int n) const;
    };

    // After readPay, support is 1 only if memberSupport or depositSupport is 1 as well, and
    // neither of them is 1 when support is not. Code that fills this record another way has to
    // keep that link, since the getters rely on it.
    struct Pay {
        int support = 0;
        int skypay = 0;
        int sshellpay = 0;
        int mobilecarrierspay = 0;
        // This id and the four after it are read only when mobilecarrierspay is 1; otherwise they
        // stay as they were.
        std::string wostoreAppid;
        std::string wostoreThirdchannelid;
        std::string mobileMMAppid;
        std::string mobileMMAppkey;
        std::string egamesAppid;
        std::string wechatPaychannelid;
        int memberSupport = 0;
        int depositSupport = 0;
        CustomDebug debug;
    };

    // Channel SDK blocks: kept at their defaults (the loader reads none of them).
    struct SDK {
        std::string appId;
        std::string appKey;
        std::string payProxyName;
        std::string version;
        std::map<std::string, std::string> payParaPairs;
    };
    struct AnySDK {
        std::string appKey;
        std::string appSecret;
        std::string privateKey;
        std::string oauthLoginServer;
    };
    struct Nd91 {
        std::string appId;
        std::string appKey;
    };

    GameConfig() = default;
    ~GameConfig() override = default;

    // Reads mconfig.json once; a missing, unreadable or malformed file keeps
    // the defaults. Returns whether the file was read.
    bool loadConfigure();
    // The same from a JSON text (for tests and tools).
    bool loadFromText(const std::string& text);

    // BaseGameConfig. No server override is ever reported.
    bool getCustomRoomIp(std::string&) override { return false; }
    bool getCustomRoomPort(std::string&) override { return false; }
    bool getCustomGameIp(std::string&) override { return false; }
    bool getCustomGamePort(std::string&) override { return false; }
    bool getCustomAreaId(int&) override { return false; }
    bool getCustomHallIp(std::string&) override { return false; }
    bool getCustomHallPort(std::string&) override { return false; }
    bool getCustomAgentGroup(int&) override { return false; }
    bool getGameVersion(int& major, int& minor, int& build) override;
    bool getHallVersion(int& major, int& minor, int& build) override;
    int getGameId() override { return gameId_; }
    const char* getAppName() override { return appName_.c_str(); }
    const char* getAppClientId() override { return clientId_.c_str(); }

    bool isSafeBoxSupport() const { return safebox_ == 1; }
    bool isPaySupport() const { return pay_.support == 1; }
    // skypay can still be 1 in the record after payment was switched off, so isPaySupport is asked
    // as well. The next two channel getters do the same for their flags.
    bool isSkyPaySupport() const { return isPaySupport() && pay_.skypay == 1; }
    bool isSshellPaySupport() const { return isPaySupport() && pay_.sshellpay == 1; }
    bool isMobileCarriersPaySupport() const { return isPaySupport() && pay_.mobilecarrierspay == 1; }
    // No test of isPaySupport is needed: readPay leaves neither this flag nor depositSupport at 1
    // while support is off.
    bool isMemberSupport() const { return pay_.memberSupport == 1; }
    bool isDepositSupport() const { return pay_.depositSupport == 1; }
    // These text getters return copies, which outlive a later reload, unlike the pointers from
    // getAppName and getAppClientId.
    std::string getWostoreAppid() const { return pay_.wostoreAppid; }
    std::string getWostoreThirdchannelid() const { return pay_.wostoreThirdchannelid; }
    std::string getMobileMMAppid() const { return pay_.mobileMMAppid; }
    std::string getMobileMMAppkey() const { return pay_.mobileMMAppkey; }
    std::string getEgamesAppid() const { return pay_.egamesAppid; }
    std::string getWechatPaychannelid() const { return pay_.wechatPaychannelid; }

    // Reads the "support" number of the authlogin block, while loginPostable reads its separate
    // "postlogin" flag. Neither implies the other, so ask for both where both matter.
    bool isPostLoginSupport() const { return authSupport_ == 1; }
    bool loginPostable() const { return postLogin_; }
    bool isOwnSwitchable() const { return ownSwitchable_; }

    bool isCheckinSupport() const { return checkin_ == 1; }
    // The id is stored whatever the support value, so a number here does not mean that check-in is
    // on.
    int getCheckInActId() const { return checkinActId_; }
    bool isWelfareSupport() const { return welfare_ == 1; }
    int getWelfareActId() const { return welfareActId_; }
    bool isActivitySupport() const { return activity_ == 1; }
    bool isSnsSupport() const { return sns_ == 1; }
    // The wechat block is nested in "sns": sns support 0 with wechat support 1 gives false.
    bool isWechatSupport() const { return isSnsSupport() && wechat_ == 1; }
    std::string getWechatAppId() const { return wechatAppId_; }
    bool isNolauncherSupport() const { return nolauncher_ == 1; }
    bool isSalarySupport() const { return salary_ == 1; }
    bool isTaskSupport() const { return task_ == 1; }
    bool isRanklistSupport() const { return ranklist_ == 1; }
    bool isSilenceSupport() const { return silence_ == 1; }
    bool isOfficialQQSupport() const { return officialQQ_ == 1; }
    bool isXingeSupport() const { return xinge_ == 1; }
    bool isGameCenterSupport() const { return gamecenter_ == 1; }
    bool isQrcodeSupport() const { return qrcode_ == 1; }
    // Comes from "supportsms" inside the qrcode block and does not depend on isQrcodeSupport.
    bool isSharebySMSSupport() const { return qrcodeSms_ == 1; }
    bool isDituiSupport() const { return ditui_ == 1; }
    int getDaituiID() const { return dituiActId_; }
    bool isShareSdkSupport() const { return sharesdk_ == 1; }
    std::string getShareSdkAppKey() const { return sharesdkAppKey_; }
    bool isOfflineSupport() const { return offline_ == 1; }
    // Independent of isOfflineSupport: offline support 0 with deposit 1 still gives true here.
    bool isOfflineDeposit() const { return offlineDeposit_ == 1; }
    bool isPreventUpdate() const { return preventUpdate_ == 1; }
    bool isResOptimize() const { return resOptimize_ == 1; }
    bool isScoreGame() const { return scoreGame_; }
    bool isDepositGame() const { return depositGame_; }
    bool isAreaPanelSupport() const { return roomConfig_.panelType == 1; }

    // Debug switches are never reported, whatever the file holds.
    bool isPayDebug() const { return false; }
    bool isLoginDebug() const { return false; }
    bool isQh360Debug() const { return false; }
    bool isNd91Debug() const { return false; }
    bool isBD1Debug() const { return false; }
    bool isSDKDebug() const { return false; }
    bool isCheckinDebug() const { return false; }
    bool isWelfareDebug() const { return false; }
    bool isActivityDebug() const { return false; }
    bool isFeedbackDebug() const { return false; }
    bool isFeedbackSupportOfflineMode() const { return false; }

    // The host classes whose static methods the host bridge calls.
    static const char* getMainClassName();
    static const char* getVersionInfoClassName();

    std::string getUsingSDKPayProxyName() const { return sdk_.payProxyName; }
    std::map<std::string, std::string> getSDKPayParaPairs() const { return sdk_.payParaPairs; }
    // The channel-SDK record's "payver" and "sdkid" (empty and 0: the
    // configuration carries no channel SDK).
    std::string getSDKPayVersion() const { return sdk_.version; }
    int getSDKNameId() const { return 0; }
    const AnySDK& getAnySDKConfig() const { return anySdk_; }

    const RoomConfig& getRoomConfig() const { return roomConfig_; }
    // Points at the member itself: the caller must not delete it, and writes through it are seen
    // by getRoomConfig at once.
    RoomConfig* getRoomConfigPtr() { return &roomConfig_; }

    // The server override records as read (never reported by the getters).
    const CustomDebug& customHallIp() const { return hallIp_; }
    const CustomDebug& customHallPort() const { return hallPort_; }

    // "major.minor.build": up to three pieces, each from its leading digits;
    // a missing piece leaves its output unchanged.
    static void splitVersion(const std::string& text, int& major, int& minor, int& build);

private:
    void readOverride(const Json::Value& root, const char* key, CustomDebug& out);
    void readRoomConfig(const Json::Value& v);
    void readUtils(const Json::Value& utils);
    // Needs safebox_ already set, because deposit support is decided from it.
    void readPay(const Json::Value& v);

    // With no matching block in the file, a record keeps use 0 and an empty value.
    CustomDebug hallIp_, roomIp_, gameIp_, areaId_, hallPort_, roomPort_, gamePort_, agentGroup_;

    int offline_ = 0;
    int offlineDeposit_ = 0;
    RoomConfig roomConfig_;
    bool scoreGame_ = false;
    bool depositGame_ = false;
    int preventUpdate_ = 0;

    int gameId_ = 0;
    std::string appName_;
    std::string clientId_;
    std::string hallVersion_;
    std::string gameVersion_;
    int resOptimize_ = 0;

    int safebox_ = 0;
    int authSupport_ = 0;
    bool postLogin_ = false;
    bool authDebug_ = false;
    // True by default, so a file without an authlogin block leaves it on; a block that is present
    // replaces it.
    bool ownSwitchable_ = true;
    Pay pay_;
    int checkin_ = 0;
    int checkinActId_ = 0;
    CustomDebug checkinDebug_;
    int welfare_ = 0;
    int welfareActId_ = 0;
    CustomDebug welfareDebug_;
    int activity_ = 0;
    CustomDebug activityDebug_;
    int sns_ = 0;
    int wechat_ = 0;
    std::string wechatAppId_;
    int nolauncher_ = 0;
    int salary_ = 0;
    int task_ = 0;
    int qrcode_ = 0;
    int qrcodeSms_ = 0;
    int silence_ = 0;
    int officialQQ_ = 0;
    int ditui_ = 0;
    int dituiActId_ = 0;
    int ranklist_ = 0;
    int sharesdk_ = 0;
    std::string sharesdkAppKey_;
    int xinge_ = 0;
    int gamecenter_ = 0;
    bool feedbackDebug_ = false;
    bool feedbackOffline_ = false;

    SDK sdk_;
    AnySDK anySdk_;
    Nd91 nd91_;
};
