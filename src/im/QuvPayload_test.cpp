// The payload on the wire: exact bytes written, and what the reader takes and refuses.
#include "im/QuvPayload.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "im/HOZUtil.h"
#include "im/ImTestSupport.h"
#include "im/QuvMessage.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Text.h"

namespace hl::im {
namespace {

using testing::bytesOf;
using testing::hexOf;

// An array of 7: version 1, kind 0, chat type 0, "12", "34", "abc" and the float 64 of 1 500 000
// 000. It is 23 bytes long, and the text's header stands at offset 10, which later tests count on.
const std::string kWorkedExample = "97 01 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00";

// Builds one payload of each kind through the message classes' own packing, so the tests start
// from bytes the sending side produces. The helpers share the same parties and time, which keeps
// the first ten bytes predictable.
class PayloadTest : public testing::ImTest {
 protected:
  // A message from "12" to "34" at time 1 500 000 000, as received.
  template <typename Message>
  void address(Message& message) {
    message.fromid = "12";
    message.toid = "34";
    message.chatType = kQuvChatSingle;
    message.mTime = 1'500'000'000;
  }

  std::string pack(const QuvMessage& message) {
    // The version is placed by the caller. pickerToMutableArray adds the rest to this array and
    // gives the packed bytes.
    PayloadArray array{PayloadElement::unsignedInteger(1)};
    std::optional<std::string> bytes = message.pickerToMutableArray(array);
    // EXPECT and not ASSERT, as ASSERT returns without a value and this method has to return a
    // string. A failed packing is recorded and yields an empty payload.
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
  }

  std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = kit::paths::join(kit::paths::tmp(), name);
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before a message packs it. A second call with the same name replaces the contents.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string textPayload(std::size_t length) {
    QuvMessageText text;
    address(text);
    text.messageText = std::string(length, 'x');
    return pack(text);
  }

  // The voice bytes go through a file because the message is given a path, not the bytes. The
  // default duration of 5 fits in one byte, which keeps the offsets after it fixed.
  std::string voicePayload(const std::string& voice, std::int32_t duration = 5) {
    QuvMessageVoice message;
    address(message);
    message.duration = duration;
    message.path = writeFile("voice.opus", voice);
    return pack(message);
  }

  // Only the thumbnail has bytes on disk here. The full picture is described by its size, its
  // dimensions and its URL.
  std::string picturePayload(const std::string& thumbnail) {
    QuvMessageFileImage picture;
    address(picture);
    picture.thumbmnailWidth = 320;
    picture.thumbnailHeight = 240;
    picture.thumbnailPath = writeFile("thumb.jpg", thumbnail);
    picture.width = 800;
    picture.height = 600;
    picture.remoteUrl = "http://files.example/p/1.jpg";
    picture.fileSize = 70'000;
    return pack(picture);
  }

  std::string filePayload() {
    QuvMessageFileNormal file;
    address(file);
    file.fileName = "report.pdf";
    file.remoteUrl = "http://files.example/f/2";
    file.fileSize = 123'456;
    return pack(file);
  }

  std::string commandPayload() {
    QuvMessageCMD command;
    address(command);
    command.action = "revoke:42";
    return pack(command);
  }
};

// --- Writing ------------------------------------------------------------------------------

TEST_F(PayloadTest, TheWorkedExampleIsWrittenExactlyAndReadsBack) {
  QuvMessageText text;
  address(text);
  text.messageText = "abc";
  std::string bytes = pack(text);
  EXPECT_EQ(hexOf(bytes), kWorkedExample);

  auto read = QuvMessageFromPayload(bytes);
  ASSERT_TRUE(read);
  // The reader returns the base type, so the cast also proves which class was built. The pointer
  // form gives null on a wrong kind, which the next assertion reports.
  auto* received = dynamic_cast<QuvMessageText*>(read.get());
  ASSERT_TRUE(received);
  EXPECT_EQ(received->mType, kQuvMessageText);
  EXPECT_EQ(received->chatType, kQuvChatSingle);
  EXPECT_EQ(received->fromid, "12");
  EXPECT_EQ(received->toid, "34");
  EXPECT_EQ(received->messageText, "abc");
  EXPECT_EQ(received->mTime, 1'500'000'000);
  // Direction, status and the unread flag have no slot among the seven elements, so these values
  // are set on receipt.
  EXPECT_EQ(received->mDirect, 0);
  EXPECT_EQ(received->mStatus, 1);
  EXPECT_TRUE(received->isUnread);
  EXPECT_GT(received->msgID, text.msgID);  // a fresh local id, never the sender's
}

TEST_F(PayloadTest, TheReceivedPayloadIsLoggedWithoutItsTextOrMedia) {
  // Drops lines logged before this point, since the comparison below is with the exact list.
  clearLines();
  ASSERT_TRUE(QuvMessageFromPayload(bytesOf(kWorkedExample)));
  // Kind, chat type, ids and sizes; the text "abc" only as its length.
  std::vector<std::string> seen;
  for (const std::string& line : lines())
    if (line.rfind("MQTT msg: ", 0) == 0) seen.push_back(line);
  EXPECT_EQ(seen, std::vector<std::string>{"MQTT msg: [1, 0, 0, \"12\", \"34\", <3 bytes>, 1500000000]"});

  // Ids that are not plain (a line break, a long text) show only their length.
  PayloadArray array{PayloadElement::unsignedInteger(1), PayloadElement::unsignedInteger(0),
                     PayloadElement::unsignedInteger(0), PayloadElement::raw("1\nGot bad message!"),
                     PayloadElement::raw(std::string(80, 'a')), PayloadElement::raw("secret"),
                     PayloadElement::array({PayloadElement::raw("12")})};
  // "1\nGot bad message!" has 18 characters and fails on its line break, 80 letters exceed the
  // limit of 64, and "12" in the nested array is not at the top level. The three therefore show as
  // lengths for three different reasons.
  EXPECT_EQ(describePayloadForLog(array), "[1, 0, 0, <18 bytes>, <80 bytes>, <6 bytes>, [<2 bytes>]]");
  EXPECT_EQ(describeIdForLog(std::string("t12")), "\"t12\"");
  EXPECT_EQ(describeIdForLog(std::nullopt), "nil");
}

TEST_F(PayloadTest, TheLogShowsAPayloadOnlyOnceItsSenderIsAdmittedAndOnlyBoundedly) {
  // A sender its topic does not admit: nothing of its payload reaches the log.
  clearLines();
  // The second argument is asked whether the parties are admitted. Answering false must both
  // refuse the message and keep its description out of the log.
  EXPECT_FALSE(QuvMessageFromPayload(bytesOf(kWorkedExample), [](const QuvPayloadParties&) { return false; }));
  for (const std::string& line : lines()) EXPECT_NE(line.rfind("MQTT msg: ", 0), 0u) << line;
  // Admitted, it is logged by its shape.
  clearLines();
  EXPECT_TRUE(QuvMessageFromPayload(bytesOf(kWorkedExample), [](const QuvPayloadParties&) { return true; }));
  const std::vector<std::string> seen = lines();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "MQTT msg: [1, 0, 0, \"12\", \"34\", <3 bytes>, 1500000000]"),
            seen.end());

  // However large the tree, its description is short: the first elements, then a count.
  PayloadArray many(100'000, PayloadElement::unsignedInteger(1));
  // A large array inside a large array checks that the limit of eight holds at each level and not
  // only at the top.
  many[1] = PayloadElement::array(PayloadArray(50'000, PayloadElement::raw("x")));
  const std::string described = describePayloadForLog(many);
  // An ASSERT before the comparison, so that an unbounded description stops the test here instead
  // of being printed in full by the next check.
  ASSERT_LT(described.size(), 200u);
  EXPECT_EQ(described,
            "[1, [<1 bytes>, <1 bytes>, <1 bytes>, <1 bytes>, <1 bytes>, <1 bytes>, <1 bytes>, <1 bytes>, … 49992 "
            "more], 1, 1, 1, 1, 1, 1, … 99992 more]");
  // Goes through the overload for a single element and moves `many` away, so it has to remain the
  // last use of it.
  EXPECT_LT(describePayloadForLog(PayloadElement::array(std::move(many))).size(), 200u);
}

TEST_F(PayloadTest, RawLengthsTakeTheOldRawFormsOnly) {
  // The text slot starts after "97 01 00 00 a2 31 32 a2 33 34".
  struct Case {
    std::size_t length;
    std::string header;
  };
  // Both sides of each change of form: 31 and 32 for fixraw to raw 16, 65535 and 65536 for raw 16
  // to raw 32.
  for (const Case& c : {Case{0, "a0"}, Case{31, "bf"}, Case{32, "da 00 20"}, Case{40, "da 00 28"},
                        Case{65535, "da ff ff"}, Case{65536, "db 00 01 00 00"}}) {
    SCOPED_TRACE(c.length);
    std::string bytes = textPayload(c.length);
    std::string header = bytesOf(c.header);
    // Offset 10 is the array byte, three one-byte integers and two ids of three bytes each.
    EXPECT_EQ(hexOf(bytes.substr(10, header.size())), c.header);
    // A search of the whole payload is enough, since neither the ids, the time, the filler 'x' nor
    // the length bytes of these cases contain d9.
    EXPECT_EQ(bytes.find('\xd9'), std::string::npos);
    auto read = QuvMessageFromPayload(bytes);
    ASSERT_TRUE(read);
    // The reference cast throws on another kind, so a wrong class fails the test rather than being
    // read as a text.
    EXPECT_EQ(dynamic_cast<QuvMessageText&>(*read).messageText, std::string(c.length, 'x'));
  }
}

TEST_F(PayloadTest, VoiceBytesTravelAsRawInTheBody) {
  // 98 01 01 00 a2 31 32 a2 33 34 a0 cb <8 bytes> 92 05 <voice>
  struct Case {
    std::size_t size;
    std::string header;
  };
  // 40 000 is 0x9c40 and fits in two length bytes. 70 000 is 0x11170 and needs four.
  for (const Case& c : {Case{40'000, "da 9c 40"}, Case{70'000, "db 00 01 11 70"}}) {
    SCOPED_TRACE(c.size);
    std::string bytes = voicePayload(std::string(c.size, '\x4f'));
    EXPECT_EQ(hexOf(bytes.substr(0, 11)), "98 01 01 00 a2 31 32 a2 33 34 a0");
    // The empty text ends at offset 11 and the time takes nine bytes, so the body starts at 20: an
    // array of two, then the duration 5.
    EXPECT_EQ(hexOf(bytes.substr(20, 2)), "92 05");
    std::string header = bytesOf(c.header);
    EXPECT_EQ(hexOf(bytes.substr(22, header.size())), c.header);
    // The sum leaves no room for anything after the voice, so the payload ends with its last byte.
    EXPECT_EQ(bytes.size(), 22 + header.size() + c.size);
  }
}

TEST_F(PayloadTest, IntegersTakeTheirShortestForm) {
  struct Case {
    std::int64_t value;
    std::string bytes;
  };
  // The values sit on either side of each change of width. Of the negative ones, -32 still fits in
  // the type byte, -33 needs one more and -129 needs two more.
  for (const Case& c : {Case{0, "00"}, Case{127, "7f"}, Case{128, "cc 80"}, Case{255, "cc ff"},
                        Case{256, "cd 01 00"}, Case{65535, "cd ff ff"}, Case{65536, "ce 00 01 00 00"},
                        Case{-1, "ff"}, Case{-32, "e0"}, Case{-33, "d0 df"}, Case{-128, "d0 80"},
                        Case{-129, "d1 ff 7f"}}) {
    SCOPED_TRACE(c.value);
    // The number is wrapped in an array of one because packPayload takes an array, hence the
    // leading 91.
    EXPECT_EQ(hexOf(packPayload({PayloadElement::signedInteger(c.value)})), "91 " + c.bytes);
    std::optional<PayloadElement> read = unpackPayload(bytesOf("91 " + c.bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->elements.at(0).asInt64(), c.value);
  }
  // And inside a message: a voice of 128 s.
  EXPECT_EQ(hexOf(voicePayload("v", 128).substr(20, 3)), "92 cc 80");
}

TEST_F(PayloadTest, TheWriterWritesWhatMsgpackCxxWritesForEveryForm) {
  // Every integer boundary, the raw and array length forms and the scalars, each
  // inside an array as a payload holds them.
  struct Case {
    const char* name;
    PayloadElement element;
    std::function<void(msgpack::packer<msgpack::sbuffer>&)> reference;
  };
  std::vector<Case> cases;
  // The element type is spelled out because the literals have different integer types, from which
  // a braced list could not deduce a common one.
  for (std::uint64_t value : std::initializer_list<std::uint64_t>{0, 127, 128, 255, 256, 65535, 65536, 0xffffffff,
                                                                  0x100000000, UINT64_MAX}) {
    // The value is captured by copy: the lambdas run in the later loop, when this variable is
    // gone.
    cases.push_back({"unsigned", PayloadElement::unsignedInteger(value), [value](auto& p) { p.pack_uint64(value); }});
  }
  // INT32_MIN is widened before 1 is taken from it, as the subtraction would overflow in 32 bits.
  // That value is the first to need the eight-byte form.
  for (std::int64_t value : {std::int64_t{-1}, std::int64_t{-32}, std::int64_t{-33}, std::int64_t{-128},
                             std::int64_t{-129}, std::int64_t{-32768}, std::int64_t{-32769},
                             std::int64_t{INT32_MIN}, std::int64_t{INT32_MIN} - 1, INT64_MIN, INT64_MAX}) {
    cases.push_back({"signed", PayloadElement::signedInteger(value), [value](auto& p) { p.pack_int64(value); }});
  }
  for (std::size_t length : {0u, 31u, 32u, 65535u, 65536u}) {
    const std::string bytes(length, 'r');
    // pack_v4raw writes the older raw headers, without d9. The library's pack_str would use d9 for
    // 32 to 255 bytes and could not serve as the reference.
    cases.push_back({"raw", PayloadElement::raw(bytes), [bytes](auto& p) {
                       p.pack_v4raw(static_cast<std::uint32_t>(bytes.size()));
                       p.pack_v4raw_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
                     }});
  }
  // 15 and 16 are the two sides of the one-byte header, and 65536 is the first count to need four
  // length bytes.
  for (std::size_t count : {0u, 15u, 16u, 65536u}) {
    cases.push_back({"array", PayloadElement::array(PayloadArray(count, PayloadElement::unsignedInteger(1))),
                     [count](auto& p) {
                       p.pack_array(static_cast<std::uint32_t>(count));
                       for (std::size_t i = 0; i < count; ++i) p.pack_uint64(1);
                     }});
  }
  cases.push_back({"nil", PayloadElement{}, [](auto& p) { p.pack_nil(); }});
  PayloadElement yes;
  yes.type = PayloadElement::Type::Boolean;
  yes.boolean = true;
  cases.push_back({"true", yes, [](auto& p) { p.pack_true(); }});
  PayloadElement no;
  no.type = PayloadElement::Type::Boolean;
  cases.push_back({"false", no, [](auto& p) { p.pack_false(); }});
  for (const Case& c : cases) {
    // The description is cut to 40 characters, enough to tell the cases apart in a failure
    // message.
    SCOPED_TRACE(std::string(c.name) + " " + describePayloadForLog(c.element).substr(0, 40));
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    // Matches the array of one that packPayload writes around the element.
    packer.pack_array(1);
    c.reference(packer);
    const std::string expected(buffer.data(), buffer.size());
    EXPECT_EQ(packPayload({c.element}), expected);
    // The writer has no limit on the count but the reader does. The arrays of 15, 16 and 65536 are
    // therefore compared as bytes only, and the empty one is also read back.
    if (c.element.isArray() && c.element.elements.size() > kPayloadMaxElements) continue;
    // And it reads back as written.
    std::optional<PayloadElement> read = unpackPayload(expected);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->elements.size(), 1u);
    // PayloadElement has no comparison of its own, so the tree is packed again and its bytes are
    // compared.
    EXPECT_EQ(packPayload(read->elements), expected);
  }
}

TEST_F(PayloadTest, TheReaderTakesTheOtherFormsOfTheFormatAsTheirValues) {
  // Forms a writer of the payload does not use but the format allows: a float 32, a
  // whole number in a longer or signed form, nil and the booleans.
  std::optional<PayloadElement> read = unpackPayload(bytesOf("97 ca 3f c0 00 00 d0 05 cd 00 07 d3 ff ff ff ff ff ff ff fe c0 c2 c3"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->elements.size(), 7u);
  EXPECT_EQ(read->elements[0].type, PayloadElement::Type::Float);
  // 3f c0 00 00 is 1.5 as a float 32. The value is exact in both widths, so plain equality holds
  // after widening.
  EXPECT_EQ(read->elements[0].number, 1.5);
  EXPECT_EQ(read->elements[1].asInt64(), 5);
  // d0 05 is a signed form with a positive value. The flag must stay false, or the number would be
  // packed and logged by the signed road.
  EXPECT_FALSE(read->elements[1].negative);
  EXPECT_EQ(read->elements[2].asInt64(), 7);
  EXPECT_EQ(read->elements[3].asInt64(), -2);
  // d3 with seven ff and one fe is -2. The flag is checked beside the value because asInt64()
  // would give -2 even if it were missing.
  EXPECT_TRUE(read->elements[3].negative);
  EXPECT_EQ(read->elements[4].type, PayloadElement::Type::Nil);
  EXPECT_FALSE(read->elements[5].boolean);
  EXPECT_TRUE(read->elements[6].boolean);
  // Bytes after the value are no part of it.
  read = unpackPayload(bytesOf("91 01 ff ff"));
  ASSERT_TRUE(read);
  // The array of one ends after 01. The two ff are left unread, though each would be a valid -1.
  EXPECT_EQ(read->elements.size(), 1u);
}

// --- Round trips ----------------------------------------------------------------------------

TEST_F(PayloadTest, EveryKindRoundTrips) {
  // Taken before the first message is read, since reading a voice or a picture writes files.
  // Packing writes its sources to the temporary folder and not to the uploads.
  auto before = testing::uploadFiles().size();

  auto text = QuvMessageFromPayload(textPayload(3));
  ASSERT_TRUE(text);
  EXPECT_EQ(dynamic_cast<QuvMessageText&>(*text).messageText, "xxx");

  auto voiceMessage = QuvMessageFromPayload(voicePayload("OggS voice bytes", 7));
  ASSERT_TRUE(voiceMessage);
  auto& voice = dynamic_cast<QuvMessageVoice&>(*voiceMessage);
  EXPECT_EQ(voice.mType, kQuvMessageVoice);
  EXPECT_EQ(voice.duration, 7);
  EXPECT_FALSE(voice.isPlayed);
  ASSERT_TRUE(voice.fileName && voice.path);
  EXPECT_EQ(voice.fileName->rfind("upload/", 0), 0u);
  // The message holds both a relative name and a full path, and the two must lead to the same
  // file.
  EXPECT_EQ(*voice.path, HOZUtil::voicePathFromFileName(*voice.fileName));
  EXPECT_EQ(testing::readFile(*voice.path), "OggS voice bytes");

  auto pictureMessage = QuvMessageFromPayload(picturePayload("thumbnail jpeg"));
  ASSERT_TRUE(pictureMessage);
  auto& picture = dynamic_cast<QuvMessageFileImage&>(*pictureMessage);
  // Each number in the picture has its own value, so two fields swapped in packing or reading
  // would show.
  EXPECT_EQ(picture.thumbmnailWidth, 320);
  EXPECT_EQ(picture.thumbnailHeight, 240);
  EXPECT_EQ(picture.width, 800);
  EXPECT_EQ(picture.height, 600);
  EXPECT_EQ(picture.remoteUrl, "http://files.example/p/1.jpg");
  EXPECT_EQ(picture.fileSize, 70'000);
  ASSERT_TRUE(picture.thumbnailFileName && picture.thumbnailPath);
  EXPECT_EQ(*picture.thumbnailPath, HOZUtil::getAbsolutePath(*picture.thumbnailFileName));
  EXPECT_EQ(testing::readFile(*picture.thumbnailPath), "thumbnail jpeg");
  EXPECT_FALSE(picture.fileName);  // the picture itself stays on the server
  EXPECT_FALSE(picture.localPath);

  auto fileMessage = QuvMessageFromPayload(filePayload());
  ASSERT_TRUE(fileMessage);
  auto& file = dynamic_cast<QuvMessageFileNormal&>(*fileMessage);
  EXPECT_EQ(file.fileName, "report.pdf");
  EXPECT_EQ(file.remoteUrl, "http://files.example/f/2");
  EXPECT_EQ(file.fileSize, 123'456);
  // Only a link to the file travels, so nothing local exists until it is fetched.
  EXPECT_FALSE(file.localPath);

  auto commandMessage = QuvMessageFromPayload(commandPayload());
  ASSERT_TRUE(commandMessage);
  EXPECT_EQ(dynamic_cast<QuvMessageCMD&>(*commandMessage).action, "revoke:42");

  // One new file each for the voice and the thumbnail, none for the others.
  EXPECT_EQ(testing::uploadFiles().size(), before + 2);
}

TEST_F(PayloadTest, SurplusElementsAreIgnoredAndBadUtf8ReadsWithReplacementCharacters) {
  // The worked example with a surplus element, then with invalid UTF-8 in its text.
  std::string surplus = bytesOf("98 01 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00 c0");
  auto read = QuvMessageFromPayload(surplus);
  // The extra nil makes eight elements, which is just within the reader's limit. A ninth would
  // refuse the message, as the NineElements case shows.
  ASSERT_TRUE(read);
  EXPECT_EQ(dynamic_cast<QuvMessageText&>(*read).messageText, "abc");

  // A text is never read as empty for its faulty bytes: each shows as U+FFFD, and the
  // log says so (without the text).
  std::vector<std::string> log;
  // The lambda holds `log` by reference, so the sink must be taken away before this vector goes
  // out of scope.
  kit::log::setSink([&log](const std::string& line) { log.push_back(line); });
  const std::pair<const char*, std::string> cases[] = {
      {"a2 c3 28", "\uFFFD("},
      {"a3 ff fe 80", "\uFFFD\uFFFD\uFFFD"},
      {"a4 e5 a5 bd ff", "好\uFFFD"},
  };
  for (const auto& [text, shown] : cases) {
    // The text's length byte is part of each case and counts bytes, not characters: e5 a5 bd ff is
    // four bytes but reads as two characters.
    std::string badText = bytesOf(std::string("97 01 00 00 a2 31 32 a2 33 34 ") + text + " cb 41 d6 5a 0b c0 00 00 00");
    read = QuvMessageFromPayload(badText);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(dynamic_cast<QuvMessageText&>(*read).messageText, shown) << text;
    EXPECT_EQ(read->fromid, "12");
  }
  // Flushed while the sink is still set, and the sink is removed before the lines are counted.
  quvlog_testing::flush();
  kit::log::setSink(nullptr);
  std::size_t said = 0;
  // Adds one for each line that contains the phrase, so the total of 3 means one complaint per
  // case.
  for (const std::string& line : log) said += line.find("is not UTF-8") != std::string::npos;
  EXPECT_EQ(said, 3u);
}

TEST_F(PayloadTest, AVersionTwoPayloadIsReadAlike) {
  std::string bytes = bytesOf(kWorkedExample);
  // Byte 1 is the version, right after the array header. Version 2 passes, while the Version3 case
  // among the refusals does not.
  bytes[1] = 2;
  auto read = QuvMessageFromPayload(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(dynamic_cast<QuvMessageText&>(*read).messageText, "abc");
}

TEST_F(PayloadTest, AMessageWhoseMediaCannotBeReadGivesNoPayload) {
  QuvMessageVoice voice;
  address(voice);
  // The path is set but no file stands there, so this exercises the failed read and not a missing
  // path.
  voice.path = kit::paths::join(kit::paths::tmp(), "no-such-voice.opus");
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  EXPECT_FALSE(voice.pickerToMutableArray(array));
}

// --- Refusing -------------------------------------------------------------------------------

struct RejectCase {
  // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
  // digits and underscores.
  const char* name;
  std::string hex;
  std::vector<std::string> lines;  // besides the id lines
};

// Joins the fixture's helpers with the table of cases. It is a class of its own because the plain
// TEST_F tests take no parameter.
class PayloadRejectTest : public PayloadTest, public ::testing::WithParamInterface<RejectCase> {};

// The single line logged when a payload is refused without a more precise complaint. Cases with a
// wrong version or kind element list their own lines instead.
const std::vector<std::string> kBad = {"Got bad message!"};

std::string deepNesting() {
  std::string hex;
  // One hundred arrays, each holding the next, around a single 0. The third header already lies
  // too deep, so the rest is not read.
  for (int i = 0; i < 100; ++i) hex += "91 ";
  return hex + "00";
}

// Two sorts of case. Some break the reader's form: a map, d9, bin, ext, c1, a length past the end,
// too many elements or levels. Others are well-formed arrays with a wrong version, kind, element
// type or body. In KindAndVersionBytes both leading elements are wrong and only index 1 is
// reported, so the kind is checked before the version. EmptyArray reports index 1 as "Nothing"
// instead of reading past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadRejectTest,
    ::testing::Values(
        RejectCase{"Map", "81 a1 61 01", kBad},
        RejectCase{"Str8Text", "97 01 00 00 a2 31 32 a2 33 34 d9 03 61 62 63 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"Str8Sender", "97 01 00 00 d9 02 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"Bin", "97 01 00 00 a2 31 32 a2 33 34 c4 03 61 62 63 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"Ext", "97 01 00 00 a2 31 32 a2 33 34 c7 01 05 00 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"FixExt", "97 01 00 00 a2 31 32 a2 33 34 d4 01 00 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"NeverUsedByte", "97 01 00 00 a2 31 32 a2 33 34 c1 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"Raw32PastTheEnd", "97 01 00 00 a2 31 32 a2 33 34 db ff ff ff ff 61 62", kBad},
        RejectCase{"Array32PastTheEnd", "dd ff ff ff ff 01 00", kBad},
        RejectCase{"DeepNesting", deepNesting(), kBad},
        RejectCase{"KindBytes", "97 01 a1 30 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00",
                   {"Got bad message 114", "1, Need Integer, Got Bytes"}},
        RejectCase{"KindAndVersionBytes", "97 a1 31 a1 30 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00",
                   {"Got bad message 114", "1, Need Integer, Got Bytes"}},
        RejectCase{"VersionBytes", "97 a1 31 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00",
                   {"Got bad message 115", "0, Need Integer, Got Bytes"}},
        RejectCase{"FloatKind", "97 01 cb 00 00 00 00 00 00 00 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00",
                   {"Got bad message 114", "1, Need Integer, Got Float"}},
        RejectCase{"BooleanVersion", "97 c3 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00",
                   {"Got bad message 115", "0, Need Integer, Got Boolean"}},
        RejectCase{"EmptyArray", "90", {"Got bad message 114", "1, Need Integer, Got Nothing"}},
        RejectCase{"Version3", "97 03 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00",
                   {"Version 3 bigger than 1!"}},
        RejectCase{"Kind7", "97 01 07 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"NegativeKind", "97 01 ff 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"TextTooShort", "96 01 00 00 a2 31 32 a2 33 34 a3 61 62 63", kBad},
        RejectCase{"VoiceWithoutBody", "97 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"VoiceBodyTooShort", "98 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 91 05", kBad},
        RejectCase{"NumberForSender", "97 01 00 00 05 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00", kBad},
        RejectCase{"NumberForVoiceBytes", "98 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 92 05 05", kBad},
        RejectCase{"BytesForTime", "97 01 00 00 a2 31 32 a2 33 34 a3 61 62 63 a1 31", kBad},
        RejectCase{"InfiniteTime", "97 01 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 7f f0 00 00 00 00 00 00", kBad},
        // Longer, deeper or other than the form: refused whole, surplus or not.
        RejectCase{"NineElements", "99 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 92 05 a1 4f c0", kBad},
        RejectCase{"VoiceBodyOfNine",
                   "98 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 99 05 a1 4f 00 00 00 00 00 00 00", kBad},
        RejectCase{"ArrayInTheBody", "98 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 93 05 a1 4f 90", kBad},
        RejectCase{"MapAsSurplus", "98 01 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00 80", kBad},
        RejectCase{"MapInTheBody", "98 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 93 05 a1 4f 81 01 01",
                   kBad},
        RejectCase{"Array16OfNine", "dc 00 09 01 00 00 a2 31 32 a2 33 34 a3 61 62 63 cb 41 d6 5a 0b c0 00 00 00 c0 c0",
                   kBad},
        RejectCase{"PictureBodyWithBytesForWidth",
                   "98 01 02 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 97 a1 31 05 a2 ff d8 05 05 a0 05",
                   kBad}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST_P(PayloadRejectTest, IsDroppedWithItsLogLineAndCreatesNothing) {
  // The names and not just the count are kept, so a file replaced by another would show too.
  auto filesBefore = testing::uploadFiles();
  clearLines();
  EXPECT_FALSE(QuvMessageFromPayload(bytesOf(GetParam().hex)));
  // The whole list is compared, so a refusal that logs an additional line fails as well.
  EXPECT_EQ(linesBesideIds(), GetParam().lines);
  EXPECT_EQ(testing::uploadFiles(), filesBefore);
}

TEST_F(PayloadTest, EveryTruncationOfTheWorkedExampleIsRefused) {
  std::string bytes = bytesOf(kWorkedExample);
  // Begins with no bytes at all and stops one short of the whole, which is the one length that
  // must be read.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    clearLines();
    EXPECT_FALSE(QuvMessageFromPayload(bytes.substr(0, n)));
    EXPECT_EQ(linesBesideIds(), kBad);
  }
}

// The message header an independent reader (msgpack-cxx) finds in a payload: kind, chat
// type, sender, receiver and time, as the payload's reader must read them. Nothing when
// that reader finds no array of seven or more with such a header.
struct PayloadHeader {
  std::int32_t kind = 0;
  std::int32_t chatType = 0;
  std::string from, to;
  // Empty where the payload's reader has to refuse the time, so the comparison treats it as a
  // mismatch for a message that was read.
  std::optional<std::int64_t> time;  // nothing for a float no 64-bit integer holds
};

// Decodes with the library instead of PayloadReader, so a mistake in the reader cannot hide in the
// expectation. It is more lenient, taking maps and str 8 as well, so it serves to judge messages
// that were read and not ones that were refused.
std::optional<PayloadHeader> referencePayloadHeader(const std::string& bytes) {
  const auto integer = [](const msgpack::object& o) -> std::int64_t {
    // Values from 2^63 up wrap to negative, as asInt64() makes them in the payload's reader.
    if (o.type == msgpack::type::POSITIVE_INTEGER) return static_cast<std::int64_t>(o.via.u64);
    if (o.type == msgpack::type::NEGATIVE_INTEGER) return o.via.i64;
    throw msgpack::type_error();
  };
  const auto text = [](const msgpack::object& o) {
    if (o.type != msgpack::type::STR && o.type != msgpack::type::BIN) throw msgpack::type_error();
    // Copies the characters. The object only points at them, and they may belong to the handle or
    // the input.
    return std::string(o.via.str.ptr, o.via.str.size);
  };
  try {
    std::size_t offset = 0;
    // The handle owns the decoded objects, so it must live as long as `array` and `e` are used.
    // Cut or invalid bytes throw, and the catch below turns that into nothing.
    msgpack::object_handle handle = msgpack::unpack(bytes.data(), bytes.size(), offset);
    const msgpack::object& array = handle.get();
    // Checked before any element is touched, since the code below reaches index 6.
    if (array.type != msgpack::type::ARRAY || array.via.array.size < 7) return std::nullopt;
    const msgpack::object* e = array.via.array.ptr;
    PayloadHeader header;
    // Cut to 32 bits like asInt32(), so an oversized kind is compared in the same form.
    header.kind = static_cast<std::int32_t>(integer(e[1]));
    header.chatType = static_cast<std::int32_t>(integer(e[2]));
    header.from = text(e[3]);
    header.to = text(e[4]);
    if (e[6].type == msgpack::type::FLOAT64 || e[6].type == msgpack::type::FLOAT32) {
      // The library widens a float 32 when decoding, so f64 is the right member for both types.
      const double t = e[6].via.f64;
      // The limits lie just inside the range of a 64-bit integer, about 9.22e18, because casting a
      // larger double is undefined. NaN fails both comparisons and also leaves the time empty.
      if (t > -9.2e18 && t < 9.2e18) header.time = static_cast<std::int64_t>(t);
    } else {
      header.time = integer(e[6]);
    }
    return header;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Every prefix and every single-byte change of each kind's payload gives what it must,
// under the sanitizers' watch: a payload cut short is refused and the whole one read;
// a changed byte is refused, or read as an independent reader reads the same bytes
// (the same kind, chat type, parties and time), and the byte changed to itself reads
// as the payload did.
TEST_F(PayloadTest, EveryPrefixAndSingleByteChangeIsHandledCleanly) {
  // The loops below read thousands of damaged payloads, and the sink throws their log lines away.
  kit::log::setSink([](const std::string&) {});
  auto filesBefore = testing::uploadFiles();
  const std::vector<std::string> payloads = {bytesOf(kWorkedExample), voicePayload("OggS"),
                                             picturePayload("\xff\xd8jpeg"), filePayload(), commandPayload()};
  const auto readAsTheReferenceDoes = [](const QuvMessage& message, const std::string& bytes) {
    const std::optional<PayloadHeader> reference = referencePayloadHeader(bytes);
    if (!reference) return ::testing::AssertionFailure() << "read, though no array of a message header is there";
    const auto partyIs = [](const std::optional<std::string>& read, const std::string& raw) {
      // A party whose bytes are not valid UTF-8 must be absent from the message. This differs from
      // a text, which keeps its place with replacement characters.
      return kit::text::isValidUtf8(raw) ? read == raw : !read.has_value();
    };
    if (message.mType != reference->kind || message.chatType != reference->chatType ||
        !partyIs(message.fromid, reference->from) || !partyIs(message.toid, reference->to) ||
        !reference->time || message.mTime != *reference->time) {
      return ::testing::AssertionFailure() << "read otherwise than the bytes say";
    }
    return ::testing::AssertionSuccess();
  };
  std::size_t read = 0, refused = 0;
  for (const std::string& payload : payloads) {
    SCOPED_TRACE(hexOf(payload.substr(0, 12)));
    const QuvMessagePtr whole = QuvMessageFromPayload(payload);
    // An ASSERT, because the comparisons below dereference `whole`.
    ASSERT_TRUE(whole);
    ASSERT_TRUE(readAsTheReferenceDoes(*whole, payload));
    for (std::size_t n = 0; n < payload.size(); ++n) {
      // Cuts inside a header, an id, the time and the body are all covered, as the loop goes
      // through each length below the full one.
      EXPECT_FALSE(QuvMessageFromPayload(payload.substr(0, n))) << "cut to " << n << " bytes";
    }
    for (std::size_t i = 0; i < payload.size(); ++i) {
      std::string changed = payload;
      // Tries all 256 values, including the one already there. That one gives back the unchanged
      // payload, which must be read.
      for (int b = 0; b < 256; ++b) {
        changed[i] = static_cast<char>(b);
        const QuvMessagePtr message = QuvMessageFromPayload(changed);
        if (!message) {
          ++refused;
          EXPECT_NE(changed, payload) << "the payload itself was refused";
          // A refusal is fine for a changed byte and needs no further check, so only messages that
          // were read go on to the reference.
          continue;
        }
        ++read;
        EXPECT_TRUE(readAsTheReferenceDoes(*message, changed)) << "byte " << i << " as " << b;
        if (changed == payload) {
          EXPECT_EQ(message->mType, whole->mType);
          EXPECT_EQ(message->fromid, whole->fromid);
          EXPECT_EQ(message->toid, whole->toid);
          EXPECT_EQ(message->mTime, whole->mTime);
        }
      }
    }
  }
  // Both roads were taken many times.
  EXPECT_GT(read, 1000u);
  EXPECT_GT(refused, 1000u);
  // The media of the thousands of messages read go again.
  for (const std::string& name : testing::uploadFiles()) {
    // A binary search needs `filesBefore` in sorted order. Files that were there before the test
    // are left alone.
    if (!std::binary_search(filesBefore.begin(), filesBefore.end(), name)) {
      std::filesystem::remove(kit::paths::join(testing::uploadFolder(), name));
    }
  }
}

// A publish as large as the broker passes (4 MiB) that claims millions of elements:
// refused from its headers, at the cost of a few bytes of memory and one short log line.
TEST_F(PayloadTest, AFourMebibytePayloadOfMillionsOfElementsIsRefusedCheaply) {
  // 4 194 304 bytes. Both payloads are filled up to exactly this size.
  constexpr std::size_t kSize = 4 * 1024 * 1024;
  // The worked example's seven elements followed by surplus fixints, all in one array 32;
  // and the same surplus hidden in a voice body.
  std::string flat = bytesOf("dd 00 00 00 00") + bytesOf(kWorkedExample).substr(1);
  // The header and the seven elements take 27 bytes, so the count is 7 + 4 194 277 = 4 194 284. It
  // is true to the bytes that follow, so the limit on elements has to refuse it, not the check for
  // cut input.
  const auto count = static_cast<std::uint32_t>(7 + (kSize - flat.size()));
  // Overwrites the four zero bytes left after dd, highest byte first.
  for (int i = 0; i < 4; ++i) flat[1 + i] = static_cast<char>(count >> (24 - 8 * i));
  // Each 01 is one whole element, so the number of bytes added equals the number of elements
  // claimed.
  flat.resize(kSize, '\x01');
  std::string body = bytesOf("98 01 01 00 a2 31 32 a2 33 34 a0 cb 41 d6 5a 0b c0 00 00 00 dd");
  // The 4 is for the count itself, which is not yet appended: 4 194 304 - 21 - 4 = 4 194 279
  // elements of one byte each.
  const auto bodyCount = static_cast<std::uint32_t>(kSize - body.size() - 4);
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>(bodyCount >> (24 - 8 * i)));
  body.resize(kSize, '\x05');

  const auto filesBefore = testing::uploadFiles();
  // The IM log is not set aside during the test, so its growth is what was written.
  quvlog_testing::setMaxFileBytes(std::size_t{1} << 40);
  quvlog_testing::flush();
  const std::string imLog = kit::paths::join(kit::paths::documents(), "application-0.log");
  std::error_code ec;
  // The log may not exist yet, which counts as a size of 0. The error code keeps file_size from
  // throwing.
  const auto imLogBefore = std::filesystem::exists(imLog) ? std::filesystem::file_size(imLog, ec) : 0;
  for (const std::string& payload : {flat, body}) {
    clearLines();
    // Created anew for each payload, so the second is not judged by memory used for the first.
    testing::AllocationPeak peak;
    EXPECT_FALSE(QuvMessageFromPayload(payload, [](const QuvPayloadParties&) { return true; }));
    // Where the peak cannot be measured the memory check is left out, and the refusal and the log
    // size are still tested.
    if (peak.measured()) {
      EXPECT_LT(peak.extraBytes(), 64u * 1024 * 1024);
    }
    std::size_t logged = 0;
    // The + 1 stands for each line's break.
    for (const std::string& line : lines()) logged += line.size() + 1;
    EXPECT_LT(logged, 4096u);
    EXPECT_EQ(linesBesideIds(), kBad);
  }
  // Flushed again so that lines still waiting are in the file before its size is taken.
  quvlog_testing::flush();
  const auto imLogAfter = std::filesystem::exists(imLog) ? std::filesystem::file_size(imLog, ec) : 0;
  quvlog_testing::setMaxFileBytes(0);
  EXPECT_LT(imLogAfter - imLogBefore, 4096u);
  EXPECT_EQ(testing::uploadFiles(), filesBefore);
}

TEST_F(PayloadTest, AReceivedVoiceLargerThanTheVoiceLimitIsNotWritten) {
  // Puts the limit back in its destructor, so this also happens when an ASSERT leaves the test
  // early.
  struct VoiceLimitRestore {
    ~VoiceLimitRestore() { kit::Config::shared().set("media.voiceFileMaxBytes", 256 * 1024); }
  } restore;
  kit::Config::shared().set("media.voiceFileMaxBytes", 1000);
  const auto filesBefore = testing::uploadFiles();
  clearLines();
  // One byte over the limit. The log must name the size and the limit before the general refusal.
  EXPECT_FALSE(QuvMessageFromPayload(voicePayload(std::string(1001, 'O'))));
  EXPECT_EQ(linesBesideIds(),
            (std::vector<std::string>{"voice of 1001 bytes dropped: over the limit of 1000", "Got bad message!"}));
  EXPECT_EQ(testing::uploadFiles(), filesBefore);
  // Exactly 1000 bytes pass, so the limit itself is still allowed.
  auto read = QuvMessageFromPayload(voicePayload(std::string(1000, 'O')));
  ASSERT_TRUE(read);
  EXPECT_EQ(testing::readFile(dynamic_cast<QuvMessageVoice&>(*read).path.value_or("")).size(), 1000u);
  // Without the setting: a quarter of a mebibyte.
  kit::Config::shared().set("media.voiceFileMaxBytes", nullptr);
  EXPECT_FALSE(QuvMessageFromPayload(voicePayload(std::string(256 * 1024 + 1, 'O'))));
  EXPECT_TRUE(QuvMessageFromPayload(voicePayload(std::string(256 * 1024, 'O'))));
  // Two voices were accepted, the one of 1000 bytes and the one at the default limit. The two that
  // were too large left no file.
  EXPECT_EQ(testing::uploadFiles().size(), filesBefore.size() + 2);
}

TEST(PayloadScanTest, TheArchiveRulesAllowTheCurrentFormatTheWireRulesDoNot) {
  // In order: str 8, bin 8, ext 8, fixext 1, a map of one pair and an empty map. The empty map
  // shows that the kind alone is refused under the wire rules, without regard to its contents.
  for (const char* hex : {"d9 01 61", "c4 01 61", "c7 01 05 00", "d4 01 00", "81 a1 61 01", "80"}) {
    SCOPED_TRACE(hex);
    std::string bytes = bytesOf(hex);
    EXPECT_FALSE(scanMessagePack(bytes, kPayloadRules));
    // The returned length must equal the input's, which proves that the length bytes and the ext
    // type byte were counted correctly.
    EXPECT_EQ(scanMessagePack(bytes, kArchiveRules), bytes.size());
  }
  // c1 is assigned to nothing in MessagePack, so even the wider rules refuse it.
  EXPECT_FALSE(scanMessagePack(bytesOf("c1"), kArchiveRules));
  EXPECT_EQ(scanMessagePack(bytesOf("92 01 02 ff ff"), kPayloadRules), 3u);  // bytes after the value are left
}

}  // namespace
}  // namespace hl::im
