#pragma once
// The one font set-up of the kit, shared by text measuring and drawing so that
// text is drawn exactly where it was measured. Internal to kit_ui and kit_render;
// the Pango objects it hands out are not thread-safe, callers serialise their use.
#include <pango/pangocairo.h>

#include <cstddef>
#include <string>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"

namespace kit::pango {

// The family every font falls back to (installed by the set-up script).
inline constexpr const char* kSystemFamily = "WenQuanYi Micro Hei";

// A new font map and context at 72 dpi, unhinted metrics and outlines (advances
// stay fractional), glyph positions unrounded, Chinese as the language, left to
// right. The caller owns both (g_object_unref).
struct Context {
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
};
Context makeContext();

// The Pango description of `font` (the system family as fallback); the caller
// frees it with pango_font_description_free.
PangoFontDescription* describe(const Font& font);

// The byte offset of a UTF-16 index in UTF-8 text (clamped to the end).
int byteOffset(const std::string& text, std::size_t utf16Index);

// The styles of `attributed` as Pango attributes over `text` (its string, possibly
// followed by more): colours, fonts, lines and inline object boxes, the boxes centred
// on the line of the run's font (or of `font`, the layout's own). Drawing and
// measuring both take their attributes from here, so a character is measured where
// it is drawn. The caller unrefs the list.
PangoAttrList* attributesOf(PangoContext* context, const std::string& text, const AttributedString& attributed,
                            const Font& font);

}  // namespace kit::pango
