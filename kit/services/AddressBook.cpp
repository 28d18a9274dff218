/*
 * Serves a list of people with phone numbers, gated by an access answer. Callers go through
 * requestAccess first, since allPeople returns an empty list until a request has been granted.
 * Both the answer and the people come from values set in code when present, otherwise from Config.
 * One mutex guards this state.
 */
#include "kit/services/AddressBook.h"

#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "kit/foundation/Config.h"
#include "kit/foundation/Json.h"

namespace kit {
namespace {

constexpr std::size_t kAddressBookMaxFileBytes = 16u << 20;

// A missing key and a non-string value both give nullopt, so callers need no type checks.
std::optional<std::string> addressBookText(const Json& value, const char* key) {
  const auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

AddressBook& AddressBook::shared() {
  static AddressBook book;
  return book;
}

void AddressBook::requestAccess(std::function<void(bool granted)> answer) {
  bool granted;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    granted = m_accessGranted.value_or(accessFromSettings());
    // Latches the answer for allPeople; a later setAccessGranted has no effect there until the
    // next request.
    m_granted = granted;
  }
  // The callback runs on its own thread, outside the lock, so it can call allPeople without
  // deadlocking.
  std::thread([answer = std::move(answer), granted] {
    if (answer) answer(granted);
  }).detach();
}

std::vector<AddressBookPerson> AddressBook::allPeople() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_granted) return {};
  // An empty list that was set still counts, and keeps the settings file from being read.
  if (m_people) return *m_people;
  return peopleFromSettings();
}

std::optional<std::vector<AddressBookPerson>> AddressBook::peopleFromJson(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value instead of throwing.
  const Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
  std::vector<AddressBookPerson> people;
  for (const Json& element : parsed) {
    if (!element.is_object()) continue;
    AddressBookPerson person;
    person.firstName = addressBookText(element, "firstName");
    person.lastName = addressBookText(element, "lastName");
    const auto phones = element.find("phones");
    if (phones != element.end() && phones->is_array()) {
      for (const Json& phone : *phones) {
        if (!phone.is_object()) continue;
        auto number = addressBookText(phone, "number");
        // A phone without a number is dropped, but its person stays; a missing label becomes "".
        if (!number) continue;
        person.phones.push_back({addressBookText(phone, "label").value_or(""), std::move(*number)});
      }
    }
    people.push_back(std::move(person));
  }
  return people;
}

void AddressBook::setPeople(std::vector<AddressBookPerson> people) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_people = std::move(people);
}

void AddressBook::setAccessGranted(bool granted) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_accessGranted = granted;
}

void AddressBook::reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_people.reset();
  m_accessGranted.reset();
  m_granted = false;
}

std::vector<AddressBookPerson> AddressBook::peopleFromSettings() const {
  const std::string path = Config::shared().string("addressBook.file");
  if (path.empty()) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::string text;
  // The extra byte reveals oversize files: 16777216 bytes pass, while reading 16777217 returns no
  // people.
  text.resize(kAddressBookMaxFileBytes + 1);
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto read = static_cast<std::size_t>(file.gcount());
  if (read > kAddressBookMaxFileBytes) return {};
  text.resize(read);
  return peopleFromJson(text).value_or(std::vector<AddressBookPerson>{});
}

bool AddressBook::accessFromSettings() const {
  // Only the exact text "denied" refuses; an unset key grants.
  return Config::shared().string("addressBook.access", "granted") != "denied";
}

}  // namespace kit
