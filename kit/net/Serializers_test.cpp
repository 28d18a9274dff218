/*
 * Pins down what the request and response serializers produce, with hand-made responses and no
 * network. The request tests look at the URL, the body, the headers and the order of the parts.
 * The response tests look at which error code comes out and whether an object accompanies it,
 * since a bad status keeps the object and a bad content type does not.
 */
#include "kit/net/Serializers.h"

#include <gtest/gtest.h>

namespace kit::net {
namespace {

HttpResponse response(int status, std::string mimeType, std::string body) {
  HttpResponse r;
  r.statusCode = status;
  r.mimeType = std::move(mimeType);
  r.body = std::move(body);
  return r;
}

TEST(RequestSerializerTest, DefaultHeadersGoOnEveryRequestAndAContentTypeIsKept) {
  RequestSerializer serializer;
  serializer.setValue("application/json", "Accept");
  // Spelled with a small t on purpose: the later lookups use other spellings and must still find
  // it.
  serializer.setValue("application/json", "Content-type");
  HttpRequest post = serializer.requestWithMethod("POST", "http://h/p", Json{{"b", "2"}, {"a", "1"}});
  // The pairs were given as b, a and come out sorted.
  EXPECT_EQ(post.body, "a=1&b=2");
  EXPECT_EQ(post.headers.get("content-type"), "application/json");
  EXPECT_EQ(post.headers.get("ACCEPT"), "application/json");
  // Two fields, so the form type was not added beside the one already set.
  ASSERT_EQ(post.headers.fields().size(), 2u);

  HttpRequest get = serializer.requestWithMethod("GET", "http://h/p?x=1", Json{{"a", "1 2"}});
  // The URL has a query already, so the pair is joined with "&", and the space becomes %20 rather
  // than "+".
  EXPECT_EQ(get.url, "http://h/p?x=1&a=1%202");
  EXPECT_TRUE(get.body.empty());

  RequestSerializer plain;
  // No parameters at all, and the form type is still set.
  EXPECT_EQ(plain.requestWithMethod("POST", "http://h", Json::object()).headers.get("Content-Type"),
            "application/x-www-form-urlencoded; charset=utf-8");
}

TEST(RequestSerializerTest, MultipartPutsTheFieldsFirstThenTheFiles) {
  RequestSerializer serializer;
  serializer.setValue("application/json", "Content-type");
  HttpRequest request = serializer.multipartFormRequest(
      "http://h/up", Json{{"sig", "S"}, {"Account", "a"}},
      {{"fileupload", "pic.jpg", "image/jpg", "JPEG"}, {"fileupload", "pic.jpg", "image/jpg", "JPEG2"}});
  // The default JSON type must go, or it would contradict the multipart body.
  EXPECT_FALSE(request.headers.has("Content-Type"));
  ASSERT_TRUE(request.multipart);
  const auto& parts = *request.multipart;
  ASSERT_EQ(parts.size(), 4u);
  // Given second but placed first: the fields are sorted, with capitals ahead of small letters.
  EXPECT_EQ(parts[0].name, "Account");
  EXPECT_FALSE(parts[0].fileName);
  EXPECT_EQ(parts[1].name, "sig");
  EXPECT_EQ(parts[2].fileName, "pic.jpg");
  EXPECT_EQ(parts[2].mimeType, "image/jpg");
  // Both files share a part name and a file name, and neither replaces the other.
  EXPECT_EQ(parts[3].data, "JPEG2");
}

TEST(ResponseSerializerTest, ValidationAsThePlatformDid) {
  ResponseSerializer json = ResponseSerializer::json();
  ReadResult ok = json.read(response(200, "application/json", R"({"ret":0})"));
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(ok.object, (Json{{"ret", 0}}));

  // Unacceptable type: -1016 and the body is not read.
  ReadResult html = json.read(response(200, "text/html", R"({"ret":0})"));
  ASSERT_TRUE(html.error);
  EXPECT_EQ(html.error->code, kErrorCannotDecodeContentData);
  EXPECT_FALSE(html.object);

  // Bad status: -1011, but the body is still read.
  ReadResult bad = json.read(response(500, "application/json", R"({"ret":1})"));
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->code, kErrorBadServerResponse);
  EXPECT_EQ(bad.error->statusCode, 500);
  EXPECT_EQ(bad.object, (Json{{"ret", 1}}));

  ReadResult fragment = json.read(response(200, "text/json", "12"));
  ASSERT_TRUE(fragment.error);
  EXPECT_EQ(fragment.error->code, kErrorJSONCorrupt);
  // The same body passes once fragments are allowed, so the failure above came from the option and
  // not from the parser.
  EXPECT_EQ(ResponseSerializer::json(true).read(response(200, "text/json", "12")).object, Json(12));

  ReadResult blank = json.read(response(200, "application/json", " "));
  EXPECT_FALSE(blank.error);
  // One space means no content: no error, but no object either.
  EXPECT_FALSE(blank.object);

  // 201 lies within 200 to 299 and http() sets no list of types. It has no reader either, so the
  // object stays empty.
  ReadResult any = ResponseSerializer::http().read(response(201, "image/png", "x"));
  EXPECT_FALSE(any.error);
  EXPECT_FALSE(any.object);
}

// Whatever a reader cannot read fails the request: numbers beyond double's range in
// the JSON reader, and anything a reader throws.
TEST(ResponseSerializerTest, AnythingAReaderCannotReadFailsTheRequest) {
  ResponseSerializer json = ResponseSerializer::json();
  // The last number has 40 digits before e300, about 1.2e339, which is beyond double's largest
  // value of about 1.8e308 although the exponent alone would fit.
  for (const char* body : {R"({"ret":0,"n":1e400})", R"([-1e999])", R"({"n":1234567890123456789012345678901234567890e300})"}) {
    ReadResult r = json.read(response(200, "application/json", body));
    ASSERT_TRUE(r.error) << body;
    EXPECT_EQ(r.error->code, kErrorJSONCorrupt) << body;
    EXPECT_FALSE(r.object) << body;
  }

  ResponseSerializer throwing = ResponseSerializer::http();
  // Thrown from a custom reader, so parseJSON can't catch it; read() does, hence the content data
  // code instead of kErrorJSONCorrupt.
  throwing.reader = [](const HttpResponse&) -> ReadResult { throw Json::out_of_range::create(406, "overflow", nullptr); };
  ReadResult r = throwing.read(response(200, "application/json", "{}"));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->code, kErrorCannotDecodeContentData);
  EXPECT_FALSE(r.object);
  // Not a JSON exception, which shows that read() catches std::exception in general.
  throwing.reader = [](const HttpResponse&) -> ReadResult { throw std::length_error("too long"); };
  EXPECT_TRUE(throwing.read(response(200, "application/json", "{}")).error);
}

}  // namespace
}  // namespace kit::net
