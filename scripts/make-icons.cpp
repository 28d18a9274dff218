// Draws the app's chrome pictures (tab bar, navigation bar, side menu, login form, badges).
// Rebuild them from the project root with:
//   g++ -std=c++17 scripts/make-icons.cpp $(pkg-config --cflags --libs cairo) -o /tmp/make-icons && /tmp/make-icons resources/images

// Every picture is drawn here from simple shapes with Cairo (no fonts, no outside art), in
// points at two pixels a point, and written as "name@2x.png" so that Image::named("name")
// (and Image::named("name.png")) reports its size in points.
//
// Sizes follow the frames the screens give them (tab icons 25 × 25, side-menu icons 25 × 25,
// medals 20 × 20, ...). Icons at rest are grey; selected tab icons take the tab bar's
// selected title colour, the login form the navigation bar's blue.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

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

// Draws `draw` (in points) on a transparent surface of `w` × `h` points at two pixels a
// point and writes it to `file` in the output folder.
void picture(const std::string& file, double w, double h, const Draw& draw) {
  constexpr double kScale = 2;
  const int pw = static_cast<int>(std::lround(w * kScale)), ph = static_cast<int>(std::lround(h * kScale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kScale, kScale);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, kLine);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const std::string path = g_dir + "/" + file;
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make-icons: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  cairo_surface_destroy(surface);
  ++g_count;
}

// The file Image::named(name) finds at two pixels a point.
std::string at2x(const std::string& name) { return name + "@2x.png"; }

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
  picture(at2x(normal), 25, 25, [icon](cairo_t* cr) { icon(cr, kGrey, false); });
  picture(at2x(selected), 25, 25, [icon](cairo_t* cr) { icon(cr, kTabBlue, true); });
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

}  // namespace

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

  // Navigation bar: the back chevron (in a 26 × 24 image area), the gear button (30 × 30) and
  // the ring around the avatar (34 × 34), all white on the blue bar.
  picture(at2x("back"), 13, 22, [](cairo_t* cr) { chevron(cr, kWhite, 10.5, 2.5, 2.5, 19.5, 2.2, false); });
  picture(at2x("setting"), 30, 30, [](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    gearPath(cr, 15, 15, 10, 7.5, 3.2, 8);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 1.2);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  });
  picture(at2x("navigation_header_frame"), 34, 34, [](cairo_t* cr) {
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
    picture(at2x(name), 25, 25, [icon = icon](cairo_t* cr) { icon(cr, kMenuGrey); });
  }
  picture(at2x("sideslip_accessory"), 15, 20,
          [](cairo_t* cr) { chevron(cr, rgb(0x6E7479), 5.5, 5, 10, 15, 1.6, false); });
  picture(at2x("goldMedal"), 20, 20, [](cairo_t* cr) {
    medal(cr, {rgb(0xFFE082), rgb(0xE3A21A), rgb(0xB87D0C), rgb(0xFFF6D6)});
  });
  picture(at2x("silverMedal"), 20, 20, [](cairo_t* cr) {
    medal(cr, {rgb(0xF4F6F8), rgb(0xAEB6BF), rgb(0x8C959F), rgb(0xFFFFFF)});
  });
  picture(at2x("bronzeMedal"), 20, 20, [](cairo_t* cr) {
    medal(cr, {rgb(0xF3C194), rgb(0xB9713A), rgb(0x94572A), rgb(0xFFE9D6)});
  });
  picture(at2x("sides_background_view_teacher"), 320, 171, [](cairo_t* cr) {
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
  picture(at2x("101"), 320, 44, [](cairo_t* cr) {
    setColor(cr, rgb(0x1E252B));
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, 320, 0.5);
    setColor(cr, rgb(0x30363A));
    cairo_fill(cr);
  });

  // Heads: the person's default (shown from 32 to 65 points; 64 is no size a picture of the
  // tests has, which a default must not share) and a group's.
  picture(at2x("defaultHeadImage"), 64, 64, [](cairo_t* cr) {
    headDisc(cr, 64, rgb(0xD6DEE6), [](cairo_t* c) {
      figure(c, 32, 25, 11, 60, 21, 19);
      setColor(c, kWhite);
      cairo_fill(c);
    });
  });
  picture(at2x("default_groupHeadImage"), 64, 64, [](cairo_t* cr) {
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
  picture(at2x("unread_bg"), 18, 18, [](cairo_t* cr) { bubble(cr, 18, 1); });
  picture(at2x("tab_unread_bg"), 20, 20, [](cairo_t* cr) { bubble(cr, 20, 1.2); });
  picture(at2x("unreadBg"), 40, 40, [](cairo_t* cr) {
    circle(cr, 20, 20, 11);
    setColor(cr, kRed);
    cairo_fill(cr);
  });
  picture(at2x("main_badge"), 9, 9, [](cairo_t* cr) {
    circle(cr, 4.5, 4.5, 4.5);
    setColor(cr, kRed);
    cairo_fill(cr);
  });

  // Login form: the field icons (24 × 24), the role radio buttons and the remember box
  // (20 × 20), the history arrow, the login button (280 × 44, pressed a deeper blue) and the
  // one-point separator lines.
  picture(at2x("login_user_name_image"), 24, 24, [](cairo_t* cr) { accountIcon(cr, kGrey); });
  picture(at2x("login_user_name_image_press"), 24, 24, [](cairo_t* cr) { accountIcon(cr, kAppBlue); });
  picture(at2x("login_user_password_image"), 24, 24, [](cairo_t* cr) { lockIcon(cr, kGrey); });
  picture(at2x("login_user_password_image_press"), 24, 24, [](cairo_t* cr) { lockIcon(cr, kAppBlue); });
  picture(at2x("login_unselected"), 20, 20, [](cairo_t* cr) {
    circle(cr, 10, 10, 8.5);
    setColor(cr, rgb(0xB5B5B5));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  });
  picture(at2x("login_selected"), 20, 20, [](cairo_t* cr) {
    circle(cr, 10, 10, 8.5);
    setColor(cr, kAppBlue);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    circle(cr, 10, 10, 4.8);
    cairo_fill(cr);
  });
  picture(at2x("login_unchecked"), 20, 20, [](cairo_t* cr) {
    roundedRect(cr, 2.2, 2.2, 15.6, 15.6, 3);
    setColor(cr, rgb(0xB5B5B5));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  });
  picture(at2x("login_checked"), 20, 20, [](cairo_t* cr) {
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
  picture(at2x("login_arrow_down"), 14, 8, [](cairo_t* cr) { chevron(cr, rgb(0x9A9A9A), 2, 1.5, 12, 6.5, 1.6, true); });
  picture(at2x("circle_btn_red_bg"), 280, 44, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 280, 44, 6);
    setColor(cr, kAppBlue);
    cairo_fill(cr);
  });
  picture(at2x("circle_btn_white_bg"), 280, 44, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 280, 44, 6);
    setColor(cr, kAppBlueDown);
    cairo_fill(cr);
  });
  picture(at2x("sett_sep"), 1, 1, [](cairo_t* cr) {
    setColor(cr, rgb(0xD9D9D9));
    cairo_paint(cr);
  });

  // List rows: the disclosure chevron (9 × 16).
  picture(at2x("cell_right"), 9, 16, [](cairo_t* cr) { chevron(cr, rgb(0xC7C7CC), 2, 2, 7, 14, 1.6, false); });

  std::printf("make-icons: wrote %d pictures to %s\n", g_count, g_dir.c_str());
  return 0;
}
