// The address book's file: any bytes are read as people or refused, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/services/AddressBook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto people = kit::AddressBook::peopleFromJson(text)) {
    for (const auto& person : *people) (void)person;
  }
  return 0;
}
