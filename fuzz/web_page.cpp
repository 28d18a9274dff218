// The web view's page reader: title, visible text and links of an HTML text, with
// the links made absolute against the page's address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "kit/web/WebView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.selector();
  std::string url = mode % 2 ? std::string(input.field()) : std::string("http://127.0.0.1:8080/pages/a.html");
  std::string html(input.rest());
  kit::WebPage page = kit::WebView::parsePage(html, url);
  (void)page;
  return 0;
}
