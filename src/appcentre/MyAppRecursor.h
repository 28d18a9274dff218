#pragma once
// Walks the pages of the user's own applications ("getMyAppList") one after the
// other and hands the caller one answer holding every application. Each page asks
// for `pageSize` applications after the cursor (the `appId` of the previous page's
// last one, "0" at first); a page with fewer ends the walk.
//
// Short-lived: HttpConnctionManager::getAllMyApp makes a new one per call and keeps
// no reference; the pending request's callbacks keep it alive until the walk ends.
// Main thread.
#include <memory>
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"
#include "platform/HttpConnctionManager.h"

namespace hl {

// Errors of a walk that cannot go on.
inline constexpr std::string_view kMyAppErrorDomain = "hl.appcentre.myApp";
// The page size is no positive number: no page could ever end the walk.
inline constexpr long kMyAppBadPageSize = 1;
// A full page's last application has no `appId` to continue after.
inline constexpr long kMyAppNoCursor = 2;
// The server kept sending full pages beyond kMaxPages.
inline constexpr long kMyAppTooManyPages = 3;
// A full page ended on the cursor it was asked after: the next page would be the
// same one again.
inline constexpr long kMyAppRepeatedCursor = 4;

class MyAppRecursor : public std::enable_shared_from_this<MyAppRecursor> {
 public:
  // The most pages one walk asks for.
  static constexpr int kMaxPages = 200;

  static std::shared_ptr<MyAppRecursor> create();

  // Asks for the page after `appId` and goes on while pages come back full. On the
  // last page the success callback gets a copy of that page's answer whose `data` is
  // every application collected. A refusal (`ret` not "0") goes to the success
  // callback as it came; a transport failure, and a walk that cannot go on, to the
  // failure callback. Either callback may be missing.
  void getMyApp(const std::string& pageSize, const std::string& appId, SuccessedBlock successBlock,
                FailedBolck failedBolck);

  // allApps: the elements of every page so far, as they came.
  const kit::Json& allApps() const { return m_apps; }
  const kit::Json& collected() const { return m_apps; }

 private:
  MyAppRecursor() = default;

  void didReceivePage(const kit::Json& answer, const std::string& pageSize, const std::string& cursor, long long size,
                      const SuccessedBlock& successBlock, const FailedBolck& failedBolck);
  void fail(const FailedBolck& failedBolck, long code, std::string description);

  kit::Json m_apps = kit::Json::array();
  int m_pages = 0;
};

}  // namespace hl
