// The time the backup tests name their copies by, and that time as the clock
// gives it.
#pragma once

#include <chrono>
#include <ctime>

#include "backups/Backups.h"

namespace backuptest {

inline constexpr backups::BackupTime Time{2026, 12, 13, 14, 5, 9};

// 14:05:09 local time on 13 December 2026, as the clock gives it.
inline std::chrono::system_clock::time_point At(const backups::BackupTime& time) {
    std::tm local{};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace backuptest
