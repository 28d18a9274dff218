/*
 * Answers who is signed in from four places: a property list with the last login answer, the user
 * defaults, the keychain and the login answer stored in the database. Reads of the list share one
 * parsed copy behind a mutex, and a stat before each read decides whether that copy still matches
 * the disk. Most of these readers take a copy of the whole dictionary, while the owner id is read
 * in place because it is asked for so often. A write cleans the dictionary, replaces the file and
 * then invalidates the shared copy, so the next reader parses again.
 */
#include "store/LoginUserUtil.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/Description.h"
#include "platform/ZUVEncrypt.h"
#include "store/StoreAccess.h"
#include "store/StoreText.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

constexpr const char* kFileName = "currentLoginUser.plist";

// The parsed file, kept while the file on disk is unchanged (same inode, size and
// modification time), so that the store's many owner lookups do not re-parse it.
struct FileCache {
  // Guards all the fields below; they are valid only together.
  std::mutex mutex;
  // Empty means that nothing is cached, since no real path is empty. forgetFile relies on this.
  std::string path;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  kit::Json contents = kit::Json::object();
};

// Built on first use, which C++ makes safe even when several threads arrive at once.
FileCache& cache() {
  static FileCache c;
  return c;
}

// The cache brought up to date with the file on disk; the caller holds its mutex.
void refreshLoginFileLocked(FileCache& c, const std::string& path, const struct stat& info) {
  // All the marks must agree. A user id changed from 41 to 77 leaves the size as it was, so the
  // inode and the nanoseconds have to show the change.
  if (c.path == path && c.inode == info.st_ino && c.size == info.st_size &&
      c.modified.tv_sec == info.st_mtim.tv_sec && c.modified.tv_nsec == info.st_mtim.tv_nsec) {
    return;
  }
  // A damaged record is moved aside: no one is signed in then.
  std::optional<kit::Json> read = kit::plist::readOrSetAside(path);
  c.contents = read ? std::move(*read) : kit::Json::object();
  c.path = path;
  // These marks come from a stat made before the file was parsed. If the file was replaced in
  // between, the next stat differs from them and the file is read again.
  c.inode = info.st_ino;
  c.size = info.st_size;
  c.modified = info.st_mtim;
}

// Returns a copy, made while the mutex is still held, so the caller can go on using it while
// another thread refreshes the cache. A file that cannot be examined reads as an empty dictionary.
kit::Json loadFile(const std::string& path) {
  FileCache& c = cache();
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return kit::Json::object();
  std::lock_guard guard(c.mutex);
  refreshLoginFileLocked(c, path, info);
  return c.contents;
}

// `read` applied to the file's contents without copying them: the owner lookups of
// the store run once per row written or read, and the record may be large.
template <class Read>
auto readLoginFile(Read&& read) {
  // One stat when the file is there; the path's own check makes a missing one.
  std::string path = kit::paths::join(kit::paths::documents(), kFileName);
  FileCache& c = cache();
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    path = LoginUserUtil::pathOfCurrentLoginer();
    // Still no file, for example because it could not be created: the caller's function then sees
    // an empty dictionary.
    if (::stat(path.c_str(), &info) != 0) return read(kit::Json::object());
  }
  std::lock_guard guard(c.mutex);
  refreshLoginFileLocked(c, path, info);
  // The function runs with the mutex held. It must not call anything that reads the login file
  // again, as the mutex is not recursive, and must not hand out pointers into the contents, which
  // the next refresh replaces.
  return read(c.contents);
}

// Clearing the path is enough: the old contents stay in memory but no longer match any file, so
// the next read replaces them.
void forgetFile() {
  std::lock_guard guard(cache().mutex);
  cache().path.clear();
}

// The pointer leads into the dictionary passed in and lives no longer than it does, so callers
// keep their copy in a named variable. A key stored with a null value is found; only an absent key
// gives nullptr.
const kit::Json* valueOf(const kit::Json& file, const char* key) {
  auto it = file.find(key);
  return it == file.end() ? nullptr : &*it;
}

// A value of the file as the platform printed it ("%@").
std::optional<std::string> textOf(const char* key) {
  kit::Json file = LoginUserUtil::readDictionartFromPlist();
  const kit::Json* value = valueOf(file, key);
  if (!value) return std::nullopt;
  return value->is_string() ? value->get<std::string>() : description::text(*value);
}

// Accepts the id or type in whatever form the server sent it: 42 and "42" both give 42, "12abc"
// gives 12, and a fraction is cut off, so 2.9 gives 2. A missing value, a null, a list or a
// dictionary gives 0.
std::int64_t integerOf(const kit::Json* value) {
  if (!value) return 0;
  if (value->is_string()) return storetext::longLongValue(value->get_ref<const std::string&>());
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_unsigned()) return static_cast<std::int64_t>(value->get<std::uint64_t>());
  if (value->is_number_float()) return static_cast<std::int64_t>(value->get<double>());
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  return 0;
}

std::int64_t typeOfCurrentLoginer() {
  kit::Json file = LoginUserUtil::readDictionartFromPlist();
  return integerOf(valueOf(file, "type"));
}

std::string defaultText(const std::string& key) {
  return kit::UserDefaults::standard().stringForKey(key).value_or(std::string());
}

}  // namespace

// --- The file -----------------------------------------------------------------------

std::string LoginUserUtil::pathOfCurrentLoginer() {
  std::string path = kit::paths::join(kit::paths::documents(), kFileName);
  struct stat info{};
  // Only a file that is really absent is created. After another error, such as denied access, a
  // record may still be there and must not be replaced by an empty one.
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
    kit::plist::writeFile(path, kit::Json::object());
  }
  return path;
}

kit::Json LoginUserUtil::readDictionartFromPlist() { return loadFile(pathOfCurrentLoginer()); }

kit::Json LoginUserUtil::checkValueValid(const kit::Json& dictionary) {
  kit::Json cleaned = kit::Json::object();
  if (!dictionary.is_object()) return cleaned;
  for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
    // The key stays, with "" as its value, so textOf finds an empty text instead of nullopt. Nulls
    // further down are copied as they are.
    cleaned[it.key()] = it.value().is_null() ? kit::Json("") : it.value();
  }
  cleaned.erase("studentData");
  return cleaned;
}

bool LoginUserUtil::writeDictionaryToPlist(const kit::Json& dictionary) {
  std::string path = kit::paths::join(kit::paths::documents(), kFileName);
  // An answer that is not a dictionary never reaches the file and counts as a failed write, so it
  // also ends with the old file being removed.
  bool written = dictionary.is_object() && kit::plist::writeFile(path, checkValueValid(dictionary));
  // Done whatever the outcome, so that the next read does not depend on the stat marks to notice
  // the change.
  forgetFile();
  if (!written) {
    // Keeping the previous user's file would file the new session's rows under the
    // previous account; without it the owner reads as 0 until the next login.
    kit::log::error("登录信息写入失败: ", path);
    std::remove(path.c_str());
  }
  return written;
}

// --- Readers of the file ------------------------------------------------------------

std::optional<std::string> LoginUserUtil::userId() { return textOf("userId"); }

std::int64_t LoginUserUtil::loginUserId() {
  return readLoginFile([](const kit::Json& file) { return integerOf(valueOf(file, "userId")); });
}

std::optional<std::string> LoginUserUtil::nameOfCurrentLoginer() { return textOf("userName"); }

bool LoginUserUtil::isTeacher() { return typeOfCurrentLoginer() == 2; }

std::optional<std::string> LoginUserUtil::roleTypeOfCurrentLoginer() { return textOf("type"); }

std::optional<std::string> LoginUserUtil::classNameOfCurrentLoginer() { return textOf("type"); }

std::optional<std::string> LoginUserUtil::clazzNameOfCurrentUser() {
  if (typeOfCurrentLoginer() != 1) return std::string();
  return textOf("classid");
}

std::optional<std::string> LoginUserUtil::loginParentId() { return textOf("id"); }

// Returns a copy, because the dictionary it was found in ends with this call.
kit::Json LoginUserUtil::arrChilds() {
  kit::Json file = readDictionartFromPlist();
  const kit::Json* value = valueOf(file, "childs");
  return value ? *value : kit::Json();
}

std::string LoginUserUtil::headUrl() { return store::classServerAddress() + storetext::orNull(textOf("avatar")); }

std::string LoginUserUtil::imageOfUserWith(const std::string& userId) {
  return store::classServerAddress() + "/classSpace/upload/" + userId + "/src.jpg";
}

// --- Defaults, keychain and store ---------------------------------------------------

std::optional<std::string> LoginUserUtil::accountOfCurrentLoginer() {
  return kit::UserDefaults::standard().stringForKey("account");
}

std::optional<std::string> LoginUserUtil::pwdOfCurrentLoginer() {
  std::optional<std::string> account = accountOfCurrentLoginer();
  if (!account) return std::nullopt;
  return kit::Keychain::get(kPasswordService, *account);
}

bool LoginUserUtil::setPwdOfLoginer(const std::string& account, const std::string& password) {
  if (password.empty()) return kit::Keychain::remove(kPasswordService, account);
  return kit::Keychain::set(kPasswordService, account, password);
}

std::string LoginUserUtil::remoteId() { return defaultText("KEY_REMOTEID"); }

// The token is looked up by the remote id and not in the login file, so writing a new login file
// does not change it.
std::string LoginUserUtil::accessToken() {
  std::optional<std::string> remote = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID");
  return sqliteADO::queryLoginUserReturnInfo(storetext::orNull(remote)).token.value_or(std::string());
}

void LoginUserUtil::forgetSession() {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // The remote id is needed to find the stored tokens, and it stays in the defaults afterwards.
  // Without one the database step is skipped, and the two defaults below are still removed.
  if (std::optional<std::string> remote = defaults.stringForKey("KEY_REMOTEID")) {
    sqliteADO::forgetSessionTokens(*remote);
  }
  defaults.removeObjectForKey("KEY_CURRENT_USER_TOKEN");
  defaults.removeObjectForKey("KEY_LOGINID_IMTOKEN");
}

std::string LoginUserUtil::imToken() { return defaultText("KEY_LOGINID_IMTOKEN"); }

std::string LoginUserUtil::loginIdToIm() {
  if (isTeacher()) return textOf("id").value_or(std::string());
  return imToken();
}

// The key begins with the messaging id, so an id of "im-token" reads "im-token+KEY_IM_MDSIGN". The
// value therefore changes with the user and the role.
std::string LoginUserUtil::mdSign() { return defaultText(loginIdToIm() + "+KEY_IM_MDSIGN"); }

std::string LoginUserUtil::extend() { return ZUVEncrypt::extendDES(accessToken()); }

bool LoginUserUtil::isLogined() { return defaultText("KEY_IS_LOGINED") == "1"; }

std::string LoginUserUtil::deviceToken() { return defaultText("KEY_PUSH_BAIDUDEVICE_TOKEN"); }

std::string LoginUserUtil::imDeviceToken() { return defaultText("KEY_PUSH_IMDEVICE_TOKEN"); }

std::optional<std::string> LoginUserUtil::userLoginSelectType() {
  // With the account as part of the key, several accounts on one device each keep their own
  // choice.
  std::string key = "KEY_CURRENT_USER_TYPE_" + storetext::orNull(accountOfCurrentLoginer());
  return kit::UserDefaults::standard().stringForKey(key);
}

}  // namespace hl
