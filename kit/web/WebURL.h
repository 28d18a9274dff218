#pragma once
// Addresses on web pages. Safe on any thread.
#include <string>

namespace kit::weburl {

// `href` made absolute against `base` (an absolute address, or empty); "" when
// either cannot be read.
std::string resolve(const std::string& base, const std::string& href);

// Whether `url` is an http or https address (what a page may load or go to).
bool isWebAddress(const std::string& url);

// `url` without its fragment ("#…").
std::string withoutFragment(const std::string& url);

}  // namespace kit::weburl
