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

// --- Nesting checks -------------------------------------------------------------------
// libplist recurses once per nesting level while reading and freeing, so a crafted
// file with enough nested containers overflows the stack. These scans measure the
// nesting before libplist sees the bytes.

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

// Binary: walks the object graph from the top object (each object once, iteratively)
// and measures the longest chain of containers. False for a chain longer than
// `limit`, a cycle, or a table that points outside the file; whatever else is wrong
// is left for libplist to refuse.
bool binaryNestingWithin(std::string_view bytes, int limit) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 8 + 32) return true;
  const unsigned char* trailer = data + size - 32;
  const std::size_t offsetSize = trailer[6];
  const std::size_t refSize = trailer[7];
  const std::uint64_t count = bigEndian(trailer + 8, 8);
  const std::uint64_t top = bigEndian(trailer + 16, 8);
  const std::uint64_t tableAt = bigEndian(trailer + 24, 8);
  if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8) return true;
  if (count == 0 || top >= count || tableAt >= size || count > (size - tableAt) / offsetSize) return true;

  auto offsetOf = [&](std::uint64_t index) { return bigEndian(data + tableAt + index * offsetSize, offsetSize); };
  enum class Kind { bad, leaf, container };
  // Reads the references of container `index` into `out`.
  auto children = [&](std::uint64_t index, std::vector<std::uint64_t>& out) {
    out.clear();
    std::uint64_t at = offsetOf(index);
    if (at >= size) return Kind::bad;
    unsigned char marker = data[at];
    unsigned kind = marker >> 4;
    if (kind != 0xA && kind != 0xC && kind != 0xD) return Kind::leaf;  // not an array, set or dict
    std::uint64_t n = marker & 0x0F;
    std::uint64_t refs = at + 1;
    if (n == 0x0F) {
      if (refs >= size || (data[refs] >> 4) != 0x1) return Kind::bad;
      std::size_t intSize = std::size_t(1) << (data[refs] & 0x0F);
      if (intSize > 8 || refs + 1 + intSize > size) return Kind::bad;
      n = bigEndian(data + refs + 1, intSize);
      refs += 1 + intSize;
    }
    if (refs > size) return Kind::bad;
    if (kind == 0xD) {
      if (n > (size - refs) / refSize / 2) return Kind::bad;
      refs += n * refSize;  // keys are texts; only values nest
    }
    if (n > (size - refs) / refSize) return Kind::bad;
    for (std::uint64_t i = 0; i < n; ++i) out.push_back(bigEndian(data + refs + i * refSize, refSize));
    return Kind::container;
  };

  // Containers nested at and below each object: -2 not yet known, -1 being measured.
  std::vector<int> depth(count, -2);
  struct Frame {
    std::uint64_t index;
    std::vector<std::uint64_t> refs;
    std::size_t next = 0;
    int deepest = 0;  // of the children measured so far
  };
  std::vector<Frame> stack;
  // Starts measuring `index`: false when it is damaged or nests too deep.
  auto enter = [&](std::uint64_t index) {
    Frame frame{index, {}, 0, 0};
    Kind kind = children(index, frame.refs);
    if (kind == Kind::bad) return false;
    if (kind == Kind::leaf) {
      depth[index] = 0;
      return true;
    }
    depth[index] = -1;
    stack.push_back(std::move(frame));
    return static_cast<int>(stack.size()) <= limit;
  };
  if (!enter(top)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.refs.size()) {
      int mine = frame.deepest + 1;
      depth[frame.index] = mine;
      stack.pop_back();
      if (!stack.empty()) stack.back().deepest = std::max(stack.back().deepest, mine);
      continue;
    }
    std::uint64_t child = frame.refs[frame.next++];
    if (child >= count || depth[child] == -1) return false;  // out of range, or a cycle
    if (depth[child] == -2 && !enter(child)) return false;
    if (depth[child] >= 0) {
      // Known already (a leaf, or shared with an earlier branch).
      Frame& parent = stack.back();
      parent.deepest = std::max(parent.deepest, depth[child]);
      if (static_cast<int>(stack.size()) + depth[child] > limit) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Json> parse(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  std::string_view view(bytes);
  bool binary = view.substr(0, 8) == "bplist00";
  if (!(binary ? binaryNestingWithin(view, kMaxDepth) : xmlNestingWithin(view, kMaxDepth))) return std::nullopt;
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
