#pragma once
// The base of every record filled from an answer (classes ending in DTO or Model),
// and the readers records use: DictStringForKey, DictArrayForKey and
// DictArrayFirstRows. Records are plain values owned by the screen that asked for
// them; built on the main thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kit/foundation/Json.h"

namespace hl {

// The value for the key as text: a text unchanged, a number as its decimal text (a
// boolean as "1" or "0"), anything else (missing, null, array, dictionary, or a
// receiver that is no dictionary) nullopt.
std::optional<std::string> DictStringForKey(const kit::Json& dictionary, std::string_view key);

// The value for the key when it is an array, else nullptr. The pointer refers into
// `dictionary` and lives as long as it does.
const kit::Json* DictArrayForKey(const kit::Json& dictionary, std::string_view key);

// The first `limit` elements of a list from an answer, in order, as a range to walk
// (none for nullptr). A screen takes no more rows from one answer than it can ever
// have to show: a broken answer of thousands of rows would otherwise hold the main
// thread while the screen builds a record and a row for each. When some are left
// out, a warning says how many `what` the answer listed.
struct AnswerRows {
  kit::Json::const_iterator first, last;
  kit::Json::const_iterator begin() const { return first; }
  kit::Json::const_iterator end() const { return last; }
};
AnswerRows DictArrayFirstRows(const kit::Json* list, std::size_t limit, std::string_view what);

class DataBaseModel {
 public:
  virtual ~DataBaseModel() = default;

  // Fills the record from one answer dictionary. Anything but a dictionary (nil,
  // null, an array) leaves the record unchanged.
  void encodeFromDictionary(const kit::Json& dictionary);

 protected:
  DataBaseModel() = default;
  DataBaseModel(const DataBaseModel&) = default;
  DataBaseModel& operator=(const DataBaseModel&) = default;
  DataBaseModel(DataBaseModel&&) = default;
  DataBaseModel& operator=(DataBaseModel&&) = default;

  // Subclasses read their fields here; called only with a dictionary. The base reads
  // nothing.
  virtual void decodeFields(const kit::Json& dictionary);

  // A text field: DictStringForKey, with "" in place of nullopt so that a filled
  // record never lacks a text.
  static std::string textFor(const kit::Json& dictionary, std::string_view key);

  // A list field: each element of DictArrayForKey becomes a new record of type
  // Record filled by its own encodeFromDictionary; no array gives an empty list.
  template <class Record>
  static std::vector<Record> recordsFor(const kit::Json& dictionary, std::string_view key) {
    static_assert(std::is_base_of_v<DataBaseModel, Record>, "list fields hold records");
    std::vector<Record> records;
    if (const kit::Json* list = DictArrayForKey(dictionary, key)) {
      records.reserve(list->size());
      for (const kit::Json& element : *list) {
        Record record;
        record.encodeFromDictionary(element);
        records.push_back(std::move(record));
      }
    }
    return records;
  }
};

}  // namespace hl
