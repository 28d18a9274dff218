/*
 * Turns the class space's answer dictionaries into plain records of texts. Each envelope's
 * fromDict reads `ret` and `msg` through one shared helper, then adds its own payload: a list, a
 * detail or a count. Lists are built by calling the record's own fromDict on each element, so a
 * post's comments are read by the same code as a separate list of comments. PraiseTop is the
 * exception: it holds integers and an optional name, and converts its ids with a tolerant integer
 * reader. No state is kept between calls.
 */
#include "feed/ClassSpaceRecords.h"

#include <limits>

#include "platform/DecodeFromDict.h"

namespace hl {

namespace {

std::string classSpaceText(const kit::Json& dict, const char* key) { return DecodeFromDict::fromDict(dict, key); }

// One record per element of the array under `key`, in order; nothing for a missing
// or non-list value.
template <class Record>
std::vector<Record> classSpaceList(const kit::Json& dict, const char* key) {
  // Every early exit returns this empty vector, so callers can't tell a missing list from an empty
  // one. Elements aren't filtered: three elements always give three records, which keeps a
  // record's position equal to its place in the answer.
  std::vector<Record> out;
  const kit::Json* list = DecodeFromDict::objectFrom(dict, key);
  if (!list || !list->is_array()) return out;
  out.reserve(list->size());
  for (const kit::Json& element : *list) out.push_back(Record::fromDict(element));
  return out;
}

// The platform's integer value of an object: a number (cut towards zero, clamped),
// a text's leading decimal integer (spaces and a sign allowed, clamped on overflow),
// a boolean as 0 or 1; 0 for anything else.
std::int64_t classSpaceInteger(const kit::Json* value) {
  // Both limits are needed because a value outside the range is clamped to the nearer one rather
  // than wrapped.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_integer()) {
    // Unsigned values are taken apart first, because one above kMax would turn negative if it were
    // read as signed.
    if (value->is_number_unsigned()) {
      const auto u = value->get<std::uint64_t>();
      return u > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(u);
    }
    return value->get<std::int64_t>();
  }
  if (value->is_number_float()) {
    const double d = value->get<double>();
    // NaN is the one value that differs from itself. It has to leave here, since it would pass
    // both range tests below and reach the cast.
    if (!(d == d)) return 0;
    // Casting a double outside the int64 range is undefined, so the cast below runs only strictly
    // between these bounds. They lie slightly inside the real limits of about 9.223e18, so a
    // double from 9.2e18 up already gives kMax. In range, the cast drops the fraction: 12.9 gives
    // 12 and -12.9 gives -12.
    if (d >= 9.2e18) return kMax;
    if (d <= -9.2e18) return kMin;
    return static_cast<std::int64_t>(d);
  }
  if (!value->is_string()) return 0;
  const std::string& text = value->get_ref<const std::string&>();
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  // The sign is consumed only if present, and at most one is taken: "--5" stops at the second "-"
  // and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t out = 0;
  // Stops at the first character that is no digit, so " -42x" skips the space, notes the sign,
  // goes 0, -4, -42 and ends at "x". A text without leading digits gives 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tests before multiplying, since signed overflow is undefined. With digit 8 the bound is
    // (kMax - 8) / 10 = 922337203685477579, so 922337203685477580 followed by 8 is clamped while
    // the same digits followed by 7 give exactly kMax.
    if (!negative && out > (kMax - digit) / 10) return kMax;
    if (negative && out < (kMin + digit) / 10) return kMin;
    // Negative numbers are built downwards from 0, because kMin has no positive counterpart in the
    // type and couldn't be reached by negating at the end.
    out = negative ? out * 10 - digit : out * 10 + digit;
  }
  return out;
}

// Fills only the two fields common to all answers. Ret must be default constructible with text
// members `ret` and `msg`; the caller adds the payload to the returned object.
template <class Ret>
Ret classSpaceRetFrom(const kit::Json& envelope) {
  Ret out;
  out.ret = classSpaceText(envelope, "ret");
  out.msg = classSpaceText(envelope, "msg");
  return out;
}

}  // namespace

TalkComment TalkComment::fromDict(const kit::Json& dict) {
  TalkComment c;
  c.commentid = classSpaceText(dict, "id");
  c.fromId = classSpaceText(dict, "fromId");
  c.fromName = classSpaceText(dict, "fromName");
  c.toId = classSpaceText(dict, "toId");
  c.toName = classSpaceText(dict, "toName");
  c.content = classSpaceText(dict, "content");
  return c;
}

PraiseInfo PraiseInfo::fromDict(const kit::Json& dict) {
  PraiseInfo p;
  p.praiserid = classSpaceText(dict, "id");
  p.name = classSpaceText(dict, "name");
  return p;
}

// Unlike the text records, a name that is missing or isn't a string stays unset instead of
// becoming "", so callers must test it before use.
PraiseTop PraiseTop::initWithDict(const kit::Json& dict) {
  PraiseTop p;
  if (!dict.is_object()) return p;
  p.userID = classSpaceInteger(DecodeFromDict::objectFrom(dict, "id"));
  p.studentID = classSpaceInteger(DecodeFromDict::objectFrom(dict, "studentid"));
  if (const kit::Json* name = DecodeFromDict::objectFrom(dict, "name"); name && name->is_string()) {
    p.name = name->get<std::string>();
  }
  return p;
}

// The media kind comes from "url_type" here, while TalkDetail reads it from "type"; the two keys
// aren't interchangeable. The comments are nested records and come last only by layout, as no
// field depends on another.
TalkInfo TalkInfo::fromDict(const kit::Json& dict) {
  TalkInfo t;
  t.talkid = classSpaceText(dict, "id");
  t.createrId = classSpaceText(dict, "createrId");
  t.createrName = classSpaceText(dict, "createrName");
  t.createrUrl = classSpaceText(dict, "createrUrl");
  t.createDate = classSpaceText(dict, "createDate");
  t.opt_type = classSpaceText(dict, "opt_type");
  t.share_type = classSpaceText(dict, "share_type");
  t.share_title = classSpaceText(dict, "share_title");
  t.share_sub_title = classSpaceText(dict, "share_sub_title");
  t.share_sub_content = classSpaceText(dict, "share_sub_content");
  t.share_pic = classSpaceText(dict, "share_pic");
  t.share_id = classSpaceText(dict, "share_id");
  t.share_url = classSpaceText(dict, "share_url");
  t.content = classSpaceText(dict, "content");
  t.url_type = classSpaceText(dict, "url_type");
  t.picUrl = classSpaceText(dict, "picUrl");
  t.videoUrl = classSpaceText(dict, "videoUrl");
  t.praiseNum = classSpaceText(dict, "praiseNum");
  t.replyNum = classSpaceText(dict, "replyNum");
  t.isPraise = classSpaceText(dict, "isPraise");
  t.replyList = classSpaceList<TalkComment>(dict, "replyList");
  return t;
}

// Besides the comments this reads the praisers as a list, which TalkInfo doesn't have; a post from
// the page therefore can't stand in for a detail.
TalkDetail TalkDetail::fromDict(const kit::Json& dict) {
  TalkDetail d;
  d.talkid = classSpaceText(dict, "id");
  d.createrId = classSpaceText(dict, "createrId");
  d.createrName = classSpaceText(dict, "createrName");
  d.createrUrl = classSpaceText(dict, "createrUrl");
  d.createDate = classSpaceText(dict, "createDate");
  d.content = classSpaceText(dict, "content");
  d.type = classSpaceText(dict, "type");
  d.picUrl = classSpaceText(dict, "picUrl");
  d.videoUrl = classSpaceText(dict, "videoUrl");
  d.praiseNum = classSpaceText(dict, "praiseNum");
  d.replyNum = classSpaceText(dict, "replyNum");
  d.isPraise = classSpaceText(dict, "isPraise");
  d.praiseTop = classSpaceList<PraiseInfo>(dict, "praiseTop");
  d.replyList = classSpaceList<TalkComment>(dict, "replyList");
  return d;
}

CxPhotoInfo CxPhotoInfo::fromDict(const kit::Json& dict) {
  CxPhotoInfo p;
  p.smallpath = classSpaceText(dict, "smallpath");
  p.smallpath_h = classSpaceText(dict, "smallpath_h");
  p.smallpath_w = classSpaceText(dict, "smallpath_w");
  p.orgpath = classSpaceText(dict, "orgpath");
  p.from = classSpaceText(dict, "from");
  p.supportnum = classSpaceText(dict, "supportnum");
  p.replynum = classSpaceText(dict, "replynum");
  return p;
}

GetClassTalkRet GetClassTalkRet::fromDict(const kit::Json& envelope) {
  auto out = classSpaceRetFrom<GetClassTalkRet>(envelope);
  out.data = classSpaceList<TalkInfo>(envelope, "data");
  return out;
}

GetClassTalkDetailRet GetClassTalkDetailRet::fromDict(const kit::Json& envelope) {
  auto out = classSpaceRetFrom<GetClassTalkDetailRet>(envelope);
  const kit::Json* data = DecodeFromDict::objectFrom(envelope, "data");
  // A missing "data" is replaced by a null value, which TalkDetail::fromDict reads as empty texts
  // and lists. Callers therefore have to look at `ret`, not at `data`, to learn whether a post
  // arrived.
  out.data = TalkDetail::fromDict(data ? *data : kit::Json());
  return out;
}

GetClassTalkReplyRet GetClassTalkReplyRet::fromDict(const kit::Json& envelope) {
  auto out = classSpaceRetFrom<GetClassTalkReplyRet>(envelope);
  out.data = classSpaceList<TalkComment>(envelope, "data");
  return out;
}

GetClassAlbumRet GetClassAlbumRet::fromDict(const kit::Json& envelope) {
  auto out = classSpaceRetFrom<GetClassAlbumRet>(envelope);
  out.data = classSpaceList<CxPhotoInfo>(envelope, "data");
  return out;
}

PraiseTalkRet PraiseTalkRet::fromDict(const kit::Json& envelope) {
  auto out = classSpaceRetFrom<PraiseTalkRet>(envelope);
  out.count = classSpaceText(envelope, "count");
  return out;
}

ReplyTalkRet ReplyTalkRet::fromDict(const kit::Json& envelope) {
  auto out = classSpaceRetFrom<ReplyTalkRet>(envelope);
  out.count = classSpaceText(envelope, "count");
  return out;
}

}  // namespace hl
