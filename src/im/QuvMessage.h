#pragma once
// The library's messages: a base class with the header every message has (kind,
// chat type, sender, receiver, time, direction, send state, unread flag, local id)
// and one subclass per kind of content. A message is packed into the payload that
// travels to other users (QuvPayload.h), read back from one, archived for the store
// and copied.
//
// A message is filled by one thread and then handed on; it carries no lock. Ids are
// drawn atomically from one process-wide generator, from any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "im/QuvPayload.h"
#include "kit/ui/Image.h"

namespace hl::im {

// Message kinds (`mType`) as they travel.
enum QuvMessageType : std::int32_t {
  kQuvMessageText = 0,
  kQuvMessageVoice = 1,
  kQuvMessageImage = 2,
  kQuvMessageFile = 3,
  kQuvMessageCMD = 4,
};

// Chat types: 0 one-to-one (the receiver is a user), 1 group.
inline constexpr std::int32_t kQuvChatSingle = 0;
inline constexpr std::int32_t kQuvChatGroup = 1;

// The server-corrected clock: the device's Unix time plus the server's difference,
// truncated to 32 bits. The MQTT session supplies it; until then the device clock.
class QuvStandardTime {
 public:
  virtual ~QuvStandardTime() = default;
  virtual std::int32_t getStandardTime() const = 0;
};
// Replaces the clock (null: the device clock). Thread-safe.
void setQuvStandardTime(std::shared_ptr<const QuvStandardTime> clock);
std::int32_t quvStandardTime();

// The keyed archive of a message: values by key, and the class they belong to.
class QuvCoder {
 public:
  using Value = std::variant<std::int64_t, bool, std::string>;

  void encodeInt(const std::string& key, std::int64_t value) { m_values[key] = value; }
  void encodeBool(const std::string& key, bool value) { m_values[key] = value; }
  // An absent text is not written; it reads back absent.
  void encodeText(const std::string& key, const std::optional<std::string>& value) {
    if (value) m_values[key] = *value;
  }
  // A missing key (or one of another type) reads as 0, false or absent.
  std::int64_t decodeInt(const std::string& key) const;
  bool decodeBool(const std::string& key) const;
  std::optional<std::string> decodeText(const std::string& key) const;

  std::map<std::string, Value>& values() { return m_values; }
  const std::map<std::string, Value>& values() const { return m_values; }

 private:
  std::map<std::string, Value> m_values;
};

// Marks the constructors that restore an archived message: they draw no id.
struct QuvNoNewId {};

class QuvMessage {
 public:
  virtual ~QuvMessage() = default;

  // --- Header ---------------------------------------------------------------------------
  bool isUnread = true;                // received messages; false once created for sending
  std::int32_t mType = kQuvMessageText;
  std::int32_t chatType = kQuvChatSingle;
  std::int32_t mDirect = 0;            // 1 sent by this user, 0 received
  std::int32_t mStatus = 0;            // 0 sending, 1 sent or received, 2 failed
  std::optional<std::string> fromid;
  std::optional<std::string> toid;
  std::int64_t mTime = 0;              // Unix seconds on the server-corrected clock
  std::uint64_t msgID = 0;             // local id: never transmitted

  void setMStatus(std::int32_t status) { mStatus = status; }

  // The next local id: the standard time shifted left 16 bits, or the last id + 1
  // when that is not greater. Strictly increasing in a process.
  static std::uint64_t createMsgID();
  // Raises the last id issued to at least `storedId` (the store's greatest id), so
  // that an id made after the clock was set back never equals a stored one.
  static void raiseLastMsgID(std::uint64_t storedId);

  // --- Conversation ---------------------------------------------------------------------
  // One-to-one: the peer (the receiver of a sent message, the sender of a received
  // one); any other chat type: the receiver (the group).
  std::optional<std::string> conversationId() const;
  // "g" (chat type 1) or "u", followed by conversationId().
  std::string dbConversationId() const;

  // --- Payload --------------------------------------------------------------------------
  // Packs `array` (which holds the version) followed by the message's elements;
  // nothing when a media file cannot be read. `array` itself is left unchanged: the
  // facade logs a payload by its shape only, never its elements (D3: no chat text in
  // logs), so nothing reads them back from it.
  std::optional<std::string> pickerToMutableArray(PayloadArray& array) const;
  // Fills this message from the payload's elements after the version, removing the
  // elements it reads; false (the payload is bad) when an element is missing or of
  // the wrong type. Media files are written only once the whole body has checked out.
  virtual bool disPickerToMessage(PayloadArray& array);

  // --- Archive and copy -----------------------------------------------------------------
  virtual const char* className() const = 0;
  virtual void encodeWithCoder(QuvCoder& coder) const;
  virtual void initWithCoder(const QuvCoder& coder);
  // An independent copy of the same class with every field (it uses up one id).
  virtual std::shared_ptr<QuvMessage> copy() const = 0;

 protected:
  // Plain init: a new local id, unread.
  QuvMessage();
  explicit QuvMessage(QuvNoNewId) {}
  QuvMessage(const QuvMessage&) = default;
  QuvMessage& operator=(const QuvMessage&) = default;
  // initWithChatType:ToId: (after the class's own init).
  void initWithChatType(std::int32_t chatType, std::string toId);
  // Writes the message's elements after the caller's (the version) straight into the
  // payload; false when a media file cannot be read.
  virtual bool packElements(PayloadWriter& writer) const;
  // How many elements packElements() writes: the header's six, and a body.
  virtual std::size_t payloadElementCount() const { return 6; }
  // The six header elements (kind, chat type, sender, receiver, text slot, time).
  void packHeader(PayloadWriter& writer, const std::optional<std::string>& text) const;
};

using QuvMessagePtr = std::shared_ptr<QuvMessage>;

class QuvMessageText : public QuvMessage {
 public:
  QuvMessageText();
  explicit QuvMessageText(QuvNoNewId);
  QuvMessageText(std::int32_t chatType, std::string toId, std::string messageText);

  std::optional<std::string> messageText;

  bool disPickerToMessage(PayloadArray& array) override;
  const char* className() const override { return "QuvMessageText"; }
  void encodeWithCoder(QuvCoder& coder) const override;
  void initWithCoder(const QuvCoder& coder) override;
  std::shared_ptr<QuvMessage> copy() const override;

 protected:
  bool packElements(PayloadWriter& writer) const override;
};

class QuvMessageVoice : public QuvMessage {
 public:
  QuvMessageVoice();
  explicit QuvMessageVoice(QuvNoNewId);
  // `filename` relative to the Documents folder ("upload/….opus"); seconds.
  QuvMessageVoice(std::int32_t chatType, std::string toId, std::string filename, std::int32_t duration);

  bool isPlayed = false;
  std::optional<std::string> fileName;
  std::int32_t duration = 0;
  std::optional<std::string> path;

  bool disPickerToMessage(PayloadArray& array) override;
  const char* className() const override { return "QuvMessageVoice"; }
  void encodeWithCoder(QuvCoder& coder) const override;
  void initWithCoder(const QuvCoder& coder) override;
  std::shared_ptr<QuvMessage> copy() const override;

 protected:
  bool packElements(PayloadWriter& writer) const override;
  std::size_t payloadElementCount() const override { return 7; }
};

// The file messages' common part; never sent itself.
class QuvMessageFile : public QuvMessage {
 public:
  std::optional<std::string> fileName;
  std::optional<std::string> remoteUrl;
  std::optional<std::string> localPath;
  std::int64_t fileSize = 0;

  void setLocalPath(std::string path) { localPath = std::move(path); }

  void encodeWithCoder(QuvCoder& coder) const override;
  void initWithCoder(const QuvCoder& coder) override;

 protected:
  QuvMessageFile() = default;
  explicit QuvMessageFile(QuvNoNewId) : QuvMessage(QuvNoNewId{}) {}
};

class QuvMessageFileImage : public QuvMessageFile {
 public:
  QuvMessageFileImage();
  explicit QuvMessageFileImage(QuvNoNewId);
  // Saves the picture within 800 × 800 and its thumbnail within 320 × 320 as JPEG
  // files in the upload folder and fills their fields.
  QuvMessageFileImage(std::int32_t chatType, std::string toId, const kit::ImagePtr& image);

  bool isSendOriginalImage = false;
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t thumbnailHeight = 0;
  std::int32_t thumbmnailWidth = 0;
  std::int64_t thumbnailSize = 0;
  std::optional<std::string> thumbnailFileName;
  std::optional<std::string> thumbnailPath;

  // Makes the thumbnail and picture files of `image` and fills their fields.
  void generatePhotoSizes(const kit::ImagePtr& image);

  bool disPickerToMessage(PayloadArray& array) override;
  const char* className() const override { return "QuvMessageFileImage"; }
  void encodeWithCoder(QuvCoder& coder) const override;
  void initWithCoder(const QuvCoder& coder) override;
  std::shared_ptr<QuvMessage> copy() const override;

 protected:
  bool packElements(PayloadWriter& writer) const override;
  std::size_t payloadElementCount() const override { return 7; }
};

class QuvMessageFileNormal : public QuvMessageFile {
 public:
  QuvMessageFileNormal();
  explicit QuvMessageFileNormal(QuvNoNewId);
  // A local file: its path and byte length.
  QuvMessageFileNormal(std::int32_t chatType, std::string toId, const std::string& filePath);

  bool disPickerToMessage(PayloadArray& array) override;
  const char* className() const override { return "QuvMessageFileNormal"; }
  std::shared_ptr<QuvMessage> copy() const override;

 protected:
  bool packElements(PayloadWriter& writer) const override;
  std::size_t payloadElementCount() const override { return 7; }
};

class QuvMessageCMD : public QuvMessage {
 public:
  QuvMessageCMD();
  explicit QuvMessageCMD(QuvNoNewId);
  QuvMessageCMD(std::int32_t chatType, std::string toId, std::string action);

  std::optional<std::string> action;

  bool disPickerToMessage(PayloadArray& array) override;
  const char* className() const override { return "QuvMessageCMD"; }
  void encodeWithCoder(QuvCoder& coder) const override;
  void initWithCoder(const QuvCoder& coder) override;
  std::shared_ptr<QuvMessage> copy() const override;

 protected:
  bool packElements(PayloadWriter& writer) const override;
};

// --- Reading a received payload ---------------------------------------------------------
// The checks the facade runs on every payload from the broker, in order: not an
// array, "Got bad message!" (console); element 1 (kind) not an integer, code 114;
// element 0 (version) not an integer, code 115; version above 2, dropped; a kind
// outside 0–4, an array too short for its kind or an element of the wrong type,
// "Got bad message!". A kept message has mStatus 1, a new local id and its media
// written to new files. Never throws.
//
// `accept`, when given, judges the sender, receiver and chat type (elements 3, 4 and
// 2) once the version and kind have passed and before any message object or file is
// made; false drops the payload (the judge logs why).
struct QuvPayloadParties {
  std::int32_t chatType = 0;
  std::optional<std::string> fromid;  // absent: not UTF-8
  std::optional<std::string> toid;
};
using QuvPayloadAccept = std::function<bool(const QuvPayloadParties& parties)>;
QuvMessagePtr QuvMessageFromPayload(std::string_view bytes, const QuvPayloadAccept& accept = nullptr);

// --- Archive ------------------------------------------------------------------------------
// The keyed archive of a message (a versioned MessagePack map of the class and its
// keys) and back; nothing for bytes that are not an archive this build can read.
std::string QuvArchiveMessage(const QuvMessage& message);
QuvMessagePtr QuvUnarchiveMessage(std::string_view bytes);

namespace quvmessage_testing {
// Forgets the last id issued, as a new launch would.
void resetLastMsgID();
}  // namespace quvmessage_testing

}  // namespace hl::im
