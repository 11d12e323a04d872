// The daily check-in state that the hall controller keeps: the reward
// period of the activity server and the result of the last receive request,
// with the per-user record file that caches the period for the day.
#pragma once

#include <string>
#include <vector>

class CheckIn {
public:
    // One day of the reward period.
    struct Reward {
        int continueJoinNum = 0;
        bool isCheck = false;
        bool isRewarded = false;
        std::string itemCode;
        int silverNum = 0;
        int type = 0;
    };

    CheckIn() = default;

    // Settings keys: the day of the user's cached period or check-in (the
    // plain key is the one older versions kept for the whole device, still
    // read when a user has no day of his own), and the new-day mark.
    static constexpr const char* kLastDayKey = "checkinkeylast";
    static constexpr const char* kFirstOpenKey = "checkinkeyisfirstopen";

    static const char* GetCheckInFolderName() { return ".checkinRecord"; }
    // Append the record folder under the writable path, and the record
    // file's path relative to the writable path.
    static void GetCheckInRecordFolderPath(std::string& out);
    static void GetCheckInRecordFilePath(std::string& out);
    // The record file's text; "" when there is none, or when it is not a
    // whole record (a bad or cut file is removed, so the period is fetched
    // again).
    std::string GetCurrentCheckInInfo();
    // Replaces the record file (atomically) with the text; false when it
    // cannot be written.
    bool AddRecordFileForCurrent(const std::string& text);
    void RemoveCurrentRecord();
    bool IsCurrentRecordExist();

    // True (and the new-day mark set) when the user's cached day is not today.
    bool IsNewDay();
    // Today becomes the user's day.
    void SetLastCheckInDay();
    void CleanCheckInInfo();
    // Each changes nothing unless the text is a JSON object; they return
    // whether it was.
    bool parseGetCheckInData(const std::string& text);
    bool parseAddCheckInData(const std::string& text);
    // Today's reward marked as received in the record text, written back.
    void ModifyCurrentRecord(const std::string& text);
    void OnAddCheckInSucceeded();

    // "%04d%02d%02d" of today's local date (years since 1900, zero-based month).
    static std::string todayText();
    // Whether the text is a record the cache may keep: a JSON object.
    static bool isRecord(const std::string& text);

    int m_nPeriodStatus = -1;
    int m_nAddStatus = -1;
    int m_nTotalJoinNum = 0;
    int m_nAddSilverNum = 0;
    std::string m_strPeriodMessage;
    std::string m_strAddMessage;
    std::vector<Reward> m_rewards;
    // Index of today's reward in m_rewards, -1 when none.
    int m_nTodayIndex = -1;

private:
    static std::string userDayKey();
};
