#pragma once
// The kit's document container for litehtml: what the layout engine asks of the
// platform. Fonts are Pango fonts of the kit's font set-up (the kit's Chinese family
// behind every family a page names): each word is measured once per font, and a word
// drawn keeps a Pango layout of its own for the page's life, so that a scroll frame
// only draws glyphs.
// Boxes, borders and list markers are Cairo paths; pictures go through the view's
// graphics context, which keeps their decoded pixels between frames.
//
// Internal to kit_web (it carries litehtml's headers). Owned by a WebDocument;
// main thread only.
#include <litehtml/litehtml.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/image/PixelBudget.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"
#include "kit/web/WebEngineBudget.h"
#include "kit/web/WebPageBounds.h"

namespace kit {

class GraphicsContext;

// What litehtml draws on (its "hdc"): the view's graphics context and its Cairo
// context, set to the page's coordinates.
struct WebCanvas {
  GraphicsContext* context = nullptr;
  cairo_t* cr = nullptr;
};

class WebDocumentContainer final : public litehtml::document_container {
 public:
  WebDocumentContainer(std::string baseURL, const WebPageLimits& limits);
  ~WebDocumentContainer();
  WebDocumentContainer(const WebDocumentContainer&) = delete;
  WebDocumentContainer& operator=(const WebDocumentContainer&) = delete;

  // --- For the document ----------------------------------------------------------------
  void setViewport(Size viewport) { m_viewport = viewport; }
  // `href` made absolute against `base` (else the page's base address); "" when it
  // cannot be read.
  std::string resolve(const std::string& href, const char* base = nullptr) const;
  std::vector<std::string> pendingImages() const;
  void setImage(const std::string& url, ImagePtr image, bool reserved);
  void refusePicture(const std::string& url, std::int64_t pixels);
  void pictureFailed(const std::string& url, const std::string& why);
  const std::shared_ptr<image::PixelBudget>& pictureBudget() const { return m_pictureBudget; }
  // Whether any picture was given its pixels.
  bool hadPictures() const;
  // The address of the link the last click went to, once.
  std::optional<std::string> takeClickedLink();
  // What of the page was left out to keep it within its limits, one line each (the
  // log has them too).
  const std::vector<std::string>& cuts() const { return m_cuts; }
  void noteCut(std::string cut);
  // What the engine's work on the page is counted against.
  WebEngineBudget& budget() { return m_budget; }
  // A frame of `area` square points begins: what its backgrounds paint is counted
  // against the page's bound from nothing (maxFramePaints times the area).
  void beginFrame(double area);
  // A word's width and baseline (points from its top) as a text layout of the font
  // sets them: what the words' measuring (which shapes them without one) agrees with.
  std::pair<int, double> layoutMeasure(const litehtml::tchar_t* text, litehtml::uint_ptr hFont);
  // The same as the page measures them.
  std::pair<int, double> pageMeasure(const litehtml::tchar_t* text, litehtml::uint_ptr hFont);

  // --- litehtml::document_container --------------------------------------------------------
  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr hFont) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
  void set_cursor(const litehtml::tchar_t* cursor) override;
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

 private:
  // One word set in one font: measured once, and shaped for drawing when first drawn.
  struct Word {
    PangoLayout* layout = nullptr;  // made when the word is first drawn
    int width = 0;
    double baseline = 0;  // from the layout's top, points
  };
  struct Font {
    PangoFontDescription* description = nullptr;
    int size = 0;  // CSS pixels
    int ascent = 0, descent = 0;
    int xHeight = 0;  // measured when first asked for
    bool underline = false, lineThrough = false, overline = false;
    double lineThickness = 1;
    std::unordered_map<std::string, Word> words;
    PangoLayout* measure = nullptr;  // the font's layout for its x-height
    PangoAttrList* attributes = nullptr;  // the description, for shaping words
  };
  struct Clip {
    litehtml::position box;
    litehtml::border_radiuses radius;
  };
  // A picture tiled at one size in device pixels, whole tiles side by side and
  // underneath one another until the surface is some 64 pixels each way: a
  // background's repeats are one pattern of it, however small its tile.
  struct Tiling {
    int width = 0, height = 0;  // one tile, points
    double scale = 1;           // device pixels a point
    double across = 0, down = 0;  // points the surface covers
    cairo_surface_t* surface = nullptr;
  };
  struct Picture {
    ImagePtr image;  // null until given, and when it cannot be had
    bool given = false;
    // Made when a background first repeats it, kept for the page's life.
    cairo_surface_t* pixels = nullptr;  // the upright picture, premultiplied
    std::vector<Tiling> tilings;
  };

  Word& word(Font& font, const char* text);
  // The font's measuring layout, set to `text`.
  PangoLayout* measured(Font& font, const char* text);
  void freeFont(Font& font);
  void fillMetrics(Font& font, unsigned int decoration, litehtml::font_metrics* fm);
  // Sets the clips litehtml asked for on `cr` (inside a cairo_save()).
  void applyClips(cairo_t* cr) const;
  // `src` resolved against `base` (else the page's address), from the cache.
  const std::string& resolvedPicture(const char* src, const char* base) const;
  const Picture* pictureFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;
  // The picture's tiling at `width` × `height` points for `scale` device pixels a
  // point, made if need be (null when it has no pixels, or when the frame made its
  // share of tilings already).
  const Tiling* tiling(Picture& picture, int width, int height, double scale);
  // The picture's own pixels as a surface, made at the first ask; null without any.
  cairo_surface_t* picturePixels(Picture& picture);
  // Whether a background of `area` square points still fits in what the frame may
  // paint; a frame that has run out logs it once a page.
  bool paintFits(double area);
  void noteFrameCut();

  std::string m_baseURL;
  WebPageLimits m_limits;
  WebEngineBudget m_budget{m_limits};
  Size m_viewport;
  std::vector<std::unique_ptr<Font>> m_fonts;
  PangoGlyphString* m_glyphs = nullptr;  // reused by each word's shaping
  std::vector<Clip> m_clips;
  std::map<std::string, Picture> m_pictures;
  std::vector<std::string> m_pictureOrder;
  std::size_t m_picturesLeft = 0;  // asked for past the page's number of pictures
  // What is left of the page's pixels: each picture takes its share before it is
  // decoded (or, given decoded, before it is kept).
  std::shared_ptr<image::PixelBudget> m_pictureBudget;
  // Addresses as the page writes them (base, then address) and as they resolve:
  // every layout and every drawing asks for each picture again.
  mutable std::unordered_map<std::string, std::string> m_resolved;
  bool m_fontClamped = false;
  bool m_fontsShared = false;  // fonts past the page's number were shared
  bool m_familiesCut = false;  // a font-family list was cut
  std::vector<std::string> m_cuts;
  std::optional<std::string> m_clickedLink;
  // The frame being drawn: what its backgrounds may still paint (square points),
  // its tilings still to make, and whether its backgrounds were cut.
  double m_framePaintLeft = 1e300;
  std::size_t m_frameTilingsLeft = static_cast<std::size_t>(-1);
  bool m_frameCut = false;
  bool m_frameCutLogged = false;  // once a page
  std::size_t m_tilings = 0;      // kept, all pictures
};

}  // namespace kit
