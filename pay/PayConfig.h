// The pay configuration that drives the pay centre (the pay channels on
// offer, the price cards and the SMS limits) and the SMS spending totals.
//
// The configuration is downloaded once a day, cached encrypted in the
// writable folder (a packed copy is the fallback) and loaded into a back
// buffer; the pay centre reads the front buffer, and a loaded back buffer is
// swapped in only when no reader or writer is open, so a download that ends
// while the pay centre is open shows at its next opening.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng
class IGameData;

// One pay channel.
struct PayItem {
    std::string name;
    int id = 0;       // the channel type the pay centre understands
    int support = 0;  // never 0 in a loaded list
};

// One price card.
struct PayValue {
    int id = 0;
    std::string sid;
    int price = 0;    // in yuan
    int product = 0;  // currency bought
    int reward = 0;   // bonus
    int material = 0;
    PayValue() = default;
    PayValue(const PayValue& other) = default;
    PayValue& operator=(const PayValue& other) = default;
};

// The SMS limits and channel.
struct SkyPayConfig {
    int userdaymax = 16;
    int usermonthmax = 48;
    int devicedaymax = 16;
    int devicemonthmax = 48;
    int userstart = 30;
    int maxparvalue = 10;
    std::string channelid;
};

// Reader and writer bookkeeping of a double-buffered store.
class IBufferMode {
public:
    virtual ~IBufferMode() = default;
    // 'r' opens for reading (a ready back buffer is swapped in first), 'w' for
    // writing the back buffer. False while busy, for a second writer or for
    // another mode.
    virtual bool open(char mode) = 0;
    virtual bool reopenForReading() = 0;
    virtual void closeReading() = 0;
    virtual void closeReading_c() {}
    virtual bool isReading() const { return m_nReaders > 0; }
    virtual void closeWriting() = 0;
    virtual void close() = 0;
    virtual bool refreshBuffer() = 0;
    virtual void clearBuffer() = 0;
    virtual void resetContainer() = 0;
    virtual bool reloadConfig() = 0;
    virtual void clearAll() = 0;

protected:
    int m_nReaders = 0;
    int m_nWriters = 0;
    bool m_bBusy = false;
    bool m_bReloading = false;
    bool m_bReloadPending = false;
    bool m_bBackReady = true;
};

class PayConfig : public eng::Ref, public IBufferMode {
public:
    static constexpr const char* kFileName = "payconfig.json";
    static constexpr const char* kUpdateTimeKey = "pay_config_update_time";
    static constexpr int kUpdateInterval = 86400;

    static PayConfig* sharedPayConfig();
    // Tests: drops the singleton (ending any read).
    static void purgePayConfig();

    virtual void setGameData(IGameData* data) { m_pGameData = data; }
    bool open(char mode) override;
    bool reopenForReading() override;
    void closeReading() override;
    void closeReading_c() override;
    void closeWriting() override;
    void close() override;
    bool refreshBuffer() override;
    void clearBuffer() override;
    void resetContainer() override;
    bool reloadConfig() override;
    void clearAll() override;

    // Downloads a new configuration when the stored one is older than a day.
    void preRequestPayConfig();
    // Downloads the configuration of this application.
    void requestPayConfig();
    // Loads the cached (or packed) file into the back buffer.
    void loadPayConfig();

    // The front buffer (null before the first swap).
    const std::vector<PayItem>* getPayItems() const { return m_pFrontItems.get(); }
    const std::vector<PayValue>* getPayValues() const { return m_pFrontValues.get(); }
    const SkyPayConfig* getSkyPay() const { return m_pFrontSky.get(); }
    int getPayValuesSize() const { return m_pFrontValues ? static_cast<int>(m_pFrontValues->size()) : 0; }

    // The configuration document's text from the file's bytes: decrypted
    // with the pay-configuration key; "" when it cannot be.
    static std::string decryptDocument(const std::string& bytes);
    // The reverse, for the tool that makes the packed file and for tests.
    static std::string encryptDocument(const std::string& text);

    void onPayConfigCompleted(eng::HttpClient* client, eng::HttpResponse* response);

private:
    PayConfig() = default;
    ~PayConfig() override;
    void fillBack(const std::string& text);

    std::unique_ptr<std::vector<PayItem>> m_pBackItems;
    std::unique_ptr<std::vector<PayValue>> m_pBackValues;
    std::unique_ptr<SkyPayConfig> m_pBackSky;
    std::unique_ptr<std::vector<PayItem>> m_pFrontItems;
    std::unique_ptr<std::vector<PayValue>> m_pFrontValues;
    std::unique_ptr<SkyPayConfig> m_pFrontSky;
    IGameData* m_pGameData = nullptr;

    static PayConfig* s_Instance;
};

// The SMS spending totals of each user and of the device, by day and month,
// kept in the file "SkyLimit" of the writable folder.
class SkyLimit {
public:
    static constexpr const char* kFileName = "SkyLimit";

    static SkyLimit* sharedSkyLimit();
    // Tests: drops the singleton; the next call loads the file again.
    static void purgeSkyLimit();
    // The clock of the day and month stamps (tests fix it).
    static void setClock(std::function<std::time_t()> clock);

    // Whether an SMS payment of that amount keeps every total strictly below
    // its limit (limits from the front sky-pay record, or the defaults).
    bool isInLimit(int userId, int amount) const;
    // Adds a successful payment and rewrites the file.
    void saveUserPay(int userId, int amount);
    int getUserDayCost(int userId) const;
    int getUserMonthCost(int userId) const;
    int getDeviceDayCost() const { return m_nDeviceDay; }
    int getDeviceMonthCost() const { return m_nDeviceMonth; }
    void loadSkyLimit();
    void saveSkyLimit();

    // Local midnight of the day of t, and of the first day of its month.
    static int dayStart(std::time_t t);
    static int monthStart(std::time_t t);

private:
    SkyLimit() = default;
    int m_nDeviceDay = 0;
    int m_nDeviceMonth = 0;
    int m_nDayStamp = 0;
    int m_nMonthStamp = 0;
    std::map<int, int> m_userDay;
    std::map<int, int> m_userMonth;

    static SkyLimit* s_Instance;
};

// Now, as the pay library's clock sees it.
std::time_t payNow();
