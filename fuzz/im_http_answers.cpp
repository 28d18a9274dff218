// Fuzzes the readers of the IM HTTP service's answers: the body reader (status,
// content type and bytes as the server sends them) and, on whatever it yields, the
// login, clock and upload answer readers.
//
// Input: a selector byte (its low two bits pick the content type, bit 2 a status
// of 500), then the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "im/net/QuvImAnswers.h"
#include "kit/net/Serializers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t selector = input.selector();
  static const char* const kContentTypes[] = {"application/json", "text/html", "text/plain", "text/javascript"};
  kit::net::HttpResponse response;
  response.statusCode = (selector & 4) ? 500 : 200;
  response.mimeType = kContentTypes[selector & 3];
  response.body = std::string(input.rest());
  const kit::net::ReadResult read = hl::im::QuvImAnswerReader().read(response);
  const std::optional<kit::Json> answer = read.error ? std::nullopt : read.object;
  hl::im::QuvReadLoginAnswer(answer);
  hl::im::QuvReadServerTime(answer);
  hl::im::QuvReadUploadUrl(answer, "127.0.0.1:18686");
  return 0;
}
