/*
 * Turns the kit's fonts and attributed strings into Pango objects and tells whether a font family
 * is installed. attributesOf() builds on the other helpers: describe() supplies the run fonts and
 * the metrics for placing inline boxes, and byteOffset() converts run ranges from UTF-16 units to
 * the UTF-8 bytes Pango counts in. The Pango objects returned are new on each call and the
 * caller's to release; only the set of installed family names is kept between calls.
 */
#include "kit/ui/PangoFonts.h"
#include "kit/ui/FontFamilies.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

namespace kit {

// Compares without regard to ASCII case by lowering both the installed names and the wanted one.
// The static is filled on the first call, which therefore pays for listing the fonts.
bool fontFamilyInstalled(const std::string& family) {
  // The families are listed once: fonts are not installed while the app runs.
  static const std::set<std::string> installed = [] {
    std::set<std::string> names;
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    for (int i = 0; i < count; ++i) {
      std::string name = pango_font_family_get_name(families[i]);
      // The unsigned char parameter matters: std::tolower is undefined for negative values, which
      // bytes of non-ASCII names can be.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      names.insert(std::move(name));
    }
    // Only the array is ours to free; the families belong to the map, so their names are copied
    // before it is released.
    g_free(families);
    g_object_unref(map);
    return names;
  }();
  std::string wanted = family;
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
  return installed.contains(wanted);
}

}  // namespace kit

namespace kit::pango {

Context makeContext() {
  Context made;
  made.fontMap = pango_cairo_font_map_new();
  // At 72 dpi one point is one device unit, so font sizes and view coordinates share a scale.
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(made.fontMap), 72.0);
  made.context = pango_font_map_create_context(made.fontMap);
  cairo_font_options_t* options = cairo_font_options_create();
  // No hinting of metrics or outlines: advances stay the font's own, fractional.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(made.context, options);
  // The context keeps its own copy of the options.
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(made.context, FALSE);
  pango_context_set_language(made.context, pango_language_from_string("zh-cn"));
  pango_context_set_base_dir(made.context, PANGO_DIRECTION_LTR);
  return made;
}

PangoFontDescription* describe(const Font& font) {
  PangoFontDescription* desc = pango_font_description_new();
  // Pango reads a comma-separated list in order of preference, so the system family serves when
  // the wanted one is absent or lacks a glyph.
  const std::string family = font.family.empty() ? std::string(kSystemFamily) : font.family + "," + kSystemFamily;
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Absolute sizes are in Pango units, 1024 to a device unit: 17 points become 17408. Negative
  // sizes count as 0.
  pango_font_description_set_absolute_size(desc, std::max(font.pointSize, 0.0) * PANGO_SCALE);
  return desc;
}

// Walks the text by lead bytes. A four-byte character is a surrogate pair in UTF-16 and counts as
// two units, the others as one. In "é😀a" index 3 gives byte 2 + 4 = 6; index 2, inside the pair,
// also gives 6, so a character is never split.
int byteOffset(const std::string& text, std::size_t utf16Index) {
  std::size_t units = 0, i = 0;
  while (i < text.size() && units < utf16Index) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    units += len == 4 ? 2 : 1;
    i += static_cast<std::size_t>(len);
  }
  // A sequence cut short at the end of the text could step past it.
  return static_cast<int>(std::min(i, text.size()));
}

PangoAttrList* attributesOf(PangoContext* context, const std::string& text, const AttributedString& attributed,
                            const Font& font) {
  PangoAttrList* list = pango_attr_list_new();
  for (const AttributedRun& run : attributed.runs()) {
    const auto start = static_cast<guint>(byteOffset(text, run.range.location));
    const auto end = static_cast<guint>(byteOffset(text, run.range.end()));
    // Limits an attribute to the run's bytes, end exclusive. The list takes ownership, so
    // attributes are not freed here.
    auto add = [&](PangoAttribute* attr) {
      attr->start_index = start;
      attr->end_index = end;
      pango_attr_list_insert(list, attr);
    };
    const TextAttributes& a = run.attributes;
    if (a.foregroundColor) {
      // Components from 0 to 1 are scaled to Pango's 16 bits and truncated: 0.5 becomes 32767.
      const Color& c = *a.foregroundColor;
      add(pango_attr_foreground_new(static_cast<guint16>(c.red * 65535), static_cast<guint16>(c.green * 65535),
                                    static_cast<guint16>(c.blue * 65535)));
    }
    if (a.font) {
      PangoFontDescription* desc = describe(*a.font);
      add(pango_attr_font_desc_new(desc));  // copies the description
      pango_font_description_free(desc);
    }
    if (a.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (a.strikethrough) add(pango_attr_strikethrough_new(TRUE));
    if (a.objectSize) {
      // The box's rectangle is relative to the baseline (y grows downwards): its
      // middle on the middle of the font's ascent + descent.
      PangoFontDescription* desc = describe(a.font.value_or(font));
      PangoFontMetrics* metrics = pango_context_get_metrics(context, desc, nullptr);
      const int ascent = pango_font_metrics_get_ascent(metrics);
      const int descent = pango_font_metrics_get_descent(metrics);
      pango_font_metrics_unref(metrics);
      pango_font_description_free(desc);
      const int width = static_cast<int>(std::lround(std::max(a.objectSize->width, 0.0) * PANGO_SCALE));
      const int height = static_cast<int>(std::lround(std::max(a.objectSize->height, 0.0) * PANGO_SCALE));
      // Shown in whole points: ascent 16, descent 4 and height 10 give y = -16 + (20 - 10) / 2 =
      // -11. The box spans -11 to -1, and its middle, -6, is also the middle of the font's -16 to
      // 4.
      const PangoRectangle box{0, -ascent + (ascent + descent - height) / 2, width, height};
      // The same rectangle serves as ink and logical extents, so the line reserves exactly the
      // box's room.
      add(pango_attr_shape_new(&box, &box));
    }
  }
  return list;
}

}  // namespace kit::pango
