/*
 * Drives the answer reader with bodies made the way the platform makes them: a plain text is
 * enciphered under key B and handed to `read` with a status and a content type. A table covers the
 * four ways an answer can end, and the later tests cover what a table row cannot show: which check
 * wins when two fail, what survives a bad status, fragments, and very large or malformed bodies.
 * The key and IV come from the settings, so these must be loaded before a test enciphers anything.
 */
#include "platform/AnswerReader.h"

#include <gtest/gtest.h>

#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"

namespace hl {
namespace {

// What the platform sends: Base64 of the text enciphered under key B.
std::string enciphered(const std::string& text) { return DES3Util::encryptWithKey(text, CipherSettings::keyB()); }

const std::string kEnvelopeText = R"({"ret":0,"msg":"","data":[]})";

TEST(AnswerReaderTest, Cases) {
  // kNilWithoutError is the case where both optionals of the result stay empty; only `failure()`
  // turns it into an error. The other two failures set `error` themselves.
  enum Outcome { kEnvelope, kNilWithoutError, kJsonError, kContentTypeError };
  struct Case {
    const char* why;
    int status;
    std::string contentType, body;
    Outcome outcome;
  };
  // Each row changes one thing from the good answer. "QUJD" is valid Base64 but gives the three
  // bytes "ABC", less than one 8-byte cipher block, so it stops at deciphering. "abc" and "12" do
  // decipher and fail later, one in the parser and one at the fragment check. The 502 row has a
  // bad status too, yet ends as a content type error.
  const Case cases[] = {
      {"enciphered JSON", 200, "application/json", enciphered(kEnvelopeText), kEnvelope},
      {"text/json", 200, "text/json", enciphered(kEnvelopeText), kEnvelope},
      {"text/javascript", 201, "text/javascript", enciphered(kEnvelopeText), kEnvelope},
      {"text/plain with charset", 299, "text/plain; charset=GBK", enciphered(kEnvelopeText), kEnvelope},
      {"type in capitals", 200, " Application/JSON ", enciphered(kEnvelopeText), kEnvelope},
      {"trailing line break", 200, "application/json", enciphered(kEnvelopeText) + "\r\n", kEnvelope},
      {"plain JSON, not enciphered", 200, "application/json", kEnvelopeText, kNilWithoutError},
      {"enciphered single space", 200, "application/json", enciphered(" "), kNilWithoutError},
      {"enciphered empty text", 200, "application/json", enciphered(""), kNilWithoutError},
      {"empty body", 200, "application/json", "", kNilWithoutError},
      {"empty body without a type", 200, "", "", kNilWithoutError},
      {"not whole blocks", 200, "application/json", "QUJD", kNilWithoutError},
      {"wrong key", 200, "application/json", DES3Util::encrypt(kEnvelopeText), kNilWithoutError},
      {"enciphered abc", 200, "application/json", enciphered("abc"), kJsonError},
      {"enciphered half an object", 200, "text/plain", enciphered(R"({"ret":0,)"), kJsonError},
      {"enciphered fragment", 200, "application/json", enciphered("12"), kJsonError},
      // Numbers beyond double's range: a failure of this request, never of the process.
      {"a number of 1e400", 200, "application/json", enciphered(R"({"ret":0,"n":1e400})"), kJsonError},
      {"a number of -1e999", 200, "application/json", enciphered(R"({"ret":0,"data":[-1e999]})"), kJsonError},
      {"a 40-digit mantissa with a large exponent", 200, "application/json",
       enciphered(R"({"ret":0,"n":1234567890123456789012345678901234567890e300})"), kJsonError},
      {"text/html", 200, "text/html", enciphered(kEnvelopeText), kContentTypeError},
      {"text/html with an error page", 502, "text/html; charset=utf-8", "<html>bad gateway</html>", kContentTypeError},
      {"no type but a body", 200, "", enciphered(kEnvelopeText), kContentTypeError},
  };
  AnswerReader reader;
  for (const Case& c : cases) {
    // All rows share the assertions below, so the trace names the row that failed.
    SCOPED_TRACE(c.why);
    AnswerReader::Result r = reader.read(c.status, c.contentType, c.body);
    switch (c.outcome) {
      case kEnvelope:
        // ASSERT guards the dereference on the next line; when it fails it leaves the whole test,
        // so the rows after it do not run.
        ASSERT_TRUE(r.envelope.has_value());
        EXPECT_EQ(*r.envelope, kit::Json::parse(kEnvelopeText));
        EXPECT_FALSE(r.error.has_value());
        EXPECT_TRUE(r.decoded());
        EXPECT_FALSE(r.failure().has_value());
        break;
      case kNilWithoutError:
        EXPECT_FALSE(r.envelope.has_value());
        EXPECT_FALSE(r.error.has_value());
        EXPECT_FALSE(r.decoded());
        // Still a failure for the request: nil must not read as ret 0.
        ASSERT_TRUE(r.failure().has_value());
        // `error` is empty here, so this code is made by `failure()` itself from the missing
        // envelope.
        EXPECT_EQ(r.failure()->code, kCannotDecodeContentData);
        break;
      case kJsonError:
        EXPECT_FALSE(r.envelope.has_value());
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->domain, kJsonErrorDomain);
        EXPECT_EQ(r.error->code, kJsonReadCorrupt);
        EXPECT_FALSE(r.error->failureReason.empty());
        EXPECT_EQ(r.failure(), r.error);
        break;
      case kContentTypeError:
        EXPECT_FALSE(r.envelope.has_value());
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->domain, kClientErrorDomain);
        EXPECT_EQ(r.error->code, kCannotDecodeContentData);
        // Pins the number behind the constant, since callers see it as a plain code.
        EXPECT_EQ(r.error->code, -1016);
        EXPECT_EQ(r.error->statusCode, c.status);
        break;
    }
  }
}

TEST(AnswerReaderTest, ContentTypeIsCheckedBeforeTheStatus) {
  // Both the type and the status are bad. The reader returns at the type check, so the status
  // error is never formed.
  AnswerReader::Result r = AnswerReader().read(500, "text/html", enciphered(kEnvelopeText));
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->code, kCannotDecodeContentData);
}

// A wrong status still decodes the body, but the request fails with the status.
TEST(AnswerReaderTest, BadStatusFailsButStillDecodes) {
  AnswerReader reader;
  // The type is accepted, so the status error is recorded and reading goes on. Envelope and error
  // are then both set, which is why `decoded()` has to test both.
  AnswerReader::Result r = reader.read(500, "application/json", enciphered(R"({"ret":1,"msg":"服务器错误"})"));
  ASSERT_TRUE(r.envelope.has_value());
  EXPECT_EQ((*r.envelope)["msg"], "服务器错误");
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->domain, kClientErrorDomain);
  EXPECT_EQ(r.error->code, kBadServerResponse);
  EXPECT_EQ(r.error->statusCode, 500);
  EXPECT_FALSE(r.decoded());

  // Two failures in turn: status 404, then text that is not JSON. The status error was recorded
  // first and the JSON error must not replace it.
  r = reader.read(404, "application/json", enciphered("abc"));
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->code, kBadServerResponse);

  // 199 lies just below the accepted range of 200 to 299. The empty body adds no error of its own,
  // so only the status is reported.
  r = reader.read(199, "application/json", "");
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->code, kBadServerResponse);
  EXPECT_FALSE(r.envelope.has_value());
}

TEST(AnswerReaderTest, FragmentsOnlyWhenAllowed) {
  AnswerReader strict(false), lenient(true);
  // All four are valid JSON, so the strict reader can refuse them only for their top level.
  for (std::string fragment : {"12", "\"text\"", "true", "null"}) {
    SCOPED_TRACE(fragment);
    EXPECT_TRUE(strict.read(200, "application/json", enciphered(fragment)).error.has_value());
    AnswerReader::Result r = lenient.read(200, "application/json", enciphered(fragment));
    EXPECT_FALSE(r.error.has_value());
    // Holds for "null" as well: the envelope is then present and contains a JSON null, which
    // differs from having no envelope.
    ASSERT_TRUE(r.envelope.has_value());
    EXPECT_EQ(*r.envelope, kit::Json::parse(fragment));
  }
  // An array counts as a full JSON text, so the strict reader takes it.
  EXPECT_TRUE(strict.read(200, "application/json", enciphered("[1,2]")).decoded());
}

TEST(AnswerReaderTest, LargeAndHostileBodies) {
  AnswerReader reader;
  // A large answer with Chinese texts.
  kit::Json rows = kit::Json::array();
  for (int i = 0; i < 2000; ++i) rows.push_back({{"id", std::to_string(i)}, {"title", "通知第" + std::to_string(i)}});
  kit::Json envelope = {{"ret", 0}, {"msg", ""}, {"data", rows}};
  AnswerReader::Result r = reader.read(200, "application/json", enciphered(envelope.dump()));
  ASSERT_TRUE(r.decoded());
  EXPECT_EQ(*r.envelope, envelope);

  // Deep nesting must neither crash nor exhaust the stack.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Either outcome passes, a parsed tree or an error; what is tested is that 100000 levels come
  // back from the call at all.
  r = reader.read(200, "application/json", enciphered(deep));
  EXPECT_TRUE(r.decoded() || r.error.has_value());
  // Without the closing brackets the text is cut short, so here only an error is right.
  std::string unbalanced = std::string(100000, '[');
  r = reader.read(200, "application/json", enciphered(unbalanced));
  EXPECT_TRUE(r.error.has_value());

  // Random bytes and a NUL inside the deciphered text.
  r = reader.read(200, "application/json", std::string("\0\x01\xff", 3));
  // The three raw bytes are not Base64, so there is no text to parse and hence no JSON error.
  EXPECT_FALSE(r.envelope.has_value());
  EXPECT_FALSE(r.error.has_value());
  // The length 10 counts the nine characters of the object plus the NUL; without it the string
  // would end before the NUL and the text would parse as valid JSON.
  r = reader.read(200, "application/json", enciphered(std::string("{\"ret\":0}\0", 10)));
  EXPECT_TRUE(r.error.has_value());
}

}  // namespace
}  // namespace hl
