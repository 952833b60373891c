/*
 * Turns the text of a date field into seconds, reading it once from left to right. date_reader
 * holds the position and post_seconds() asks it for one part after another, so the order of the
 * calls is the order of the format. civil_day() checks the date and counts its days, to which the
 * time of day is added. A bad date gives none, while a bad time only leaves the result less exact.
 */
#include "post_time.h"

namespace kelvra::archive {

namespace {

// The digit c stands for, half- or full-width; -1 for any other unit.
int digit_value(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'０' && c <= u'９') return c - u'０';
  return -1;
}

// The position never moves back: digits read by a number() that then returns -1 stay consumed.
class date_reader {
 public:
  explicit date_reader(utf16_view text) noexcept : text_(text) {}

  // A number of min_digits to max_digits digits; -1 when there is none.
  int number(std::size_t min_digits, std::size_t max_digits,
             std::size_t* digits = nullptr) noexcept {
    int value = 0;
    std::size_t count = 0;
    while (count < max_digits && at_ < text_.size() && digit_value(text_[at_]) >= 0) {
      value = value * 10 + digit_value(text_[at_++]);
      ++count;
    }
    if (digits != nullptr) *digits = count;
    return count >= min_digits ? value : -1;
  }

  bool take(char16_t half, char16_t full) noexcept {
    if (at_ < text_.size() && (text_[at_] == half || text_[at_] == full)) {
      ++at_;
      return true;
    }
    return false;
  }

  void skip_spaces() noexcept {
    while (at_ < text_.size() && (text_[at_] == u' ' || text_[at_] == u'\u3000')) ++at_;
  }

  // Skips a weekday in brackets, "(木)" or "（木）".
  void skip_weekday() noexcept {
    if (!take(u'(', u'（')) return;
    // At most eight units are passed over, so a bracket left open does not use up a long field.
    const std::size_t limit = at_ + 8;
    while (at_ < text_.size() && at_ < limit && text_[at_] != u')' && text_[at_] != u'）') ++at_;
    take(u')', u'）');
  }

 private:
  utf16_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::int64_t> civil_day(int year, int month, int day) noexcept {
  if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > month_days[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  // Days from civil (H. Hinnant's algorithm), the year counted from March.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const int year_of_era = y - era * 400;
  // With March as month 0 the leap day falls at the year's end; 15 March is day 14.
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era is 400 years, or 146097 days. 1970-01-01 is day 135080 of era 4, and 584388 + 135080 -
  // 719468 gives 0.
  return static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
}

std::optional<std::int64_t> post_seconds(utf16_view date) noexcept {
  date_reader r(date);
  r.skip_spaces();
  std::size_t year_digits = 0;
  int year = r.number(2, 4, &year_digits);
  if (year < 0 || year_digits == 3) return std::nullopt;
  // 69 becomes 2069 and 70 becomes 1970.
  if (year_digits == 2) year += year >= 70 ? 1900 : 2000;
  if (!r.take(u'/', u'／')) return std::nullopt;
  const int month = r.number(1, 2);
  if (month < 0 || !r.take(u'/', u'／')) return std::nullopt;
  const int day = r.number(1, 2);
  // A missing day arrives as -1, which civil_day() turns down like any day below 1.
  const std::optional<std::int64_t> days = civil_day(year, month, day);
  if (day < 0 || !days) return std::nullopt;
  std::int64_t seconds = *days * seconds_per_day;
  r.skip_weekday();
  r.skip_spaces();
  const int hour = r.number(1, 2);
  // From here on the date stands: without a valid hour and minute the result is the day's
  // midnight.
  if (hour < 0 || !r.take(u':', u'：')) return seconds;
  const int minute = r.number(2, 2);
  if (minute < 0 || hour > 23 || minute > 59) return seconds;
  seconds += hour * 3600 + minute * 60;
  if (r.take(u':', u'：')) {
    const int second = r.number(2, 2);
    // A second of 60 is left out and the minute kept.
    if (second >= 0 && second <= 59) seconds += second;
  }
  return seconds;
}

}  // namespace kelvra::archive
