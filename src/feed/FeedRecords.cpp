/*
 * Turns the loosely typed JSON of the feed answers into records, giving a default where a value is
 * missing or has the wrong type. Both ClassTalk factories end in read(), whose `listEntry` flag
 * decides which keys are looked at. Integer fields go through feedRecordInteger, with the limits
 * of the field's type; texts and lists go through the shared dictionary helpers. The usability
 * check has to come first, because the lookups expect an object.
 */
#include "feed/FeedRecords.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/DataBaseModel.h"

namespace hl {
namespace {

bool feedRecordUsable(const kit::Json& dictionary) { return dictionary.is_object() && !dictionary.empty(); }

// The pointer leads into the dictionary itself, so it is valid only while that lives unchanged.
const kit::Json* feedRecordValue(const kit::Json& dictionary, std::string_view key) {
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &*it;
}

// The leading integer of a text, as the platform's integer value of a text read
// it: blanks, an optional sign, then digits; anything else ends it. Held within
// [lo, hi].
long long feedRecordTextInteger(const std::string& text, long long lo, long long hi) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Either sign is stepped over, but only "-" sets the flag. A sign with no digits behind it gives
  // 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, so the product cannot pass the limit. For hi = 2147483647 and
    // value = 214748364, a next digit 7 still fits, while 8 gives (hi - 8) / 10 = 214748363, which
    // is smaller than value, and hi is returned.
    if (!negative && value > (hi - digit) / 10) return hi;
    if (negative && -value < (lo + digit) / 10) return lo;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

long long feedRecordInteger(const kit::Json& dictionary, std::string_view key, long long lo, long long hi) {
  const kit::Json* value = feedRecordValue(dictionary, key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // Has to come before the signed case: unsigned numbers count as integers too, and one above the
  // signed range would turn negative there.
  if (value->is_number_unsigned()) {
    auto n = value->get<unsigned long long>();
    return n > static_cast<unsigned long long>(hi) ? hi : static_cast<long long>(n);
  }
  if (value->is_number_integer()) {
    auto n = value->get<long long>();
    return n < lo ? lo : n > hi ? hi : n;
  }
  // NaN and values out of range are sorted out before the cast, which is undefined for them. The
  // test is >= because the largest 64-bit value rounds up to 2^63 as a double, and that no longer
  // fits. In range, the cast drops the fraction: 7.9 gives 7 and -3.5 gives -3.
  if (value->is_number_float()) {
    double d = value->get<double>();
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(lo)) return lo;
    if (d >= static_cast<double>(hi)) return hi;
    return static_cast<long long>(d);
  }
  if (value->is_string()) return feedRecordTextInteger(value->get<std::string>(), lo, hi);
  return 0;
}

long feedRecordLong(const kit::Json& dictionary, std::string_view key) {
  return static_cast<long>(
      feedRecordInteger(dictionary, key, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()));
}

int feedRecordInt(const kit::Json& dictionary, std::string_view key) {
  // The limits passed in are those of int, so this narrowing loses nothing: 1e300 arrives as
  // 2147483647.
  return static_cast<int>(
      feedRecordInteger(dictionary, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Turns a nil text into "", so a field read this way is nil only in a record that never read it.
std::string feedRecordTextRule(const kit::Json& dictionary, std::string_view key) {
  return DictStringForKey(dictionary, key).value_or(std::string());
}

std::optional<kit::Json> feedRecordList(const kit::Json& dictionary, std::string_view key) {
  // Copies the array, so the record does not depend on the answer staying alive.
  if (const kit::Json* list = DictArrayForKey(dictionary, key)) return *list;
  return std::nullopt;
}

}  // namespace

ClassTalk ClassTalk::initWithData(const kit::Json& dictionary) { return read(dictionary, true); }

ClassTalk ClassTalk::initWithDetail(const kit::Json& dictionary) { return read(dictionary, false); }

// In the order the answer is read: the video address depends on the kind read
// before it.
ClassTalk ClassTalk::read(const kit::Json& d, bool listEntry) {
  ClassTalk talk;
  // Returns before any field is read, so even the text-rule fields are nil here and not "".
  if (!feedRecordUsable(d)) return talk;
  if (listEntry) talk.commentUrl = feedRecordTextRule(d, "commentUrl");
  talk.talkID = feedRecordLong(d, "id");
  talk.createrID = feedRecordLong(d, "createrId");
  talk.createrName = DictStringForKey(d, "createrName");
  talk.createrUrl = DictStringForKey(d, "createrUrl");
  talk.createDate = DictStringForKey(d, "createDate");
  if (listEntry) {
    talk.opt_type = feedRecordInt(d, "opt_type");
    talk.share_type = feedRecordInt(d, "share_type");
    talk.share_title = DictStringForKey(d, "share_title");
    talk.share_sub_title = feedRecordTextRule(d, "share_sub_title");
    talk.share_sub_content = feedRecordTextRule(d, "share_sub_content");
    talk.share_pic = DictStringForKey(d, "share_pic");
    talk.share_id = DictStringForKey(d, "share_id");
    talk.share_url = DictStringForKey(d, "share_url");
  }
  talk.content = feedRecordTextRule(d, "content");
  // The two answers name the same value differently; the wrong key would give 0, and with it no
  // video address.
  talk.url_type = feedRecordInt(d, listEntry ? "url_type" : "type");
  talk.picUrl = DictStringForKey(d, "picUrl");
  if (talk.url_type == 1) talk.videoUrl = DictStringForKey(d, "videoUrl");
  talk.praiseNum = feedRecordInt(d, "praiseNum");
  talk.replyNum = feedRecordInt(d, "replyNum");
  talk.isPraise = feedRecordInt(d, "isPraise");
  talk.praiseTopArray = feedRecordList(d, "praiseTop");
  talk.replyArray = feedRecordList(d, "replyList");
  return talk;
}

// Keys are matched with their exact case, and the two student keys differ in it: "fromstudentId"
// but "tostudentid". A missing content stays nil here, while a post's becomes "".
ReplyModel ReplyModel::initWithData(const kit::Json& d) {
  ReplyModel reply;
  if (!feedRecordUsable(d)) return reply;
  reply.talkID = feedRecordLong(d, "id");
  reply.fromID = feedRecordLong(d, "fromId");
  reply.fromstudentID = feedRecordLong(d, "fromstudentId");
  reply.fromName = DictStringForKey(d, "fromName");
  reply.toID = feedRecordLong(d, "toId");
  reply.toStudentID = feedRecordLong(d, "tostudentid");
  reply.toName = DictStringForKey(d, "toName");
  reply.content = DictStringForKey(d, "content");
  return reply;
}

}  // namespace hl
