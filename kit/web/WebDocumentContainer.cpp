#include "kit/web/WebDocumentContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/PangoFonts.h"
#include "kit/web/WebURL.h"

namespace kit {

namespace {

// One font set-up for every page (main thread only), made on first use and kept:
// a font map is costly to make and its caches serve every page after the first.
PangoContext* fontContext() {
  static const pango::Context context = pango::makeContext();
  return context.context;
}

// A font's ascent, descent and line thickness, points (rounded as the page uses
// them). The font library works them out from a sample text of the language each
// time it is asked, a large part of a small page's time; the same fonts come back
// on every page, so what it said is kept for each description (main thread only,
// bounded).
struct WebFontMetrics {
  int ascent = 0, descent = 0;
  double lineThickness = 1;
};

const WebFontMetrics& webFontMetrics(const PangoFontDescription* description) {
  static std::unordered_map<std::string, WebFontMetrics> known;
  gchar* named = pango_font_description_to_string(description);
  std::string key(named ? named : "");
  g_free(named);
  auto found = known.find(key);
  if (found != known.end()) return found->second;
  if (known.size() >= 512) known.clear();
  PangoFontMetrics* metrics =
      pango_context_get_metrics(fontContext(), description, pango_context_get_language(fontContext()));
  WebFontMetrics made;
  made.ascent = static_cast<int>(std::ceil(pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE)));
  made.descent = static_cast<int>(std::ceil(pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE)));
  made.lineThickness = std::max(1.0, pango_font_metrics_get_underline_thickness(metrics) / double(PANGO_SCALE));
  pango_font_metrics_unref(metrics);
  return known.emplace(std::move(key), made).first->second;
}

void setColor(cairo_t* cr, const litehtml::web_color& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// A box with each corner rounded by its own radii (none: a plain rectangle).
void roundedBox(cairo_t* cr, const litehtml::position& box, const litehtml::border_radiuses& r) {
  cairo_new_path(cr);
  const double x = box.x, y = box.y, w = box.width, h = box.height;
  if (!r.top_left_x && !r.top_right_x && !r.bottom_right_x && !r.bottom_left_x) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // A corner is an ellipse quarter; its radii never exceed half the box.
  auto corner = [cr](double cx, double cy, double rx, double ry, double from) {
    if (rx <= 0 || ry <= 0) {
      cairo_line_to(cr, cx, cy);
      return;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  auto fit = [](int v, double room) { return std::clamp(static_cast<double>(v), 0.0, room / 2); };
  const double tlx = fit(r.top_left_x, w), tly = fit(r.top_left_y, h);
  const double trx = fit(r.top_right_x, w), try_ = fit(r.top_right_y, h);
  const double brx = fit(r.bottom_right_x, w), bry = fit(r.bottom_right_y, h);
  const double blx = fit(r.bottom_left_x, w), bly = fit(r.bottom_left_y, h);
  cairo_new_sub_path(cr);
  corner(x + w - trx, y + try_, trx, try_, -M_PI / 2);
  corner(x + w - brx, y + h - bry, brx, bry, 0);
  corner(x + blx, y + h - bly, blx, bly, M_PI / 2);
  corner(x + tlx, y + tly, tlx, tly, M_PI);
  cairo_close_path(cr);
}

std::string unquoted(std::string family) {
  family.erase(std::remove(family.begin(), family.end(), '"'), family.end());
  family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
  return family;
}

// The first `most` families of a font-family list (without quotes), comma-separated;
// `cut` tells whether there were more.
std::string webFontFamilies(std::string_view list, std::size_t most, bool& cut) {
  std::string families;
  std::size_t kept = 0;
  cut = false;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string name = unquoted(text::trim(std::string(list.substr(0, comma))));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (name.empty()) continue;
    if (kept == most) {
      cut = true;
      break;
    }
    if (!families.empty()) families += ',';
    families += name;
    ++kept;
  }
  return families;
}

}  // namespace

WebDocumentContainer::WebDocumentContainer(std::string baseURL, const WebPageLimits& limits)
    : m_baseURL(std::move(baseURL)),
      m_limits(limits),
      m_pictureBudget(std::make_shared<image::PixelBudget>(limits.maxPicturePixels)) {}

WebDocumentContainer::~WebDocumentContainer() {
  for (auto& [url, picture] : m_pictures) {
    for (Tiling& made : picture.tilings) cairo_surface_destroy(made.surface);
    if (picture.pixels) cairo_surface_destroy(picture.pixels);
  }
  for (auto& font : m_fonts) freeFont(*font);
  if (m_glyphs) pango_glyph_string_free(m_glyphs);
}

void WebDocumentContainer::freeFont(Font& font) {
  for (auto& [text, w] : font.words)
    if (w.layout) g_object_unref(w.layout);
  if (font.measure) g_object_unref(font.measure);
  if (font.attributes) pango_attr_list_unref(font.attributes);
  pango_font_description_free(font.description);
}

PangoLayout* WebDocumentContainer::measured(Font& font, const char* text) {
  if (!font.measure) {
    font.measure = pango_layout_new(fontContext());
    pango_layout_set_font_description(font.measure, font.description);
  }
  pango_layout_set_text(font.measure, text, -1);
  return font.measure;
}

// --- For the document --------------------------------------------------------------------------

std::string WebDocumentContainer::resolve(const std::string& href, const char* base) const {
  return weburl::resolve(base && *base ? std::string(base) : m_baseURL, href);
}

const std::string& WebDocumentContainer::resolvedPicture(const char* src, const char* base) const {
  std::string key = base && *base ? std::string(base) : std::string();
  key += '\n';
  key += src;
  auto found = m_resolved.find(key);
  if (found == m_resolved.end()) found = m_resolved.emplace(std::move(key), resolve(src, base)).first;
  return found->second;
}

std::vector<std::string> WebDocumentContainer::pendingImages() const {
  std::vector<std::string> pending;
  for (const std::string& url : m_pictureOrder)
    if (!m_pictures.at(url).given) pending.push_back(url);
  return pending;
}

void WebDocumentContainer::setImage(const std::string& url, ImagePtr image, bool reserved) {
  auto found = m_pictures.find(url);
  if (found == m_pictures.end() || found->second.given) return;
  if (image && !reserved) {
    const Size size = image->size();
    const double scale = image->scale() > 0 ? image->scale() : 1.0;
    const double pixels = std::max(0.0, std::round(size.width * scale)) * std::max(0.0, std::round(size.height * scale));
    const auto whole = pixels > static_cast<double>(m_limits.maxPicturePixels) ? m_limits.maxPicturePixels + 1
                                                                                : static_cast<std::int64_t>(pixels);
    if (!m_pictureBudget->reserve(whole)) {
      refusePicture(url, whole);
      return;
    }
  }
  found->second.given = true;
  found->second.image = std::move(image);
}

void WebDocumentContainer::refusePicture(const std::string& url, std::int64_t pixels) {
  auto found = m_pictures.find(url);
  if (found == m_pictures.end() || found->second.given) return;
  found->second.given = true;
  noteCut("the picture " + url + " was left out: its " + std::to_string(pixels) +
          " pixels pass what the page has left of " + std::to_string(m_limits.maxPicturePixels));
}

void WebDocumentContainer::pictureFailed(const std::string& url, const std::string& why) {
  auto found = m_pictures.find(url);
  if (found == m_pictures.end() || found->second.given) return;
  found->second.given = true;
  kit::log::warning("web page ", m_baseURL, ": the picture ", url, " is not shown: ", why);
}

bool WebDocumentContainer::hadPictures() const {
  return std::any_of(m_pictures.begin(), m_pictures.end(), [](const auto& entry) { return entry.second.image != nullptr; });
}

void WebDocumentContainer::noteCut(std::string cut) {
  kit::log::warning("web page ", m_baseURL, ": ", cut);
  m_cuts.push_back(std::move(cut));
}

std::optional<std::string> WebDocumentContainer::takeClickedLink() {
  std::optional<std::string> link = std::move(m_clickedLink);
  m_clickedLink.reset();
  return link;
}

const WebDocumentContainer::Picture* WebDocumentContainer::pictureFor(const litehtml::tchar_t* src,
                                                                      const litehtml::tchar_t* baseurl) const {
  if (!src || !*src) return nullptr;
  auto found = m_pictures.find(resolvedPicture(src, baseurl));
  return found == m_pictures.end() ? nullptr : &found->second;
}

// --- Fonts and text ------------------------------------------------------------------------------

litehtml::uint_ptr WebDocumentContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                                     litehtml::font_style italic, unsigned int decoration,
                                                     litehtml::font_metrics* fm) {
  const std::int64_t points = std::clamp<std::int64_t>(size, 1, m_limits.maxFontSize);
  if (m_fonts.size() >= m_limits.maxFonts && !m_fonts.empty()) {
    // Past the page's number of fonts: the nearest in size of those made, with the
    // same lines if one has them.
    const unsigned int lines = decoration & (litehtml::font_decoration_underline |
                                             litehtml::font_decoration_linethrough | litehtml::font_decoration_overline);
    auto cost = [&](const std::unique_ptr<Font>& f) {
      const unsigned int own = (f->underline ? litehtml::font_decoration_underline : 0u) |
                               (f->lineThrough ? litehtml::font_decoration_linethrough : 0u) |
                               (f->overline ? litehtml::font_decoration_overline : 0u);
      return std::llabs(f->size - points) + (own == lines ? 0 : 1'000'000);
    };
    Font* nearest = std::min_element(m_fonts.begin(), m_fonts.end(),
                                      [&](const auto& a, const auto& b) { return cost(a) < cost(b); })
                        ->get();
    if (!m_fontsShared) {
      m_fontsShared = true;
      noteCut("fonts past the first " + std::to_string(m_limits.maxFonts) + " were set in the nearest of those");
    }
    fillMetrics(*nearest, decoration, fm);
    return reinterpret_cast<litehtml::uint_ptr>(nearest);
  }
  auto font = std::make_unique<Font>();
  font->size = static_cast<int>(points);
  // The page's families first, then the kit's, which has every Chinese character.
  // A page names as many as it likes; each name is looked for among the machine's
  // fonts, so only the first few are.
  bool cut = false;
  std::string families = webFontFamilies(faceName ? faceName : "", m_limits.maxFontFamilies, cut);
  if (cut && !m_familiesCut) {
    m_familiesCut = true;
    noteCut("font families past the first " + std::to_string(m_limits.maxFontFamilies) + " of a list were left out");
  }
  families += families.empty() ? pango::kSystemFamily : std::string(",") + pango::kSystemFamily;
  font->description = pango_font_description_new();
  pango_font_description_set_family(font->description, families.c_str());
  // A page may ask for any size: past the largest the text is set at the largest
  // (a glyph as tall as many screens costs the drawing library that much memory).
  if ((size < 1 || size > m_limits.maxFontSize) && !m_fontClamped) {
    m_fontClamped = true;
    noteCut("a font size of " + std::to_string(size) + " px was set at " + std::to_string(m_limits.maxFontSize) +
            " px at most");
  }
  pango_font_description_set_absolute_size(font->description, static_cast<double>(points * PANGO_SCALE));
  pango_font_description_set_style(font->description,
                                   italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_weight(font->description, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
  font->underline = (decoration & litehtml::font_decoration_underline) != 0;
  font->lineThrough = (decoration & litehtml::font_decoration_linethrough) != 0;
  font->overline = (decoration & litehtml::font_decoration_overline) != 0;

  const WebFontMetrics& metrics = webFontMetrics(font->description);
  font->ascent = metrics.ascent;
  font->descent = metrics.descent;
  font->lineThickness = metrics.lineThickness;
  fillMetrics(*font, decoration, fm);
  m_fonts.push_back(std::move(font));
  return reinterpret_cast<litehtml::uint_ptr>(m_fonts.back().get());
}

void WebDocumentContainer::fillMetrics(Font& font, unsigned int decoration, litehtml::font_metrics* fm) {
  if (!fm) return;
  fm->ascent = font.ascent;
  fm->descent = font.descent;
  fm->height = font.ascent + font.descent;
  if (!font.xHeight) {
    // Measured once a font: a page of many sizes asks again for each size that
    // shares it.
    PangoRectangle ink;
    pango_layout_get_extents(measured(font, "x"), &ink, nullptr);
    font.xHeight = std::max(1, static_cast<int>(std::lround(ink.height / double(PANGO_SCALE))));
  }
  fm->x_height = font.xHeight;
  // Spaces are drawn only where a line runs through them.
  fm->draw_spaces = decoration != litehtml::font_decoration_none;
}

void WebDocumentContainer::delete_font(litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<Font*>(hFont);
  auto found = std::find_if(m_fonts.begin(), m_fonts.end(), [font](const auto& f) { return f.get() == font; });
  if (found == m_fonts.end()) return;
  freeFont(*font);
  m_fonts.erase(found);
}

WebDocumentContainer::Word& WebDocumentContainer::word(Font& font, const char* text) {
  auto found = font.words.find(text);
  if (found != font.words.end()) return found->second;
  // Shaped run by run as a layout of one line would (each run in the font that has
  // its characters), without the layout's line breaking and lines: the width is the
  // runs' together and the baseline the tallest run's ascent, as the layout's are. A
  // word gets a layout of its own only when it is drawn, so a page of many words
  // shapes each once and keeps only those on screen.
  if (!*text) {
    // No runs: a layout's baseline is the font's own.
    const auto [width, baseline] = layoutMeasure(text, reinterpret_cast<litehtml::uint_ptr>(&font));
    return font.words.emplace(text, Word{nullptr, width, baseline}).first->second;
  }
  if (!font.attributes) {
    font.attributes = pango_attr_list_new();
    pango_attr_list_insert(font.attributes, pango_attr_font_desc_new(font.description));
  }
  if (!m_glyphs) m_glyphs = pango_glyph_string_new();
  const int length = static_cast<int>(std::strlen(text));
  // Positions rounded (or not) as the context has a layout round them.
  const PangoShapeFlags flags =
      pango_context_get_round_glyph_positions(fontContext()) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
  GList* runs = pango_itemize(fontContext(), text, 0, length, font.attributes, nullptr);
  int width = 0, ascent = 0;
  for (GList* run = runs; run; run = run->next) {
    auto* item = static_cast<PangoItem*>(run->data);
    pango_shape_with_flags(text + item->offset, item->length, text, length, &item->analysis, m_glyphs, flags);
    PangoRectangle logical;
    pango_glyph_string_extents(m_glyphs, item->analysis.font, nullptr, &logical);
    width += logical.width;
    ascent = std::max(ascent, -logical.y);
    pango_item_free(item);
  }
  g_list_free(runs);
  Word w;
  w.width = static_cast<int>(std::lround(width / double(PANGO_SCALE)));
  w.baseline = ascent / double(PANGO_SCALE);
  return font.words.emplace(text, w).first->second;
}

std::pair<int, double> WebDocumentContainer::layoutMeasure(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<Font*>(hFont);
  PangoLayout* layout = measured(*font, text);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<int>(std::lround(logical.width / double(PANGO_SCALE))),
          pango_layout_get_baseline(layout) / double(PANGO_SCALE)};
}

std::pair<int, double> WebDocumentContainer::pageMeasure(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  const Word& w = word(*reinterpret_cast<Font*>(hFont), text);
  return {w.width, w.baseline};
}

int WebDocumentContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<Font*>(hFont);
  if (!font || !text) return 0;
  return word(*font, text).width;
}

void WebDocumentContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                                     litehtml::web_color color, const litehtml::position& pos) {
  auto* canvas = reinterpret_cast<WebCanvas*>(hdc);
  auto* font = reinterpret_cast<Font*>(hFont);
  if (!canvas || !canvas->cr || !font || !text || !*text) return;
  cairo_t* cr = canvas->cr;
  Word& w = word(*font, text);
  if (!w.layout) {
    w.layout = pango_layout_new(fontContext());
    pango_layout_set_font_description(w.layout, font->description);
    pango_layout_set_text(w.layout, text, -1);
  }
  const double baseline = pos.bottom() - font->descent;
  if (!m_clips.empty()) {
    cairo_save(cr);
    applyClips(cr);
  }
  setColor(cr, color);
  cairo_move_to(cr, pos.x, baseline - w.baseline);
  pango_cairo_show_layout(cr, w.layout);
  // Lines through the word: under the baseline, through the middle of the small
  // letters, over the capitals.
  const double t = font->lineThickness;
  if (font->underline) cairo_rectangle(cr, pos.x, baseline + t, w.width, t);
  if (font->lineThrough) cairo_rectangle(cr, pos.x, baseline - font->ascent * 0.3 - t / 2, w.width, t);
  if (font->overline) cairo_rectangle(cr, pos.x, baseline - font->ascent, w.width, t);
  if (font->underline || font->lineThrough || font->overline) cairo_fill(cr);
  if (!m_clips.empty()) cairo_restore(cr);
}

void WebDocumentContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  gchar* changed = nullptr;
  switch (tt) {
    case litehtml::text_transform_uppercase:
      changed = g_utf8_strup(text.c_str(), -1);
      break;
    case litehtml::text_transform_lowercase:
      changed = g_utf8_strdown(text.c_str(), -1);
      break;
    case litehtml::text_transform_capitalize:
      if (!text.empty()) {
        const gchar* rest = g_utf8_next_char(text.c_str());
        gchar* first = g_utf8_strup(text.c_str(), rest - text.c_str());
        text = std::string(first) + rest;
        g_free(first);
      }
      return;
    default:
      return;
  }
  if (changed) text = changed;
  g_free(changed);
}

// CSS sizes: a point is 4/3 of a CSS pixel, and a CSS pixel is a point of the screen.
int WebDocumentContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 4.0 / 3.0)); }
int WebDocumentContainer::get_default_font_size() const { return 16; }
const litehtml::tchar_t* WebDocumentContainer::get_default_font_name() const { return pango::kSystemFamily; }

// --- Boxes ------------------------------------------------------------------------------------

void WebDocumentContainer::applyClips(cairo_t* cr) const {
  for (const Clip& clip : m_clips) {
    roundedBox(cr, clip.box, clip.radius);
    cairo_clip(cr);
  }
}

void WebDocumentContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  auto* canvas = reinterpret_cast<WebCanvas*>(hdc);
  if (!canvas || !canvas->cr) return;
  cairo_t* cr = canvas->cr;
  const litehtml::position& p = marker.pos;
  cairo_save(cr);
  applyClips(cr);
  if (!marker.image.empty()) {
    if (const Picture* picture = pictureFor(marker.image.c_str(), marker.baseurl);
        picture && picture->image && canvas->context)
      canvas->context->drawImage(picture->image, Rect(p.x, p.y, p.width, p.height));
    cairo_restore(cr);
    return;
  }
  setColor(cr, marker.color);
  cairo_new_path(cr);
  switch (marker.marker_type) {
    case litehtml::list_style_type_circle:
      cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(0.5, p.width / 2.0 - 0.5), 0, 2 * M_PI);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    case litehtml::list_style_type_square:
      cairo_rectangle(cr, p.x, p.y, p.width, p.height);
      cairo_fill(cr);
      break;
    default:
      cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
  }
  cairo_restore(cr);
}

void WebDocumentContainer::beginFrame(double area) {
  m_framePaintLeft = std::max(0.0, area) * m_limits.maxFramePaints;
  m_frameTilingsLeft = m_limits.maxTilingsPerFrame;
  m_frameCut = false;
}

void WebDocumentContainer::noteFrameCut() {
  m_frameCut = true;
  if (m_frameCutLogged) return;
  m_frameCutLogged = true;
  char times[32];
  std::snprintf(times, sizeof times, "%g", m_limits.maxFramePaints);
  noteCut(std::string("backgrounds past ") + times +
          " times a frame's area (or its share of new picture tilings) were left out of the frame");
}

bool WebDocumentContainer::paintFits(double area) {
  if (m_frameCut) return false;
  if (area > m_framePaintLeft) {
    noteFrameCut();
    return false;
  }
  m_framePaintLeft -= area;
  return true;
}

cairo_surface_t* WebDocumentContainer::picturePixels(Picture& picture) {
  if (picture.pixels || !picture.image) return picture.pixels;
  BitmapPtr bitmap = image::pixelsOf(*picture.image);
  if (bitmap && bitmap->orientation() != Orientation::Up) bitmap = image::applyOrientation(*bitmap);
  if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap->width(), bitmap->height());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Premultiplied, as the renderer makes a picture's surface: the same pixels.
  for (int y = 0; y < bitmap->height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* p = bitmap->pixels().data() + static_cast<std::size_t>(y) * bitmap->stride();
    for (int x = 0; x < bitmap->width(); ++x, p += 4) {
      const std::uint32_t a = p[3];
      const std::uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  picture.pixels = surface;
  return surface;
}

const WebDocumentContainer::Tiling* WebDocumentContainer::tiling(Picture& picture, int width, int height,
                                                                 double scale) {
  for (const Tiling& made : picture.tilings)
    if (made.width == width && made.height == height && made.scale == scale) return &made;
  // A tiling some 64 device pixels each way at least (whole tiles), of a million
  // pixels at most.
  constexpr double kWebTilingReach = 64;
  constexpr double kWebTilingMostPixels = 1 << 20;
  const double tilesAcross = std::ceil(kWebTilingReach / (width * scale));
  const double tilesDown = std::ceil(kWebTilingReach / (height * scale));
  const double across = tilesAcross * width, down = tilesDown * height;
  int pixelsAcross = std::max(1, static_cast<int>(std::lround(across * scale)));
  int pixelsDown = std::max(1, static_cast<int>(std::lround(down * scale)));
  // One tile's pixels each way: the device's.
  int tileAcross = std::max(1, static_cast<int>(std::lround(width * scale)));
  int tileDown = std::max(1, static_cast<int>(std::lround(height * scale)));
  if (static_cast<double>(pixelsAcross) * pixelsDown > kWebTilingMostPixels) {
    // A tile larger than a tiling, at least one way. A picture only stretched is
    // drawn straight from its pixels: stretching reads a few of them for each pixel
    // drawn. One it shrinks is not: the drawing library then reads a run of them
    // for each pixel and walks to each from the pattern's first tile, so a picture
    // squeezed into a point across and stretched a screen down
    // (background-size:1px 300000px) held a frame for seconds. It is tiled with
    // fewer pixels along the axes one tile of which reaches past the tiling, as
    // many as the tiling may have, and the pattern stretches them as it repeats.
    cairo_surface_t* own = picturePixels(picture);
    if (!own) return nullptr;
    if (cairo_image_surface_get_width(own) <= tileAcross && cairo_image_surface_get_height(own) <= tileDown)
      return nullptr;
    constexpr int kWebTilingLongestSide = 1 << 14;
    if (tilesAcross == 1) pixelsAcross = tileAcross = std::min(tileAcross, kWebTilingLongestSide);
    if (tilesDown == 1) pixelsDown = tileDown = std::min(tileDown, kWebTilingLongestSide);
    const double over = static_cast<double>(pixelsAcross) * pixelsDown / kWebTilingMostPixels;
    if (over > 1) {
      // The other axis's tiling is a few dozen pixels: only one of one tile each way
      // can be that large.
      const double shrink = tilesAcross == 1 && tilesDown == 1 ? std::sqrt(over) : over;
      if (tilesAcross == 1) pixelsAcross = tileAcross = std::max(1, static_cast<int>(tileAcross / shrink));
      if (tilesDown == 1) pixelsDown = tileDown = std::max(1, static_cast<int>(tileDown / shrink));
    }
  }
  if (m_frameTilingsLeft == 0) {
    noteFrameCut();
    return nullptr;
  }
  cairo_surface_t* pixels = picturePixels(picture);
  if (!pixels) return nullptr;
  --m_frameTilingsLeft;
  // What the page keeps: the tilings of its latest sizes (a page that gives every
  // box a size of its own makes them again, within the frame's share).
  constexpr std::size_t kWebTilingsKept = 64;
  if (m_tilings >= kWebTilingsKept) {
    for (auto& [url, each] : m_pictures) {
      for (Tiling& old : each.tilings) cairo_surface_destroy(old.surface);
      each.tilings.clear();
    }
    m_tilings = 0;
  }
  Tiling made;
  made.width = width, made.height = height, made.scale = scale;
  made.across = across, made.down = down;
  // One tile as the picture is drawn on its own (stretched into its box, its edge
  // pixels carried to the box's edges), then repeated across the tiling.
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tileAcross, tileDown);
  cairo_t* cr = cairo_create(tile);
  cairo_scale(cr, tileAcross / static_cast<double>(cairo_image_surface_get_width(pixels)),
              tileDown / static_cast<double>(cairo_image_surface_get_height(pixels)));
  cairo_set_source_surface(cr, pixels, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  made.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsAcross, pixelsDown);
  cr = cairo_create(made.surface);
  cairo_pattern_t* repeated = cairo_pattern_create_for_surface(tile);
  cairo_matrix_t matrix;
  // From the tiling's pixels to the tile's: 1 to 1 where the tile is whole pixels.
  cairo_matrix_init_scale(&matrix, tileAcross * across / (static_cast<double>(width) * pixelsAcross),
                          tileDown * down / (static_cast<double>(height) * pixelsDown));
  cairo_pattern_set_matrix(repeated, &matrix);
  cairo_pattern_set_extend(repeated, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(repeated, CAIRO_FILTER_GOOD);
  cairo_set_source(cr, repeated);
  cairo_paint(cr);
  cairo_pattern_destroy(repeated);
  cairo_destroy(cr);
  cairo_surface_destroy(tile);
  ++m_tilings;
  picture.tilings.push_back(made);
  return &picture.tilings.back();
}

void WebDocumentContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  auto* canvas = reinterpret_cast<WebCanvas*>(hdc);
  if (!canvas || !canvas->cr || m_frameCut) return;
  Picture* picture = nullptr;
  if (!bg.image.empty()) {
    auto found = m_pictures.find(resolvedPicture(bg.image.c_str(), bg.baseurl.c_str()));
    if (found != m_pictures.end()) picture = &found->second;
  }
  // A picture with no pixels of its own (a blank one) is transparent: nothing to draw.
  const bool hasImage = picture && picture->image && canvas->context && bg.image_size.width > 0 &&
                        bg.image_size.height > 0 &&
                        (picture->image->bitmap() || !picture->image->data().empty() ||
                         !picture->image->path().empty() || picture->image->isPlaceholder());
  if (!bg.color.alpha && !hasImage) return;
  cairo_t* cr = canvas->cr;
  cairo_save(cr);
  applyClips(cr);
  roundedBox(cr, bg.border_box, bg.border_radius);
  cairo_clip(cr);
  cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
  cairo_clip(cr);
  // What shows of the box: all that its background may paint.
  double left = 0, top = 0, right = 0, bottom = 0;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  const double shown = std::max(0.0, right - left) * std::max(0.0, bottom - top);
  if (shown <= 0 || !paintFits(shown * ((bg.color.alpha ? 1 : 0) + (hasImage ? 1 : 0)))) {
    cairo_restore(cr);
    return;
  }
  if (bg.color.alpha) {
    setColor(cr, bg.color);
    cairo_paint(cr);
  }
  if (hasImage) {
    const int w = bg.image_size.width, h = bg.image_size.height;
    const double x0 = bg.position_x, y0 = bg.position_y;
    const bool repeatX =
        bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY =
        bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    if (!repeatX && !repeatY) {
      canvas->context->drawImage(picture->image, Rect(x0, y0, w, h));
    } else {
      // The repeats as one pattern of the picture's tiling, its tiles from the
      // picture's place on; along an axis it does not repeat on, only the row (or
      // column) of that place shows.
      if (!repeatX) cairo_rectangle(cr, x0, top, w, bottom - top);
      if (!repeatY) cairo_rectangle(cr, left, y0, right - left, h);
      if (!repeatX || !repeatY) cairo_clip(cr);
      double ux = 1, uy = 0;
      cairo_user_to_device_distance(cr, &ux, &uy);
      const double scale = std::clamp(std::hypot(ux, uy), 0.01, 16.0);
      cairo_surface_t* source = nullptr;
      double sx = 1, sy = 1;  // the source's pixels a point
      if (const Tiling* tiles = tiling(*picture, w, h, scale)) {
        source = tiles->surface;
        sx = cairo_image_surface_get_width(source) / tiles->across;
        sy = cairo_image_surface_get_height(source) / tiles->down;
      } else if (!m_frameCut) {
        // A tile too large to copy: the picture itself, stretched as it repeats.
        source = picturePixels(*picture);
        if (source) sx = cairo_image_surface_get_width(source) / double(w), sy = cairo_image_surface_get_height(source) / double(h);
      }
      if (source) {
        // The first tile's place moved by whole periods of the source to what shows:
        // the drawing library works in fixed point, which a place a screen's
        // thousands of points away from what shows would overflow.
        const double periodX = cairo_image_surface_get_width(source) / sx;
        const double periodY = cairo_image_surface_get_height(source) / sy;
        const double px = repeatX ? x0 + std::floor((left - x0) / periodX) * periodX : x0;
        const double py = repeatY ? y0 + std::floor((top - y0) / periodY) * periodY : y0;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_matrix_t matrix;
        cairo_matrix_init_scale(&matrix, sx, sy);
        cairo_matrix_translate(&matrix, -px, -py);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
      }
    }
  }
  cairo_restore(cr);
}

void WebDocumentContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                        const litehtml::position& draw_pos, bool root) {
  (void)root;
  auto* canvas = reinterpret_cast<WebCanvas*>(hdc);
  if (!canvas || !canvas->cr) return;
  auto shown = [](const litehtml::border& b) { return b.width > 0 && b.style > litehtml::border_style_hidden; };
  if (!shown(borders.left) && !shown(borders.top) && !shown(borders.right) && !shown(borders.bottom)) return;
  cairo_t* cr = canvas->cr;
  cairo_save(cr);
  applyClips(cr);
  const double x = draw_pos.x, y = draw_pos.y, w = draw_pos.width, h = draw_pos.height;
  const double l = shown(borders.left) ? borders.left.width : 0, t = shown(borders.top) ? borders.top.width : 0;
  const double r = shown(borders.right) ? borders.right.width : 0,
               b = shown(borders.bottom) ? borders.bottom.width : 0;
  const bool rounded = borders.radius.top_left_x || borders.radius.top_right_x || borders.radius.bottom_left_x ||
                       borders.radius.bottom_right_x;
  auto same = [](const litehtml::web_color& a, const litehtml::web_color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
  };
  const bool oneColour = same(borders.left.color, borders.top.color) && same(borders.top.color, borders.right.color) &&
                         same(borders.right.color, borders.bottom.color);
  if (rounded && oneColour) {
    // The ring between the outer edge and the inner one (the radii less the widths).
    litehtml::border_radiuses inner = borders.radius;
    inner.top_left_x = std::max(0, inner.top_left_x - static_cast<int>(l));
    inner.top_left_y = std::max(0, inner.top_left_y - static_cast<int>(t));
    inner.top_right_x = std::max(0, inner.top_right_x - static_cast<int>(r));
    inner.top_right_y = std::max(0, inner.top_right_y - static_cast<int>(t));
    inner.bottom_right_x = std::max(0, inner.bottom_right_x - static_cast<int>(r));
    inner.bottom_right_y = std::max(0, inner.bottom_right_y - static_cast<int>(b));
    inner.bottom_left_x = std::max(0, inner.bottom_left_x - static_cast<int>(l));
    inner.bottom_left_y = std::max(0, inner.bottom_left_y - static_cast<int>(b));
    roundedBox(cr, draw_pos, borders.radius);
    cairo_path_t* outer = cairo_copy_path(cr);
    roundedBox(cr,
               litehtml::position(static_cast<int>(x + l), static_cast<int>(y + t), static_cast<int>(w - l - r),
                                  static_cast<int>(h - t - b)),
               inner);
    cairo_path_t* hole = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, outer);
    cairo_append_path(cr, hole);
    cairo_path_destroy(outer);
    cairo_path_destroy(hole);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, borders.top.color);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  // Each side a trapezoid, mitred into its neighbours at the corners.
  auto side = [cr](const litehtml::web_color& colour, std::initializer_list<std::pair<double, double>> points) {
    cairo_new_path(cr);
    bool first = true;
    for (auto [px, py] : points) {
      if (first)
        cairo_move_to(cr, px, py);
      else
        cairo_line_to(cr, px, py);
      first = false;
    }
    cairo_close_path(cr);
    setColor(cr, colour);
    cairo_fill(cr);
  };
  if (t > 0) side(borders.top.color, {{x, y}, {x + w, y}, {x + w - r, y + t}, {x + l, y + t}});
  if (r > 0) side(borders.right.color, {{x + w, y}, {x + w, y + h}, {x + w - r, y + h - b}, {x + w - r, y + t}});
  if (b > 0) side(borders.bottom.color, {{x, y + h}, {x + w, y + h}, {x + w - r, y + h - b}, {x + l, y + h - b}});
  if (l > 0) side(borders.left.color, {{x, y}, {x, y + h}, {x + l, y + h - b}, {x + l, y + t}});
  cairo_restore(cr);
}

void WebDocumentContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                                    bool valid_x, bool valid_y) {
  litehtml::position box = pos;
  // An axis that does not clip reaches as far as anything could be drawn.
  constexpr int kFar = 1 << 28;
  if (!valid_x) box.x = -kFar, box.width = 2 * kFar;
  if (!valid_y) box.y = -kFar, box.height = 2 * kFar;
  m_clips.push_back({box, bdr_radius});
}

void WebDocumentContainer::del_clip() {
  if (!m_clips.empty()) m_clips.pop_back();
}

void WebDocumentContainer::get_client_rect(litehtml::position& client) const {
  client = litehtml::position(0, 0, static_cast<int>(m_viewport.width), static_cast<int>(m_viewport.height));
}

// --- Pictures ---------------------------------------------------------------------------------

void WebDocumentContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                      bool redraw_on_ready) {
  (void)redraw_on_ready;
  if (!src || !*src) return;
  const std::string& url = resolvedPicture(src, baseurl);
  // Only pictures a page may load: no files, no other schemes.
  if (!weburl::isWebAddress(url) || m_pictures.count(url)) return;
  if (m_pictures.size() >= m_limits.maxPictures) {
    if (m_picturesLeft++ == 0)
      noteCut("pictures past the first " + std::to_string(m_limits.maxPictures) + " are not loaded");
    return;
  }
  m_pictures.emplace(url, Picture{});
  m_pictureOrder.push_back(url);
}

void WebDocumentContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                          litehtml::size& sz) {
  sz.width = sz.height = 0;
  const Picture* picture = pictureFor(src, baseurl);
  if (!picture || !picture->image) return;
  const Size size = picture->image->size();
  sz.width = static_cast<int>(std::lround(size.width));
  sz.height = static_cast<int>(std::lround(size.height));
}

// --- The page around ---------------------------------------------------------------------------

void WebDocumentContainer::set_caption(const litehtml::tchar_t* caption) {
  // The title is read from the page's text by the web view.
  (void)caption;
}

void WebDocumentContainer::set_base_url(const litehtml::tchar_t* base_url) {
  if (!base_url || !*base_url) return;
  std::string resolved = resolve(base_url);
  if (resolved.empty()) return;
  m_baseURL = std::move(resolved);
  m_resolved.clear();
}

void WebDocumentContainer::link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) {
  (void)doc;
  (void)el;
}

void WebDocumentContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) {
  (void)el;
  if (!url || !*url) return;
  m_clickedLink = resolve(url);
}

void WebDocumentContainer::set_cursor(const litehtml::tchar_t* cursor) { (void)cursor; }

void WebDocumentContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url,
                                      litehtml::tstring& baseurl) {
  // Style sheets at other addresses are not fetched: a page is laid out from what
  // it carries, with the kit's default style sheet under it.
  (void)url;
  (void)baseurl;
  text.clear();
}

std::shared_ptr<litehtml::element> WebDocumentContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                        const litehtml::string_map& attributes,
                                                                        const std::shared_ptr<litehtml::document>& doc) {
  (void)attributes;
  // The engine's elements, counting their work against the page's budget.
  return makeBudgetedElement(tag_name, doc, m_budget);
}

void WebDocumentContainer::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = media.device_width = static_cast<int>(m_viewport.width);
  media.height = media.device_height = static_cast<int>(m_viewport.height);
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  media.resolution = 96;
}

void WebDocumentContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "zh";
  culture = "zh-CN";
}

}  // namespace kit
