#pragma once
// The phone's address book: its people in order, each with a first and a last name
// and labelled phone numbers. Reading it needs the user's leave: requestAccess asks,
// and the answer comes on another thread (as the phone gave it); a refusal leaves
// the book unreadable. The people come from a JSON file named by the setting
// "addressBook.file" (an array of {"firstName", "lastName", "phones": [{"label",
// "number"}]}), or are set by tests; the answer to the access question is the
// setting "addressBook.access" ("granted", the default, or "denied"), or set by tests.
// The book is safe on any thread.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct AddressBookPhone {
  std::string label;
  std::string number;
};

struct AddressBookPerson {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::vector<AddressBookPhone> phones;
};

class AddressBook {
 public:
  // The mobile label of phone numbers.
  static constexpr const char* kMobileLabel = "_$!<Mobile>!$_";
  static constexpr const char* kHomeLabel = "_$!<Home>!$_";

  static AddressBook& shared();

  // Asks for access; `answer` runs on another thread with true when granted.
  void requestAccess(std::function<void(bool granted)> answer);
  // The people, in order; empty when access was not granted.
  std::vector<AddressBookPerson> allPeople() const;

  // The people of a JSON text as the file holds them; nullopt for a text that is not
  // such an array (elements that are no person are skipped).
  static std::optional<std::vector<AddressBookPerson>> peopleFromJson(std::string_view text);

  // --- Tests ---------------------------------------------------------------------------------
  void setPeople(std::vector<AddressBookPerson> people);
  void setAccessGranted(bool granted);
  // Back to the settings.
  void reset();

 private:
  AddressBook() = default;
  std::vector<AddressBookPerson> peopleFromSettings() const;
  bool accessFromSettings() const;

  mutable std::mutex m_mutex;
  std::optional<std::vector<AddressBookPerson>> m_people;
  std::optional<bool> m_accessGranted;
  bool m_granted = false;
};

}  // namespace kit
