#pragma once
// Time texts of the lists and the chat: the current time, day and month as texts, the
// today and yesterday tests behind the time labels, and the minute bucket that decides
// which chat messages carry a time label. Date-time texts have the form
// "yyyy-MM-dd HH:mm:ss". Class methods only, no state; main thread (the bucket test
// reads the store).
#include <string>
#include <string_view>

namespace hl {

class LocalTimeUtil {
 public:
  LocalTimeUtil() = delete;

  // --- The current time as texts (locale zh_CN, the device's time zone) -----------------
  static std::string getCurrentTime();  // "yyyy-MM-dd HH:mm:ss"
  static std::string getCurrentDay();   // "yyyyMMdd"
  // The user defaults KEY_SELECTED_YEAR and KEY_SELECTED_MONTH joined when both are
  // set, else the current month as "yyyyMM".
  static std::string getCurrentMonth();

  // Seconds since 1970 written in decimal (a fraction is dropped, a non-number reads
  // as 0) as "yyyy-MM-dd HH:mm:ss" in UTC.
  static std::string getLocalTimeWith(std::string_view seconds);

  // --- Day tests ---------------------------------------------------------------------------
  // The text's date ("yyyy-MM-dd") is today's. Texts shorter than a date are not.
  static bool isToday(std::string_view text);
  // The text's date is the calendar day before today, across the ends of months
  // and years. Texts whose date does not read as one are not.
  static bool isYesterday(std::string_view text);
  // The same tests against a given current time text instead of the clock.
  static bool isToday(std::string_view text, std::string_view now);
  static bool isYesterday(std::string_view text, std::string_view now);

  // --- Time labels -------------------------------------------------------------------------
  // Writes the minute bucket of `text` to `belongToTime` and answers whether the store
  // already holds a message of that bucket (then no label is shown above this one).
  // A text too short to carry seconds gets an empty bucket and always shows a label.
  static bool isShowTimeLabel(std::string_view text, std::string& belongToTime);
  // The minute bucket: the text's "yyyy-MM-dd HH:" followed by the minute in decimal
  // without leading zeros, counting a minute with seconds as the next one. A time in
  // the last minute of an hour moves on to the next hour (and day, month, year), so
  // 10:59:30 belongs to 11:0 as 11:00:00 does. Empty for texts shorter than 19.
  static std::string timeLabelKey(std::string_view text);
};

}  // namespace hl
