#include "kit/ui/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "kit/ui/PangoFonts.h"

namespace kit {
namespace {

// One font map and context for the process. Pango objects are not thread-safe, so
// every use goes through the lock; they live until exit on purpose (fontconfig's
// caches stay reachable from them).
struct Engine {
  std::mutex lock;
  pango::Context fonts = pango::makeContext();
  PangoContext* context = fonts.context;
};

Engine& engine() {
  static Engine* e = new Engine();  // never destroyed: see Engine
  return *e;
}

using pango::describe;

bool wraps(double maxWidth) { return maxWidth > 0 && maxWidth < kUnboundedWidth; }

// A layout of `text`; the caller holds the engine's lock and unrefs the result.
PangoLayout* makeLayout(std::string_view text, const Font& font, double maxWidth, LineBreak mode) {
  PangoLayout* layout = pango_layout_new(engine().context);
  PangoFontDescription* desc = describe(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (wraps(maxWidth)) {
    pango_layout_set_width(layout, static_cast<int>(std::floor(maxWidth * PANGO_SCALE)));
    pango_layout_set_wrap(layout, mode == LineBreak::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_width(layout, -1);
  }
  return layout;
}

// A layout of an attributed text as a view's drawText lays it out; the caller holds
// the engine's lock and unrefs the result.
PangoLayout* makeAttributedLayout(const AttributedString& text, const Font& font, double width) {
  PangoLayout* layout = makeLayout(text.string(), font, width, LineBreak::WordWrap);
  PangoAttrList* list = pango::attributesOf(engine().context, text.string(), text, font);
  pango_layout_set_attributes(layout, list);
  pango_attr_list_unref(list);
  return layout;
}

Size logicalSize(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

}  // namespace

Size measureTextExact(std::string_view text, const Font& font, double maxWidth, LineBreak mode) {
  if (text.empty()) return {0, 0};
  std::lock_guard guard(engine().lock);
  PangoLayout* layout = makeLayout(text, font, maxWidth, mode);
  Size size = logicalSize(layout);
  g_object_unref(layout);
  return size;
}

Size measureText(std::string_view text, const Font& font, double maxWidth, LineBreak mode) {
  Size exact = measureTextExact(text, font, maxWidth, mode);
  return {std::ceil(exact.width), std::ceil(exact.height)};
}

Size measureTextInSize(std::string_view text, const Font& font, Size maxSize, LineBreak mode, int maxLines) {
  if (text.empty()) return {0, 0};
  std::lock_guard guard(engine().lock);
  PangoLayout* layout = makeLayout(text, font, maxSize.width, mode);
  const bool boundedHeight = maxSize.height > 0 && maxSize.height < kUnboundedWidth;

  // How many whole lines fit (at least one).
  int total = pango_layout_get_line_count(layout);
  int fitting = total;
  if (maxLines > 0) fitting = std::min(fitting, maxLines);
  if (boundedHeight) {
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    do {
      PangoRectangle line;
      pango_layout_iter_get_line_extents(iter, nullptr, &line);
      if (index > 0 && static_cast<double>(line.y + line.height) / PANGO_SCALE > maxSize.height) break;
      ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    fitting = std::min(fitting, std::max(index, 1));
  }

  if (fitting < total) {
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    switch (mode) {
      case LineBreak::TruncateHead:
        ellipsize = PANGO_ELLIPSIZE_START;
        break;
      case LineBreak::TruncateTail:
        ellipsize = PANGO_ELLIPSIZE_END;
        break;
      case LineBreak::TruncateMiddle:
        ellipsize = PANGO_ELLIPSIZE_MIDDLE;
        break;
      default:
        break;
    }
    if (ellipsize != PANGO_ELLIPSIZE_NONE && wraps(maxSize.width)) {
      // Pango cuts the layout to that many lines and ellipsizes the last one.
      pango_layout_set_ellipsize(layout, ellipsize);
      pango_layout_set_height(layout, -fitting);
      Size size = logicalSize(layout);
      g_object_unref(layout);
      return size;
    }
    // Clipping: the first `fitting` lines as they were laid out.
    double width = 0, bottom = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    for (int index = 0; index < fitting; ++index) {
      PangoRectangle line;
      pango_layout_iter_get_line_extents(iter, nullptr, &line);
      width = std::max(width, static_cast<double>(line.x + line.width) / PANGO_SCALE);
      bottom = static_cast<double>(line.y + line.height) / PANGO_SCALE;
      if (!pango_layout_iter_next_line(iter)) break;
    }
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    return {width, bottom};
  }
  Size size = logicalSize(layout);
  g_object_unref(layout);
  return size;
}

int lineCount(std::string_view text, const Font& font, double maxWidth, LineBreak mode) {
  if (text.empty()) return 0;
  std::lock_guard guard(engine().lock);
  PangoLayout* layout = makeLayout(text, font, maxWidth, mode);
  int count = pango_layout_get_line_count(layout);
  g_object_unref(layout);
  return count;
}

std::optional<std::size_t> characterIndexAtPoint(std::string_view text, const Font& font, double maxWidth,
                                                 Point point) {
  if (text.empty() || point.x < 0 || point.y < 0) return std::nullopt;
  std::lock_guard guard(engine().lock);
  PangoLayout* layout = makeLayout(text, font, maxWidth, LineBreak::WordWrap);
  int index = 0, trailing = 0;
  const bool inside = pango_layout_xy_to_index(layout, static_cast<int>(point.x * PANGO_SCALE),
                                               static_cast<int>(point.y * PANGO_SCALE), &index, &trailing);
  g_object_unref(layout);
  if (!inside || index < 0 || static_cast<std::size_t>(index) >= text.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

Size measureAttributedText(const AttributedString& text, const Font& font, double width) {
  if (text.string().empty()) return {0, 0};
  std::lock_guard guard(engine().lock);
  PangoLayout* layout = makeAttributedLayout(text, font, width);
  Size size = logicalSize(layout);
  g_object_unref(layout);
  return size;
}

std::vector<Rect> characterRects(const AttributedString& text, const Font& font, double width,
                                 const std::vector<std::size_t>& indices) {
  std::vector<Rect> rects(indices.size());
  if (text.string().empty() || indices.empty()) return rects;
  std::lock_guard guard(engine().lock);
  PangoLayout* layout = makeAttributedLayout(text, font, width);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= text.length()) continue;
    PangoRectangle at;
    pango_layout_index_to_pos(layout, pango::byteOffset(text.string(), indices[i]), &at);
    rects[i] = Rect(static_cast<double>(at.x) / PANGO_SCALE, static_cast<double>(at.y) / PANGO_SCALE,
                    static_cast<double>(at.width) / PANGO_SCALE, static_cast<double>(at.height) / PANGO_SCALE);
  }
  g_object_unref(layout);
  return rects;
}

double lineHeight(const Font& font) {
  std::lock_guard guard(engine().lock);
  // The one line of an empty layout has the primary font's ascent + descent.
  PangoLayout* layout = makeLayout("", font, 0, LineBreak::WordWrap);
  double height = logicalSize(layout).height;
  g_object_unref(layout);
  return height;
}

}  // namespace kit

// GCC says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define KIT_TEXT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_TEXT_LEAK_CHECKED 1
#endif
#endif

#if defined(KIT_TEXT_LEAK_CHECKED)
// Fontconfig keeps its caches behind encoded offsets that the leak checker cannot
// follow, so every process that lays out text would report them as leaks at exit.
// Any binary that measures text links this file and gets the suppression with it.
// Weak, so a program with suppressions of its own (a fuzz target over a library
// with caches of its own) can list fontconfig beside them and win at link time.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
