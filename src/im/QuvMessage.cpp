/*
 * Builds chat messages, numbers them, and converts them between objects, MessagePack payloads and
 * a keyed archive. To send, pickerToMutableArray writes the caller's leading elements and lets the
 * subclass's packElements add the common header and its own body. To receive,
 * QuvMessageFromPayload checks version, kind and parties, makes the subclass for the kind and has
 * disPickerToMessage consume the elements from the front, base class first. Archiving goes through
 * a QuvCoder in the same base-first way. The replaceable clock and the last id given out are
 * shared by the whole process.
 */
#include "im/QuvMessage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <msgpack.hpp>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <climits>
#include <exception>
#include <filesystem>
#include <iterator>
#include <utility>
#include <mutex>

#include "im/HOZUtil.h"
#include "im/QuvLog.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"

namespace hl::im {
namespace {

// --- Clock and ids ------------------------------------------------------------------------

class QuvDeviceTime : public QuvStandardTime {
 public:
  std::int32_t getStandardTime() const override {
    using namespace std::chrono;
    auto seconds = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<std::int32_t>(seconds);
  }
};

// Held just long enough to swap or copy the pointer below.
std::mutex g_quvClockMutex;
// Null means that the device's own clock is used.
std::shared_ptr<const QuvStandardTime> g_quvClock;

// The highest id given out or reported so far. It starts at 0 in each process, so ids from earlier
// runs have to be fed in through raiseLastMsgID if new ones must lie above them.
std::atomic<std::uint64_t> g_quvLastMsgID{0};

// --- Payload helpers --------------------------------------------------------------------

// Bytes read as UTF-8 text; invalid UTF-8 reads as an absent text.
std::optional<std::string> quvPayloadText(const PayloadElement& element) {
  if (!kit::text::isValidUtf8(element.bytes)) return std::nullopt;
  return element.bytes;
}

// The same, taking the bytes out of an element the reader is done with (a text may be
// as long as the payload).
std::optional<std::string> quvTakePayloadText(PayloadElement& element) {
  // The check comes before the move, so invalid bytes stay in the element.
  if (!kit::text::isValidUtf8(element.bytes)) return std::nullopt;
  return std::move(element.bytes);
}

// The largest received voice file written: the setting "media.voiceFileMaxBytes", the
// size the voice readers take, as for voice files fetched by address.
constexpr std::int64_t kQuvVoiceFileMaxBytes = 256 * 1024;

// A media file read straight into the payload as one raw (its header, then its bytes):
// no copy of it is made on the way. False when it cannot be read whole.
bool quvPackWholeFile(PayloadWriter& writer, const std::optional<std::string>& path) {
  if (!path) return false;
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // The raw's length is written ahead of its bytes and has at most 32 bits, so the size must be
  // known and fit. Directories, pipes and the like are refused because their size says nothing
  // about what a read would give.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
            static_cast<std::uint64_t>(info.st_size) <= UINT32_MAX;
  if (ok) {
    const auto size = static_cast<std::size_t>(info.st_size);
    // From here on a failure leaves a header with too few bytes behind it. The caller must then
    // drop the whole payload, as pickerToMutableArray does when packElements returns false.
    writer.rawHeader(size);
    std::string& out = writer.bytes();
    std::size_t at = out.size();
    out.resize(at + size);
    const std::size_t end = at + size;
    // One read may deliver less than asked, so reading goes on at the new position, and an
    // interrupted read is repeated. The end is fixed by the size taken above: bytes appended to
    // the file meanwhile stay out, and the header remains right.
    while (ok && at < end) {
      const ssize_t got = ::read(fd, out.data() + at, end - at);
      if (got < 0 && errno == EINTR) continue;
      ok = got > 0;  // a file cut short while read gives no payload
      if (ok) at += static_cast<std::size_t>(got);
    }
  }
  ::close(fd);
  return ok;
}

// The time element: an integer, or a float truncated toward zero; nothing for a
// float that is no number or beyond 64 bits.
std::optional<std::int64_t> quvPayloadTime(const PayloadElement& element) {
  if (element.isInteger()) return element.asInt64();
  if (element.type != PayloadElement::Type::Float) return std::nullopt;
  double t = element.number;
  // Written as a negated range because NaN fails both comparisons and is refused too. The bound
  // lies just under 2^63 (about 9.223e18), beyond which the cast would be undefined. A time of
  // 1700000000.9 becomes 1700000000.
  if (!(t > -9.2e18 && t < 9.2e18)) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

// Compares the leading elements only. A shorter array fails before it is indexed, while extra
// elements at the end are accepted and ignored.
bool quvHasTypes(const PayloadArray& array, std::initializer_list<PayloadElement::Type> types) {
  if (array.size() < types.size()) return false;
  std::size_t i = 0;
  for (PayloadElement::Type type : types) {
    if (array[i++].type != type) return false;
  }
  return true;
}

using QuvT = PayloadElement::Type;

// --- Archive ------------------------------------------------------------------------------

constexpr std::int64_t kQuvArchiveFormat = 1;
// These two keys share one map with the message's fields, so no field may be archived under either
// name.
constexpr const char* kQuvArchiveClassKey = "$class";
constexpr const char* kQuvArchiveFormatKey = "$format";

// The names are stored in archives, so they must go on matching what className() returns, or
// earlier archives can no longer be read. The tagged constructors bypass QuvMessage(), which would
// draw a new id; initWithCoder sets the archived one. An unknown name gives null.
QuvMessagePtr quvMessageOfClass(std::string_view name) {
  if (name == "QuvMessageText") return std::make_shared<QuvMessageText>(QuvNoNewId{});
  if (name == "QuvMessageVoice") return std::make_shared<QuvMessageVoice>(QuvNoNewId{});
  if (name == "QuvMessageFileImage") return std::make_shared<QuvMessageFileImage>(QuvNoNewId{});
  if (name == "QuvMessageFileNormal") return std::make_shared<QuvMessageFileNormal>(QuvNoNewId{});
  if (name == "QuvMessageCMD") return std::make_shared<QuvMessageCMD>(QuvNoNewId{});
  return nullptr;
}

}  // namespace

// Passing null goes back to the device's clock.
void setQuvStandardTime(std::shared_ptr<const QuvStandardTime> clock) {
  std::lock_guard lock(g_quvClockMutex);
  g_quvClock = std::move(clock);
}

std::int32_t quvStandardTime() {
  std::shared_ptr<const QuvStandardTime> clock;
  {
    std::lock_guard lock(g_quvClockMutex);
    // The copy keeps the clock alive if another thread replaces it now, and lets it be called
    // without the lock, so that a clock which itself calls setQuvStandardTime does not deadlock.
    clock = g_quvClock;
  }
  if (clock) return clock->getStandardTime();
  static const QuvDeviceTime device;
  return device.getStandardTime();
}

// --- Coder ----------------------------------------------------------------------------------

std::int64_t QuvCoder::decodeInt(const std::string& key) const {
  // A missing key and a value of another type both read as 0, so the caller cannot tell them from
  // a stored 0. A boolean reads as 1 or 0.
  auto it = m_values.find(key);
  if (it == m_values.end()) return 0;
  if (const auto* i = std::get_if<std::int64_t>(&it->second)) return *i;
  if (const auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
  return 0;
}

// The counterpart of decodeInt: an integer other than 0 reads as true, and a missing key or a text
// as false.
bool QuvCoder::decodeBool(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return false;
  if (const auto* b = std::get_if<bool>(&it->second)) return *b;
  if (const auto* i = std::get_if<std::int64_t>(&it->second)) return *i != 0;
  return false;
}

// Numbers and booleans are not turned into text; they read as absent.
std::optional<std::string> QuvCoder::decodeText(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

// --- QuvMessage -----------------------------------------------------------------------------

QuvMessage::QuvMessage() : msgID(createMsgID()) {}

// Gives strictly growing ids across threads, even when the clock stands still or goes back. At
// time 1700000000 the first id is 1700000000 * 65536 = 111411200000000 and the next one in that
// second 111411200000001. More than 65536 ids in one second run on into the next second's range
// and still do not repeat.
std::uint64_t QuvMessage::createMsgID() {
  // The standard time, sign-extended, in the upper 48 bits; the low 16 bits count the
  // ids of one second. Read, compare and write are one atomic step.
  const std::uint64_t candidate = static_cast<std::uint64_t>(static_cast<std::int64_t>(quvStandardTime())) << 16;
  std::uint64_t last = g_quvLastMsgID.load();
  std::uint64_t next;
  do {
    // A failed exchange puts the current value into last, so next is worked out afresh on each
    // round.
    next = candidate > last ? candidate : last + 1;
  } while (!g_quvLastMsgID.compare_exchange_weak(last, next));
  QuvLog("messageId:%lld", static_cast<long long>(next));
  return next;
}

// Raises the mark and never lowers it. After a stored id of 111411200000005, the next id made at
// time 1700000000 is 111411200000006. The loop ends when the exchange succeeds or another thread
// has already gone as high.
void QuvMessage::raiseLastMsgID(std::uint64_t storedId) {
  std::uint64_t last = g_quvLastMsgID.load();
  while (last < storedId && !g_quvLastMsgID.compare_exchange_weak(last, storedId)) {
  }
}

// Prepares an outgoing message: direction 1, the present time, already read. The sender is not set
// here; while fromid is absent, packHeader writes an empty raw for it.
void QuvMessage::initWithChatType(std::int32_t type, std::string toId) {
  chatType = type;
  toid = std::move(toId);
  mDirect = 1;
  mTime = quvStandardTime();
  isUnread = false;
}

// The conversation is named after the other side: in a single chat the receiver of a message sent
// and the sender of one received, in other chats toid. It is absent when that id is, for instance
// after a payload whose id was not valid UTF-8.
std::optional<std::string> QuvMessage::conversationId() const {
  if (chatType == kQuvChatSingle) return mDirect == 1 ? toid : fromid;
  return toid;
}

// The letter keeps a group and a user with the same id apart: "g42" and "u42". Chat types other
// than group take "u", and an absent id leaves the letter alone.
std::string QuvMessage::dbConversationId() const {
  return (chatType == kQuvChatGroup ? "g" : "u") + conversationId().value_or("");
}

std::optional<std::string> QuvMessage::pickerToMutableArray(PayloadArray& array) const {
  std::string payload;
  PayloadWriter writer(payload);
  // The count goes out before the elements, so payloadElementCount() must equal what packElements
  // writes: six for text and command, and seven for voice, picture and file, whose body is one
  // nested array. Changing a packElements means keeping that count in step.
  writer.arrayHeader(array.size() + payloadElementCount());
  for (const PayloadElement& element : array) writer.element(element);
  // Whatever was written up to the failure is thrown away with the local string.
  if (!packElements(writer)) return std::nullopt;
  return payload;
}

// Writes the six elements common to the kinds: kind, chat type, sender, receiver, text slot and
// time. Absent texts go out as empty raws, so the receiver cannot tell absent from empty. The
// order is the one QuvMessage::disPickerToMessage reads.
void QuvMessage::packHeader(PayloadWriter& writer, const std::optional<std::string>& text) const {
  const std::string_view from = fromid ? std::string_view(*fromid) : std::string_view();
  const std::string_view to = toid ? std::string_view(*toid) : std::string_view();
  const std::string_view slot = text ? std::string_view(*text) : std::string_view();
  // Room for the whole header at once (each element's type and length bytes, the
  // time's nine): a text message is written with one allocation.
  writer.bytes().reserve(writer.bytes().size() + 40 + from.size() + to.size() + slot.size());
  writer.unsignedInteger(static_cast<std::uint32_t>(mType));
  writer.unsignedInteger(static_cast<std::uint32_t>(chatType));
  writer.raw(from);
  writer.raw(to);
  writer.raw(slot);
  writer.real(static_cast<double>(mTime));
}

// The media kinds use this form: their text slot stays empty and their data follows in an array of
// its own.
bool QuvMessage::packElements(PayloadWriter& writer) const {
  packHeader(writer, std::nullopt);
  return true;
}

// Reads the common header from the front of an array whose version element is already gone.
// Everything is checked before the first field is set, so a refused header leaves the message as
// it was. Ids that are not valid UTF-8 do not refuse it; they read as absent.
bool QuvMessage::disPickerToMessage(PayloadArray& array) {
  if (!quvHasTypes(array, {QuvT::Integer, QuvT::Integer, QuvT::Bytes, QuvT::Bytes, QuvT::Bytes})) return false;
  // The time has its own check because it may be an integer or a float, which the type list cannot
  // express.
  if (array.size() < 6) return false;
  std::optional<std::int64_t> time = quvPayloadTime(array[5]);
  if (!time) return false;
  // The kind read here decides below what is left in the array. QuvMessageFromPayload chose the
  // class by the same element, so the subclass finds the front it expects.
  mType = array[0].asInt32();
  chatType = array[1].asInt32();
  fromid = quvPayloadText(array[2]);
  toid = quvPayloadText(array[3]);
  mTime = *time;
  if (mType == kQuvMessageText || mType == kQuvMessageCMD) {
    // The text slot stays, first, for the subclass.
    array.erase(array.begin() + 5);
    // The time was taken out first, while its index was still 5. Dropping four more turns [kind,
    // chat type, from, to, text, time] into [text].
    array.erase(array.begin(), array.begin() + 4);
  } else {
    // Here the text slot goes as well, so the kind's body array comes to the front.
    array.erase(array.begin(), array.begin() + 6);
  }
  // Marks the message as received, which makes conversationId() name a single chat after the
  // sender.
  mDirect = 0;
  mStatus = 1;
  return true;
}

// The key names are part of the stored form, and initWithCoder must use the same ones: a renamed
// key reads as 0, false or absent from earlier archives.
void QuvMessage::encodeWithCoder(QuvCoder& coder) const {
  coder.encodeInt("mType", mType);
  coder.encodeInt("chatType", chatType);
  coder.encodeText("fromid", fromid);
  coder.encodeText("toid", toid);
  coder.encodeInt("mTime", mTime);
  coder.encodeInt("mDirect", mDirect);
  coder.encodeInt("mStatus", mStatus);
  coder.encodeBool("isUnread", isUnread);
  // The coder holds signed integers; the cast back in initWithCoder restores the same 64 bits,
  // even for an id with the top bit set.
  coder.encodeInt("msgID", static_cast<std::int64_t>(msgID));
}

void QuvMessage::initWithCoder(const QuvCoder& coder) {
  mType = static_cast<std::int32_t>(coder.decodeInt("mType"));
  chatType = static_cast<std::int32_t>(coder.decodeInt("chatType"));
  fromid = coder.decodeText("fromid");
  toid = coder.decodeText("toid");
  mTime = coder.decodeInt("mTime");
  mDirect = static_cast<std::int32_t>(coder.decodeInt("mDirect"));
  mStatus = static_cast<std::int32_t>(coder.decodeInt("mStatus"));
  isUnread = coder.decodeBool("isUnread");
  msgID = static_cast<std::uint64_t>(coder.decodeInt("msgID"));
}

// --- Text -----------------------------------------------------------------------------------

QuvMessageText::QuvMessageText() { mType = kQuvMessageText; }
QuvMessageText::QuvMessageText(QuvNoNewId) : QuvMessage(QuvNoNewId{}) { mType = kQuvMessageText; }

QuvMessageText::QuvMessageText(std::int32_t type, std::string toId, std::string text) : QuvMessageText() {
  initWithChatType(type, std::move(toId));
  messageText = std::move(text);
}

// The text travels in the header's text slot, so a text message has no body element.
bool QuvMessageText::packElements(PayloadWriter& writer) const {
  packHeader(writer, messageText);
  return true;
}

bool QuvMessageText::disPickerToMessage(PayloadArray& array) {
  if (!QuvMessage::disPickerToMessage(array)) return false;
  // The base reader leaves the text slot at the front for this kind and has checked that it holds
  // bytes, so front() exists.
  PayloadElement& body = array.front();
  if (kit::text::isValidUtf8(body.bytes)) {
    messageText = std::move(body.bytes);
  } else {
    // A text whose bytes are not all UTF-8 (a faulty client) shows what it holds: each
    // byte that is no part of a character reads as U+FFFD, so a bubble is never empty
    // without a word.
    messageText = kit::text::fromUtf16(kit::text::toUtf16(body.bytes));
    // The size is still right here, as only the valid branch moves the bytes out.
    QuvLog("text of %zu bytes from %s is not UTF-8: its faulty bytes show as U+FFFD", body.bytes.size(),
           describeIdForLog(fromid).c_str());
  }
  array.erase(array.begin());
  return true;
}

void QuvMessageText::encodeWithCoder(QuvCoder& coder) const {
  QuvMessage::encodeWithCoder(coder);
  coder.encodeText("KEY_1", messageText);
}

void QuvMessageText::initWithCoder(const QuvCoder& coder) {
  QuvMessage::initWithCoder(coder);
  messageText = coder.decodeText("KEY_1");
}

std::shared_ptr<QuvMessage> QuvMessageText::copy() const {
  // The default constructor draws and logs an id before the assignment puts this message's values
  // over it. Copying therefore uses up a number, and gaps between ids are normal.
  auto twin = std::make_shared<QuvMessageText>();
  *twin = *this;
  return twin;
}

// --- Voice ----------------------------------------------------------------------------------

QuvMessageVoice::QuvMessageVoice() { mType = kQuvMessageVoice; }
QuvMessageVoice::QuvMessageVoice(QuvNoNewId) : QuvMessage(QuvNoNewId{}) { mType = kQuvMessageVoice; }

QuvMessageVoice::QuvMessageVoice(std::int32_t type, std::string toId, std::string filename, std::int32_t seconds)
    : QuvMessageVoice() {
  initWithChatType(type, std::move(toId));
  // The path is worked out before the next line moves the name away.
  path = HOZUtil::voicePathFromFileName(filename);
  fileName = std::move(filename);
  duration = seconds;
  // A voice message made here for sending counts as heard from the start.
  isPlayed = true;
}

// The body is [duration, file bytes]. The result of the base call needs no check, since that
// version returns true in every case.
bool QuvMessageVoice::packElements(PayloadWriter& writer) const {
  QuvMessage::packElements(writer);
  writer.arrayHeader(2);
  writer.signedInteger(duration);
  if (!quvPackWholeFile(writer, path)) {
    QuvLog("voice message %llu: its file cannot be read", static_cast<unsigned long long>(msgID));
    return false;
  }
  return true;
}

// Refusals come before the voice data is stored, so a payload of the wrong form or size leaves no
// file behind.
bool QuvMessageVoice::disPickerToMessage(PayloadArray& array) {
  if (!QuvMessage::disPickerToMessage(array)) return false;
  if (array.empty() || !array.front().isArray()) return false;
  const PayloadArray& body = array.front().elements;
  if (!quvHasTypes(body, {QuvT::Integer, QuvT::Bytes})) return false;
  const std::int64_t voiceLimit = kit::Config::shared().integer("media.voiceFileMaxBytes", kQuvVoiceFileMaxBytes);
  // The negative limit is tested first, because as an unsigned number -1 would become a huge
  // limit; as it stands, it refuses each voice message. With the default of 262144 bytes, a voice
  // of exactly that size passes and one of 262145 is dropped.
  if (voiceLimit < 0 || static_cast<std::uint64_t>(voiceLimit) < body[1].bytes.size()) {
    QuvLog("voice of %zu bytes dropped: over the limit of %lld", body[1].bytes.size(),
           static_cast<long long>(voiceLimit));
    return false;
  }
  duration = body[0].asInt32();
  // When no file name comes back, the message is still accepted, and path and fileName stay as
  // they were.
  if (std::optional<std::string> name = HOZUtil::filenameFromVoiceData(body[1].bytes)) {
    path = HOZUtil::voicePathFromFileName(*name);
    fileName = std::move(name);
  }
  // body refers into this element, so the element may go only after the last use of body.
  array.erase(array.begin());
  return true;
}

void QuvMessageVoice::encodeWithCoder(QuvCoder& coder) const {
  QuvMessage::encodeWithCoder(coder);
  coder.encodeText("KEY_1", fileName);
  coder.encodeInt("KEY_2", duration);
  coder.encodeText("KEY_3", path);
  coder.encodeBool("KEY_4", isPlayed);
}

void QuvMessageVoice::initWithCoder(const QuvCoder& coder) {
  QuvMessage::initWithCoder(coder);
  fileName = coder.decodeText("KEY_1");
  duration = static_cast<std::int32_t>(coder.decodeInt("KEY_2"));
  path = coder.decodeText("KEY_3");
  isPlayed = coder.decodeBool("KEY_4");
}

std::shared_ptr<QuvMessage> QuvMessageVoice::copy() const {
  auto twin = std::make_shared<QuvMessageVoice>();
  *twin = *this;
  return twin;
}

// --- File -----------------------------------------------------------------------------------

void QuvMessageFile::encodeWithCoder(QuvCoder& coder) const {
  QuvMessage::encodeWithCoder(coder);
  coder.encodeText("KEY_1", fileName);
  coder.encodeText("KEY_2", remoteUrl);
  coder.encodeText("KEY_3", localPath);
  coder.encodeInt("KEY_4", fileSize);
}

void QuvMessageFile::initWithCoder(const QuvCoder& coder) {
  QuvMessage::initWithCoder(coder);
  fileName = coder.decodeText("KEY_1");
  remoteUrl = coder.decodeText("KEY_2");
  localPath = coder.decodeText("KEY_3");
  fileSize = coder.decodeInt("KEY_4");
}

// --- Picture (the media files: QuvMessageMedia.cpp) ------------------------------------------

QuvMessageFileImage::QuvMessageFileImage() { mType = kQuvMessageImage; }
QuvMessageFileImage::QuvMessageFileImage(QuvNoNewId) : QuvMessageFile(QuvNoNewId{}) { mType = kQuvMessageImage; }

// The body is [thumbnail width, thumbnail height, thumbnail bytes, width, height, address, size].
// Only the thumbnail's bytes travel; the picture itself goes as remoteUrl, which has to be set
// before packing or the receiver gets an empty address.
bool QuvMessageFileImage::packElements(PayloadWriter& writer) const {
  QuvMessage::packElements(writer);
  writer.arrayHeader(7);
  writer.signedInteger(thumbmnailWidth);
  writer.signedInteger(thumbnailHeight);
  if (!quvPackWholeFile(writer, thumbnailPath)) {
    QuvLog("picture message %llu: its thumbnail cannot be read", static_cast<unsigned long long>(msgID));
    return false;
  }
  writer.signedInteger(width);
  writer.signedInteger(height);
  writer.raw(remoteUrl ? std::string_view(*remoteUrl) : std::string_view());
  writer.signedInteger(fileSize);
  return true;
}

bool QuvMessageFileImage::disPickerToMessage(PayloadArray& array) {
  if (!QuvMessage::disPickerToMessage(array)) return false;
  if (array.empty() || !array.front().isArray()) return false;
  const PayloadArray& body = array.front().elements;
  // The types must follow the order in which packElements writes the seven elements; they are
  // checked before the thumbnail is saved.
  if (!quvHasTypes(body, {QuvT::Integer, QuvT::Integer, QuvT::Bytes, QuvT::Integer, QuvT::Integer, QuvT::Bytes,
                          QuvT::Integer})) {
    return false;
  }
  thumbmnailWidth = body[0].asInt32();
  thumbnailHeight = body[1].asInt32();
  // A thumbnail that yields no file name does not refuse the message: its sizes and address are
  // still read, and the thumbnail's path stays unset.
  if (std::optional<std::string> name = HOZUtil::filenameSaveData(body[2].bytes, ".jpg")) {
    thumbnailPath = HOZUtil::getAbsolutePath(*name);
    thumbnailFileName = std::move(name);
  }
  width = body[3].asInt32();
  height = body[4].asInt32();
  remoteUrl = quvPayloadText(body[5]);
  fileSize = body[6].asInt64();
  array.erase(array.begin());
  return true;
}

// The numbers start at 11 because the base class puts KEY_1 to KEY_4 into the same map, where an
// equal key would clash with its value.
void QuvMessageFileImage::encodeWithCoder(QuvCoder& coder) const {
  QuvMessageFile::encodeWithCoder(coder);
  coder.encodeInt("KEY_11", height);
  coder.encodeInt("KEY_12", width);
  coder.encodeInt("KEY_13", thumbnailHeight);
  coder.encodeInt("KEY_14", thumbmnailWidth);
  coder.encodeInt("KEY_15", thumbnailSize);
  coder.encodeText("KEY_16", thumbnailFileName);
  coder.encodeText("KEY_17", thumbnailPath);
  coder.encodeBool("KEY_18", isSendOriginalImage);
}

void QuvMessageFileImage::initWithCoder(const QuvCoder& coder) {
  QuvMessageFile::initWithCoder(coder);
  height = static_cast<std::int32_t>(coder.decodeInt("KEY_11"));
  width = static_cast<std::int32_t>(coder.decodeInt("KEY_12"));
  thumbnailHeight = static_cast<std::int32_t>(coder.decodeInt("KEY_13"));
  thumbmnailWidth = static_cast<std::int32_t>(coder.decodeInt("KEY_14"));
  thumbnailSize = coder.decodeInt("KEY_15");
  thumbnailFileName = coder.decodeText("KEY_16");
  thumbnailPath = coder.decodeText("KEY_17");
  isSendOriginalImage = coder.decodeBool("KEY_18");
}

std::shared_ptr<QuvMessage> QuvMessageFileImage::copy() const {
  auto twin = std::make_shared<QuvMessageFileImage>();
  *twin = *this;
  return twin;
}

// --- File (kind 3) --------------------------------------------------------------------------

QuvMessageFileNormal::QuvMessageFileNormal() { mType = kQuvMessageFile; }
QuvMessageFileNormal::QuvMessageFileNormal(QuvNoNewId) : QuvMessageFile(QuvNoNewId{}) { mType = kQuvMessageFile; }

// Takes the size from the file and leaves fileName and remoteUrl alone; until they are set,
// packElements sends empty raws for them.
QuvMessageFileNormal::QuvMessageFileNormal(std::int32_t type, std::string toId, const std::string& filePath)
    : QuvMessageFileNormal() {
  initWithChatType(type, std::move(toId));
  localPath = filePath;
  std::error_code ec;
  // The overload with an error code does not throw. For a missing or unreadable file it reports an
  // error, and the size is taken as 0.
  auto size = std::filesystem::file_size(filePath, ec);
  fileSize = ec ? 0 : static_cast<std::int64_t>(size);
}

// The body is [name, address, size]. The file is not opened here, so unlike voice and picture this
// packing cannot fail.
bool QuvMessageFileNormal::packElements(PayloadWriter& writer) const {
  QuvMessage::packElements(writer);
  writer.arrayHeader(3);
  writer.raw(fileName ? std::string_view(*fileName) : std::string_view());
  writer.raw(remoteUrl ? std::string_view(*remoteUrl) : std::string_view());
  writer.signedInteger(fileSize);
  return true;
}

bool QuvMessageFileNormal::disPickerToMessage(PayloadArray& array) {
  if (!QuvMessage::disPickerToMessage(array)) return false;
  if (array.empty() || !array.front().isArray()) return false;
  const PayloadArray& body = array.front().elements;
  // Name and address must be bytes, but bytes that are not valid UTF-8 are let through and read as
  // absent.
  if (!quvHasTypes(body, {QuvT::Bytes, QuvT::Bytes, QuvT::Integer})) return false;
  fileName = quvPayloadText(body[0]);
  remoteUrl = quvPayloadText(body[1]);
  fileSize = body[2].asInt64();
  array.erase(array.begin());
  return true;
}

std::shared_ptr<QuvMessage> QuvMessageFileNormal::copy() const {
  auto twin = std::make_shared<QuvMessageFileNormal>();
  *twin = *this;
  return twin;
}

// --- Command --------------------------------------------------------------------------------

QuvMessageCMD::QuvMessageCMD() { mType = kQuvMessageCMD; }
QuvMessageCMD::QuvMessageCMD(QuvNoNewId) : QuvMessage(QuvNoNewId{}) { mType = kQuvMessageCMD; }

QuvMessageCMD::QuvMessageCMD(std::int32_t type, std::string toId, std::string command) : QuvMessageCMD() {
  initWithChatType(type, std::move(toId));
  action = std::move(command);
}

bool QuvMessageCMD::packElements(PayloadWriter& writer) const {
  packHeader(writer, action);
  return true;
}

bool QuvMessageCMD::disPickerToMessage(PayloadArray& array) {
  if (!QuvMessage::disPickerToMessage(array)) return false;
  // Unlike a text message, a command with invalid UTF-8 is not repaired: the message is accepted
  // with an absent action, which code acting on it has to allow for.
  action = quvTakePayloadText(array.front());
  array.erase(array.begin());
  return true;
}

void QuvMessageCMD::encodeWithCoder(QuvCoder& coder) const {
  QuvMessage::encodeWithCoder(coder);
  coder.encodeText("KEY_1", action);
}

void QuvMessageCMD::initWithCoder(const QuvCoder& coder) {
  QuvMessage::initWithCoder(coder);
  action = coder.decodeText("KEY_1");
}

std::shared_ptr<QuvMessage> QuvMessageCMD::copy() const {
  auto twin = std::make_shared<QuvMessageCMD>();
  *twin = *this;
  return twin;
}

// --- Reading a received payload -------------------------------------------------------------

QuvMessagePtr QuvMessageFromPayload(std::string_view bytes, const QuvPayloadAccept& accept) {
  // A payload has to pass in turn the array form, integer kind and version, the version's bound,
  // the caller's accept and a known kind before its body is read. Failing at one of these returns
  // null.
  std::optional<PayloadElement> payload = unpackPayload(bytes);
  if (!payload || !payload->isArray()) {
    kit::log::line("Got bad message!");
    return nullptr;
  }
  PayloadArray& elements = payload->elements;
  // The kind is checked before the version, as the service's clients always did.
  // Both must be integers: a float or a boolean there is a bad message. (Where two
  // readings of the payload disagree, the one that defines the payload's form holds,
  // D10.)
  for (auto [position, code] : {std::pair{1u, 114}, std::pair{0u, 115}}) {
    // The kind at position 1 is tested first with code 114, then the version at position 0 with
    // 115. A payload of the single element 1 thus fails with 114 and is logged as "Got Nothing".
    if (elements.size() > position && elements[position].isInteger()) continue;
    const char* got = elements.size() > position ? PayloadElement::typeName(elements[position].type) : "Nothing";
    QuvLog("Got bad message %d", code);
    QuvLog("%u, Need %s, Got %s", position, "Integer", got);
    return nullptr;
  }
  const PayloadElement& version = elements[0];
  if (!version.negative && version.integer > 2) {
    // The service's clients have always named 1 here, though they take version 2.
    kit::log::line("Version " + std::to_string(version.integer) + " bigger than 1!");
    return nullptr;
  }
  const PayloadElement& kind = elements[1];
  if (accept) {
    // The parties are judged before any object, id or file is made for the message.
    if (elements.size() < 5 || !elements[2].isInteger() || !elements[3].isBytes() || !elements[4].isBytes()) {
      kit::log::line("Got bad message!");
      return nullptr;
    }
    // The version is still in front, so these positions are one higher than in disPickerToMessage.
    // The ids are copied and not taken out, because the reader needs them again later.
    const QuvPayloadParties parties{elements[2].asInt32(), quvPayloadText(elements[3]), quvPayloadText(elements[4])};
    // A refusal by the caller leaves no line in the log.
    if (!accept(parties)) return nullptr;
  }
  // Only a payload of the form, from a sender its topic admits, reaches the log, and
  // only by its shape: no text and no media.
  QuvLog("MQTT msg: %s", describePayloadForLog(*payload).c_str());
  QuvMessagePtr message;
  // The sign is kept apart from the number, so a negative kind is ruled out before the switch
  // looks at the number alone.
  if (!kind.negative) {
    // The payload carries no id: each default constructor draws a local one, which is used up even
    // if the body is refused below.
    switch (kind.integer) {
      case kQuvMessageText: message = std::make_shared<QuvMessageText>(); break;
      case kQuvMessageVoice: message = std::make_shared<QuvMessageVoice>(); break;
      case kQuvMessageImage: message = std::make_shared<QuvMessageFileImage>(); break;
      case kQuvMessageFile: message = std::make_shared<QuvMessageFileNormal>(); break;
      case kQuvMessageCMD: message = std::make_shared<QuvMessageCMD>(); break;
      default: break;
    }
  }
  if (!message) {
    kit::log::line("Got bad message!");
    return nullptr;
  }
  // The readers take the elements after the version, from the payload's own array.
  elements.erase(elements.begin());
  // With the version gone, the kind is at index 0, where the reader expects it. For voice and
  // pictures this call also stores the received data as a file.
  if (!message->disPickerToMessage(elements)) {
    kit::log::line("Got bad message!");
    return nullptr;
  }
  message->setMStatus(1);
  return message;
}

// --- Archive --------------------------------------------------------------------------------

std::string QuvArchiveMessage(const QuvMessage& message) {
  QuvCoder coder;
  message.encodeWithCoder(coder);
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer(buffer);
  // Two more than the fields, for the class name and the format number. A map's size is written
  // first and must match the pairs that follow.
  packer.pack_map(static_cast<std::uint32_t>(coder.values().size() + 2));
  packer.pack(std::string_view(kQuvArchiveClassKey));
  packer.pack(std::string_view(message.className()));
  packer.pack(std::string_view(kQuvArchiveFormatKey));
  packer.pack(kQuvArchiveFormat);
  for (const auto& [key, value] : coder.values()) {
    packer.pack(key);
    // Each value is packed as the type it holds, and QuvUnarchiveMessage goes by that type to put
    // it back into the coder.
    std::visit([&packer](const auto& v) { packer.pack(v); }, value);
  }
  return std::string(buffer.data(), buffer.size());
}

QuvMessagePtr QuvUnarchiveMessage(std::string_view bytes) {
  // The scan comes before the library's unpacking: bytes that break the archive rules are refused
  // here, and unpack is given only the part up to the end found.
  std::optional<std::size_t> end = scanMessagePack(bytes, kArchiveRules);
  if (!end) return nullptr;
  try {
    // The handle owns the memory that root and its strings point into, so keys and texts are
    // copied into std::string before it goes.
    msgpack::object_handle handle = msgpack::unpack(bytes.data(), *end);
    const msgpack::object& root = handle.get();
    if (root.type != msgpack::type::MAP) return nullptr;
    QuvCoder coder;
    std::string className;
    std::int64_t format = 0;
    for (std::uint32_t i = 0; i < root.via.map.size; ++i) {
      const msgpack::object_kv& entry = root.via.map.ptr[i];
      if (entry.key.type != msgpack::type::STR) return nullptr;
      std::string key(entry.key.via.str.ptr, entry.key.via.str.size);
      const msgpack::object& value = entry.val;
      if (key == kQuvArchiveClassKey) {
        if (value.type != msgpack::type::STR) return nullptr;
        className.assign(value.via.str.ptr, value.via.str.size);
      } else if (key == kQuvArchiveFormatKey) {
        if (value.type != msgpack::type::POSITIVE_INTEGER) return nullptr;
        // msgpack reports integers of zero and above as positive even when they were packed from a
        // signed type, so fields need both this kind of branch and the negative one.
        format = static_cast<std::int64_t>(value.via.u64);
      } else if (value.type == msgpack::type::POSITIVE_INTEGER) {
        coder.values()[key] = static_cast<std::int64_t>(value.via.u64);
      } else if (value.type == msgpack::type::NEGATIVE_INTEGER) {
        coder.values()[key] = value.via.i64;
      } else if (value.type == msgpack::type::BOOLEAN) {
        coder.values()[key] = value.via.boolean;
      } else if (value.type == msgpack::type::STR) {
        coder.values()[key] = std::string(value.via.str.ptr, value.via.str.size);
      }
      // Values of other types (a later format's) are left out: they read as missing.
    }
    // format is still 0 when the key was missing, so an archive without a format number is refused
    // just like one with format 2.
    if (format < 1 || format > kQuvArchiveFormat) return nullptr;
    // The object is made only after the whole map has been read, so the class name may stand
    // anywhere in it. An unknown class returns null.
    QuvMessagePtr message = quvMessageOfClass(className);
    if (message) message->initWithCoder(coder);
    return message;
  } catch (const std::exception&) {
    // unpack reports malformed bytes by throwing; the caller sees the same null as for other
    // refusals.
    return nullptr;
  }
}

namespace quvmessage_testing {
// Lets a test with a fixed clock get the same first id again: at time 1700000000 that is
// 111411200000000. Outside tests this would let ids repeat.
void resetLastMsgID() { g_quvLastMsgID = 0; }
}  // namespace quvmessage_testing

}  // namespace hl::im
