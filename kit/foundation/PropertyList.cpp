#include "kit/foundation/PropertyList.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"

namespace kit::plist {
namespace {

// Containers nested in one another. Files nest a handful of levels; anything deeper
// is treated as damage rather than risking the stack (see the nesting checks).
constexpr int kMaxDepth = 256;
// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr std::int64_t kPlistEpoch = 978307200;

struct NodeFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// Whole seconds, as the XML form of a plist date carries them.
std::string isoText(std::int64_t sec) {
  std::time_t t = static_cast<std::time_t>(kPlistEpoch + sec);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// libplist node (of an XML file) → Json. False when the tree is too deep, holds an
// unknown node or a text that is not UTF-8.
bool toJson(plist_t node, Json& out, int depth) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t v = 0;
      plist_get_bool_val(node, &v);
      out = v != 0;
      return true;
    }
    case PLIST_UINT: {
      // The library keeps integers in 64 bits and writes them signed; read them the same way.
      std::uint64_t v = 0;
      plist_get_uint_val(node, &v);
      out = static_cast<std::int64_t>(v);
      return true;
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      out = v;
      return true;
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* p = plist_get_string_ptr(node, &length);
      out = p ? std::string(p, length) : std::string();
      // Texts must be UTF-8 for the rest of the app (JSON, the screens).
      return text::isValidUtf8(out.get_ref<const std::string&>());
    }
    case PLIST_KEY: {
      char* key = nullptr;
      plist_get_key_val(node, &key);
      out = key ? std::string(key) : std::string();
      std::free(key);
      return text::isValidUtf8(out.get_ref<const std::string&>());
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* p = plist_get_data_ptr(node, &length);
      out = text::base64Encode(std::string_view(p ? p : "", p ? length : 0));
      return true;
    }
    case PLIST_DATE: {
      std::int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      out = isoText(sec);
      return true;
    }
    case PLIST_UID: {
      std::uint64_t v = 0;
      plist_get_uid_val(node, &v);
      out = v;
      return true;
    }
    case PLIST_ARRAY: {
      if (depth >= kMaxDepth) return false;
      out = Json::array();
      std::uint32_t n = plist_array_get_size(node);
      for (std::uint32_t i = 0; i < n; ++i) {
        Json item;
        if (!toJson(plist_array_get_item(node, i), item, depth + 1)) return false;
        out.push_back(std::move(item));
      }
      return true;
    }
    case PLIST_DICT: {
      if (depth >= kMaxDepth) return false;
      out = Json::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return true;
      bool ok = true;
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!value) {
          std::free(key);
          break;
        }
        Json item;
        if (!toJson(value, item, depth + 1) || (key && !text::isValidUtf8(key))) {
          std::free(key);
          ok = false;
          break;
        }
        out[key ? key : ""] = std::move(item);
        std::free(key);
      }
      std::free(it);
      return ok;
    }
    default:
      return false;
  }
}

// Json → libplist node; nullptr for null (dropped by the caller). Sets `tooDeep`
// instead of silently cutting a subtree the reader would refuse anyway.
plist_t fromJson(const Json& value, int depth, bool& tooDeep) {
  if (value.is_structured() && depth >= kMaxDepth) {
    tooDeep = true;
    return nullptr;
  }
  switch (value.type()) {
    case Json::value_t::boolean:
      return plist_new_bool(value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer:
      return plist_new_uint(static_cast<std::uint64_t>(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
      // Integers are written signed; a value beyond that range would read back
      // negative, so it goes out as a real instead.
      std::uint64_t v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return plist_new_real(static_cast<double>(v));
      }
      return plist_new_uint(v);
    }
    case Json::value_t::number_float:
      return plist_new_real(value.get<double>());
    case Json::value_t::string:
      return plist_new_string(value.get_ref<const std::string&>().c_str());
    case Json::value_t::binary: {
      const auto& bytes = value.get_binary();
      return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Json::value_t::array: {
      plist_t array = plist_new_array();
      for (const auto& item : value) {
        if (plist_t node = fromJson(item, depth + 1, tooDeep)) plist_array_append_item(array, node);
      }
      return array;
    }
    case Json::value_t::object: {
      plist_t dict = plist_new_dict();
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (plist_t node = fromJson(it.value(), depth + 1, tooDeep)) plist_dict_set_item(dict, it.key().c_str(), node);
      }
      return dict;
    }
    default:
      return nullptr;
  }
}

// --- The XML form ------------------------------------------------------------------------
// libplist reads XML and recurses once per nesting level while reading and freeing,
// so a crafted file with enough nested containers would overflow the stack. This scan
// measures the nesting before libplist sees the bytes.

// XML: counts open <array>/<dict> elements. Text inside comments counts too, which can
// only make a deep document look deeper.
bool xmlNestingWithin(std::string_view xml, int limit) {
  int depth = 0;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    std::size_t name = at + 1;
    bool closing = name < xml.size() && xml[name] == '/';
    if (closing) ++name;
    std::size_t end = name;
    while (end < xml.size() && std::isalpha(static_cast<unsigned char>(xml[end]))) ++end;
    std::string_view tag = xml.substr(name, end - name);
    if (tag != "array" && tag != "dict") continue;
    std::size_t close = xml.find('>', end);
    if (close == std::string_view::npos) break;  // unterminated: libplist refuses it
    if (closing) {
      --depth;
    } else if (xml[close - 1] != '/' && ++depth > limit) {
      return false;
    }
  }
  return true;
}

std::uint64_t bigEndian(const unsigned char* p, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

// --- The binary form --------------------------------------------------------------------
// Binary plists are read here rather than by libplist: a damaged or planted file in
// the sandbox must never reach the library's assertions (a dictionary whose key slots
// hold numbers, a table pointing twice at one object...). Every offset, count and
// length is checked against the file before it is used; anything out of place makes
// the whole file unreadable.
class BinaryPlistReader {
 public:
  explicit BinaryPlistReader(std::string_view bytes)
      : m_data(reinterpret_cast<const unsigned char*>(bytes.data())), m_size(bytes.size()) {}

  std::optional<Json> read() {
    // Header, at least one object and one table entry, and the 32-byte trailer.
    if (m_size < 8 + 1 + 1 + 32) return std::nullopt;
    const unsigned char* trailer = m_data + m_size - 32;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_count = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    m_tableAt = bigEndian(trailer + 24, 8);
    m_objectsEnd = m_size - 32;
    if (m_offsetSize == 0 || m_offsetSize > 8 || m_refSize == 0 || m_refSize > 8) return std::nullopt;
    if (m_count == 0 || top >= m_count || m_tableAt < 9 || m_tableAt >= m_objectsEnd) return std::nullopt;
    if (m_count > (m_objectsEnd - m_tableAt) / m_offsetSize) return std::nullopt;
    // Objects lie between the header and the offset table.
    m_objectsEnd = m_tableAt;
    // What a reader may produce: shared objects are read once per reference, so a
    // small file could otherwise spell out an enormous tree. Writers share texts and
    // numbers but never containers, so a real file yields at most one value per
    // reference (each at least a byte) plus an eighth of its text bytes.
    m_budget = 4096 + 2 * static_cast<std::uint64_t>(m_size);
    m_onPath.assign(m_count, false);
    Json out;
    if (!object(top, 0, out)) return std::nullopt;
    return out;
  }

 private:
  enum : unsigned { kSimple = 0x0, kInt = 0x1, kReal = 0x2, kDate = 0x3, kData = 0x4, kAscii = 0x5,
                    kUtf16 = 0x6, kUid = 0x8, kArray = 0xA, kSet = 0xC, kDict = 0xD };

  bool spend(std::uint64_t cost) {
    if (cost > m_budget) return false;
    m_budget -= cost;
    return true;
  }

  // Where object `index` starts; nullopt when the table points outside the objects.
  std::optional<std::uint64_t> offsetOf(std::uint64_t index) const {
    if (index >= m_count) return std::nullopt;
    std::uint64_t at = bigEndian(m_data + m_tableAt + index * m_offsetSize, m_offsetSize);
    if (at < 8 || at >= m_objectsEnd) return std::nullopt;
    return at;
  }

  // The count of a marker's low nibble, or of the integer after it (nibble 0xF);
  // `at` moves past what was read. nullopt past the end or for a malformed count.
  std::optional<std::uint64_t> countAt(unsigned nibble, std::uint64_t& at) const {
    if (nibble != 0xF) return nibble;
    if (at >= m_objectsEnd || (m_data[at] >> 4) != kInt) return std::nullopt;
    const std::size_t width = std::size_t(1) << (m_data[at] & 0x0F);
    if (width > 8 || width > m_objectsEnd - at - 1) return std::nullopt;
    std::uint64_t n = bigEndian(m_data + at + 1, width);
    at += 1 + width;
    return n;
  }

  // Whether `n` items of `width` bytes fit between `at` and the end of the objects.
  bool fits(std::uint64_t at, std::uint64_t n, std::uint64_t width) const {
    return at <= m_objectsEnd && n <= (m_objectsEnd - at) / width;
  }

  // Dictionary keys: texts only.
  bool key(std::uint64_t index, std::string& out) {
    std::optional<std::uint64_t> at = offsetOf(index);
    if (!at) return false;
    unsigned kind = m_data[*at] >> 4;
    if (kind != kAscii && kind != kUtf16) return false;
    Json text;
    if (!object(index, 0, text)) return false;
    out = std::move(text.get_ref<std::string&>());
    return true;
  }

  bool object(std::uint64_t index, int depth, Json& out) {
    std::optional<std::uint64_t> start = offsetOf(index);
    if (!start || !spend(1)) return false;
    std::uint64_t at = *start;
    const unsigned marker = m_data[at++];
    const unsigned kind = marker >> 4, nibble = marker & 0x0F;
    switch (kind) {
      case kSimple:
        if (nibble != 0x8 && nibble != 0x9) return false;  // null and fill are not values here
        out = nibble == 0x9;
        return true;
      case kInt: {
        // 1, 2 and 4 bytes are unsigned, 8 signed; of 16 the low 8 count.
        if (nibble > 4) return false;
        const std::uint64_t width = std::uint64_t(1) << nibble;
        if (!fits(at, 1, width)) return false;
        const std::uint64_t v = bigEndian(m_data + at + (width == 16 ? 8 : 0), width == 16 ? 8 : width);
        out = static_cast<std::int64_t>(v);
        return true;
      }
      case kReal: {
        if (nibble != 2 && nibble != 3) return false;
        const std::uint64_t width = std::uint64_t(1) << nibble;
        if (!fits(at, 1, width)) return false;
        const std::uint64_t bits = bigEndian(m_data + at, width);
        if (width == 4) {
          float f;
          const auto b32 = static_cast<std::uint32_t>(bits);
          std::memcpy(&f, &b32, sizeof f);
          out = static_cast<double>(f);
        } else {
          double d;
          std::memcpy(&d, &bits, sizeof d);
          out = d;
        }
        return true;
      }
      case kDate: {
        if (nibble != 3 || !fits(at, 1, 8)) return false;
        const std::uint64_t bits = bigEndian(m_data + at, 8);
        double seconds;
        std::memcpy(&seconds, &bits, sizeof seconds);
        // Years 1 to 9999; anything else is damage, not a date.
        if (!(seconds > -6.4e10 && seconds < 2.6e11)) return false;
        out = isoText(static_cast<std::int64_t>(std::floor(seconds)));
        return true;
      }
      case kData: {
        std::optional<std::uint64_t> n = countAt(nibble, at);
        if (!n || !fits(at, *n, 1) || !spend(*n / 8)) return false;
        out = text::base64Encode(std::string_view(reinterpret_cast<const char*>(m_data + at), *n));
        return true;
      }
      case kAscii: {
        std::optional<std::uint64_t> n = countAt(nibble, at);
        if (!n || !fits(at, *n, 1) || !spend(*n / 8)) return false;
        std::string_view chars(reinterpret_cast<const char*>(m_data + at), *n);
        for (unsigned char c : chars) {
          if (c >= 0x80) return false;
        }
        out = std::string(chars);
        return true;
      }
      case kUtf16: {
        std::optional<std::uint64_t> n = countAt(nibble, at);
        if (!n || !fits(at, *n, 2) || !spend(*n / 4)) return false;
        std::u16string units(*n, u'\0');
        for (std::uint64_t i = 0; i < *n; ++i) units[i] = static_cast<char16_t>(bigEndian(m_data + at + 2 * i, 2));
        out = text::fromUtf16(units);  // a lone surrogate reads as U+FFFD
        return true;
      }
      case kUid: {
        const std::uint64_t width = nibble + 1;
        if (width > 8 || !fits(at, 1, width)) return false;
        out = bigEndian(m_data + at, width);
        return true;
      }
      case kArray:
      case kSet:
      case kDict: {
        if (depth >= kMaxDepth || m_onPath[index]) return false;  // too deep, or a cycle
        std::optional<std::uint64_t> n = countAt(nibble, at);
        const std::uint64_t slots = kind == kDict ? 2 : 1;
        if (!n || *n > m_objectsEnd || !fits(at, *n * slots, m_refSize)) return false;
        m_onPath[index] = true;
        bool ok = kind == kDict ? dictionary(at, *n, depth, out) : array(at, *n, depth, out);
        m_onPath[index] = false;
        return ok;
      }
      default:
        return false;
    }
  }

  std::uint64_t refAt(std::uint64_t at, std::uint64_t i) const { return bigEndian(m_data + at + i * m_refSize, m_refSize); }

  bool array(std::uint64_t at, std::uint64_t n, int depth, Json& out) {
    out = Json::array();
    for (std::uint64_t i = 0; i < n; ++i) {
      Json item;
      if (!object(refAt(at, i), depth + 1, item)) return false;
      out.push_back(std::move(item));
    }
    return true;
  }

  bool dictionary(std::uint64_t at, std::uint64_t n, int depth, Json& out) {
    out = Json::object();
    for (std::uint64_t i = 0; i < n; ++i) {
      std::string name;
      Json item;
      if (!key(refAt(at, i), name) || !object(refAt(at, n + i), depth + 1, item)) return false;
      out[name] = std::move(item);
    }
    return true;
  }

  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_offsetSize = 0, m_refSize = 0;
  std::uint64_t m_count = 0, m_tableAt = 0, m_objectsEnd = 0, m_budget = 0;
  std::vector<bool> m_onPath;  // containers being read: meeting one again is a cycle
};

}  // namespace

std::optional<Json> parse(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  std::string_view view(bytes);
  if (view.substr(0, 8) == "bplist00") return BinaryPlistReader(view).read();
  if (!xmlNestingWithin(view, kMaxDepth)) return std::nullopt;
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
  if (!raw) return std::nullopt;
  Node root(raw);
  Json out;
  if (!toJson(root.get(), out, 0)) return std::nullopt;
  return out;
}

std::optional<Json> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return parse(bytes);
}

std::optional<Json> readOrSetAside(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;  // no file: a fresh install
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool readFailed = in.bad();
  in.close();
  if (!readFailed) {
    if (std::optional<Json> value = parse(bytes); value && value->is_object()) return value;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::string aside = path + ".damaged-" + stamp;
  // Never replace an earlier copy kept aside in the same second.
  for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
  if (::rename(path.c_str(), aside.c_str()) == 0) {
    log::print("warning: ", path, " cannot be read; moved aside to ", aside, " and starting without it");
  } else {
    log::print("warning: ", path, " cannot be read and cannot be moved aside (", std::strerror(errno),
               "); starting without it");
  }
  return std::nullopt;
}

std::string toXml(const Json& value) {
  bool tooDeep = false;
  plist_t raw = fromJson(value, 0, tooDeep);
  if (!raw) return {};
  if (tooDeep) {
    plist_free(raw);
    return {};
  }
  Node root(raw);
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (!xml) return {};
  std::string out(xml, length);
  plist_to_xml_free(xml);
  return out;
}

bool writeFile(const std::string& path, const Json& value) {
  std::string xml = toXml(value);
  if (xml.empty()) {
    log::error("plist: nothing to write to ", path);
    return false;
  }
  // The temporary file sits beside the target so that rename() replaces it in one step.
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    log::error("plist: cannot write ", path, ": ", std::strerror(errno));
    return false;
  }
  bool ok = ::fchmod(fd, 0600) == 0;
  const char* p = xml.data();
  std::size_t left = xml.size();
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  int saved = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  if (!ok) errno = saved;
  log::error("plist: cannot write ", path, ": ", std::strerror(errno));
  ::unlink(temp.c_str());
  return false;
}

}  // namespace kit::plist
