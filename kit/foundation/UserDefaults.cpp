/*
 * Keeps one JSON object in memory, answers reads from it and writes the whole of it to a property
 * list after a change. The typed setters go through setObject, which strips nulls, stores the
 * value and calls save. The typed getters look the key up and convert what they find, with numbers
 * in texts parsed by the helpers at the top. Public methods that touch m_values take m_mutex
 * first; load and save take no lock themselves, since load runs in the constructor and save is
 * called with the lock held.
 */
#include "kit/foundation/UserDefaults.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/Text.h"

namespace kit {
namespace {

constexpr const char* kFileName = "hearthline.plist";

std::string_view skipSpace(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  return s;
}

// The leading whole number of a text, as the platform read texts as integers:
// leading spaces skipped, an optional sign, digits up to the first other character,
// 0 when there are none; saturates instead of overflowing.
std::int64_t leadingInteger(std::string_view s) {
  s = skipSpace(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  // The negative range reaches one further than the positive one, so the limit for a negative text
  // is 2^63 and for others 2^63 - 1.
  const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                       : std::uint64_t(std::numeric_limits<std::int64_t>::max());
  for (char ch : s) {
    if (ch < '0' || ch > '9') break;
    std::uint64_t digit = std::uint64_t(ch - '0');
    // Tests before multiplying, so the product can't overflow. With the positive limit
    // 9223372036854775807 and 922337203685477580 read so far, a next digit 7 gives a bound of
    // 922337203685477580 and passes, while an 8 gives 922337203685477579 and saturates.
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  // A magnitude of 2^63 doesn't fit std::int64_t, so it can't be converted and then negated; the
  // minimum is returned directly.
  if (negative) return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
  return std::int64_t(magnitude);
}

// The leading decimal number of a text (0 when there is none).
double leadingDouble(std::string_view s) {
  s = skipSpace(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // The sign is already taken off, as from_chars accepts no leading '+'. This test then keeps
  // from_chars from reading a second sign ("+-5") or the words "inf" and "nan"; all of these give
  // 0.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return 0;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // A number too large or too small for a double is reported as an error by from_chars and reads
  // as 0. Characters after the number are no error.
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

std::string numberText(const Json& value) {
  if (value.is_number_float()) {
    char buf[64];
    // to_chars without a precision writes the shortest text that reads back as the same double:
    // 2.0 becomes "2" and -1.9 becomes "-1.9".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.get<double>());
    return ec == std::errc() ? std::string(buf, end) : std::string();
  }
  return value.dump();
}

// Drops nulls inside arrays and dictionaries, so that what we hold is what the file
// will hold.
Json withoutNulls(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) {
      if (!item.is_null() && !item.is_discarded()) out.push_back(withoutNulls(item));
    }
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!it->is_null() && !it->is_discarded()) out[it.key()] = withoutNulls(*it);
    }
    return out;
  }
  return value;
}

}  // namespace

// Compares the path only with the instance opened last. Going from sandbox A to B and back to A
// therefore opens a second instance for A, which reads its values from the file again.
UserDefaults& UserDefaults::standard() {
  static std::mutex mutex;
  // Instances of earlier sandboxes stay alive: callers may still hold references.
  static std::vector<std::unique_ptr<UserDefaults>> opened;
  std::string path = paths::join(paths::preferences(), kFileName);
  std::lock_guard lock(mutex);
  if (opened.empty() || opened.back()->path() != path) opened.push_back(std::make_unique<UserDefaults>(path));
  return *opened.back();
}

// m_values starts as an empty object, so lookups work even when load finds nothing to read.
UserDefaults::UserDefaults(std::string plistPath) : m_path(std::move(plistPath)), m_values(Json::object()) { load(); }

void UserDefaults::load() {
  // A damaged file is moved aside (with a warning) and the defaults start empty.
  if (std::optional<Json> stored = plist::readOrSetAside(m_path)) m_values = std::move(*stored);
}

// The caller must hold m_mutex, so that m_values can't change while it is written out.
bool UserDefaults::save() const {
  std::filesystem::path parent = std::filesystem::path(m_path).parent_path();
  // A bare file name has no parent path, and then there is no folder to create.
  if (!parent.empty()) paths::makePrivateDirectory(parent.string());
  if (!plist::writeFile(m_path, m_values)) {
    log::error("user defaults: cannot save ", m_path);
    return false;
  }
  return true;
}

// --- Reads --------------------------------------------------------------------------------

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_boolean()) return std::string(it->get<bool>() ? "1" : "0");
  if (it->is_number()) return numberText(*it);
  return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  if (it == m_values.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  // Floats are tested before the other numbers because a conversion to an integer would turn 0.5
  // into 0, and so into false.
  if (it->is_number_float()) return it->get<double>() != 0;
  if (it->is_number()) return it->get<std::int64_t>() != 0;
  if (it->is_string()) {
    // Trimmed and lower-cased, so " Yes " counts as true. Texts other than the four words go by
    // their leading integer: "12abc" is true, "abc" is false.
    std::string lower = text::toLowerAscii(text::trim(it->get_ref<const std::string&>()));
    if (lower == "yes" || lower == "true") return true;
    if (lower == "no" || lower == "false") return false;
    return leadingInteger(lower) != 0;
  }
  return false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  if (it == m_values.end()) return 0;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_number_float()) {
    double v = it->get<double>();
    if (!std::isfinite(v)) return 0;
    // The bound is 2^63 as a double, the first value above the integer range. Casting a double
    // outside that range is undefined behaviour, so both ends are clamped before the cast.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);  // truncates, as the platform did
  }
  if (it->is_number()) return it->get<std::int64_t>();
  if (it->is_string()) return leadingInteger(it->get_ref<const std::string&>());
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  if (it == m_values.end()) return 0;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return leadingDouble(it->get_ref<const std::string&>());
  return 0;
}

// Returns a copy made under the lock; changing it leaves the stored value as it was, and a change
// has to go back through setObject.
std::optional<Json> UserDefaults::arrayForKey(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  if (it == m_values.end() || !it->is_array()) return std::nullopt;
  return *it;
}

std::optional<Json> UserDefaults::dictionaryForKey(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  if (it == m_values.end() || !it->is_object()) return std::nullopt;
  return *it;
}

Json UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  return it == m_values.end() ? Json() : *it;
}

bool UserDefaults::hasKey(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  return m_values.contains(key);
}

Json UserDefaults::snapshot() const {
  std::lock_guard lock(m_mutex);
  return m_values;
}

// --- Writes -------------------------------------------------------------------------------

void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, Json(value)); }
void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, Json(value)); }
void UserDefaults::setInteger(const std::string& key, std::int64_t value) { setObject(key, Json(value)); }
void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, Json(value)); }

// A null or discarded value is handed to removeObjectForKey before the lock is taken here.
// Otherwise the value replaces any earlier one of whatever type, and the change and its save share
// one lock, so that writes from several threads reach the file in order.
void UserDefaults::setObject(const std::string& key, const Json& value) {
  if (value.is_null() || value.is_discarded()) {
    removeObjectForKey(key);
    return;
  }
  std::lock_guard lock(m_mutex);
  m_values[key] = withoutNulls(value);
  save();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(m_mutex);
  // Removing a key that isn't there leaves the file untouched.
  if (m_values.erase(key) > 0) save();
}

// The setters drop the result of save, so this is the call that tells whether the values could be
// written.
bool UserDefaults::synchronize() {
  std::lock_guard lock(m_mutex);
  return save();
}

}  // namespace kit
