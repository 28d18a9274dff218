#include "appcentre/MyAppRecursor.h"

#include "kit/foundation/RunLoop.h"
#include "platform/Description.h"
#include "platform/Envelope.h"

namespace hl {
namespace {

// `ret` compared as text with "0", as the walk always did: 0 and "0" succeed, a
// missing `ret` does not.
bool pageSucceeded(const kit::Json& answer) {
  if (!answer.is_object()) return false;
  auto ret = answer.find("ret");
  return ret != answer.end() && description::text(*ret) == "0";
}

// The `appId` of an application record as text; nullopt when it has none.
std::optional<std::string> cursorOf(const kit::Json& app) {
  if (!app.is_object()) return std::nullopt;
  auto id = app.find("appId");
  if (id == app.end() || id->is_null() || id->is_object() || id->is_array()) return std::nullopt;
  std::string text = description::text(*id);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::shared_ptr<MyAppRecursor> MyAppRecursor::create() { return std::shared_ptr<MyAppRecursor>(new MyAppRecursor()); }

void MyAppRecursor::getMyApp(const std::string& pageSize, const std::string& appId, SuccessedBlock successBlock,
                             FailedBolck failedBolck) {
  // The page size read as an integer, as the platform read texts ("24", "24 apps").
  const long long size = envelope::code(kit::Json{{"pageSize", pageSize}}, "pageSize");
  if (size <= 0) {
    // No page could ever hold that many: say so instead of ending in silence.
    return fail(failedBolck, kMyAppBadPageSize, "the page size is no positive number");
  }
  if (m_pages >= kMaxPages) {
    return fail(failedBolck, kMyAppTooManyPages, "the server kept sending full pages");
  }
  ++m_pages;
  auto self = shared_from_this();
  HttpConnctionManager::sharedInstance().myApp(
      pageSize, appId,
      [self, pageSize, appId, size, successBlock, failedBolck](const kit::Json& answer) {
        self->didReceivePage(answer, pageSize, appId, size, successBlock, failedBolck);
      },
      failedBolck);
}

void MyAppRecursor::didReceivePage(const kit::Json& answer, const std::string& pageSize, const std::string& asked,
                                   long long size,
                                   const SuccessedBlock& successBlock, const FailedBolck& failedBolck) {
  if (!pageSucceeded(answer)) {
    if (successBlock) successBlock(answer);
    return;
  }
  const kit::Json* page = nullptr;
  if (auto data = answer.find("data"); data != answer.end() && data->is_array()) page = &*data;
  const std::size_t count = page ? page->size() : 0;
  if (page) {
    for (const kit::Json& app : *page) m_apps.push_back(app);
  }
  if (static_cast<long long>(count) == size) {
    std::optional<std::string> cursor = cursorOf(page->back());
    if (!cursor) return fail(failedBolck, kMyAppNoCursor, "the last application of a full page has no appId");
    if (*cursor == asked) return fail(failedBolck, kMyAppRepeatedCursor, "a full page ended on the cursor it followed");
    return getMyApp(pageSize, *cursor, successBlock, failedBolck);
  }
  if (successBlock) {
    kit::Json whole = answer;
    whole["data"] = m_apps;
    successBlock(whole);
  }
}

void MyAppRecursor::fail(const FailedBolck& failedBolck, long code, std::string description) {
  PlatformError error{std::string(kMyAppErrorDomain), code, std::move(description), "the page walk stopped", 0};
  // Callers hear of a walk's end on a later turn of the run loop, as of any answer.
  kit::RunLoop::main().post([self = shared_from_this(), failedBolck, error] { failedBolck(nullptr, error); });
}

}  // namespace hl
