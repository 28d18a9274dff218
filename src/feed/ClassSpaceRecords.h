#pragma once
// The records of the older class space (its page, post detail and album): every
// field is a text, counts, flags and ids included, read from one answer dictionary
// with the null-safe text reader (a missing key or null gives "", a number its
// decimal text). Lists are filled one record per element of their array, in the
// order received; a missing or non-list value leaves them empty, and an element that
// is not a dictionary gives a record of empty texts.
//
// Plain values; pure, safe on any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "platform/CommonRet.h"

namespace hl {

// One comment under a post. `toName` is "" for a comment on the post itself.
struct TalkComment {
  std::string commentid;  // "id"
  std::string fromId;
  std::string fromName;
  std::string toId;
  std::string toName;
  std::string content;

  static TalkComment fromDict(const kit::Json& dict);
};

// One praiser of a post.
struct PraiseInfo {
  std::string praiserid;  // "id"
  std::string name;

  static PraiseInfo fromDict(const kit::Json& dict);
};

// A praiser with numeric ids. Nothing builds one from an answer; the praisers of a
// post are PraiseInfo records.
struct PraiseTop {
  std::int64_t userID = 0;
  std::int64_t studentID = 0;
  std::optional<std::string> name;

  // "id", "studentid" (their integer values) and "name"; a nil (non-dictionary)
  // value leaves 0, 0 and no name.
  static PraiseTop initWithDict(const kit::Json& dict);
};

// One post of the class-space page. The media kind is `url_type`: "0" photos,
// "1" video, "-1" none.
struct TalkInfo {
  std::string talkid;  // "id"
  std::string createrId;
  std::string createrName;
  std::string createrUrl;
  std::string createDate;
  std::string opt_type;
  std::string share_type;
  std::string share_title;
  std::string share_sub_title;
  std::string share_sub_content;
  std::string share_pic;
  std::string share_id;
  std::string share_url;
  std::string content;
  std::string url_type;
  std::string picUrl;  // photo addresses joined with ","
  std::string videoUrl;
  std::string praiseNum;
  std::string replyNum;
  std::string isPraise;  // "1": the current user has praised it
  std::vector<TalkComment> replyList;

  static TalkInfo fromDict(const kit::Json& dict);
};

// One post as the post detail shows it. The media kind is `type`: "0" photos, "-1"
// none, anything else video.
struct TalkDetail {
  std::string talkid;  // "id"
  std::string createrId;
  std::string createrName;
  std::string createrUrl;
  std::string createDate;
  std::string content;
  std::string type;
  std::string picUrl;
  std::string videoUrl;
  std::string praiseNum;
  std::string replyNum;
  std::string isPraise;
  std::vector<PraiseInfo> praiseTop;
  std::vector<TalkComment> replyList;

  static TalkDetail fromDict(const kit::Json& dict);
};

// One photo of the older class album; each field under a key of its own name.
struct CxPhotoInfo {
  std::string smallpath;
  std::string smallpath_h;
  std::string smallpath_w;
  std::string orgpath;
  std::string from;  // the name of the author of the photo's post
  std::string supportnum;
  std::string replynum;

  static CxPhotoInfo fromDict(const kit::Json& dict);
};

// --- Answer objects: `ret` ("0" is success) and `msg` as texts, and one payload -------------------

// The list and count answers add their payload to CommonRet's `ret` and `msg`.
using ClassSpaceRet = CommonRet;

struct GetClassTalkRet : ClassSpaceRet {
  std::vector<TalkInfo> data;
  static GetClassTalkRet fromDict(const kit::Json& envelope);
};

// `data` is always a detail: one of empty texts and lists when "data" is missing.
struct GetClassTalkDetailRet : ClassSpaceRet {
  TalkDetail data;
  static GetClassTalkDetailRet fromDict(const kit::Json& envelope);
};

struct GetClassTalkReplyRet : ClassSpaceRet {
  std::vector<TalkComment> data;
  static GetClassTalkReplyRet fromDict(const kit::Json& envelope);
};

struct GetClassAlbumRet : ClassSpaceRet {
  std::vector<CxPhotoInfo> data;
  static GetClassAlbumRet fromDict(const kit::Json& envelope);
};

struct PraiseTalkRet : ClassSpaceRet {
  std::string count;
  static PraiseTalkRet fromDict(const kit::Json& envelope);
};

struct ReplyTalkRet : ClassSpaceRet {
  std::string count;
  static ReplyTalkRet fromDict(const kit::Json& envelope);
};

}  // namespace hl
