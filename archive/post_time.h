#pragma once
// The time a post carries in its date field, in the log's own time (2ch writes Japan's), as
// seconds since 1970-01-01 00:00:00 of that time: what orders the archive's posts and what
// after: and before: compare.
#include <cstdint>
#include <optional>

#include "text.h"

namespace kelvra::archive {

// Days since 1970-01-01 of a day of the Gregorian calendar, years 1970 to 9999; none for a
// day that is none (2007-02-30).
std::optional<std::int64_t> civil_day(int year, int month, int day) noexcept;

// The date field's plain text read as 2ch and したらば write it: "2007/03/15(木) 15:00:00.12"
// (a two-digit year is 20YY, or 19YY from 70), the weekday and the time optional, full-width
// digits too; the time to the second. None when the field starts with no such date ("あぼーん").
std::optional<std::int64_t> post_seconds(utf16_view date) noexcept;

constexpr std::int64_t seconds_per_day = 86'400;

}  // namespace kelvra::archive
