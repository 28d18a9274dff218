// Draws every picture the screens name: the chrome (tab bar, navigation bar, side menu,
// badges), the forms' buttons, the settings and message-centre icons, the skins, the
// first-run guide and the other full-screen pictures. Rebuild them from the project root with:
//   g++ -std=c++17 scripts/make-icons.cpp $(pkg-config --cflags --libs pangocairo) -ljpeg -o /tmp/make-icons
//   /tmp/make-icons resources/images

// Every picture is drawn here with Cairo from simple shapes (no outside art; the guide's
// captions are set with Pango in the system's Chinese font), in points, and written at two
// and at three pixels a point as "name@2x.png" and "name@3x.png", so that
// Image::named("name") (and Image::named("name.png")) reports its size in points. Pictures
// the screens ask for as ".jpg" are written as JPEG files ("name@2x.jpg", "name@3x.jpg").
//
// Sizes follow the frames the screens give them (tab icons 25 × 25, side-menu icons 25 × 25,
// medals 20 × 20, ...). Icons at rest are grey; selected tab icons take the tab bar's
// selected title colour, the login form the navigation bar's blue.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// After <cstdio> and <cstddef>: the library's header uses FILE and size_t without them.
#include <jpeglib.h>

namespace {

struct Rgb {
  double r, g, b;
};

constexpr Rgb rgb(unsigned hex) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

constexpr double kPi = 3.14159265358979323846;

constexpr Rgb kGrey = rgb(0x8A8A8A);     // icons at rest
constexpr Rgb kTabBlue = rgb(0x60CDF6);  // the tab bar's selected title colour
constexpr Rgb kAppBlue = rgb(0x66CCFF);  // the navigation bar
constexpr Rgb kAppBlueDown = rgb(0x45B3EC);
constexpr Rgb kMenuGrey = rgb(0xBEBEBE);  // the side menu's row titles, on its dark ground
constexpr Rgb kRed = rgb(0xFF3B30);
constexpr Rgb kWhite = rgb(0xFFFFFF);

// Line weight of the 25-point outline icons.
constexpr double kLine = 1.6;

std::string g_dir;
int g_count = 0;

using Draw = std::function<void(cairo_t*)>;

void fail(const std::string& path) {
  std::fprintf(stderr, "make-icons: cannot write %s\n", path.c_str());
  std::exit(1);
}

// Writes the pixels of `surface` as a JPEG of quality 92, on white where they are not opaque.
void writeJpeg(cairo_surface_t* surface, const std::string& path) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) fail(path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 92, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      // Premultiplied ARGB over white.
      const std::uint32_t p = pixels[x];
      const unsigned a = p >> 24;
      for (int c = 0; c < 3; ++c) {
        const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
        row[static_cast<std::size_t>(x) * 3 + c] = static_cast<unsigned char>(v + (255 - a));
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (std::fclose(out) != 0) fail(path);
}

enum class Kind { Png, Jpeg };

// Draws `draw` (in points) on a transparent surface of `w` × `h` points at `scale` pixels
// a point and writes it to `file` in the output folder.
void render(const std::string& file, double w, double h, double scale, Kind kind, const Draw& draw) {
  const int pw = static_cast<int>(std::lround(w * scale)), ph = static_cast<int>(std::lround(h * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, kLine);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const std::string path = g_dir + "/" + file;
  if (kind == Kind::Jpeg) {
    writeJpeg(surface, path);
  } else if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    fail(path);
  }
  cairo_surface_destroy(surface);
  ++g_count;
}

// The picture Image::named(name) finds, at two and at three pixels a point.
void picture(const std::string& name, double w, double h, const Draw& draw) {
  render(name + "@2x.png", w, h, 2, Kind::Png, draw);
  render(name + "@3x.png", w, h, 3, Kind::Png, draw);
}

// The JPEG picture Image::named(name + ".jpg") finds, at two and at three pixels a point.
void jpegPicture(const std::string& name, double w, double h, const Draw& draw) {
  render(name + "@2x.jpg", w, h, 2, Kind::Jpeg, draw);
  render(name + "@3x.jpg", w, h, 3, Kind::Jpeg, draw);
}

// A picture asked for by its full file name ("name@2x.jpg"): that file only.
void jpegFile(const std::string& file, double w, double h, double scale, const Draw& draw) {
  render(file, w, h, scale, Kind::Jpeg, draw);
}

void setColor(cairo_t* cr, const Rgb& c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The current path as the body of an icon: outlined at rest, solid when selected (filled
// and outlined, so both states cover the same area).
void body(cairo_t* cr, const Rgb& c, bool solid) {
  setColor(cr, c);
  if (solid) cairo_fill_preserve(cr);
  cairo_stroke(cr);
}

// The current path as a detail inside a body: drawn on an outline, cut out of a solid body.
void detail(cairo_t* cr, const Rgb& c, bool solid, bool fill) {
  cairo_save(cr);
  if (solid) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  } else {
    setColor(cr, c);
  }
  if (fill) {
    cairo_fill(cr);
  } else {
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// Clears a margin around the current path, so that a shape drawn next stands apart from
// what is behind it.
void clearAround(cairo_t* cr, double margin) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_line_width(cr, kLine + 2 * margin);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// A head and rounded shoulders: the head centred at (cx, headY), the shoulders half a disc
// of radius `sr` standing on the line y = baseY.
void personPath(cairo_t* cr, double cx, double headY, double headR, double baseY, double sr) {
  circle(cr, cx, headY, headR);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx - sr, baseY);
  cairo_arc(cr, cx, baseY, sr, kPi, 2 * kPi);
  cairo_close_path(cr);
}

// A gear of `teeth` teeth between radii `inner` and `outer`, with a round hole.
void gearPath(cairo_t* cr, double cx, double cy, double outer, double inner, double hole, int teeth) {
  const double step = 2 * kPi / teeth;
  const double top = step * 0.18, foot = step * 0.26;
  cairo_new_sub_path(cr);
  for (int i = 0; i < teeth; ++i) {
    const double a = i * step - kPi / 2;
    cairo_line_to(cr, cx + inner * std::cos(a - foot), cy + inner * std::sin(a - foot));
    cairo_arc(cr, cx, cy, outer, a - top, a + top);
    cairo_line_to(cr, cx + inner * std::cos(a + foot), cy + inner * std::sin(a + foot));
    cairo_arc(cr, cx, cy, inner, a + foot, a + step - foot);
  }
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, cx, cy, hole, 2 * kPi, 0);
  cairo_close_path(cr);
}

// --- Tab bar: 25 × 25 -------------------------------------------------------------------------

void messageIcon(cairo_t* cr, const Rgb& c, bool solid) {
  const double x0 = 3, x1 = 22, y0 = 4.5, y1 = 18, r = 4.5;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
  cairo_line_to(cr, 12.5, y1);
  cairo_line_to(cr, 7, 22.5);
  cairo_line_to(cr, 8, y1);
  cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
  cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
  body(cr, c, solid);
  for (double x : {8.5, 12.5, 16.5}) circle(cr, x, 11.25, 1.3);
  detail(cr, c, solid, true);
}

void homeSchoolIcon(cairo_t* cr, const Rgb& c, bool solid) {
  // Walls under a roof with eaves, and a door.
  cairo_move_to(cr, 5.5, 10.5);
  cairo_line_to(cr, 5.5, 22);
  cairo_line_to(cr, 19.5, 22);
  cairo_line_to(cr, 19.5, 10.5);
  if (solid) {
    cairo_line_to(cr, 12.5, 4);
    cairo_close_path(cr);
  }
  body(cr, c, solid);
  cairo_move_to(cr, 2.5, 12.5);
  cairo_line_to(cr, 12.5, 3.5);
  cairo_line_to(cr, 22.5, 12.5);
  body(cr, c, false);
  cairo_move_to(cr, 10.5, 22);
  cairo_line_to(cr, 10.5, 17.5);
  cairo_arc(cr, 12.5, 17.5, 2, kPi, 2 * kPi);
  cairo_line_to(cr, 14.5, 22);
  if (solid) {
    cairo_close_path(cr);
    detail(cr, c, true, true);
  } else {
    detail(cr, c, false, false);
  }
}

void classIcon(cairo_t* cr, const Rgb& c, bool solid) {
  // Two classmates, the second behind the first.
  personPath(cr, 17, 7.5, 3.4, 20.5, 6);
  body(cr, c, solid);
  personPath(cr, 10, 8.5, 4, 22, 7.5);
  clearAround(cr, 1.4);
  personPath(cr, 10, 8.5, 4, 22, 7.5);
  body(cr, c, solid);
}

void teachingIcon(cairo_t* cr, const Rgb& c, bool solid) {
  // A board on a stand, with a rising line drawn on it.
  roundedRect(cr, 2.5, 3.5, 20, 13.5, 1.5);
  body(cr, c, solid);
  cairo_move_to(cr, 12.5, 17);
  cairo_line_to(cr, 12.5, 19);
  cairo_move_to(cr, 12.5, 19);
  cairo_line_to(cr, 8, 22.5);
  cairo_move_to(cr, 12.5, 19);
  cairo_line_to(cr, 17, 22.5);
  body(cr, c, false);
  cairo_move_to(cr, 6.5, 13);
  cairo_line_to(cr, 10, 9.5);
  cairo_line_to(cr, 13, 11.5);
  cairo_line_to(cr, 18.5, 7);
  detail(cr, c, solid, false);
}

void studyIcon(cairo_t* cr, const Rgb& c, bool solid) {
  // An open book.
  for (int side : {-1, 1}) {
    auto x = [side](double dx) { return 12.5 + side * dx; };
    cairo_move_to(cr, x(0), 6.5);
    cairo_curve_to(cr, x(2.5), 4.8, x(6.5), 4.3, x(10), 5);
    cairo_line_to(cr, x(10), 19.5);
    cairo_curve_to(cr, x(6.5), 18.8, x(2.5), 19.3, x(0), 21);
    cairo_close_path(cr);
    body(cr, c, solid);
  }
  if (solid) {
    cairo_set_line_width(cr, 1.1);
    cairo_move_to(cr, 12.5, 7);
    cairo_line_to(cr, 12.5, 20.5);
    detail(cr, c, true, false);
    cairo_set_line_width(cr, kLine);
  } else {
    for (int side : {-1, 1}) {
      cairo_move_to(cr, 12.5 + side * 3.5, 9.5);
      cairo_line_to(cr, 12.5 + side * 7, 9);
      cairo_move_to(cr, 12.5 + side * 3.5, 13);
      cairo_line_to(cr, 12.5 + side * 7, 12.5);
    }
    detail(cr, c, false, false);
  }
}

void tabPair(const std::string& normal, const std::string& selected, void (*icon)(cairo_t*, const Rgb&, bool)) {
  picture(normal, 25, 25, [icon](cairo_t* cr) { icon(cr, kGrey, false); });
  picture(selected, 25, 25, [icon](cairo_t* cr) { icon(cr, kTabBlue, true); });
}

// --- Side menu: 25 × 25 outlines on a dark ground ---------------------------------------------

void walletIcon(cairo_t* cr, const Rgb& c) {
  cairo_move_to(cr, 6, 7);
  cairo_line_to(cr, 16.5, 3.5);
  cairo_line_to(cr, 18, 7);
  body(cr, c, false);
  roundedRect(cr, 3, 7, 19, 14, 2.5);
  body(cr, c, false);
  cairo_move_to(cr, 22, 11);
  cairo_line_to(cr, 16.5, 11);
  cairo_arc_negative(cr, 16.5, 13.75, 2.75, 3 * kPi / 2, kPi / 2);
  cairo_line_to(cr, 22, 16.5);
  body(cr, c, false);
  circle(cr, 16.75, 13.75, 0.9);
  setColor(cr, c);
  cairo_fill(cr);
}

void groupIcon(cairo_t* cr, const Rgb& c) {
  personPath(cr, 5.5, 9, 2.8, 20, 4.5);
  personPath(cr, 19.5, 9, 2.8, 20, 4.5);
  body(cr, c, false);
  personPath(cr, 12.5, 8, 3.8, 22, 7);
  clearAround(cr, 1.3);
  personPath(cr, 12.5, 8, 3.8, 22, 7);
  body(cr, c, false);
}

void beansIcon(cairo_t* cr, const Rgb& c) {
  // Two coins, one over the other.
  circle(cr, 15.5, 9.5, 6.5);
  body(cr, c, false);
  circle(cr, 10, 15, 7);
  clearAround(cr, 1.2);
  circle(cr, 10, 15, 7);
  body(cr, c, false);
  circle(cr, 10, 15, 3.6);
  body(cr, c, false);
}

void consumeIcon(cairo_t* cr, const Rgb& c) {
  // A shopping bag.
  cairo_move_to(cr, 5, 9);
  cairo_line_to(cr, 20, 9);
  cairo_line_to(cr, 21.5, 22);
  cairo_line_to(cr, 3.5, 22);
  cairo_close_path(cr);
  body(cr, c, false);
  cairo_move_to(cr, 8.5, 12);
  cairo_line_to(cr, 8.5, 8);
  cairo_arc(cr, 12.5, 8, 4, kPi, 2 * kPi);
  cairo_line_to(cr, 16.5, 12);
  body(cr, c, false);
}

void settingsIcon(cairo_t* cr, const Rgb& c) {
  gearPath(cr, 12.5, 12.5, 10, 7.2, 3, 8);
  body(cr, c, false);
}

void recommendIcon(cairo_t* cr, const Rgb& c) {
  // Sharing: one point passing to two others.
  const double nodes[3][2] = {{18.5, 5.5}, {6.5, 12.5}, {18.5, 19.5}};
  cairo_move_to(cr, nodes[0][0], nodes[0][1]);
  cairo_line_to(cr, nodes[1][0], nodes[1][1]);
  cairo_line_to(cr, nodes[2][0], nodes[2][1]);
  body(cr, c, false);
  for (const auto& n : nodes) circle(cr, n[0], n[1], 3.2);
  clearAround(cr, 0);
  for (const auto& n : nodes) circle(cr, n[0], n[1], 3.2);
  body(cr, c, false);
}

void chevron(cairo_t* cr, const Rgb& c, double x0, double y0, double x1, double y1, double width, bool down) {
  cairo_set_line_width(cr, width);
  if (down) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, (x0 + x1) / 2, y1);
    cairo_line_to(cr, x1, y0);
  } else {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, (y0 + y1) / 2);
    cairo_line_to(cr, x0, y1);
  }
  setColor(cr, c);
  cairo_stroke(cr);
}

struct MedalColors {
  Rgb light, dark, rim, star;
};

void medal(cairo_t* cr, const MedalColors& m) {
  // The ribbon, then the disc with a star.
  const Rgb ribbon = rgb(0xE5483F), ribbonShade = rgb(0xB8332C);
  cairo_move_to(cr, 4, 0.5);
  cairo_line_to(cr, 8.5, 0.5);
  cairo_line_to(cr, 11.5, 8);
  cairo_line_to(cr, 7, 8);
  cairo_close_path(cr);
  setColor(cr, ribbonShade);
  cairo_fill(cr);
  cairo_move_to(cr, 16, 0.5);
  cairo_line_to(cr, 11.5, 0.5);
  cairo_line_to(cr, 8.5, 8);
  cairo_line_to(cr, 13, 8);
  cairo_close_path(cr);
  setColor(cr, ribbon);
  cairo_fill(cr);

  const double cx = 10, cy = 12.8, r = 6.6;
  cairo_pattern_t* shine = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
  cairo_pattern_add_color_stop_rgb(shine, 0, m.light.r, m.light.g, m.light.b);
  cairo_pattern_add_color_stop_rgb(shine, 1, m.dark.r, m.dark.g, m.dark.b);
  circle(cr, cx, cy, r);
  cairo_set_source(cr, shine);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shine);
  setColor(cr, m.rim);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);

  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + i * kPi / 5;
    const double rr = i % 2 == 0 ? 3.6 : 1.5;
    cairo_line_to(cr, cx + rr * std::cos(a), cy + 0.3 + rr * std::sin(a));
  }
  cairo_close_path(cr);
  setColor(cr, m.star);
  cairo_fill(cr);
}

// --- Heads ------------------------------------------------------------------------------------

// A round head of `size` points: a light disc with a white figure, clipped to the disc.
void headDisc(cairo_t* cr, double size, const Rgb& ground, const std::function<void(cairo_t*)>& figure) {
  circle(cr, size / 2, size / 2, size / 2);
  cairo_clip(cr);
  setColor(cr, ground);
  cairo_paint(cr);
  figure(cr);
}

void figure(cairo_t* cr, double cx, double headY, double headR, double bodyY, double bodyRx, double bodyRy) {
  circle(cr, cx, headY, headR);
  cairo_save(cr);
  cairo_translate(cr, cx, bodyY);
  cairo_scale(cr, bodyRx, bodyRy);
  circle(cr, 0, 0, 1);
  cairo_restore(cr);
}

// --- Badges -----------------------------------------------------------------------------------

// A red disc with a thin white edge, filling a square of `size` points.
void bubble(cairo_t* cr, double size, double edge) {
  circle(cr, size / 2, size / 2, size / 2);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, size / 2, size / 2, size / 2 - edge);
  setColor(cr, kRed);
  cairo_fill(cr);
}

// --- Login form -------------------------------------------------------------------------------

void accountIcon(cairo_t* cr, const Rgb& c) {
  cairo_translate(cr, -0.5, -0.5);
  personPath(cr, 12.5, 8, 4.2, 21.5, 7.5);
  body(cr, c, false);
}

void lockIcon(cairo_t* cr, const Rgb& c) {
  cairo_move_to(cr, 8, 11);
  cairo_line_to(cr, 8, 8);
  cairo_arc(cr, 12, 8, 4, kPi, 2 * kPi);
  cairo_line_to(cr, 16, 11);
  body(cr, c, false);
  roundedRect(cr, 4.5, 11, 15, 10.5, 2);
  body(cr, c, false);
  cairo_move_to(cr, 12, 15);
  cairo_line_to(cr, 12, 17.5);
  body(cr, c, false);
}

// --- Buttons ----------------------------------------------------------------------------------

constexpr Rgb kLogoutRed = rgb(0xF25C54);
constexpr Rgb kLogoutRedDown = rgb(0xD9463E);
constexpr Rgb kGreen = rgb(0x3CC47C);
constexpr Rgb kOrange = rgb(0xFF9F3A);
constexpr Rgb kPurple = rgb(0x8C7AE6);
constexpr Rgb kBorder = rgb(0xD5D5D5);
constexpr Rgb kTextGrey = rgb(0x5A5A5A);

// A button ground filling `w` × `h`: flat, with corners of radius `r`.
void filledButton(cairo_t* cr, double w, double h, double r, const Rgb& fill) {
  roundedRect(cr, 0, 0, w, h, r);
  setColor(cr, fill);
  cairo_fill(cr);
}

// A light button ground with a thin border.
void outlinedButton(cairo_t* cr, double w, double h, double r, const Rgb& fill, const Rgb& border) {
  roundedRect(cr, 0.5, 0.5, w - 1, h - 1, r);
  setColor(cr, fill);
  cairo_fill_preserve(cr);
  setColor(cr, border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A pair of pictures for a button at rest and pressed.
void buttonPair(const std::string& normal, const std::string& pressed, double w, double h, double r, const Rgb& up,
                const Rgb& down) {
  picture(normal, w, h, [=](cairo_t* cr) { filledButton(cr, w, h, r, up); });
  if (!pressed.empty()) picture(pressed, w, h, [=](cairo_t* cr) { filledButton(cr, w, h, r, down); });
}

// A grouped list's row ground (280 × 40): rounded at the top, the bottom or not at all.
void groupedRow(cairo_t* cr, bool top, bool bottom) {
  const double w = 280, h = 40, r = 6;
  cairo_new_sub_path(cr);
  if (top) {
    cairo_arc(cr, 0.5 + r, 0.5 + r, r, kPi, 3 * kPi / 2);
    cairo_arc(cr, w - 0.5 - r, 0.5 + r, r, -kPi / 2, 0);
  } else {
    cairo_move_to(cr, 0.5, 0);
    cairo_line_to(cr, w - 0.5, 0);
  }
  if (bottom) {
    cairo_arc(cr, w - 0.5 - r, h - 0.5 - r, r, 0, kPi / 2);
    cairo_arc(cr, 0.5 + r, h - 0.5 - r, r, kPi / 2, kPi);
  } else {
    cairo_line_to(cr, w - 0.5, h);
    cairo_line_to(cr, 0.5, h);
  }
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  setColor(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  if (!bottom) {  // the line between this row and the next
    cairo_rectangle(cr, 0, h - 0.5, w, 0.5);
    cairo_fill(cr);
  }
}

// --- Small glyphs (white on a coloured disc) ----------------------------------------------------

// A disc of `size` points in `ground`, with `glyph` drawn in white on it.
void disc(cairo_t* cr, double size, const Rgb& ground, const std::function<void(cairo_t*)>& glyph) {
  circle(cr, size / 2, size / 2, size / 2);
  setColor(cr, ground);
  cairo_fill(cr);
  cairo_save(cr);
  setColor(cr, kWhite);
  glyph(cr);
  cairo_restore(cr);
}

void crossPath(cairo_t* cr, double cx, double cy, double half) {
  cairo_move_to(cr, cx - half, cy - half);
  cairo_line_to(cr, cx + half, cy + half);
  cairo_move_to(cr, cx + half, cy - half);
  cairo_line_to(cr, cx - half, cy + half);
}

void plusPath(cairo_t* cr, double cx, double cy, double half) {
  cairo_move_to(cr, cx - half, cy);
  cairo_line_to(cr, cx + half, cy);
  cairo_move_to(cr, cx, cy - half);
  cairo_line_to(cr, cx, cy + half);
}

// A magnifier in a square of `size` points: a ring and a handle to the bottom right.
void magnifier(cairo_t* cr, const Rgb& colour, double x, double y, double size) {
  const double r = size * 0.3;
  const double cx = x + size * 0.42, cy = y + size * 0.42;
  setColor(cr, colour);
  cairo_set_line_width(cr, size * 0.11);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  circle(cr, cx, cy, r);
  cairo_stroke(cr);
  cairo_move_to(cr, cx + r * 0.75, cy + r * 0.75);
  cairo_line_to(cr, x + size * 0.9, y + size * 0.9);
  cairo_stroke(cr);
}

void checkPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx - s, cy);
  cairo_line_to(cr, cx - s * 0.3, cy + s * 0.7);
  cairo_line_to(cr, cx + s, cy - s * 0.7);
}

// A heart of width about 2 × `s` centred on (cx, cy).
void heartPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + s * 0.9);
  cairo_curve_to(cr, cx - s * 1.3, cy, cx - s * 1.0, cy - s * 1.1, cx, cy - s * 0.45);
  cairo_curve_to(cr, cx + s * 1.0, cy - s * 1.1, cx + s * 1.3, cy, cx, cy + s * 0.9);
  cairo_close_path(cr);
}

// The app's emblem in a square of `size`: a house with a heart inside, on the app's blue.
void emblem(cairo_t* cr, double x, double y, double size) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  const double u = size / 50;
  roundedRect(cr, 0, 0, size, size, 11 * u);
  setColor(cr, kAppBlue);
  cairo_fill(cr);
  setColor(cr, kWhite);
  cairo_set_line_width(cr, 3.2 * u);
  cairo_move_to(cr, 10 * u, 24 * u);
  cairo_line_to(cr, 25 * u, 11 * u);
  cairo_line_to(cr, 40 * u, 24 * u);
  cairo_stroke(cr);
  cairo_move_to(cr, 14.5 * u, 22 * u);
  cairo_line_to(cr, 14.5 * u, 39 * u);
  cairo_line_to(cr, 35.5 * u, 39 * u);
  cairo_line_to(cr, 35.5 * u, 22 * u);
  cairo_stroke(cr);
  heartPath(cr, 25 * u, 29 * u, 5.2 * u);
  setColor(cr, rgb(0xFF8A80));
  cairo_fill(cr);
  cairo_restore(cr);
}

// --- Text for the full-screen pictures ------------------------------------------------------------

// `text` centred on x = `cx` with its top at `y`, in the system's Chinese font.
void caption(cairo_t* cr, const std::string& text, double size, bool bold, const Rgb& c, double cx, double y) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "WenQuanYi Micro Hei");
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  setColor(cr, c);
  cairo_move_to(cr, cx - width / 2.0 / PANGO_SCALE, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// --- Illustrations of the guide and the tutorials ----------------------------------------------
// Each draws in a square of 200 points centred on the origin.

void schoolBuilding(cairo_t* cr, double x, double y, const Rgb& c) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_move_to(cr, -30, -8);
  cairo_line_to(cr, 0, -26);
  cairo_line_to(cr, 30, -8);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  cairo_rectangle(cr, -26, -8, 52, 38);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  setColor(cr, c);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 0, -26);
  cairo_line_to(cr, 0, -40);
  cairo_stroke(cr);
  cairo_move_to(cr, 0, -40);
  cairo_line_to(cr, 11, -36);
  cairo_line_to(cr, 0, -32);
  cairo_close_path(cr);
  setColor(cr, kLogoutRed);
  cairo_fill(cr);
  setColor(cr, c);
  for (double wx : {-18.0, 8.0}) cairo_rectangle(cr, wx, -1, 10, 9);
  cairo_rectangle(cr, -6, 14, 12, 16);
  cairo_fill(cr);
  cairo_restore(cr);
}

void homeBuilding(cairo_t* cr, double x, double y, const Rgb& c) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_move_to(cr, -28, 0);
  cairo_line_to(cr, 0, -24);
  cairo_line_to(cr, 28, 0);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  cairo_rectangle(cr, -21, 0, 42, 30);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  setColor(cr, c);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  heartPath(cr, 0, 13, 7);
  setColor(cr, rgb(0xFF8A80));
  cairo_fill(cr);
  cairo_restore(cr);
}

void homeSchoolScene(cairo_t* cr, const Rgb& accent) {
  schoolBuilding(cr, -52, 10, accent);
  homeBuilding(cr, 55, 12, rgb(0xFF9F3A));
  // The messages between them, as a dotted arc with an envelope on top.
  cairo_set_line_width(cr, 2.5);
  setColor(cr, accent, 0.6);
  const double dash[] = {0.1, 6};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_arc(cr, 0, 40, 58, kPi * 1.22, kPi * 1.78);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  roundedRect(cr, -16, -42, 32, 22, 3);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  setColor(cr, accent);
  cairo_stroke(cr);
  cairo_move_to(cr, -15, -41);
  cairo_line_to(cr, 0, -30);
  cairo_line_to(cr, 15, -41);
  cairo_stroke(cr);
}

void classFeedScene(cairo_t* cr, const Rgb& accent) {
  // A post of the class feed: the poster, a photo, hearts and comments.
  roundedRect(cr, -62, -70, 124, 140, 10);
  setColor(cr, kWhite);
  cairo_fill(cr);
  circle(cr, -44, -50, 10);
  setColor(cr, accent);
  cairo_fill(cr);
  setColor(cr, rgb(0xD6DEE6));
  roundedRect(cr, -28, -57, 60, 6, 3);
  cairo_fill(cr);
  roundedRect(cr, -28, -46, 38, 5, 2.5);
  cairo_fill(cr);
  // The photo: a sun over two hills.
  roundedRect(cr, -50, -32, 100, 64, 4);
  setColor(cr, rgb(0xDFF3E8));
  cairo_fill(cr);
  circle(cr, 28, -16, 8);
  setColor(cr, rgb(0xFFCF4A));
  cairo_fill(cr);
  cairo_move_to(cr, -50, 32);
  cairo_line_to(cr, -20, 0);
  cairo_line_to(cr, 8, 24);
  cairo_line_to(cr, 22, 10);
  cairo_line_to(cr, 50, 32);
  cairo_close_path(cr);
  setColor(cr, accent);
  cairo_fill(cr);
  heartPath(cr, -40, 50, 6);
  setColor(cr, rgb(0xFF6F61));
  cairo_fill(cr);
  roundedRect(cr, -22, 44, 14, 11, 3);
  setColor(cr, rgb(0xB0BAC4));
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
  roundedRect(cr, 0, 47, 44, 5, 2.5);
  setColor(cr, rgb(0xD6DEE6));
  cairo_fill(cr);
}

void bubblePath(cairo_t* cr, double x, double y, double w, double h, bool tailLeft) {
  const double r = 12;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  if (!tailLeft) {
    cairo_line_to(cr, x + w - 14, y + h);
    cairo_line_to(cr, x + w - 6, y + h + 10);
    cairo_line_to(cr, x + w - 26, y + h);
  }
  if (tailLeft) {
    cairo_line_to(cr, x + 26, y + h);
    cairo_line_to(cr, x + 6, y + h + 10);
    cairo_line_to(cr, x + 14, y + h);
  }
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void chatScene(cairo_t* cr, const Rgb& accent) {
  bubblePath(cr, -78, -58, 104, 48, true);
  setColor(cr, kWhite);
  cairo_fill(cr);
  for (double x : {-52.0, -26.0, 0.0}) circle(cr, x, -34, 5);
  setColor(cr, rgb(0xB0BAC4));
  cairo_fill(cr);
  bubblePath(cr, -20, 8, 98, 48, false);
  setColor(cr, accent);
  cairo_fill(cr);
  setColor(cr, kWhite);
  roundedRect(cr, -6, 22, 70, 6, 3);
  cairo_fill(cr);
  roundedRect(cr, -6, 36, 46, 6, 3);
  cairo_fill(cr);
  // The two people talking.
  circle(cr, -72, 44, 14);
  setColor(cr, rgb(0xFF9F3A));
  cairo_fill(cr);
  circle(cr, 72, -44, 14);
  setColor(cr, rgb(0x8C7AE6));
  cairo_fill(cr);
  setColor(cr, kWhite);
  figure(cr, -72, 40, 4.5, 54, 8, 6);
  cairo_fill(cr);
  figure(cr, 72, -48, 4.5, -34, 8, 6);
  cairo_fill(cr);
}

void scoresScene(cairo_t* cr, const Rgb& accent) {
  // A score sheet with bars, and a calendar of ticked days in front.
  roundedRect(cr, -70, -66, 100, 120, 8);
  setColor(cr, kWhite);
  cairo_fill(cr);
  const double bars[] = {34, 56, 44, 70};
  for (int i = 0; i < 4; ++i) {
    roundedRect(cr, -58 + i * 21, 40 - bars[i], 13, bars[i], 2);
    setColor(cr, i == 3 ? accent : rgb(0xC9D3DC));
    cairo_fill(cr);
  }
  roundedRect(cr, -58, -56, 60, 6, 3);
  setColor(cr, rgb(0xD6DEE6));
  cairo_fill(cr);
  roundedRect(cr, 0, -10, 76, 80, 8);
  setColor(cr, kWhite);
  cairo_fill_preserve(cr);
  setColor(cr, accent);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_rectangle(cr, 0, -10, 76, 18);
  cairo_fill(cr);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const double cx = 16 + col * 22, cy = 22 + row * 17;
      if ((row + col) % 3 != 2) {
        setColor(cr, kGreen);
        cairo_set_line_width(cr, 2.2);
        checkPath(cr, cx, cy, 5);
        cairo_stroke(cr);
      } else {
        circle(cr, cx, cy, 2.5);
        setColor(cr, rgb(0xC9D3DC));
        cairo_fill(cr);
      }
    }
  }
}

void startScene(cairo_t* cr, const Rgb&) { emblem(cr, -50, -60, 100); }

void noticeScene(cairo_t* cr, const Rgb& accent) {
  // A notice going out: a sheet with lines and a paper plane.
  roundedRect(cr, -60, -64, 96, 124, 8);
  setColor(cr, kWhite);
  cairo_fill(cr);
  setColor(cr, rgb(0xD6DEE6));
  for (int i = 0; i < 5; ++i) {
    roundedRect(cr, -48, -46 + i * 20, i == 4 ? 40 : 72, 6, 3);
    cairo_fill(cr);
  }
  cairo_move_to(cr, 10, 10);
  cairo_line_to(cr, 78, -22);
  cairo_line_to(cr, 52, 44);
  cairo_line_to(cr, 38, 22);
  cairo_close_path(cr);
  setColor(cr, accent);
  cairo_fill(cr);
  cairo_move_to(cr, 38, 22);
  cairo_line_to(cr, 78, -22);
  setColor(cr, kWhite);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

struct Scene {
  void (*draw)(cairo_t*, const Rgb&);
  Rgb accent, ground;
  const char* title;
  const char* line;
};

const Scene kGuideScenes[] = {
    {homeSchoolScene, kAppBlue, rgb(0xEAF7FF), "家校互动", "通知、作业、评语，老师一发家长就知道"},
    {classFeedScene, kGreen, rgb(0xE9F8EF), "班级圈", "照片和动态，分享孩子在校的每一天"},
    {chatScene, kAppBlue, rgb(0xEEF3FF), "即时沟通", "老师与家长一对一，随时说上话"},
    {scoresScene, kOrange, rgb(0xFFF4E8), "成绩考勤", "成绩与出勤，一目了然"},
    {startScene, kAppBlue, rgb(0xEAF7FF), "开始使用", "家校沟通，从这里开始"},
};

// The dots under a pager's pictures: `count` dots, the `current` one in `c`.
void pageDots(cairo_t* cr, double cx, double y, int count, int current, const Rgb& c) {
  const double gap = 14;
  for (int i = 0; i < count; ++i) {
    circle(cr, cx + (i - (count - 1) / 2.0) * gap, y, i == current ? 4 : 3);
    setColor(cr, i == current ? c : rgb(0xC9D3DC));
    cairo_fill(cr);
  }
}

// A full-screen page of `w` × `h` points: the scene in a large disc, its title and line,
// the page dots and, on the last page, the start button drawn in. The top 20 points, under
// the status bar's white texts, are a band of the scene's accent, on which they show.
void scenePage(cairo_t* cr, double w, double h, const Scene& scene, int index, int count, bool startButton) {
  setColor(cr, scene.ground);
  cairo_paint(cr);
  cairo_rectangle(cr, 0, 0, w, 20);
  setColor(cr, scene.accent);
  cairo_fill(cr);
  const double cx = w / 2, cy = h * 0.36, r = std::min(w * 0.39, h * 0.2);
  circle(cr, cx, cy, r + 14);
  setColor(cr, kWhite, 0.5);
  cairo_fill(cr);
  circle(cr, cx, cy, r);
  setColor(cr, scene.accent, 0.16);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  const double s = r / 100;
  cairo_scale(cr, s, s);
  scene.draw(cr, scene.accent);
  cairo_restore(cr);
  const double titleY = cy + r + h * 0.07;
  caption(cr, scene.title, 26, true, rgb(0x333333), cx, titleY);
  caption(cr, scene.line, 14, false, rgb(0x777777), cx, titleY + 44);
  if (startButton) {
    const double bw = 180, bh = 44, by = h - 118;
    cairo_save(cr);
    cairo_translate(cr, cx - bw / 2, by);
    filledButton(cr, bw, bh, bh / 2, kAppBlue);
    cairo_restore(cr);
    caption(cr, "立即进入", 17, true, kWhite, cx, by + 11);
  }
  pageDots(cr, cx, h - 40, count, index, scene.accent);
}

// --- Settings, message centre and other icons ------------------------------------------------------

void lockGlyph(cairo_t* cr, double size) {
  const double u = size / 30;
  cairo_set_line_width(cr, 2 * u);
  cairo_move_to(cr, 11 * u, 14 * u);
  cairo_line_to(cr, 11 * u, 11.5 * u);
  cairo_arc(cr, 15 * u, 11.5 * u, 4 * u, kPi, 2 * kPi);
  cairo_line_to(cr, 19 * u, 14 * u);
  cairo_stroke(cr);
  roundedRect(cr, 8.5 * u, 14 * u, 13 * u, 9.5 * u, 1.5 * u);
  cairo_fill(cr);
}

void infoGlyph(cairo_t* cr, double size) {
  const double u = size / 30;
  circle(cr, 15 * u, 9 * u, 1.9 * u);
  cairo_fill(cr);
  roundedRect(cr, 13.4 * u, 12.5 * u, 3.2 * u, 10.5 * u, 1.2 * u);
  cairo_fill(cr);
}

void upgradeGlyph(cairo_t* cr, double size) {
  const double u = size / 30;
  cairo_set_line_width(cr, 2.4 * u);
  cairo_move_to(cr, 15 * u, 22 * u);
  cairo_line_to(cr, 15 * u, 9 * u);
  cairo_move_to(cr, 9.5 * u, 14 * u);
  cairo_line_to(cr, 15 * u, 8.5 * u);
  cairo_line_to(cr, 20.5 * u, 14 * u);
  cairo_stroke(cr);
}

void flagGlyph(cairo_t* cr, double size) {
  const double u = size / 45;
  cairo_set_line_width(cr, 2.4 * u);
  cairo_move_to(cr, 15 * u, 33 * u);
  cairo_line_to(cr, 15 * u, 12 * u);
  cairo_stroke(cr);
  cairo_move_to(cr, 15 * u, 12 * u);
  cairo_curve_to(cr, 21 * u, 9 * u, 25 * u, 16 * u, 32 * u, 12.5 * u);
  cairo_line_to(cr, 32 * u, 23.5 * u);
  cairo_curve_to(cr, 25 * u, 27 * u, 21 * u, 20 * u, 15 * u, 23 * u);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void topicGlyph(cairo_t* cr, double size, const Rgb& ground) {
  const double u = size / 45;
  bubblePath(cr, 10 * u, 11 * u, 25 * u, 19 * u, true);
  cairo_fill(cr);
  setColor(cr, ground);
  cairo_set_line_width(cr, 1.8 * u);
  for (double x : {19.5, 25.5}) {
    cairo_move_to(cr, (x + 1) * u, 15 * u);
    cairo_line_to(cr, (x - 1) * u, 26 * u);
  }
  for (double y : {18.5, 23.0}) {
    cairo_move_to(cr, 16 * u, y * u);
    cairo_line_to(cr, 29 * u, y * u);
  }
  cairo_stroke(cr);
}

// A switch of 50 × 30 points: grey and off, or blue and on.
void toggle(cairo_t* cr, bool on) {
  roundedRect(cr, 4, 3, 42, 24, 12);
  setColor(cr, on ? kAppBlue : rgb(0xD8D8D8));
  cairo_fill(cr);
  circle(cr, on ? 34 : 16, 15, 10);
  setColor(cr, kWhite);
  cairo_fill(cr);
}

void childFace(cairo_t* cr, double size) {
  const double u = size / 60;
  setColor(cr, rgb(0xFDE7D3));
  cairo_paint(cr);
  // Shoulders, face and a tuft of hair.
  figure(cr, 30 * u, 28 * u, 13 * u, 62 * u, 22 * u, 16 * u);
  setColor(cr, kWhite);
  cairo_fill(cr);
  cairo_move_to(cr, 18 * u, 24 * u);
  cairo_curve_to(cr, 20 * u, 12 * u, 38 * u, 10 * u, 42 * u, 22 * u);
  cairo_curve_to(cr, 36 * u, 18 * u, 28 * u, 17 * u, 18 * u, 24 * u);
  setColor(cr, rgb(0xF2B48A));
  cairo_fill(cr);
  for (double x : {25.0, 35.0}) circle(cr, x * u, 29 * u, 1.5 * u);
  setColor(cr, rgb(0xC08868));
  cairo_fill(cr);
}

struct Skin {
  const char* name;
  Rgb colour, page;
};

const Skin kSkins[] = {
    {"blue", kAppBlue, rgb(0xF3FAFE)},
    {"orange", kOrange, rgb(0xFFF8F0)},
    {"green", kGreen, rgb(0xF1FBF5)},
};

// A skin's swatch (60 × 60): its colour, with a tick and a ring when chosen.
void skinSwatch(cairo_t* cr, const Rgb& c, bool chosen) {
  if (chosen) {
    roundedRect(cr, 1, 1, 58, 58, 13);
    setColor(cr, c);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  roundedRect(cr, 5, 5, 50, 50, 10);
  setColor(cr, c);
  cairo_fill(cr);
  if (chosen) {
    circle(cr, 30, 30, 11);
    setColor(cr, kWhite);
    cairo_fill(cr);
    setColor(cr, c);
    cairo_set_line_width(cr, 2.6);
    checkPath(cr, 30, 30, 5.5);
    cairo_stroke(cr);
  }
}

// The further-functions pop-up's shortcuts (50 × 50): find a teacher, ask a question,
// scan, join a class, look up attendance.
void shortcutGlyph(cairo_t* cr, int which) {
  cairo_set_line_width(cr, 2.2);
  switch (which) {
    case 0:
      personPath(cr, 22, 19, 5.5, 36, 9);
      cairo_stroke(cr);
      circle(cr, 32, 29, 5);
      cairo_stroke(cr);
      cairo_move_to(cr, 35.5, 32.5);
      cairo_line_to(cr, 39, 36);
      cairo_stroke(cr);
      break;
    case 1:
      bubblePath(cr, 13, 14, 24, 19, true);
      cairo_stroke(cr);
      cairo_arc(cr, 25, 20.5, 3, kPi, 2.3 * kPi);
      cairo_line_to(cr, 25, 25.5);
      cairo_stroke(cr);
      circle(cr, 25, 29, 0.9);
      cairo_fill(cr);
      break;
    case 2:
      for (int corner = 0; corner < 4; ++corner) {
        const double sx = corner % 2 ? -1 : 1, sy = corner / 2 ? -1 : 1;
        cairo_move_to(cr, 25 - sx * 11, 25 - sy * 5);
        cairo_line_to(cr, 25 - sx * 11, 25 - sy * 11);
        cairo_line_to(cr, 25 - sx * 5, 25 - sy * 11);
      }
      cairo_move_to(cr, 15, 25);
      cairo_line_to(cr, 35, 25);
      cairo_stroke(cr);
      break;
    case 3:
      personPath(cr, 21, 19, 5, 35, 8.5);
      cairo_stroke(cr);
      plusPath(cr, 34, 20, 4.5);
      cairo_stroke(cr);
      break;
    default:
      roundedRect(cr, 14, 15, 22, 21, 3);
      cairo_stroke(cr);
      cairo_move_to(cr, 14, 21);
      cairo_line_to(cr, 36, 21);
      cairo_move_to(cr, 19, 12.5);
      cairo_line_to(cr, 19, 16);
      cairo_move_to(cr, 31, 12.5);
      cairo_line_to(cr, 31, 16);
      cairo_stroke(cr);
      checkPath(cr, 25, 28.5, 4);
      cairo_stroke(cr);
  }
}

// A launch picture of `w` × `h`: the emblem a little above the middle on white.
void launchPicture(cairo_t* cr, double w, double h) {
  setColor(cr, kWhite);
  cairo_paint(cr);
  emblem(cr, (w - 80) / 2, h * 0.38 - 40, 80);
}

}  // namespace

// --- Voice notes: the speaker frames, the bubbles, the recording overlays --------------------------

// A loudspeaker in a `size` square facing right (or left when `left`): the cone and up to
// two sound arcs.
void voiceSpeaker(cairo_t* cr, double size, const Rgb& c, int arcs, bool left) {
  cairo_save(cr);
  if (left) {
    cairo_translate(cr, size, 0);
    cairo_scale(cr, -1, 1);
  }
  const double cy = size / 2, u = size / 20;
  setColor(cr, c);
  cairo_move_to(cr, 3 * u, cy - 3 * u);
  cairo_line_to(cr, 6 * u, cy - 3 * u);
  cairo_line_to(cr, 10 * u, cy - 7 * u);
  cairo_line_to(cr, 10 * u, cy + 7 * u);
  cairo_line_to(cr, 6 * u, cy + 3 * u);
  cairo_line_to(cr, 3 * u, cy + 3 * u);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.6 * u);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < arcs; ++i) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 10 * u, cy, (4 + 4 * i) * u, -0.9, 0.9);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// A microphone of `w` × `h` with its stand.
void voiceMicrophone(cairo_t* cr, double w, double h, const Rgb& c) {
  const double bw = w * 0.45, bh = h * 0.55, x = (w - bw) / 2;
  roundedRect(cr, x, 1, bw, bh, bw / 2);
  setColor(cr, c);
  cairo_fill(cr);
  cairo_set_line_width(cr, std::max(1.0, w / 12));
  cairo_new_sub_path(cr);
  cairo_arc(cr, w / 2, bh * 0.6, bw * 0.85, 0, M_PI);
  cairo_move_to(cr, w / 2, bh * 0.6 + bw * 0.85);
  cairo_line_to(cr, w / 2, h - 2);
  cairo_move_to(cr, w * 0.3, h - 1.5);
  cairo_line_to(cr, w * 0.7, h - 1.5);
  cairo_stroke(cr);
}

void voicePictures() {
  const Rgb outInk = kWhite, inInk = rgb(0x6B7680);
  for (int frame = 1; frame <= 3; ++frame) {
    picture("chat_out_voice_playing_f" + std::to_string(frame), 20, 20,
            [frame, outInk](cairo_t* cr) { voiceSpeaker(cr, 20, outInk, frame - 1, true); });
    picture("chat_in_voice_playing_f" + std::to_string(frame), 20, 20,
            [frame, inInk](cairo_t* cr) { voiceSpeaker(cr, 20, inInk, frame - 1, false); });
  }
  picture("chat_out_voice_playing_f4", 20, 20, [](cairo_t* cr) { voiceSpeaker(cr, 20, kWhite, 2, true); });
  picture("chat_in_voice_playing_f4", 20, 20, [inInk](cairo_t* cr) { voiceSpeaker(cr, 20, inInk, 2, false); });
  picture("sms_voice", 15, 15, [](cairo_t* cr) { voiceSpeaker(cr, 15, kAppBlue, 2, false); });

  // The bubbles: 40 × 46, stretched with caps of 17 and 23 points; the tail in the cap.
  const auto bubbleShape = [](cairo_t* cr, bool out, const Rgb& fill, const Rgb& edge) {
    cairo_save(cr);
    if (out) {
      cairo_translate(cr, 40, 0);
      cairo_scale(cr, -1, 1);
    }
    roundedRect(cr, 6.5, 0.5, 33, 45, 8);
    cairo_move_to(cr, 7, 14);
    cairo_line_to(cr, 0.5, 19);
    cairo_line_to(cr, 7, 22);
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  };
  picture("chat_out_bg", 40, 46, [bubbleShape](cairo_t* cr) { bubbleShape(cr, true, rgb(0x3CB4F0), rgb(0x2FA2DC)); });
  picture("chat_in_bg", 40, 46, [bubbleShape](cairo_t* cr) { bubbleShape(cr, false, kWhite, kBorder); });
  picture("box_voice_bg", 80, 30, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 80, 30, 15);
    setColor(cr, kGreen);
    cairo_fill(cr);
  });

  // The recording overlay: its dark ground, the microphone with 0 to 10 level bars, the
  // cancel picture (the microphone struck through) and the too-short warning.
  picture("record_bg", 160, 140, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 160, 140, 10);
    setColor(cr, rgb(0x000000), 0.8);
    cairo_fill(cr);
  });
  for (int level = 0; level <= 10; ++level) {
    picture("record_animate_" + std::to_string(level), 30, 50, [level](cairo_t* cr) {
      cairo_save(cr);
      cairo_scale(cr, 0.6, 1);
      voiceMicrophone(cr, 30, 50, kWhite);
      cairo_restore(cr);
      for (int bar = 0; bar < 10; ++bar) {
        const double y = 46 - bar * 4.4, w = 4 + bar * 0.8;
        cairo_rectangle(cr, 20, y, w, 2.4);
        setColor(cr, kWhite, bar < level ? 1.0 : 0.25);
        cairo_fill(cr);
      }
    });
  }
  picture("voicesearch_nonetwork", 30, 50, [](cairo_t* cr) {
    voiceMicrophone(cr, 30, 50, kWhite);
    cairo_set_line_width(cr, 3);
    setColor(cr, kRed);
    cairo_move_to(cr, 3, 6);
    cairo_line_to(cr, 27, 40);
    cairo_stroke(cr);
  });
  picture("voice_to_short", 80, 80, [](cairo_t* cr) {
    circle(cr, 40, 40, 30);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    roundedRect(cr, 37, 20, 6, 28, 3);
    cairo_fill(cr);
    circle(cr, 40, 57, 3.5);
    cairo_fill(cr);
  });

  // The question bar's voice widget: the record button, its small icons and delete.
  picture("speech", 40, 40, [](cairo_t* cr) {
    circle(cr, 20, 20, 19.5);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
    cairo_translate(cr, 12, 8);
    voiceMicrophone(cr, 16, 24, kWhite);
  });
  picture("bt_voice", 10, 20, [](cairo_t* cr) { voiceMicrophone(cr, 10, 20, kGrey); });
  picture("bt_voice_bg", 20, 20, [](cairo_t* cr) { voiceSpeaker(cr, 20, kWhite, 2, false); });
  picture("bt_voicedelete", 17, 17, [](cairo_t* cr) {
    circle(cr, 8.5, 8.5, 8);
    setColor(cr, kRed);
    cairo_fill(cr);
    crossPath(cr, 8.5, 8.5, 3.5);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
  });
}

// --- The class feed ------------------------------------------------------------------------
// The feed page's tab icons (20 × 20): the posts (a speech card), the album (a photo) and
// the user's own posts (a pen).
void feedPostsIcon(cairo_t* cr, const Rgb& c, bool solid) {
  roundedRect(cr, 2.5, 3.5, 15, 11, 2.5);
  cairo_move_to(cr, 6, 14.5);
  cairo_line_to(cr, 5, 18);
  cairo_line_to(cr, 9.5, 14.5);
  setColor(cr, c);
  cairo_set_line_width(cr, 1.4);
  if (solid) cairo_fill_preserve(cr);
  cairo_stroke(cr);
  setColor(cr, solid ? kWhite : c);
  for (double y : {7.5, 10.5}) {
    cairo_move_to(cr, 6, y);
    cairo_line_to(cr, 14, y);
  }
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void feedAlbumIcon(cairo_t* cr, const Rgb& c, bool solid) {
  roundedRect(cr, 2, 4, 16, 12.5, 2);
  setColor(cr, c);
  cairo_set_line_width(cr, 1.4);
  if (solid) cairo_fill_preserve(cr);
  cairo_stroke(cr);
  setColor(cr, solid ? kWhite : c);
  cairo_move_to(cr, 4.5, 14.5);
  cairo_line_to(cr, 8.5, 9.5);
  cairo_line_to(cr, 11.5, 12.5);
  cairo_line_to(cr, 13.5, 10.5);
  cairo_line_to(cr, 16, 14.5);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  circle(cr, 13.5, 7.5, 1.3);
  cairo_fill(cr);
}

void feedMyPostIcon(cairo_t* cr, const Rgb& c, bool solid) {
  setColor(cr, c);
  cairo_set_line_width(cr, 1.4);
  cairo_move_to(cr, 4, 16);
  cairo_line_to(cr, 5, 12.5);
  cairo_line_to(cr, 13.5, 4);
  cairo_line_to(cr, 16, 6.5);
  cairo_line_to(cr, 7.5, 15);
  cairo_close_path(cr);
  if (solid) cairo_fill_preserve(cr);
  cairo_stroke(cr);
  cairo_move_to(cr, 3, 18.5);
  cairo_line_to(cr, 17, 18.5);
  cairo_stroke(cr);
}

void feedTabPair(const std::string& normal, const std::string& selected, void (*icon)(cairo_t*, const Rgb&, bool)) {
  picture(normal, 20, 20, [icon](cairo_t* cr) { icon(cr, kGrey, false); });
  picture(selected, 20, 20, [icon](cairo_t* cr) { icon(cr, kTabBlue, true); });
}

// A heart: the praise of a post (19 × 19), grey at rest, red once given.
void feedHeart(cairo_t* cr, const Rgb& c, bool solid) {
  cairo_move_to(cr, 9.5, 16.5);
  cairo_curve_to(cr, 2, 11.5, 1, 7, 3.5, 4.5);
  cairo_curve_to(cr, 5.5, 2.5, 8.5, 3, 9.5, 5.5);
  cairo_curve_to(cr, 10.5, 3, 13.5, 2.5, 15.5, 4.5);
  cairo_curve_to(cr, 18, 7, 17, 11.5, 9.5, 16.5);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_set_line_width(cr, 1.4);
  if (solid) cairo_fill_preserve(cr);
  cairo_stroke(cr);
}

void feedPictures() {
  feedTabPair("classroom_plus_ dynamic_normal_image", "classroom_plus_ dynamic_image", feedPostsIcon);
  feedTabPair("classroom_plus_album_normal_image", "classroom_plus_album_image", feedAlbumIcon);
  feedTabPair("classroom_plus_my_post_normal_image", "classroom_plus_my_post_image", feedMyPostIcon);
  picture("classroom_plus_good_normal_image", 19, 19, [](cairo_t* cr) { feedHeart(cr, kGrey, false); });
  picture("classroom_plus_good_image", 19, 19, [](cairo_t* cr) { feedHeart(cr, kRed, true); });
  picture("classroom_plus_comment_image", 19, 19, [](cairo_t* cr) {
    roundedRect(cr, 2, 3, 15, 11, 3);
    cairo_move_to(cr, 6, 14);
    cairo_line_to(cr, 5, 17.5);
    cairo_line_to(cr, 9.5, 14);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  });
  // The play mark over a video (a 60-point disc; the cell shows it at 30 points).
  picture("classroom_plus_play_image", 60, 60, [](cairo_t* cr) {
    circle(cr, 30, 30, 28);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill_preserve(cr);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 24, 18);
    cairo_line_to(cr, 43, 30);
    cairo_line_to(cr, 24, 42);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  // The post detail's play mark over a video's thumbnail (60 points): a white triangle in
  // a translucent disc, so the frame under it still shows.
  picture("video_play", 60, 60, [](cairo_t* cr) {
    circle(cr, 30, 30, 29);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    cairo_move_to(cr, 23, 16);
    cairo_line_to(cr, 45, 30);
    cairo_line_to(cr, 23, 44);
    cairo_close_path(cr);
    setColor(cr, kWhite, 0.95);
    cairo_fill(cr);
  });
  // Stand-ins while a photo or an avatar loads.
  picture("classroom_plus_default_image", 80, 80, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 80, 80);
    setColor(cr, rgb(0xEEEEEE));
    cairo_fill(cr);
    cairo_translate(cr, 20, 22);
    cairo_scale(cr, 2, 2);
    feedAlbumIcon(cr, rgb(0xBBBBBB), false);
  });
  picture("classroom_plus_default_user_image", 40, 40, [](cairo_t* cr) {
    circle(cr, 20, 20, 20);
    setColor(cr, rgb(0xDDDDDD));
    cairo_fill(cr);
    setColor(cr, kWhite);
    personPath(cr, 20, 15, 6.5, 36, 12);
    cairo_fill(cr);
  });
  // The empty-data picture (100 × 100): an empty tray.
  picture("no_data_image", 100, 100, [](cairo_t* cr) {
    setColor(cr, rgb(0xCCCCCC));
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 15, 55);
    cairo_line_to(cr, 30, 30);
    cairo_line_to(cr, 70, 30);
    cairo_line_to(cr, 85, 55);
    cairo_line_to(cr, 85, 78);
    cairo_line_to(cr, 15, 78);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, 15, 55);
    cairo_line_to(cr, 38, 55);
    cairo_line_to(cr, 42, 63);
    cairo_line_to(cr, 58, 63);
    cairo_line_to(cr, 62, 55);
    cairo_line_to(cr, 85, 55);
    cairo_stroke(cr);
  });
  // The score pages' empty state (90 × 105): a score sheet with no marks on it.
  picture("pscore_data_nothing_image", 90, 105, [](cairo_t* cr) {
    setColor(cr, rgb(0xE1E1E1));
    cairo_rectangle(cr, 15, 8, 60, 80);
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_rectangle(cr, 19, 12, 52, 72);
    cairo_fill(cr);
    setColor(cr, rgb(0xCCCCCC));
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 4; ++i) {
      cairo_move_to(cr, 26, 26 + 14 * i);
      cairo_line_to(cr, 64, 26 + 14 * i);
    }
    cairo_stroke(cr);
    setColor(cr, rgb(0x60CDF6));
    circle(cr, 70, 86, 12);
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 64, 86);
    cairo_line_to(cr, 76, 86);
    cairo_stroke(cr);
  });
  // The subject strip's arrows (80 × 27, stretched over a quarter of the strip): a
  // fading band with a chevron at the outer edge, over the buttons' ends.
  for (bool left : {true, false}) {
    picture(left ? "subject_indicator_left" : "subject_indicator_right", 80, 27, [left](cairo_t* cr) {
      cairo_pattern_t* fade = cairo_pattern_create_linear(left ? 0 : 80, 0, left ? 40 : 40, 0);
      cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, 1);
      cairo_pattern_add_color_stop_rgba(fade, 1, 1, 1, 1, 0);
      cairo_rectangle(cr, 0, 0, 80, 27);
      cairo_set_source(cr, fade);
      cairo_fill(cr);
      cairo_pattern_destroy(fade);
      setColor(cr, rgb(0x60CDF6));
      cairo_set_line_width(cr, 2);
      const double x = left ? 10 : 70, d = left ? 5 : -5;
      cairo_move_to(cr, x + d, 7.5);
      cairo_line_to(cr, x, 13.5);
      cairo_line_to(cr, x + d, 19.5);
      cairo_stroke(cr);
    });
  }
  // The white dot before the score page's proportion line (12 × 12).
  picture("pscore_show_dot_image", 12, 12, [](cairo_t* cr) {
    circle(cr, 6, 6, 4);
    setColor(cr, kWhite);
    cairo_fill(cr);
  });
  // The no-class picture (320 × 455, shown aspect-fit under the bar): a class board with
  // nobody at it.
  picture("classroom_plus_ none_data_image", 320, 455, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 320, 455);
    setColor(cr, kWhite);
    cairo_fill(cr);
    roundedRect(cr, 80, 120, 160, 110, 10);
    setColor(cr, rgb(0x9FD8F0));
    cairo_fill(cr);
    roundedRect(cr, 92, 132, 136, 86, 6);
    setColor(cr, rgb(0x2095C6));
    cairo_fill(cr);
    setColor(cr, kWhite, 0.8);
    cairo_set_line_width(cr, 3);
    for (double y : {155.0, 175.0, 195.0}) {
      cairo_move_to(cr, 110, y);
      cairo_line_to(cr, 210 - (y - 155) * 0.8, y);
    }
    cairo_stroke(cr);
    setColor(cr, rgb(0xCCCCCC));
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 110, 230);
    cairo_line_to(cr, 100, 270);
    cairo_move_to(cr, 210, 230);
    cairo_line_to(cr, 220, 270);
    cairo_stroke(cr);
  });
}


// The chat: the input bar's buttons, the file panel's two pictures and its pressed ground,
// the failed-send mark, the time header's lines, the default avatar, a group's settings
// mark and the picture shown for one that cannot be read.
void chatPictures() {
  picture("ic_voice", 30, 30, [](cairo_t* cr) {
    circle(cr, 15, 15, 14);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 9, 6);
    voiceMicrophone(cr, 12, 18, kGrey);
    cairo_restore(cr);
  });
  picture("ic_menu", 30, 30, [](cairo_t* cr) {
    circle(cr, 15, 15, 14);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) cairo_rectangle(cr, 7.5 + col * 4, 9.5 + row * 4, 2.6, 2.6);
    }
    cairo_fill(cr);
  });
  picture("ic_more", 30, 30, [](cairo_t* cr) {
    circle(cr, 15, 15, 14);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_move_to(cr, 15, 8);
    cairo_line_to(cr, 15, 22);
    cairo_move_to(cr, 8, 15);
    cairo_line_to(cr, 22, 15);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
  });
  picture("more_face", 30, 30, [](cairo_t* cr) {
    circle(cr, 15, 15, 13);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    circle(cr, 11, 12, 1.5);
    circle(cr, 19, 12, 1.5);
    cairo_fill(cr);
    cairo_arc(cr, 15, 16, 6, 0.15 * kPi, 0.85 * kPi);
    cairo_stroke(cr);
  });
  picture("wk_button_fs", 50, 43, [](cairo_t* cr) {
    roundedRect(cr, 2.5, 6.5, 45, 30, 5);
    setColor(cr, rgb(0xF7F7F7));
    cairo_fill_preserve(cr);
    setColor(cr, rgb(0xC8C8C8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  picture("photos", 43, 43, [](cairo_t* cr) {
    roundedRect(cr, 4.5, 8.5, 34, 26, 3);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_move_to(cr, 8, 31);
    cairo_line_to(cr, 17, 20);
    cairo_line_to(cr, 24, 27);
    cairo_line_to(cr, 29, 22);
    cairo_line_to(cr, 36, 31);
    cairo_stroke(cr);
    circle(cr, 30, 15, 2.5);
    cairo_fill(cr);
  });
  picture("camera", 43, 43, [](cairo_t* cr) {
    roundedRect(cr, 4.5, 12.5, 34, 22, 4);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_rectangle(cr, 15, 8.5, 13, 4);
    cairo_fill(cr);
    circle(cr, 21.5, 23.5, 6);
    cairo_stroke(cr);
  });
  picture("ic_cache_pic", 10, 10, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 10, 10, 2);
    setColor(cr, rgb(0xDDDDDD));
    cairo_fill(cr);
  });
  picture("msg_state_fail_resend", 20, 20, [](cairo_t* cr) {
    circle(cr, 10, 10, 9);
    setColor(cr, kRed);
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_rectangle(cr, 9, 4.5, 2, 7.5);
    circle(cr, 10, 14.8, 1.2);
    cairo_fill(cr);
  });
  for (const char* name : {"homelist_time_left", "homelist_time_right"}) {
    picture(name, 58, 2, [](cairo_t* cr) {
      cairo_rectangle(cr, 0, 0.5, 58, 1);
      setColor(cr, rgb(0xC8C8C8));
      cairo_fill(cr);
    });
  }
  picture("avatar_0", 40, 40, [](cairo_t* cr) {
    circle(cr, 20, 20, 20);
    setColor(cr, rgb(0xD5DADF));
    cairo_fill(cr);
    setColor(cr, kWhite);
    circle(cr, 20, 15, 7);
    cairo_fill(cr);
    cairo_arc(cr, 20, 36, 13, kPi, 2 * kPi);
    cairo_fill(cr);
  });
  picture("group_03", 27, 25, [](cairo_t* cr) {
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.6);
    circle(cr, 10, 8, 4);
    cairo_stroke(cr);
    cairo_arc(cr, 10, 22, 7.5, kPi, 2 * kPi);
    cairo_stroke(cr);
    circle(cr, 19, 9, 3);
    cairo_stroke(cr);
    cairo_arc(cr, 20, 21, 5.5, 1.25 * kPi, 2 * kPi);
    cairo_stroke(cr);
  });
  picture("app_fail_image", 100, 100, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 100, 100);
    setColor(cr, rgb(0xE6E6E6));
    cairo_fill(cr);
    roundedRect(cr, 30.5, 32.5, 39, 31, 3);
    setColor(cr, rgb(0xB4B4B4));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 34, 60);
    cairo_line_to(cr, 46, 46);
    cairo_line_to(cr, 54, 54);
    cairo_line_to(cr, 66, 42);
    cairo_stroke(cr);
  });
}

// The home-school pages: the teacher's grid (55 × 55) and send menu (60 × 60) icons, the
// parent's row icons (36 × 36), the send menu's ground and the carousel's placeholder.
// Each kind has its colour and a white glyph: homework a book, notice a bell, comment a
// speech bubble, office message an envelope, templates a list, attendance a clock, scores
// a bar chart.
void homeSchoolGlyph(cairo_t* cr, double s, int kind) {
  const double u = s / 55.0;
  setColor(cr, kWhite);
  cairo_set_line_width(cr, 2.2 * u);
  switch (kind) {
    case 0:  // book
      roundedRect(cr, 16 * u, 15 * u, 23 * u, 26 * u, 2 * u);
      cairo_stroke(cr);
      for (double y : {22.0, 28.0, 34.0}) {
        cairo_move_to(cr, 21 * u, y * u);
        cairo_line_to(cr, 34 * u, y * u);
      }
      cairo_stroke(cr);
      break;
    case 1:  // bell
      cairo_move_to(cr, 17 * u, 36 * u);
      cairo_curve_to(cr, 20 * u, 30 * u, 17 * u, 16 * u, 27.5 * u, 16 * u);
      cairo_curve_to(cr, 38 * u, 16 * u, 35 * u, 30 * u, 38 * u, 36 * u);
      cairo_close_path(cr);
      cairo_stroke(cr);
      circle(cr, 27.5 * u, 39.5 * u, 2.5 * u);
      cairo_fill(cr);
      break;
    case 2:  // speech bubble
      roundedRect(cr, 14 * u, 16 * u, 27 * u, 19 * u, 5 * u);
      cairo_move_to(cr, 21 * u, 35 * u);
      cairo_line_to(cr, 19 * u, 41 * u);
      cairo_line_to(cr, 27 * u, 35 * u);
      cairo_stroke(cr);
      break;
    case 3:  // envelope
      cairo_rectangle(cr, 14 * u, 18 * u, 27 * u, 19 * u);
      cairo_move_to(cr, 14 * u, 18 * u);
      cairo_line_to(cr, 27.5 * u, 29 * u);
      cairo_line_to(cr, 41 * u, 18 * u);
      cairo_stroke(cr);
      break;
    case 4:  // list
      for (double y : {19.0, 27.5, 36.0}) {
        circle(cr, 18 * u, y * u, 1.8 * u);
        cairo_fill(cr);
        cairo_move_to(cr, 23 * u, y * u);
        cairo_line_to(cr, 39 * u, y * u);
        cairo_stroke(cr);
      }
      break;
    case 5:  // clock
      circle(cr, 27.5 * u, 27.5 * u, 12 * u);
      cairo_move_to(cr, 27.5 * u, 20 * u);
      cairo_line_to(cr, 27.5 * u, 27.5 * u);
      cairo_line_to(cr, 33 * u, 31 * u);
      cairo_stroke(cr);
      break;
    default:  // bars
      for (int i = 0; i < 3; ++i) {
        const double h = (10 + 6 * i) * u;
        cairo_rectangle(cr, (17 + 8 * i) * u, 39 * u - h, 5 * u, h);
      }
      cairo_fill(cr);
  }
}

void homeSchoolPictures() {
  const Rgb grounds[] = {kAppBlue, kOrange, kGreen, kPurple, rgb(0x3BAFDA), rgb(0xF25C54), rgb(0xE0A030)};
  const char* const grid[] = {"HomeSchool_Homework_Image", "HomeSchool_Notification_Image",
                              "HomeSchool_Commnt_Image",   "Add_Send_Ofiice_Message_Image",
                              "HomeSchool_Model_Manage_Image", "chakaoqing"};
  for (int i = 0; i < 6; ++i) {
    picture(grid[i], 55, 55, [&, i](cairo_t* cr) { disc(cr, 55, grounds[i], [i](cairo_t* c) { homeSchoolGlyph(c, 55, i); }); });
  }
  const char* const menu[] = {"Add_Send_Homework_Image", "Add_Send_Notification_Image", "Add_Send_Comment_Image"};
  for (int i = 0; i < 3; ++i) {
    picture(menu[i], 60, 60, [&, i](cairo_t* cr) { disc(cr, 60, grounds[i], [i](cairo_t* c) { homeSchoolGlyph(c, 60, i); }); });
  }
  const std::pair<const char*, int> rows[] = {{"phomeschool_homework", 0}, {"phomeschool_notification", 1},
                                              {"phomeschool_comment", 2},  {"phomeschool_grade", 6}};
  for (const auto& [name, kind] : rows) {
    picture(name, 36, 36, [&, k = kind](cairo_t* cr) { disc(cr, 36, grounds[k], [k](cairo_t* c) { homeSchoolGlyph(c, 36, k); }); });
  }
  jpegPicture("send_home_and_school_bg", 320, 568, [](cairo_t* cr) {
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, 568);
    cairo_pattern_add_color_stop_rgb(fade, 0, 0.16, 0.22, 0.30);
    cairo_pattern_add_color_stop_rgb(fade, 1, 0.05, 0.08, 0.12);
    cairo_set_source(cr, fade);
    cairo_paint(cr);
    cairo_pattern_destroy(fade);
  });
  // The advertisement placeholder: a picture frame on light grey. The message centre's
  // carousel slots and the application centre's banner pictures wait under it too.
  const auto adsPlaceholder = [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 320, 140);
    setColor(cr, rgb(0xEDEDED));
    cairo_fill(cr);
    roundedRect(cr, 140, 50, 40, 40, 4);
    setColor(cr, rgb(0xC7C7CC));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    circle(cr, 152, 62, 4);
    cairo_fill(cr);
    cairo_move_to(cr, 144, 86);
    cairo_line_to(cr, 158, 72);
    cairo_line_to(cr, 166, 80);
    cairo_line_to(cr, 176, 70);
    cairo_stroke(cr);
  };
  picture("ads_default_image", 320, 140, adsPlaceholder);
  picture("homepage_scrollview_ads", 320, 140, adsPlaceholder);
  picture("rainy-wallpaper-1280x800", 320, 140, adsPlaceholder);
}

// --- Groups, the read-and-reply marks, the mailbox and the class join ------------------------------

void groupAndMailboxPictures() {
  // The group screens: the drop-down arrow of a class row (9 × 12, closed and open), the
  // dividing line, the "+" slot and the member placeholder of the member strip (60 × 60)
  // and the strip's wide button ground (180 × 41).
  picture("group_05", 9, 12, [](cairo_t* cr) { chevron(cr, kGrey, 2.5, 2, 6.5, 10, 1.5, false); });
  picture("Add_Recipient_Image_Nomarl2", 9, 12, [](cairo_t* cr) { chevron(cr, kGrey, 2.5, 2, 6.5, 10, 1.5, false); });
  picture("Add_Recipient_Image_Press2", 9, 12, [](cairo_t* cr) { chevron(cr, kAppBlue, 1, 4, 8, 8, 1.5, true); });
  picture("line_2", 320, 1, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0.5, 320, 0.5);
    setColor(cr, rgb(0xDCE1E1));
    cairo_fill(cr);
  });
  picture("group_add", 60, 60, [](cairo_t* cr) {
    roundedRect(cr, 1, 1, 58, 58, 6);
    setColor(cr, rgb(0xC8C8C8));
    cairo_set_line_width(cr, 1.5);
    const double dash[] = {4, 3};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    plusPath(cr, 30, 30, 11);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  });
  picture("group_big_default", 60, 60, [](cairo_t* cr) {
    headDisc(cr, 60, rgb(0xD6DEE6), [](cairo_t* c) {
      figure(c, 30, 23.5, 10.5, 56, 20, 18);
      setColor(c, kWhite);
      cairo_fill(c);
    });
  });
  picture("group_btn", 180, 41, [](cairo_t* cr) { filledButton(cr, 180, 41, 5, kAppBlue); });
  // The class contact list's section header ground (320 × 40): light, with a line below.
  picture("section_bg", 320, 40, [](cairo_t* cr) {
    setColor(cr, rgb(0xF4F4F4));
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 39.5, 320, 0.5);
    setColor(cr, rgb(0xDCE1E1));
    cairo_fill(cr);
  });

  // The read-and-reply marks (20 × 20): read on the web (a globe), answered by message (a
  // bubble) and by telephone (a handset), blue when used, grey when not.
  auto globe = [](const Rgb& c) {
    return [c](cairo_t* cr) {
      disc(cr, 20, c, [](cairo_t* g) {
        cairo_set_line_width(g, 1.2);
        circle(g, 10, 10, 6);
        cairo_stroke(g);
        cairo_save(g);
        cairo_translate(g, 10, 10);
        cairo_scale(g, 0.45, 1);
        circle(g, 0, 0, 6);
        cairo_restore(g);
        cairo_stroke(g);
        cairo_move_to(g, 4, 10);
        cairo_line_to(g, 16, 10);
        cairo_stroke(g);
      });
    };
  };
  auto message = [](const Rgb& c) {
    return [c](cairo_t* cr) {
      disc(cr, 20, c, [](cairo_t* g) {
        roundedRect(g, 4.5, 5.5, 11, 7.5, 2);
        cairo_fill(g);
        cairo_move_to(g, 7, 12.5);
        cairo_line_to(g, 6.5, 15.5);
        cairo_line_to(g, 10, 12.5);
        cairo_close_path(g);
        cairo_fill(g);
      });
    };
  };
  auto phone = [](const Rgb& c) {
    return [c](cairo_t* cr) {
      disc(cr, 20, c, [](cairo_t* g) {
        cairo_set_line_width(g, 2.6);
        cairo_arc(g, 11.5, 8.5, 6, kPi * 0.55, kPi * 1.1);
        cairo_stroke(g);
        roundedRect(g, 3.6, 5, 3.2, 4.2, 1);
        cairo_fill(g);
        roundedRect(g, 9, 12.6, 4.2, 3.2, 1);
        cairo_fill(g);
      });
    };
  };
  picture("home_and_school_detail_webclick_iage", 20, 20, globe(kAppBlue));
  picture("home_and_school_detail_messageclick_iage", 20, 20, message(kAppBlue));
  picture("home_and_school_detail_message_unclick_type_image", 20, 20, message(rgb(0xC8C8C8)));
  picture("home_and_school_detail_phoneClick_iage", 20, 20, phone(kAppBlue));
  picture("home_and_school_detail_phone_unclick_type_image", 20, 20, phone(rgb(0xC8C8C8)));

  // The mailbox's two switch buttons (150 × 34, stretched to the bar's halves): white with
  // a grey border at rest, blue when selected.
  picture("officeMessage_send_recieve_normal", 150, 34,
          [](cairo_t* cr) { outlinedButton(cr, 150, 34, 4, kWhite, rgb(0xCFCFCF)); });
  picture("officeMessage_send_recieve_press", 150, 34, [](cairo_t* cr) { filledButton(cr, 150, 34, 4, kAppBlue); });

  // The home-school rows: the voice note's speaker (20 × 20), the red "NEW" tag (28 × 14),
  // today's homework title word (80 × 18) and the attendance entry (25 × 25).
  picture("Voice_Image", 20, 20, [](cairo_t* cr) {
    setColor(cr, kAppBlue);
    cairo_move_to(cr, 3, 8);
    cairo_line_to(cr, 6.5, 8);
    cairo_line_to(cr, 10.5, 4);
    cairo_line_to(cr, 10.5, 16);
    cairo_line_to(cr, 6.5, 12);
    cairo_line_to(cr, 3, 12);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    for (double r : {3.5, 6.5}) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, 11, 10, r, -kPi / 4, kPi / 4);
      cairo_stroke(cr);
    }
  });
  picture("newVersion", 28, 14, [](cairo_t* cr) {
    filledButton(cr, 28, 14, 7, kRed);
    caption(cr, "NEW", 9, true, kWhite, 14, 1.5);
  });
  picture("jx_parent_homework_word", 80, 18, [](cairo_t* cr) {
    filledButton(cr, 80, 18, 9, kAppBlue);
    caption(cr, "今日作业", 12, true, kWhite, 40, 1);
  });
  picture("attendance_into_image", 25, 25, [](cairo_t* cr) {
    roundedRect(cr, 4.5, 4, 16, 18.5, 2);
    setColor(cr, kAppBlue);
    cairo_set_line_width(cr, kLine);
    cairo_stroke(cr);
    roundedRect(cr, 9, 2, 7, 4, 1);
    cairo_fill(cr);
    checkPath(cr, 12.5, 14, 3.5);
    cairo_stroke(cr);
  });

  // The join-class screen's confirm button ground (280 × 40).
  picture("addClassConfirm", 280, 40, [](cairo_t* cr) { filledButton(cr, 280, 40, 5, kAppBlue); });
}

// The application centre: the purchase's disclaimer tick (20 × 20, ticked and not), the row
// button's two faces (60 × 30: an outlined one under a price, a filled one under "打开" and
// "下载") and the placeholder an application's logo shows while it loads (70 × 70).
void appCentrePictures() {
  picture("purchase_unconfirm", 20, 20, [](cairo_t* cr) {
    roundedRect(cr, 1.5, 1.5, 17, 17, 3);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    setColor(cr, kBorder);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  });
  picture("purchase_confirm", 20, 20, [](cairo_t* cr) {
    roundedRect(cr, 1, 1, 18, 18, 3);
    setColor(cr, kGreen);
    cairo_fill(cr);
    checkPath(cr, 10, 10.5, 5.5);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  });
  picture("download_button_normal", 60, 30, [](cairo_t* cr) {
    roundedRect(cr, 0.75, 0.75, 58.5, 28.5, 5);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    setColor(cr, rgb(0xB4B4B4));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  picture("open_button_press", 60, 30, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 60, 30, 5);
    setColor(cr, kGreen);
    cairo_fill(cr);
  });
  picture("login_default_user_Image", 70, 70, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 70, 70, 12);
    setColor(cr, rgb(0xE3E6EA));
    cairo_fill(cr);
    setColor(cr, rgb(0xB9BFC6));
    circle(cr, 35, 27, 12);
    cairo_fill(cr);
    cairo_move_to(cr, 13, 60);
    cairo_curve_to(cr, 15, 44, 25, 40, 35, 40);
    cairo_curve_to(cr, 45, 40, 55, 44, 57, 60);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  // The detail page's logo placeholder (50 × 50) and its screenshot placeholder (a grey
  // phone-shaped card, 200 × 190, JPEG as the page asks for it); the new-application
  // page's friend picture (a grey disc, 50 × 50).
  picture("appdetail_icon_default", 50, 50, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 50, 50, 10);
    setColor(cr, rgb(0xE3E6EA));
    cairo_fill(cr);
    roundedRect(cr, 15, 15, 20, 20, 4);
    setColor(cr, rgb(0xB9BFC6));
    cairo_fill(cr);
  });
  jpegPicture("appdetail_preview_default", 200, 190, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 200, 190);
    setColor(cr, kWhite);
    cairo_fill(cr);
    roundedRect(cr, 60, 15, 80, 160, 8);
    setColor(cr, rgb(0xE3E6EA));
    cairo_fill(cr);
    roundedRect(cr, 68, 30, 64, 120, 2);
    setColor(cr, rgb(0xB9BFC6));
    cairo_fill(cr);
  });
  picture("ellipse-2", 50, 50, [](cairo_t* cr) {
    circle(cr, 25, 25, 24);
    setColor(cr, rgb(0xC9CED4));
    cairo_fill(cr);
  });
  // The management page's per-row delete button: a red disc with a white bar.
  picture("app_delete", 20, 20, [](cairo_t* cr) {
    circle(cr, 10, 10, 9);
    setColor(cr, kLogoutRed);
    cairo_fill(cr);
    cairo_rectangle(cr, 5, 9, 10, 2);
    setColor(cr, kWhite);
    cairo_fill(cr);
  });
}

// The daily roll call: the grid cell's state marks (30 × 30: a green tick for present, an
// orange "假" for leave, a red cross for absent), the record and photo buttons (the daily
// page's "考勤记录" button ground, 120 × 36, and the monthly page's photo mark, 30 × 30),
// and the result panel of the class-platform roll call: its ground (300 × 162.5), the
// "已选" tag (71 × 25), the round send button (60 × 60) and the history tab (87 × 25).
void rollCallPictures() {
  // The marks sit in the lower right corner of their 30 × 30 place (which the cell puts 5
  // points from its own corner), so that a name centred in the cell stays clear of them.
  constexpr double kMarkX = 21.5, kMarkY = 21.5, kMarkR = 7.5;
  picture("attendance_normal_parent_image", 30, 30, [](cairo_t* cr) {
    circle(cr, kMarkX, kMarkY, kMarkR);
    setColor(cr, kGreen);
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.8);
    checkPath(cr, kMarkX, kMarkY + 0.3, 3.8);
    cairo_stroke(cr);
  });
  picture("attendance_leave_future_parent_image", 30, 30, [](cairo_t* cr) {
    circle(cr, kMarkX, kMarkY, kMarkR);
    setColor(cr, rgb(0xED7554));
    cairo_fill(cr);
    caption(cr, "假", 9, true, kWhite, kMarkX, kMarkY - 6);
  });
  picture("attendance_leave_absenteeism_parent_image", 30, 30, [](cairo_t* cr) {
    circle(cr, kMarkX, kMarkY, kMarkR);
    setColor(cr, rgb(0xF7B551));
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.8);
    cairo_move_to(cr, kMarkX - 2.8, kMarkY - 2.8);
    cairo_line_to(cr, kMarkX + 2.8, kMarkY + 2.8);
    cairo_move_to(cr, kMarkX + 2.8, kMarkY - 2.8);
    cairo_line_to(cr, kMarkX - 2.8, kMarkY + 2.8);
    cairo_stroke(cr);
  });
  picture("rollcall_record_btn", 120, 36, [](cairo_t* cr) { filledButton(cr, 120, 36, 6, kTabBlue); });
  picture("rollcall_confirm_btn", 120, 36, [](cairo_t* cr) { filledButton(cr, 120, 36, 6, kGreen); });
  picture("rollcall_photo_icon", 30, 30, [](cairo_t* cr) {
    roundedRect(cr, 3, 8, 24, 17, 3);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
    roundedRect(cr, 10, 5, 10, 5, 1.5);
    cairo_fill(cr);
    circle(cr, 15, 16.5, 5);
    setColor(cr, kWhite);
    cairo_fill(cr);
    circle(cr, 15, 16.5, 3);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
  });
  picture("rollcall_call_icon", 30, 30, [](cairo_t* cr) {
    circle(cr, 15, 15, 13);
    setColor(cr, kGreen);
    cairo_fill(cr);
    // A handset: two round ends joined by a curved grip.
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 10, 9.5);
    cairo_curve_to(cr, 8.5, 15, 13.5, 21, 20.5, 20);
    cairo_stroke(cr);
    circle(cr, 10.5, 9.5, 2.4);
    cairo_fill(cr);
    circle(cr, 20.5, 19.5, 2.4);
    cairo_fill(cr);
  });
  picture("rollcallBg", 300, 162.5, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 300, 162.5, 10);
    setColor(cr, rgb(0xEAF8FE));
    cairo_fill_preserve(cr);
    setColor(cr, kTabBlue);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  picture("checkSign", 71, 25, [](cairo_t* cr) {
    filledButton(cr, 71, 25, 12.5, kTabBlue);
    caption(cr, "已选学生", 12, true, kWhite, 35.5, 4.5);
  });
  picture("rollcall_sendBg", 60, 60, [](cairo_t* cr) {
    circle(cr, 30, 30, 29);
    setColor(cr, kGreen);
    cairo_fill(cr);
    caption(cr, "发送", 16, true, kWhite, 30, 20);
  });
  picture("rollcall_history", 87, 25, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 87, 25, 12.5);
    setColor(cr, kOrange);
    cairo_fill(cr);
  });
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER (resources/images)\n", argv[0]);
    return 2;
  }
  g_dir = argv[1];

  // Tab bar (the custom bar's 25 × 25 image views).
  tabPair("HomePage_ToolBar_Message_Normal", "HomePage_ToolBar_Message_Press", messageIcon);
  tabPair("HomePage_ToolBar_HomeSchool_Normal", "HomePage_ToolBar_HomeSchool_Press", homeSchoolIcon);
  tabPair("classroom_plus_normal_image", "classroom_plus_image", classIcon);
  tabPair("teacher_education_normal_image", "teacher_education_press_image", teachingIcon);
  tabPair("student_study_normal_image", "student_study_press_image", studyIcon);

  // The class feed: its tabs, praise and comment marks, the play mark and empty pictures.
  feedPictures();
  chatPictures();
  homeSchoolPictures();
  groupAndMailboxPictures();
  rollCallPictures();

  // Navigation bar: the back chevron (in a 26 × 24 image area), the right button (30 × 30) and
  // the ring around the avatar (34 × 34), all white on the blue bar.
  picture("back", 13, 22, [](cairo_t* cr) { chevron(cr, kWhite, 10.5, 2.5, 2.5, 19.5, 2.2, false); });
  // The base screens' right button keeps the name "setting" but shows nothing: a screen that
  // uses the button sets its own picture or title ("setup" on the teacher page).
  picture("setting", 30, 30, [](cairo_t*) {});
  picture("navigation_header_frame", 34, 34, [](cairo_t* cr) {
    circle(cr, 17, 17, 16.25);
    setColor(cr, kWhite, 0.55);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  });

  // Side menu: row icons, the row chevron (15 × 20), medals (20 × 20), the header ground
  // (320 × 171, fading into the menu's #191F24) and the settings bar at its foot (320 × 44).
  const std::pair<const char*, void (*)(cairo_t*, const Rgb&)> menu[] = {
      {"wallet", walletIcon},     {"left_menu_mygroup", groupIcon}, {"myBeans", beansIcon},
      {"myConsume", consumeIcon}, {"settings", settingsIcon},       {"tuijiangeipengyou", recommendIcon},
  };
  for (const auto& [name, icon] : menu) {
    picture(name, 25, 25, [icon = icon](cairo_t* cr) { icon(cr, kMenuGrey); });
  }
  picture("sideslip_accessory", 15, 20,
          [](cairo_t* cr) { chevron(cr, rgb(0x6E7479), 5.5, 5, 10, 15, 1.6, false); });
  picture("goldMedal", 20, 20, [](cairo_t* cr) {
    medal(cr, {rgb(0xFFE082), rgb(0xE3A21A), rgb(0xB87D0C), rgb(0xFFF6D6)});
  });
  picture("silverMedal", 20, 20, [](cairo_t* cr) {
    medal(cr, {rgb(0xF4F6F8), rgb(0xAEB6BF), rgb(0x8C959F), rgb(0xFFFFFF)});
  });
  picture("bronzeMedal", 20, 20, [](cairo_t* cr) {
    medal(cr, {rgb(0xF3C194), rgb(0xB9713A), rgb(0x94572A), rgb(0xFFE9D6)});
  });
  picture("sides_background_view_teacher", 320, 171, [](cairo_t* cr) {
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, 171);
    const Rgb top = rgb(0x2A3A48), bottom = rgb(0x191F24);
    cairo_pattern_add_color_stop_rgb(fade, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(fade, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, fade);
    cairo_paint(cr);
    cairo_pattern_destroy(fade);
    // A few large faint discs for depth, fading out before the foot so that the picture
    // meets the plain menu below without a seam.
    cairo_push_group(cr);
    const double discs[][3] = {{300, 20, 90}, {235, 140, 60}, {30, 150, 50}};
    for (const auto& disc : discs) {
      circle(cr, disc[0], disc[1], disc[2]);
      setColor(cr, kWhite, 0.04);
      cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_pattern_t* mask = cairo_pattern_create_linear(0, 0, 0, 171);
    cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(mask, 0.85, 0, 0, 0, 0);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
  });
  picture("101", 320, 44, [](cairo_t* cr) {
    setColor(cr, rgb(0x1E252B));
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, 320, 0.5);
    setColor(cr, rgb(0x30363A));
    cairo_fill(cr);
  });

  // Heads: the person's default (shown from 32 to 65 points; 64 is no size a picture of the
  // tests has, which a default must not share) and a group's.
  picture("defaultHeadImage", 64, 64, [](cairo_t* cr) {
    headDisc(cr, 64, rgb(0xD6DEE6), [](cairo_t* c) {
      figure(c, 32, 25, 11, 60, 21, 19);
      setColor(c, kWhite);
      cairo_fill(c);
    });
  });
  // Classes: the class tab's and find-class screen's search pictures, the class head, the
  // profile's report-and-quit button (three white dots), the list cell's small blue button,
  // the new-member row and the add-member button, and the friend-result head.
  picture("search-class", 20, 20, [](cairo_t* cr) { magnifier(cr, kGrey, 1, 1, 18); });
  picture("search_class_textfield_image", 30, 30, [](cairo_t* cr) { magnifier(cr, kAppBlue, 3, 3, 24); });
  picture("search", 30, 30, [](cairo_t* cr) { magnifier(cr, kTabBlue, 3, 3, 24); });
  picture("search_class_image", 73, 30, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 73, 30, 8);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
    magnifier(cr, kWhite, 27, 5, 20);
  });
  picture("classroom_normal_image", 55, 55, [](cairo_t* cr) {
    headDisc(cr, 55, rgb(0xCFE3F0), [](cairo_t* c) {
      figure(c, 19, 21, 7, 45, 12, 11);
      figure(c, 36, 21, 7, 45, 12, 11);
      setColor(c, kWhite);
      cairo_fill(c);
    });
  });
  picture("defaultHeadImage7", 50, 50, [](cairo_t* cr) {
    headDisc(cr, 50, rgb(0xE3E0D6), [](cairo_t* c) {
      figure(c, 25, 19.5, 8.5, 47, 16.5, 15);
      setColor(c, kWhite);
      cairo_fill(c);
    });
  });
  picture("EditWhite", 40, 40, [](cairo_t* cr) {
    setColor(cr, kWhite);
    for (double x : {12.0, 20.0, 28.0}) circle(cr, x, 20, 2.2);
    cairo_fill(cr);
  });
  buttonPair("contactRoundrectangle-11", "", 45, 27, 5, kAppBlue, kAppBlueDown);
  picture("find_more_friend", 40, 40, [](cairo_t* cr) {
    headDisc(cr, 40, kAppBlue, [](cairo_t* c) {
      setColor(c, kWhite);
      cairo_set_line_width(c, 3);
      cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
      plusPath(c, 20, 20, 9);
      cairo_stroke(c);
    });
  });
  // The address book: a friend's head while its picture loads, and the bar's "+" that
  // searches for new friends.
  picture("default_ava_personal", 40, 40, [](cairo_t* cr) {
    headDisc(cr, 40, rgb(0xD6DEE6), [](cairo_t* c) {
      figure(c, 20, 15.5, 7, 37.5, 13, 12);
      setColor(c, kWhite);
      cairo_fill(c);
    });
  });
  picture("mm_title_group_config_plus", 44, 44, [](cairo_t* cr) {
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    plusPath(cr, 22, 22, 9);
    cairo_stroke(cr);
  });
  // The address book's "班级" / "好友" switch on the blue bar: two halves of 55 × 25 that
  // meet on one line, each with its outer corners rounded; outlined in white at rest and
  // filled white when chosen (the chosen title is then blue on it).
  const auto switchHalf = [](bool left, bool chosen) {
    return [left, chosen](cairo_t* cr) {
      constexpr double w = 55, h = 25, r = 5, in = 0.5;
      cairo_save(cr);
      cairo_rectangle(cr, 0, 0, w, h);
      cairo_clip(cr);
      // The rounded box runs on past the inner edge, where the clip cuts it square.
      if (left) {
        roundedRect(cr, in, in, w + r, h - 2 * in, r);
      } else {
        roundedRect(cr, -r, in, w + r - in, h - 2 * in, r);
      }
      setColor(cr, kWhite);
      if (chosen) cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      if (left) {  // the line the halves share
        cairo_move_to(cr, w - in, 0);
        cairo_line_to(cr, w - in, h);
        cairo_stroke(cr);
      }
      cairo_restore(cr);
    };
  };
  picture("navigationBG_left_image", 55, 25, switchHalf(true, false));
  picture("navigationBG_left_image_press", 55, 25, switchHalf(true, true));
  picture("navigationBG_right_image", 55, 25, switchHalf(false, false));
  picture("navigationBG_right_image_press", 55, 25, switchHalf(false, true));
  // The friend tab's three entries: requests (a person with a tick), the school book
  // (a school house) and the class book (two people), white on coloured rounded tiles.
  const auto entryTile = [](cairo_t* cr, const Rgb& ground) {
    roundedRect(cr, 0, 0, 40, 40, 6);
    setColor(cr, ground);
    cairo_fill(cr);
    setColor(cr, kWhite);
  };
  picture("friendsConfirm", 40, 40, [entryTile](cairo_t* cr) {
    entryTile(cr, rgb(0xF5A623));
    figure(cr, 17, 14, 6, 33, 11, 10);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    checkPath(cr, 30, 26, 5);
    cairo_stroke(cr);
  });
  picture("schoolContactcon", 40, 40, [entryTile](cairo_t* cr) {
    entryTile(cr, rgb(0x4CD964));
    cairo_move_to(cr, 7, 18);
    cairo_line_to(cr, 20, 8);
    cairo_line_to(cr, 33, 18);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, 10, 18, 20, 14);
    cairo_fill(cr);
    roundedRect(cr, 17, 24, 6, 8, 1);
    setColor(cr, rgb(0x4CD964));
    cairo_fill(cr);
  });
  picture("classescontacticon", 40, 40, [entryTile](cairo_t* cr) {
    entryTile(cr, kAppBlue);
    figure(cr, 14, 15, 5, 32, 9, 9);
    figure(cr, 26, 15, 5, 32, 9, 9);
    cairo_fill(cr);
  });
  picture("ClassAddNewmenber", 30, 30, [](cairo_t* cr) {
    roundedRect(cr, 1, 1, 28, 28, 4);
    setColor(cr, kBorder);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 2);
    plusPath(cr, 15, 15, 7);
    cairo_stroke(cr);
  });
  picture("default_groupHeadImage", 64, 64, [](cairo_t* cr) {
    const Rgb ground = rgb(0xCFE3F0);
    headDisc(cr, 64, ground, [ground](cairo_t* c) {
      figure(c, 41, 24, 8.5, 53, 15, 14);
      setColor(c, kWhite);
      cairo_fill(c);
      figure(c, 26, 28, 10, 62, 19, 18);
      setColor(c, ground);
      cairo_set_line_width(c, 3);
      cairo_stroke_preserve(c);
      setColor(c, kWhite);
      cairo_fill(c);
    });
  });

  // Badges: unread-count bubbles (18 and 20 points, a number on top), the teacher list's
  // count ground (a disc in a 40 × 40 view) and the small red dot (8 to 9 points).
  picture("unread_bg", 18, 18, [](cairo_t* cr) { bubble(cr, 18, 1); });
  picture("tab_unread_bg", 20, 20, [](cairo_t* cr) { bubble(cr, 20, 1.2); });
  picture("unreadBg", 40, 40, [](cairo_t* cr) {
    circle(cr, 20, 20, 11);
    setColor(cr, kRed);
    cairo_fill(cr);
  });
  picture("main_badge", 9, 9, [](cairo_t* cr) {
    circle(cr, 4.5, 4.5, 4.5);
    setColor(cr, kRed);
    cairo_fill(cr);
  });

  // Login form: the field icons (24 × 24), the role radio buttons and the remember box
  // (20 × 20), the history arrow, the login button (280 × 44, pressed a deeper blue) and the
  // one-point separator lines.
  picture("login_user_name_image", 24, 24, [](cairo_t* cr) { accountIcon(cr, kGrey); });
  picture("login_user_name_image_press", 24, 24, [](cairo_t* cr) { accountIcon(cr, kAppBlue); });
  picture("login_user_password_image", 24, 24, [](cairo_t* cr) { lockIcon(cr, kGrey); });
  picture("login_user_password_image_press", 24, 24, [](cairo_t* cr) { lockIcon(cr, kAppBlue); });
  picture("login_unselected", 20, 20, [](cairo_t* cr) {
    circle(cr, 10, 10, 8.5);
    setColor(cr, rgb(0xB5B5B5));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  });
  picture("login_selected", 20, 20, [](cairo_t* cr) {
    circle(cr, 10, 10, 8.5);
    setColor(cr, kAppBlue);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    circle(cr, 10, 10, 4.8);
    cairo_fill(cr);
  });
  picture("login_unchecked", 20, 20, [](cairo_t* cr) {
    roundedRect(cr, 2.2, 2.2, 15.6, 15.6, 3);
    setColor(cr, rgb(0xB5B5B5));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  });
  picture("login_checked", 20, 20, [](cairo_t* cr) {
    roundedRect(cr, 1.5, 1.5, 17, 17, 3.5);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
    cairo_move_to(cr, 5.5, 10.2);
    cairo_line_to(cr, 8.7, 13.4);
    cairo_line_to(cr, 14.5, 6.8);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.9);
    cairo_stroke(cr);
  });
  picture("login_arrow_down", 14, 8, [](cairo_t* cr) { chevron(cr, rgb(0x9A9A9A), 2, 1.5, 12, 6.5, 1.6, true); });
  picture("circle_btn_red_bg", 280, 44, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 280, 44, 6);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
  });
  picture("circle_btn_white_bg", 280, 44, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 280, 44, 6);
    setColor(cr, kAppBlueDown);
    cairo_fill(cr);
  });
  picture("sett_sep", 1, 1, [](cairo_t* cr) {
    setColor(cr, rgb(0xD9D9D9));
    cairo_paint(cr);
  });

  // List rows: the disclosure chevron (9 × 16).
  picture("cell_right", 9, 16, [](cairo_t* cr) { chevron(cr, rgb(0xC7C7CC), 2, 2, 7, 14, 1.6, false); });

  // The forms' buttons: filled in the app's blue with a deeper pressed state, light ones
  // with a thin border for the second choice, red for signing out.
  buttonPair("login_button_image", "login_button_image_s", 280, 35, 5, kAppBlue, kAppBlueDown);
  buttonPair("confirm_btn", "", 100, 40, 5, kAppBlue, kAppBlueDown);
  buttonPair("accountSubmit_rect-5", "", 75, 44, 5, kAppBlue, kAppBlueDown);
  buttonPair("accountSubmit_rect_disable", "", 75, 44, 5, rgb(0xB4BCC4), rgb(0xB4BCC4));
  buttonPair("roundRect-10", "", 275, 35, 10, kAppBlue, kAppBlueDown);
  picture("roundRec-10-copy", 275, 35, [](cairo_t* cr) { outlinedButton(cr, 275, 35, 10, kWhite, kBorder); });
  buttonPair("roundRect-15-copy", "", 110, 35, 15, kAppBlue, kAppBlueDown);
  picture("roundRect-15", 110, 35, [](cairo_t* cr) { outlinedButton(cr, 110, 35, 15, kWhite, kBorder); });
  // The pop-up panels' backdrop: a translucent black tile that the panel's view repeats
  // over the screen it dims, so that the screen stays seen beneath it.
  picture("alphaBalck", 4, 4, [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_paint(cr);
  });
  picture("save_template_button_sure_image", 110, 35,
          [](cairo_t* cr) { outlinedButton(cr, 110, 35, 5, rgb(0xF3F3F3), kBorder); });
  picture("save_template_button_concel_image", 110, 35,
          [](cairo_t* cr) { outlinedButton(cr, 110, 35, 5, kWhite, kBorder); });
  buttonPair("btn1", "", 280, 40, 5, kLogoutRed, kLogoutRedDown);
  buttonPair("button_log_out", "", 280, 40, 5, kLogoutRed, kLogoutRedDown);
  buttonPair("my_integral_image", "", 215, 60, 30, kOrange, kOrange);
  picture("bar_bg_top", 280, 40, [](cairo_t* cr) { groupedRow(cr, true, false); });
  picture("bar_bg_mid", 280, 40, [](cairo_t* cr) { groupedRow(cr, false, false); });
  picture("bar_bg_bottom", 280, 40, [](cairo_t* cr) { groupedRow(cr, false, true); });

  // The paged login-and-register view: its ground, the input panel, its line and arrow.
  picture("login_bg", 320, 568, [](cairo_t* cr) {
    setColor(cr, rgb(0xF2F9FD));
    cairo_paint(cr);
  });
  picture("input_bg", 280, 89, [](cairo_t* cr) { outlinedButton(cr, 280, 89, 6, kWhite, rgb(0xD9D9D9)); });
  picture("input_sep", 1, 1, [](cairo_t* cr) {
    setColor(cr, rgb(0xE0E0E0));
    cairo_paint(cr);
  });
  picture("input_arrow", 14, 14, [](cairo_t* cr) { chevron(cr, rgb(0x9A9A9A), 4.5, 2.5, 9.5, 11.5, 1.6, false); });

  // The chat's group send: the composing page's box, its send button, the parent's
  // class arrow beside the class name, and the contact picker's group-send button.
  picture("inputBg", 300, 300, [](cairo_t* cr) { outlinedButton(cr, 300, 300, 8, kWhite, rgb(0xD9D9D9)); });
  picture("Bgetsend", 260, 60, [](cairo_t* cr) {
    roundedRect(cr, 10, 8, 240, 44, 8);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
    caption(cr, "发送", 18, true, kWhite, 130, 19);
  });
  picture("class_arrow", 15, 13, [](cairo_t* cr) { chevron(cr, rgb(0x333333), 3, 4, 12, 9.5, 1.8, true); });
  picture("sendgroupMsg", 70, 24, [](cairo_t* cr) {
    outlinedButton(cr, 70, 24, 12, kAppBlueDown, kWhite);
    caption(cr, "群发", 12, true, kWhite, 35, 4.5);
  });

  // The teacher application's upload field (70 × 70): a dashed frame with a plus.
  picture("upload_image_btn_backgroundImage", 70, 70, [](cairo_t* cr) {
    roundedRect(cr, 1, 1, 68, 68, 6);
    setColor(cr, rgb(0xFAFAFA));
    cairo_fill_preserve(cr);
    const double dash[] = {4, 3};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.2);
    setColor(cr, rgb(0xBDBDBD));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_width(cr, 2.4);
    plusPath(cr, 35, 35, 11);
    cairo_stroke(cr);
  });
  // The registration's success picture (150 × 200), asked for by its full name.
  render("agree-30@2x.png", 150, 200, 2, Kind::Png, [](cairo_t* cr) {
    circle(cr, 75, 100, 62);
    setColor(cr, kGreen, 0.15);
    cairo_fill(cr);
    circle(cr, 75, 100, 46);
    setColor(cr, kGreen);
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 7);
    checkPath(cr, 75, 100, 21);
    cairo_stroke(cr);
    const double confetti[][3] = {{18, 52, 4}, {132, 46, 3}, {140, 150, 4}, {12, 150, 3}, {72, 22, 3}};
    for (const auto& c : confetti) {
      circle(cr, c[0], c[1], c[2]);
      setColor(cr, c[2] > 3 ? kOrange : kAppBlue);
      cairo_fill(cr);
    }
  });

  // Settings rows (30 × 30) and the school row's join switch (50 × 30).
  picture("me_ic_pwd", 30, 30, [](cairo_t* cr) { disc(cr, 30, kAppBlue, [](cairo_t* c) { lockGlyph(c, 30); }); });
  picture("me_ic_about", 30, 30, [](cairo_t* cr) { disc(cr, 30, kGreen, [](cairo_t* c) { infoGlyph(c, 30); }); });
  picture("me_ic_version", 30, 30, [](cairo_t* cr) { disc(cr, 30, kOrange, [](cairo_t* c) { upgradeGlyph(c, 30); }); });
  picture("join_clazz_default", 50, 30, [](cairo_t* cr) { toggle(cr, false); });
  picture("join_clazz_open", 50, 30, [](cairo_t* cr) { toggle(cr, true); });

  // The about page's emblem (50 × 68): the emblem over a short line of dots.
  picture("qe_about_us_image", 50, 68, [](cairo_t* cr) {
    emblem(cr, 0, 0, 50);
    for (int i = 0; i < 3; ++i) {
      circle(cr, 17 + i * 8, 61, 2);
      setColor(cr, kAppBlue, 0.35 + 0.3 * i);
      cairo_fill(cr);
    }
  });

  // The message centre's two fixed entries (45 × 45, shown round) and their new mark.
  picture("phomeschool_activity", 45, 45, [](cairo_t* cr) { disc(cr, 45, kOrange, [](cairo_t* c) { flagGlyph(c, 45); }); });
  picture("phomeschool_topic", 45, 45, [](cairo_t* cr) {
    disc(cr, 45, kGreen, [](cairo_t* c) { topicGlyph(c, 45, kGreen); });
  });
  picture("phomeschool_unread", 20, 20, [](cairo_t* cr) {
    circle(cr, 6, 10, 4);
    setColor(cr, kRed);
    cairo_fill(cr);
  });

  // The account drop-down's delete button and the video's remove button.
  picture("delete", 20, 20, [](cairo_t* cr) {
    disc(cr, 20, rgb(0xC7C7CC), [](cairo_t* c) {
      cairo_set_line_width(c, 1.6);
      crossPath(c, 10, 10, 3.6);
      cairo_stroke(c);
    });
  });
  picture("Add_Send_Back_Btn_Image", 20, 20, [](cairo_t* cr) {
    disc(cr, 20, kLogoutRed, [](cairo_t* c) {
      cairo_set_line_width(c, 1.8);
      crossPath(c, 10, 10, 3.8);
      cairo_stroke(c);
    });
  });

  // The teacher page: the child's default head (a JPEG, 60 × 60), the row separator and
  // the bar's create-class and settings buttons (white on the blue bar).
  jpegPicture("defalut_child", 60, 60, [](cairo_t* cr) { childFace(cr, 60); });
  picture("classDetailSep", 320, 1, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0.5, 320, 0.5);
    setColor(cr, rgb(0xE3E3E3));
    cairo_fill(cr);
  });
  picture("createClass", 24, 24, [](cairo_t* cr) {
    circle(cr, 12, 12, 10.5);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    plusPath(cr, 12, 12, 5);
    cairo_stroke(cr);
  });
  picture("setup", 30, 30, [](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    gearPath(cr, 15, 15, 10, 7.5, 3.2, 8);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.2);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  });

  // Skins: the chooser's swatches (60 × 60), the bar (320 × 64) and the page ground.
  for (const Skin& skin : kSkins) {
    const std::string suffix = std::string(skin.name) == "blue" ? "" : std::string("_") + skin.name;
    picture(std::string("skin_btn_") + skin.name + "_n", 60, 60, [&skin](cairo_t* cr) { skinSwatch(cr, skin.colour, false); });
    picture(std::string("skin_btn_") + skin.name + "_s", 60, 60, [&skin](cairo_t* cr) { skinSwatch(cr, skin.colour, true); });
    picture("main_title_bg" + suffix, 320, 64, [&skin](cairo_t* cr) {
      setColor(cr, skin.colour);
      cairo_paint(cr);
    });
    picture("app_page_bg" + suffix, 320, 568, [&skin](cairo_t* cr) {
      setColor(cr, skin.page);
      cairo_paint(cr);
    });
  }

  // The side menu's sign-in button (60 × 37, its title on top): orange to sign in, muted
  // once signed.
  buttonPair("sign_no_image_", "", 60, 37, 18.5, kOrange, kOrange);
  picture("sign_yes_image_", 60, 37, [](cairo_t* cr) { outlinedButton(cr, 60, 37, 18.5, rgb(0x2A3138), rgb(0x4A535B)); });

  // The further-functions pop-up: its ground, the five shortcuts and the close button.
  for (const auto& [name, height] : {std::pair<const char*, double>{"moreFunBg2", 568}, {"moreFunBg480", 480}}) {
    picture(name, 320, height, [](cairo_t* cr) {
      setColor(cr, kWhite, 0.96);
      cairo_paint(cr);
    });
  }
  const Rgb shortcutColours[] = {kAppBlue, kGreen, kPurple, kOrange, rgb(0x4FC3C9)};
  for (int i = 0; i < 5; ++i) {
    const Rgb c = shortcutColours[i];
    for (bool on : {false, true}) {
      picture("morefun" + std::to_string(i + 1) + (on ? "_on" : "_un"), 50, 50, [c, on, i](cairo_t* cr) {
        circle(cr, 25, 25, 24);
        setColor(cr, c);
        cairo_fill(cr);
        if (on) {
          circle(cr, 25, 25, 24);
          setColor(cr, rgb(0x000000), 0.15);
          cairo_fill(cr);
        }
        setColor(cr, kWhite);
        shortcutGlyph(cr, i);
      });
    }
  }
  picture("close", 40, 40, [](cairo_t* cr) {
    circle(cr, 20, 20, 16);
    setColor(cr, rgb(0x9A9A9A));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.8);
    crossPath(cr, 20, 20, 6);
    cairo_stroke(cr);
  });

  // Smaller pieces: the read-only text view's smile (10 × 10), the tab bar's fallback, the
  // pull-to-refresh arrow (15 × 40) and the share panel's own entries (57 × 57).
  picture("smile", 10, 10, [](cairo_t* cr) {
    circle(cr, 5, 5, 4.6);
    setColor(cr, rgb(0xFFCC33));
    cairo_fill(cr);
    setColor(cr, rgb(0x5A3C14));
    circle(cr, 3.5, 4, 0.6);
    circle(cr, 6.5, 4, 0.6);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.7);
    cairo_arc(cr, 5, 5.2, 2.2, 0.15 * kPi, 0.85 * kPi);
    cairo_stroke(cr);
  });
  picture("HomePage_ToolBar_AddSend_Normal", 25, 25, [](cairo_t* cr) {
    circle(cr, 12.5, 12.5, 10);
    body(cr, kGrey, false);
    plusPath(cr, 12.5, 12.5, 5);
    body(cr, kGrey, false);
  });
  picture("arrow", 15, 40, [](cairo_t* cr) {
    setColor(cr, rgb(0x9A9A9A));
    cairo_set_line_width(cr, 1.8);
    cairo_move_to(cr, 7.5, 4);
    cairo_line_to(cr, 7.5, 35);
    cairo_move_to(cr, 2.5, 29);
    cairo_line_to(cr, 7.5, 35);
    cairo_line_to(cr, 12.5, 29);
    cairo_stroke(cr);
  });
  picture("share_msg_image", 57, 57, [](cairo_t* cr) {
    filledButton(cr, 57, 57, 12, kGreen);
    setColor(cr, kWhite);
    bubblePath(cr, 14, 16, 29, 21, true);
    cairo_fill(cr);
  });
  picture("classroom_plus_share_button_image", 57, 57, [](cairo_t* cr) {
    filledButton(cr, 57, 57, 12, kAppBlue);
    cairo_translate(cr, 16, 16);
    classIcon(cr, kWhite, true);
  });

  // The sharing screens' navigation bars: the app's blue at each size the SDK asks for.
  const std::pair<const char*, double> bars[] = {{"iPhoneNavigationBarBG", 320},
                                                 {"iPhoneLandscapeNavigationBarBG", 480},
                                                 {"iPhoneLandscapeNavigationBarBG-568h", 568},
                                                 {"iPadNavigationBarBG", 768},
                                                 {"iPadLandscapeNavigationBarBG", 1024}};
  for (const auto& [name, width] : bars) {
    picture(name, width, 44, [](cairo_t* cr) {
      setColor(cr, kAppBlue);
      cairo_paint(cr);
    });
  }

  // Templates and the recipient picker: the search entry's glass, the tick of a person or
  // a group (an empty ring; green with a check when chosen), the group header's ground
  // and arrow, and the address book's row arrow.
  picture("search@2x 16-34-30-141", 20, 20, [](cairo_t* cr) {
    circle(cr, 8.5, 8.5, 5.5);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_move_to(cr, 12.5, 12.5);
    cairo_line_to(cr, 17, 17);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  });
  for (const char* name : {"Add_Recipient_Image_Nomarl", "select_backgroundView", "contact_no"}) {
    picture(name, 30, 30, [](cairo_t* cr) {
      circle(cr, 15, 15, 10);
      setColor(cr, kGrey);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    });
  }
  for (const char* name : {"Add_Recipient_Image_Press", "selected_status", "sms_contact_checkbox_checked"}) {
    picture(name, 30, 30, [](cairo_t* cr) {
      circle(cr, 15, 15, 10.75);
      setColor(cr, kGreen);
      cairo_fill(cr);
      cairo_move_to(cr, 10, 15.5);
      cairo_line_to(cr, 13.5, 19);
      cairo_line_to(cr, 20, 11.5);
      setColor(cr, kWhite);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    });
  }
  for (const auto& [name, ground] : {std::pair{"buddy_header_bg", rgb(0xF7F7F7)},
                                     std::pair{"buddy_header_bg_highlighted", rgb(0xE4E4E4)}}) {
    picture(name, 320, 40, [ground = ground](cairo_t* cr) {
      setColor(cr, ground);
      cairo_paint(cr);
      cairo_rectangle(cr, 0, 39.5, 320, 0.5);
      setColor(cr, rgb(0xDCE1E1));
      cairo_fill(cr);
    });
  }
  // The group header's arrow: narrow, as the recipient picker puts its tick 5 points right of
  // the arrow's place; it turns a quarter about its centre when the group opens.
  picture("buddy_header_arrow", 8, 20, [](cairo_t* cr) { chevron(cr, kGrey, 2.3, 6.3, 5.7, 13.7, 1.6, false); });
  picture("arrow_next_image", 20, 20, [](cairo_t* cr) { chevron(cr, kGrey, 8, 4, 14, 16, 1.8, false); });

  // The message composers: the bar's four tools and the notice's vote (a photo, a
  // microphone, a page of lines, a clock, a ballot), the bar's grounds and its send
  // arrow, the back arrow, the recipients row's add disc and subject arrow, and the
  // voice row's bubble, template button and delete cross.
  picture("Add_Photo_Image", 25, 25, [](cairo_t* cr) {
    roundedRect(cr, 2.5, 5.5, 20, 15, 2);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, kLine);
    cairo_stroke(cr);
    circle(cr, 12.5, 13, 4);
    cairo_stroke(cr);
    cairo_rectangle(cr, 8, 3.5, 9, 2);
    cairo_fill(cr);
  });
  picture("Add_Send_Voice_Image", 25, 25, [](cairo_t* cr) {
    roundedRect(cr, 9, 2.5, 7, 12, 3.5);
    setColor(cr, kGrey);
    cairo_fill(cr);
    cairo_arc(cr, 12.5, 10, 7, 0, kPi);
    cairo_move_to(cr, 12.5, 17);
    cairo_line_to(cr, 12.5, 22);
    cairo_move_to(cr, 8.5, 22);
    cairo_line_to(cr, 16.5, 22);
    cairo_set_line_width(cr, kLine);
    cairo_stroke(cr);
  });
  picture("Add_Model_Image", 25, 25, [](cairo_t* cr) {
    roundedRect(cr, 4.5, 2.5, 16, 20, 2);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, kLine);
    cairo_stroke(cr);
    for (double y : {8.0, 12.5, 17.0}) {
      cairo_move_to(cr, 8, y);
      cairo_line_to(cr, 17, y);
    }
    cairo_stroke(cr);
  });
  picture("Send_Timing_Image", 25, 25, [](cairo_t* cr) {
    circle(cr, 12.5, 12.5, 9.5);
    setColor(cr, kGrey);
    cairo_set_line_width(cr, kLine);
    cairo_stroke(cr);
    cairo_move_to(cr, 12.5, 6.5);
    cairo_line_to(cr, 12.5, 12.5);
    cairo_line_to(cr, 17, 15);
    cairo_stroke(cr);
  });
  picture("jxhd_tab_vote", 25, 25, [](cairo_t* cr) {
    setColor(cr, kGrey);
    cairo_set_line_width(cr, kLine);
    for (double y : {4.5, 14.5}) {
      cairo_rectangle(cr, 3.5, y, 6, 6);
      cairo_move_to(cr, 12.5, y + 3);
      cairo_line_to(cr, 21.5, y + 3);
    }
    cairo_stroke(cr);
    checkPath(cr, 6.5, 7.5, 2.2);
    cairo_stroke(cr);
  });
  for (const auto& [name, ground] : {std::pair{"sendSMSBg_2", rgb(0xF8F8F8)}, std::pair{"sendSMSBg", kAppBlue}}) {
    picture(name, 10, 49, [ground = ground](cairo_t* cr) {
      setColor(cr, ground);
      cairo_paint(cr);
      cairo_rectangle(cr, 0, 0, 10, 0.5);
      setColor(cr, rgb(0xDCDCDC));
      cairo_fill(cr);
    });
  }
  picture("sendSMS_btn", 28, 28, [](cairo_t* cr) {
    cairo_move_to(cr, 4, 13);
    cairo_line_to(cr, 24, 4);
    cairo_line_to(cr, 17, 24);
    cairo_line_to(cr, 13, 16);
    cairo_close_path(cr);
    setColor(cr, kWhite);
    cairo_fill(cr);
  });
  picture("sms_back", 30, 60, [](cairo_t* cr) { chevron(cr, kWhite, 18, 22, 10, 38, 2.4, false); });
  picture("Add_Linkman_Image", 30, 30, [](cairo_t* cr) {
    disc(cr, 30, kAppBlue, [](cairo_t* c) {
      plusPath(c, 15, 15, 7);
      cairo_set_line_width(c, 2.2);
      cairo_stroke(c);
    });
  });
  picture("homework_send_select_person_image", 20, 20, [](cairo_t* cr) { chevron(cr, kGrey, 8, 4, 14, 16, 1.8, false); });
  picture("Voice_BackgroundView_Long", 140, 30, [](cairo_t* cr) {
    roundedRect(cr, 0.5, 0.5, 139, 29, 14.5);
    setColor(cr, rgb(0xE3F5FD));
    cairo_fill_preserve(cr);
    setColor(cr, kAppBlue);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  // The composer's "保存为模板" button: a blue rounded bar under its white bold title.
  picture("Voice_BackgroundView_Short", 132, 44, [](cairo_t* cr) { filledButton(cr, 132, 44, 6, kAppBlue); });
  picture("Voice_Cancel_Image", 20, 20, [](cairo_t* cr) {
    disc(cr, 20, rgb(0xB0B0B0), [](cairo_t* c) {
      crossPath(c, 10, 10, 4);
      cairo_set_line_width(c, 1.8);
      cairo_stroke(c);
    });
  });

  // Launch pictures of the older start-up layout, and the start-up advertisement's ground
  // until its picture arrives.
  const std::tuple<const char*, double, double> launches[] = {
      {"Default", 320, 480}, {"Default-568", 320, 568}, {"Default-6", 375, 667}, {"Default-6p", 414, 736}};
  for (const auto& [name, w, h] : launches) {
    picture(name, w, h, [w = w, h = h](cairo_t* cr) { launchPicture(cr, w, h); });
  }
  picture("start_adv_default", 320, 568, [](cairo_t* cr) { launchPicture(cr, 320, 568); });

  // The first-run guide: five pages for each screen size, JPEG files named in full at two
  // pixels a point ("guide_page_one_image_568@2x.jpg"); the last page shows its start button.
  const char* const pageNames[] = {"one", "two", "three", "four", "five"};
  const std::tuple<const char*, double, double> guideSizes[] = {{"", 320, 480}, {"_568", 320, 568}, {"_667", 375, 667}};
  for (const auto& [suffix, w, h] : guideSizes) {
    for (int i = 0; i < 5; ++i) {
      jpegFile(std::string("guide_page_") + pageNames[i] + "_image" + suffix + "@2x.jpg", w, h, 2,
               [w = w, h = h, i](cairo_t* cr) { scenePage(cr, w, h, kGuideScenes[i], i, 5, i == 4); });
    }
  }

  // The role tutorial (three pages a role, JPEG) and its image views' placeholders.
  const Scene teacherTutorial[] = {
      {noticeScene, kAppBlue, rgb(0xEAF7FF), "发通知", "一条通知，全班家长同时收到"},
      {classFeedScene, kGreen, rgb(0xE9F8EF), "班级圈", "记录班级的点点滴滴"},
      {scoresScene, kOrange, rgb(0xFFF4E8), "成绩考勤", "录入成绩，点名考勤"},
  };
  const Scene parentTutorial[] = {
      {homeSchoolScene, kAppBlue, rgb(0xEAF7FF), "看通知", "老师的通知和作业，第一时间看到"},
      {chatScene, kAppBlue, rgb(0xEEF3FF), "找老师", "有问题，直接和老师聊"},
      {scoresScene, kOrange, rgb(0xFFF4E8), "看成绩", "孩子的成绩与出勤，随时查看"},
  };
  const char* const tutorialNames[] = {"one", "two", "three"};
  for (int i = 0; i < 3; ++i) {
    jpegPicture(std::string("tutorial_page_") + tutorialNames[i] + "_teacher", 320, 568,
                [&teacherTutorial, i](cairo_t* cr) { scenePage(cr, 320, 568, teacherTutorial[i], i, 3, false); });
    jpegPicture(std::string("tutorial_page_") + tutorialNames[i] + "_parent", 320, 568,
                [&parentTutorial, i](cairo_t* cr) { scenePage(cr, 320, 568, parentTutorial[i], i, 3, false); });
    picture(std::string("tutorial_placeholder_") + tutorialNames[i], 320, 568, [](cairo_t* cr) {
      setColor(cr, rgb(0x1E252B));
      cairo_paint(cr);
    });
  }

  voicePictures();
  // The QR scan screens: the frame the code is held in (green corner brackets on a
  // faint square, 280 × 280) and the scan line that sweeps it (220 × 2).
  picture("pick_bg", 280, 280, [](cairo_t* cr) {
    setColor(cr, rgb(0xFFFFFF), 0.35);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, 279, 279);
    cairo_stroke(cr);
    setColor(cr, kGreen);
    cairo_set_line_width(cr, 4);
    const double arm = 28, e = 2;
    const double corners[4][4] = {{e, e, 1, 1}, {280 - e, e, -1, 1}, {e, 280 - e, 1, -1}, {280 - e, 280 - e, -1, -1}};
    for (const auto& c : corners) {
      cairo_move_to(cr, c[0], c[1] + c[3] * arm);
      cairo_line_to(cr, c[0], c[1]);
      cairo_line_to(cr, c[0] + c[2] * arm, c[1]);
      cairo_stroke(cr);
    }
  });
  picture("line", 220, 2, [](cairo_t* cr) {
    cairo_pattern_t* glow = cairo_pattern_create_linear(0, 0, 220, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0, kGreen.r, kGreen.g, kGreen.b, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0.5, kGreen.r, kGreen.g, kGreen.b, 1);
    cairo_pattern_add_color_stop_rgba(glow, 1, kGreen.r, kGreen.g, kGreen.b, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
  });

  // --- Profile pages ---
  // The own and the other user's profile banner: a blue band fading to a lighter blue.
  jpegPicture("person_info_bg", 320, 220, [](cairo_t* cr) {
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, 220);
    cairo_pattern_add_color_stop_rgb(band, 0, 0x2D / 255.0, 0x7C / 255.0, 0xBE / 255.0);
    cairo_pattern_add_color_stop_rgb(band, 1, 0x8F / 255.0, 0xC8 / 255.0, 0xEE / 255.0);
    cairo_set_source(cr, band);
    cairo_paint(cr);
    cairo_pattern_destroy(band);
  });
  // The editing page's header band behind the head image.
  picture("editperson_info_bg", 320, 140, [](cairo_t* cr) {
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, 140);
    cairo_pattern_add_color_stop_rgb(band, 0, 0x8F / 255.0, 0xC8 / 255.0, 0xEE / 255.0);
    cairo_pattern_add_color_stop_rgb(band, 1, 0xF2 / 255.0, 0xFB / 255.0, 0xFE / 255.0);
    cairo_set_source(cr, band);
    cairo_paint(cr);
    cairo_pattern_destroy(band);
  });
  // A white ring framing the editing page's round head image.
  picture("person_info_frame", 70, 70, [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    circle(cr, 35, 35, 33.5);
    cairo_stroke(cr);
  });
  // The editing rows' arrow.
  picture("edit_userdetail_accessory", 13, 22, [](cairo_t* cr) { chevron(cr, kGrey, 3, 4, 10, 18, 1.8, false); });
  appCentrePictures();

  // The vote screens: the option's number disc, its delete disc, and the parent's
  // option button at rest and chosen.
  picture("Vote_Number_Imge", 25, 25, [](cairo_t* cr) {
    circle(cr, 12.5, 12.5, 12);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
  });
  picture("Vote_Delete_Option", 25, 25, [](cairo_t* cr) {
    circle(cr, 12.5, 12.5, 11);
    setColor(cr, kRed);
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_rectangle(cr, 6.5, 11.5, 12, 2);
    cairo_fill(cr);
  });
  picture("custom_dialog_content_panel", 280, 60, [](cairo_t* cr) {
    roundedRect(cr, 0.5, 0.5, 279, 59, 6);
    setColor(cr, kWhite);
    cairo_fill_preserve(cr);
    setColor(cr, rgb(0xD5D5D5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  picture("contact_item_press", 280, 60, [](cairo_t* cr) {
    roundedRect(cr, 0.5, 0.5, 279, 59, 6);
    setColor(cr, rgb(0xBFE7FA));
    cairo_fill_preserve(cr);
    setColor(cr, kAppBlue);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  });
  // The topic rows: the comment and read marks, and the picture shown until a topic's
  // own arrives.
  picture("today_topic_comment_image", 20, 20, [](cairo_t* cr) {
    roundedRect(cr, 2, 3, 16, 11, 3);
    setColor(cr, rgb(0x787878));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 6, 14);
    cairo_line_to(cr, 5, 18);
    cairo_line_to(cr, 10, 14);
    cairo_stroke(cr);
  });
  picture("today_topic_read_image", 20, 20, [](cairo_t* cr) {
    setColor(cr, rgb(0x787878));
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 1.5, 10);
    cairo_curve_to(cr, 5, 3.5, 15, 3.5, 18.5, 10);
    cairo_curve_to(cr, 15, 16.5, 5, 16.5, 1.5, 10);
    cairo_stroke(cr);
    circle(cr, 10, 10, 2.8);
    cairo_fill(cr);
  });
  picture("topic_list_view_default_image", 120, 75, [](cairo_t* cr) {
    setColor(cr, rgb(0xBCBCBC));
    cairo_paint(cr);
    caption(cr, "今日话题", 14, true, kWhite, 60, 28);
  });
  // An activity's picture until its own arrives.
  picture("activity_default", 320, 230, [](cairo_t* cr) {
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, 230);
    cairo_pattern_add_color_stop_rgb(band, 0, 0x66 / 255.0, 0xCC / 255.0, 0xFF / 255.0);
    cairo_pattern_add_color_stop_rgb(band, 1, 0xD8 / 255.0, 0xF1 / 255.0, 0xFF / 255.0);
    cairo_set_source(cr, band);
    cairo_paint(cr);
    cairo_pattern_destroy(band);
    caption(cr, "精彩活动", 28, true, kWhite, 160, 96);
  });
  // The promotion home page: its logo, the login and order buttons, the nine tiles
  // and, per service, a promotion page's title and body pictures.
  picture("首页_03", 145, 32, [](cairo_t* cr) {
    roundedRect(cr, 0, 2, 28, 28, 6);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
    caption(cr, "家", 18, true, kWhite, 14, 5);
    caption(cr, "Pelmora", 20, true, rgb(0x2D7CBE), 88, 3);
  });
  for (const auto& [name, label, colour] : {std::tuple{"首页_08", "登录", kAppBlue},
                                            std::tuple{"首页_06", "预约", rgb(0xFF9F43)}}) {
    const std::string text = label;
    const Rgb ground = colour;
    picture(name, 49, 19, [text, ground](cairo_t* cr) {
      roundedRect(cr, 0.5, 0.5, 48, 18, 9);
      setColor(cr, ground);
      cairo_fill(cr);
      caption(cr, text, 11, false, kWhite, 24.5, 2.5);
    });
  }
  struct TogetherService {
    const char* tile;
    const char* service;
    const char* title;
    unsigned colour;
  };
  const TogetherService services[] = {
      {"首页_13", "home_school", "家校互通", 0x66CCFF}, {"首页_15", "course_a", "课程推荐", 0xFF9F43},
      {"首页_18", "course_b", "精品课程", 0xF76C6C},    {"首页_21", "questions", "在线答疑", 0x7ED6A5},
      {"首页_22", "growth", "成长记录", 0xA78BFA},      {"首页_24", "assistant", "教学助手", 0x4DB6AC},
      {"首页_29", "teaching", "智慧教学", 0x5C9DFF},    {"首页_30", "resources", "学科资源", 0xFFC048},
      {"首页_31", "class_circle", "班级圈", 0xFF7FAF},
  };
  for (const TogetherService& s : services) {
    const Rgb ground = rgb(s.colour);
    const std::string title = s.title;
    jpegPicture(s.tile, 140, 120, [ground, title](cairo_t* cr) {
      setColor(cr, ground);
      cairo_paint(cr);
      circle(cr, 70, 44, 24);
      setColor(cr, kWhite, 0.35);
      cairo_fill(cr);
      caption(cr, title, 16, true, kWhite, 70, 84);
    });
    picture(std::string("together_") + s.service + "_title", 320, 142, [ground, title](cairo_t* cr) {
      setColor(cr, ground);
      cairo_paint(cr);
      caption(cr, title, 26, true, kWhite, 160, 54);
    });
    picture(std::string("together_") + s.service + "_body", 320, 380, [ground, title](cairo_t* cr) {
      setColor(cr, rgb(0xF5F6F8));
      cairo_paint(cr);
      for (int i = 0; i < 4; ++i) {
        roundedRect(cr, 20, 24 + i * 86, 280, 70, 8);
        setColor(cr, ground, 0.18 + 0.1 * i);
        cairo_fill(cr);
      }
      caption(cr, title + " · 了解更多", 16, false, rgb(0x555555), 160, 334);
    });
  }
  jpegPicture("登录后使用", 93, 27, [](cairo_t* cr) {
    setColor(cr, kAppBlue);
    cairo_paint(cr);
    caption(cr, "登录后使用", 13, false, kWhite, 46.5, 5);
  });

  // The card check-in pages: the swipe icons (an arrow into a door for an entry, out
  // of it for an exit, a tick for any other record), the chosen day's ring, the month
  // bar's arrows (white on the blue bar) and the day record's photo button.
  for (const auto& [name, entering, colour] : {std::tuple{"ru", true, rgb(0x4CB050)},
                                               std::tuple{"li", false, rgb(0xF19149)}}) {
    picture(name, 26, 26, [entering = entering, colour = colour](cairo_t* cr) {
      roundedRect(cr, 13, 3, 10, 20, 1.5);
      setColor(cr, colour);
      cairo_set_line_width(cr, 1.8);
      cairo_stroke(cr);
      const double from = entering ? 2 : 16, to = entering ? 16 : 2;
      cairo_move_to(cr, from, 13);
      cairo_line_to(cr, to, 13);
      cairo_stroke(cr);
      const double tip = to, back = entering ? to - 4 : to + 4;
      cairo_move_to(cr, back, 9);
      cairo_line_to(cr, tip, 13);
      cairo_line_to(cr, back, 17);
      cairo_stroke(cr);
    });
  }
  picture("gou", 26, 26, [](cairo_t* cr) {
    circle(cr, 13, 13, 11);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
    cairo_move_to(cr, 7.5, 13.5);
    cairo_line_to(cr, 11.5, 17.5);
    cairo_line_to(cr, 18.5, 9);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  });
  picture("circle", 38, 38, [](cairo_t* cr) {
    circle(cr, 19, 19, 17);
    setColor(cr, kAppBlue);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  });
  picture("arrow_previous", 30, 30, [](cairo_t* cr) { chevron(cr, kWhite, 18, 8, 11, 22, 2.4, false); });
  picture("arrow_next", 30, 30, [](cairo_t* cr) { chevron(cr, kWhite, 12, 8, 19, 22, 2.4, false); });
  // The check-in's "查看照片" button: its white title stands on the app's blue.
  picture("attendance_look_photo_btn_image", 70, 32, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 70, 32, 5);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
  });
  // The class-platform roll call: the member's head, the review's confirm button and
  // the absent names' card; the history's flags (full: everyone came), a teacher's
  // blue, a parent's green.
  picture("avatar_3", 40, 40, [](cairo_t* cr) {
    circle(cr, 20, 20, 20);
    setColor(cr, rgb(0xBFE3F2));
    cairo_fill(cr);
    setColor(cr, kWhite);
    personPath(cr, 20, 15, 6.5, 36, 12);
    cairo_fill(cr);
  });
  picture("reviewBg", 100, 71, [](cairo_t* cr) {
    roundedRect(cr, 4, 4, 92, 46, 23);
    setColor(cr, rgb(0x2CC5FE));
    cairo_fill(cr);
  });
  picture("reviewInfoBg", 300, 100, [](cairo_t* cr) {
    roundedRect(cr, 1, 1, 298, 98, 10);
    setColor(cr, rgb(0xFFF8E6));
    cairo_fill_preserve(cr);
    setColor(cr, rgb(0xF0C36D));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    circle(cr, 30, 50, 14);
    setColor(cr, rgb(0xF16749));
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_rectangle(cr, 28.5, 41, 3, 11);
    cairo_fill(cr);
    circle(cr, 30, 57, 1.8);
    cairo_fill(cr);
  });
  for (const auto& [name, colour, full] :
       {std::tuple{"teac_full", rgb(0x2CC5FE), true}, std::tuple{"teac_nofull", rgb(0x2CC5FE), false},
        std::tuple{"parent_full", rgb(0x00AB4A), true}, std::tuple{"parent_nofull", rgb(0x00AB4A), false}}) {
    const Rgb c = colour;
    const bool whole = full;
    picture(name, 40, 40, [c, whole](cairo_t* cr) {
      setColor(cr, rgb(0x888888));
      cairo_rectangle(cr, 9, 4, 2.5, 34);
      cairo_fill(cr);
      cairo_move_to(cr, 11.5, 5);
      cairo_line_to(cr, 34, 11.5);
      cairo_line_to(cr, 11.5, 18);
      cairo_close_path(cr);
      setColor(cr, c, whole ? 1.0 : 0.35);
      cairo_fill_preserve(cr);
      setColor(cr, c);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    });
  }

  // The daily attendance detail: the check box off and on, the leave detail mark and the
  // status buttons' outline; the leave form's arrow between its two days.
  picture("今日考勤1", 20, 20, [](cairo_t* cr) {
    circle(cr, 10, 10, 8.5);
    setColor(cr, rgb(0xA5A5A5));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  });
  picture("今日考勤3", 20, 20, [](cairo_t* cr) {
    circle(cr, 10, 10, 9);
    setColor(cr, rgb(0x2CC5FE));
    cairo_fill(cr);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.8);
    cairo_move_to(cr, 5.5, 10);
    cairo_line_to(cr, 8.8, 13.2);
    cairo_line_to(cr, 14.5, 7);
    cairo_stroke(cr);
  });
  picture("今日考勤2", 30, 30, [](cairo_t* cr) {
    circle(cr, 15, 15, 10);
    setColor(cr, rgb(0x2CC5FE));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_rectangle(cr, 14, 13, 2, 7);
    cairo_fill(cr);
    circle(cr, 15, 10, 1.3);
    cairo_fill(cr);
  });
  picture("今日考勤4", 80, 30, [](cairo_t* cr) {
    roundedRect(cr, 1, 1, 78, 28, 5);
    setColor(cr, rgb(0x2CC5FE));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  picture("parent_leave_view_arrow_image", 30, 30, [](cairo_t* cr) {
    setColor(cr, rgb(0xAEA7A7));
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 5, 15);
    cairo_line_to(cr, 24, 15);
    cairo_stroke(cr);
    cairo_move_to(cr, 18, 9);
    cairo_line_to(cr, 25, 15);
    cairo_line_to(cr, 18, 21);
    cairo_stroke(cr);
  });
  std::printf("make-icons: wrote %d pictures to %s\n", g_count, g_dir.c_str());
  // The evaluation's choice buttons (80 × 80), per criterion n: "n_left_on"/"n_left_un"
  // (positive: a tick) and "n_right_on"/"n_right_un" (negative: a cross). Chosen, a disc
  // in the criterion's colour (the negative side in red) with a white mark; at rest a
  // grey ring with a grey mark. The review shows the chosen ones.
  const unsigned criterionColours[] = {0x60CDF6, 0x7ED321, 0xF5A623, 0x9B59B6};
  for (int n = 1; n <= 4; ++n) {
    for (bool positive : {true, false}) {
      for (bool on : {true, false}) {
        const Rgb tint = positive ? rgb(criterionColours[n - 1]) : rgb(0xFF6B6B);
        const std::string name = std::to_string(n) + (positive ? "_left_" : "_right_") + (on ? "on" : "un");
        picture(name, 80, 80, [tint, positive, on](cairo_t* cr) {
          circle(cr, 40, 40, on ? 36 : 35);
          if (on) {
            setColor(cr, tint);
            cairo_fill(cr);
          } else {
            setColor(cr, kGrey);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
          }
          setColor(cr, on ? kWhite : kGrey);
          cairo_set_line_width(cr, 5);
          cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
          if (positive) {
            cairo_move_to(cr, 24, 41);
            cairo_line_to(cr, 35, 52);
            cairo_line_to(cr, 57, 29);
          } else {
            cairo_move_to(cr, 27, 27);
            cairo_line_to(cr, 53, 53);
            cairo_move_to(cr, 53, 27);
            cairo_line_to(cr, 27, 53);
          }
          cairo_stroke(cr);
        });
      }
    }
  }
  // The evaluation's upload button (100 × 40), at rest and pressed.
  for (bool pressed : {false, true}) {
    picture(pressed ? "commentBtn_on" : "commentBtn", 100, 40, [pressed](cairo_t* cr) {
      filledButton(cr, 100, 40, 6, pressed ? kAppBlueDown : kAppBlue);
      caption(cr, "点评", 17, true, kWhite, 50, 9);
    });
  }
  return 0;
}
