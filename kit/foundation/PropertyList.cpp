#include "kit/foundation/PropertyList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <plist/plist.h>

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

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"

namespace kit::plist {
namespace {

// Files nest a handful of levels; anything deeper is treated as damage rather than
// risking the stack in the recursive conversions below.
constexpr int kMaxDepth = 256;
// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr std::int64_t kPlistEpoch = 978307200;

struct NodeFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// Whole seconds, as the XML form of a plist date carries them.
std::string isoText(std::int32_t sec) {
  std::time_t t = static_cast<std::time_t>(kPlistEpoch + sec);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// libplist node → Json. False when the tree is too deep or holds an unknown node.
bool toJson(plist_t node, Json& out, int depth) {
  if (depth > kMaxDepth) return false;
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
      return true;
    }
    case PLIST_KEY: {
      char* key = nullptr;
      plist_get_key_val(node, &key);
      out = key ? std::string(key) : std::string();
      std::free(key);
      return true;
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
        if (!toJson(value, item, depth + 1)) {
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

// Json → libplist node; nullptr for null (dropped by the caller).
plist_t fromJson(const Json& value, int depth) {
  if (depth > kMaxDepth) return nullptr;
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
        if (plist_t node = fromJson(item, depth + 1)) plist_array_append_item(array, node);
      }
      return array;
    }
    case Json::value_t::object: {
      plist_t dict = plist_new_dict();
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (plist_t node = fromJson(it.value(), depth + 1)) plist_dict_set_item(dict, it.key().c_str(), node);
      }
      return dict;
    }
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<Json> parse(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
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

std::string toXml(const Json& value) {
  plist_t raw = fromJson(value, 0);
  if (!raw) return {};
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
    log::print("plist: nothing to write to ", path);
    return false;
  }
  // The temporary file sits beside the target so that rename() replaces it in one step.
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    log::print("plist: cannot write ", path, ": ", std::strerror(errno));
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
  log::print("plist: cannot write ", path, ": ", std::strerror(errno));
  ::unlink(temp.c_str());
  return false;
}

}  // namespace kit::plist
