// The answer reader: a body as the server sends it (Base64 of 3DES under key B), or,
// with a leading 'J', a JSON text enciphered here first so that the fuzzer reaches the
// JSON reader and the records filled from the envelope.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "account/LoginReturnInfoDTO.h"
#include "account/LoginUserChildrenInfoDTO.h"
#include "app/RollAdsDataDTO.h"
#include "appcentre/InternalApplicationDTO.h"
#include "classes/MyClassListDTO.h"
#include "community/topicListDTO.h"
#include "contacts/AddFriendListDTO.h"
#include "messages/LatestOneMessageDTO.h"
#include "platform/AnswerReader.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/DecodeFromDict.h"
#include "platform/Envelope.h"

namespace {

// Feeds one body through the answer reader and pours whatever JSON comes out into a range of
// record types, looking for crashes rather than checking values. The input's first byte picks the
// route, and the body then goes to two readers that differ in their constructor flag. Each
// envelope read is passed to fillRecords whole and then piece by piece, so the records also meet
// values of the wrong kind.
void fillRecords(const kit::Json& value) {
  hl::LoginReturnInfoDTO login;
  login.encodeFromDictionary(value);
  hl::LoginUserChildrenInfoDTO child;
  child.encodeFromDictionary(value);
  hl::MyClassListDTO classes;
  classes.encodeFromDictionary(value);
  hl::LatestOneMessageDTO latest;
  latest.encodeFromDictionary(value);
  hl::InternalApplicationDTO app;
  app.encodeFromDictionary(value);
  hl::AddFriendListDTO friends;
  friends.encodeFromDictionary(value);
  friends.encodeFromDictionaryForSearchFriend(value);
  hl::topicListDTO topic;
  topic.encodeFromDictionary(value);
  hl::RollAdsDataDTO ads;
  ads.encodeFromDictionary(value);
  (void)hl::DecodeFromDict::fromDict(value, "data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.selector();
  std::string body(input.rest());
  // The selector byte is consumed in either mode. With J{"ret":"0"} the readers get the enciphered
  // form of {"ret":"0"}; with another first byte they get the remaining bytes as they are.
  if (mode == 'J') body = hl::DES3Util::encryptWithKey(body, hl::CipherSettings::keyB());

  static const hl::AnswerReader strict(false), fragments(true);
  for (const hl::AnswerReader* reader : {&strict, &fragments}) {
    hl::AnswerReader::Result result = reader->read(200, "text/plain; charset=utf-8", body);
    (void)result.failure();
    // A body that was refused has no envelope, which is an ordinary outcome here; the other reader
    // still gets its turn.
    if (!result.envelope) continue;
    const kit::Json& envelope = *result.envelope;
    (void)hl::envelope::code(envelope, "ret");
    (void)hl::envelope::msg(envelope);
    (void)hl::envelope::resultSucceeded(envelope);
    fillRecords(envelope);
    // An envelope that is not an object has no members to walk and is only tried whole. For
    // {"ret":"0","data":[{},{}]} fillRecords runs five times: the envelope, its two members and
    // the two elements.
    if (envelope.is_object()) {
      for (const auto& item : envelope.items()) {
        fillRecords(item.value());
        if (item.value().is_array()) {
          for (const kit::Json& element : item.value()) fillRecords(element);
        }
      }
    }
    (void)envelope.dump(-1, ' ', false, kit::Json::error_handler_t::strict);
  }
  return 0;
}
