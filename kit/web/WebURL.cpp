/*
 * Joins, classifies and cuts web addresses held as plain strings; libcurl's URL parser does the
 * joining.
 */
#include "kit/web/WebURL.h"

#include <curl/curl.h>

#include <cctype>

namespace kit::weburl {

std::string resolve(const std::string& base, const std::string& href) {
  // A fragment alone names a place on the base page itself.
  if (!href.empty() && href[0] == '#') {
    std::string page = resolve({}, base);
    return page.empty() ? std::string() : withoutFragment(page) + href;
  }
  CURLU* url = curl_url();
  if (!url) return {};
  std::string resolved;
  bool ok = true;
  // With a base set on the handle, the next address set is read relative to it. Without one,
  // `href` must be absolute itself.
  if (!base.empty()) ok = curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK;
  if (ok && curl_url_set(url, CURLUPART_URL, href.c_str(), 0) == CURLUE_OK) {
    char* text = nullptr;
    if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text) resolved = text;
    curl_free(text);
  }
  curl_url_cleanup(url);
  return resolved;
}

bool isWebAddress(const std::string& url) {
  std::string scheme;
  for (char c : url) {
    if (c == ':') break;
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return (scheme == "http" || scheme == "https") && url.size() > scheme.size() + 3 &&
         url.compare(scheme.size(), 3, "://") == 0;
}

std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

}  // namespace kit::weburl
