#pragma once
// The two records of the class feed: ClassTalk, one post, and ReplyModel, one
// comment or reply under a post. Neither is stored or kept: the feed screens keep
// the answers' own dictionaries and build a fresh record from one whenever they
// draw a cell, measure a height or answer a tap. Plain values; built on the main
// thread, safe to read anywhere.
//
// Reading rules (both records):
//   - anything but a non-empty dictionary gives the all-zero record (0, nil, no
//     lists), so a record is never half-built;
//   - integers, ids included, take the value of a JSON number (truncated, held
//     within the field's range) or of a text that begins with digits ("2" is 2,
//     "x2" is 0); anything else, null included, is 0;
//   - texts take a text, or a number as its decimal text; anything else leaves them
//     nil, except the post's "text rule" fields, which then hold "" (a typed field
//     cannot hold the key's object unchanged, as the platform's untyped one did);
//   - lists are taken only when the answer holds an array there; their elements
//     are the answer's own dictionaries.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

class ClassTalk {
 public:
  // A feed-list entry (the "getClassTalk" answer, or an entry patched after the
  // post was read again): reads "url_type" and the share fields.
  static ClassTalk initWithData(const kit::Json& dictionary);
  // The "data" of a "getClassTalkDetail" answer: reads "type" for url_type and no
  // share fields (they and commentUrl stay nil, opt_type 0).
  static ClassTalk initWithDetail(const kit::Json& dictionary);

  std::optional<std::string> commentUrl;  // text rule; list entries only
  long talkID = 0;
  long createrID = 0;
  std::optional<std::string> createrName;
  std::optional<std::string> createrUrl;
  std::optional<std::string> createDate;  // "yyyy-MM-dd HH:mm:ss"
  int opt_type = 0;                       // 1: a shared topic or activity
  int share_type = 0;                     // 1 topic, 2 activity
  std::optional<std::string> share_title;
  std::optional<std::string> share_sub_title;    // text rule
  std::optional<std::string> share_sub_content;  // text rule
  std::optional<std::string> share_pic;
  std::optional<std::string> share_id;
  std::optional<std::string> share_url;
  std::optional<std::string> content;  // text rule
  int url_type = 0;                    // 0 photos, 1 video (-1 words only)
  // Photos: the small URLs joined by ","; a video: its thumbnail.
  std::optional<std::string> picUrl;
  std::optional<std::string> videoUrl;  // read only for a video post
  int praiseNum = 0;
  int replyNum = 0;
  int isPraise = 0;
  std::optional<kit::Json> praiseTopArray;  // "praiseTop": an array
  std::optional<kit::Json> replyArray;      // "replyList": an array of reply dictionaries

 private:
  static ClassTalk read(const kit::Json& dictionary, bool listEntry);
};

class ReplyModel {
 public:
  static ReplyModel initWithData(const kit::Json& dictionary);

  long talkID = 0;         // "id": this comment or reply itself
  long fromID = 0;         // "fromId"
  long fromstudentID = 0;  // "fromstudentId"
  std::optional<std::string> fromName;
  long toID = 0;         // "toId": 0 for a comment on the post
  long toStudentID = 0;  // "tostudentid", all in lower case
  std::optional<std::string> toName;
  std::optional<std::string> content;  // not defaulted to ""
};

}  // namespace hl
