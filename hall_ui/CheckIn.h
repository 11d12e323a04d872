// The daily check-in state that the hall controller keeps: the reward
// period of the activity server and the result of the last receive request.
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

    int m_nPeriodStatus = -1;
    int m_nAddStatus = -1;
    int m_nTotalJoinNum = 0;
    int m_nAddSilverNum = 0;
    std::string m_strPeriodMessage;
    std::string m_strAddMessage;
    std::vector<Reward> m_rewards;
    // Index of today's reward in m_rewards, -1 when none.
    int m_nTodayIndex = -1;
};
