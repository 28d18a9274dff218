#pragma once
// The request-pair pattern: a per-command client singleton (class name ending in
// Client) whose request turns the decoded envelope into an answer object (class name
// ending in Ret). Feature folders declare their pairs in a few lines:
//
//   struct ClassListRet : ListRet<ClassListRet, MyClassListDTO> {
//     std::string count;                                   // further top-level keys
//     void readExtra(const kit::Json& envelope) { count = DecodeFromDict::fromDict(envelope, "count"); }
//   };
//   class ClassListClient : public RequestClient<ClassListClient> {
//    public:
//     void request(std::string id, std::function<void(const ClassListRet&)> success, FailureBlock failed) {
//       HttpConnctionManager::sharedInstance().someCommand(id, answerTo<ClassListRet>(std::move(success)),
//                                                          failureTo(std::move(failed)));
//     }
//    private:
//     friend RequestClient;
//     ClassListClient() = default;
//   };
//
// Answer objects are plain values built on the main thread; a client lives for the
// whole process and is used on the main thread.
#include <concepts>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kit/foundation/Json.h"
#include "platform/CommonRet.h"
#include "platform/DecodeFromDict.h"
#include "platform/PlatformError.h"

namespace hl {

// The callbacks of the request manager's commands: the decoded envelope on success,
// the error on failure.
using AnswerBlock = std::function<void(const kit::Json& answer)>;
using FailureBlock = std::function<void(const PlatformError& error)>;

// One payload element as a record: the record class's own fromDict when it has one,
// else a default record filled by encodeFromDictionary (records deriving from
// DataBaseModel).
template <class Record>
Record recordFromDict(const kit::Json& element) {
  if constexpr (requires {
                  { Record::fromDict(element) } -> std::convertible_to<Record>;
                }) {
    return Record::fromDict(element);
  } else {
    Record record;
    record.encodeFromDictionary(element);
    return record;
  }
}

// An answer object whose `data` is a list of records. Only an array fills the list;
// a missing or otherwise typed `data` leaves it empty.
template <class Derived, class Record>
struct ListRet : CommonRet {
  std::vector<Record> data;

  static Derived fromDict(const kit::Json& envelope) {
    Derived out;
    out.readRetAndMsg(envelope);
    const kit::Json* list = DecodeFromDict::objectFrom(envelope, "data");
    if (list && list->is_array()) {
      out.data.reserve(list->size());
      for (const kit::Json& element : *list) out.data.push_back(recordFromDict<Record>(element));
    }
    out.readExtra(envelope);
    return out;
  }

  // Derived classes with further top-level keys hide this with their own (public).
  void readExtra(const kit::Json&) {}
};

// An answer object whose `data` is one record: set only when `data` is a
// dictionary.
template <class Derived, class Record>
struct ItemRet : CommonRet {
  std::optional<Record> data;

  static Derived fromDict(const kit::Json& envelope) {
    Derived out;
    out.readRetAndMsg(envelope);
    const kit::Json* item = DecodeFromDict::objectFrom(envelope, "data");
    if (item && item->is_object()) out.data = recordFromDict<Record>(*item);
    out.readExtra(envelope);
    return out;
  }

  void readExtra(const kit::Json&) {}
};

// The base of the request clients: the thread-safe singleton and the two adapters
// from the request manager's callbacks to the caller's. A missing caller callback
// is simply not called.
template <class Derived>
class RequestClient {
 public:
  RequestClient(const RequestClient&) = delete;
  RequestClient& operator=(const RequestClient&) = delete;

  // Created on first use, once, thread-safely; lives for the process.
  static Derived& sharedClient() {
    static Derived client;
    return client;
  }

 protected:
  RequestClient() = default;
  ~RequestClient() = default;

  // Success handling: the envelope becomes Ret::fromDict and goes to `success`.
  template <class Ret>
  static AnswerBlock answerTo(std::function<void(const Ret&)> success) {
    return [success = std::move(success)](const kit::Json& answer) {
      if (success) success(Ret::fromDict(answer));
    };
  }

  // Failure handling: the error goes to `failed` (there is no answer object).
  static FailureBlock failureTo(FailureBlock failed) {
    return [failed = std::move(failed)](const PlatformError& error) {
      if (failed) failed(error);
    };
  }
};

}  // namespace hl
