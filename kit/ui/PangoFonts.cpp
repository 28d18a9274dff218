#include "kit/ui/PangoFonts.h"

#include <algorithm>
#include <string>

namespace kit::pango {

Context makeContext() {
  Context made;
  made.fontMap = pango_cairo_font_map_new();
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(made.fontMap), 72.0);
  made.context = pango_font_map_create_context(made.fontMap);
  cairo_font_options_t* options = cairo_font_options_create();
  // No hinting of metrics or outlines: advances stay the font's own, fractional.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(made.context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(made.context, FALSE);
  pango_context_set_language(made.context, pango_language_from_string("zh-cn"));
  pango_context_set_base_dir(made.context, PANGO_DIRECTION_LTR);
  return made;
}

PangoFontDescription* describe(const Font& font) {
  PangoFontDescription* desc = pango_font_description_new();
  const std::string family = font.family.empty() ? std::string(kSystemFamily) : font.family + "," + kSystemFamily;
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(desc, std::max(font.pointSize, 0.0) * PANGO_SCALE);
  return desc;
}

}  // namespace kit::pango
