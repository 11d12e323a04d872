/*
 * Logs a hall event under the text stored for its key, such as HALL_RECORD_EVENT_7 for 7.
 */
#include "framework/GameDelegate.h"

#include <cstdio>

#include "core/HallInterface.h"
#include "core/StringUtils.h"

void GameDelegate::recordHallEvent(int eventId) {
    char id[48];
    std::snprintf(id, sizeof id, "HALL_RECORD_EVENT_%d", eventId);
    HallInterface::logEvent(StringUtils::getStringById(id), nullptr);
}
