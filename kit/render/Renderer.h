#pragma once
// Draws view trees into pixels: what the phone's screen showed of the application's
// windows. Every view is drawn as its properties say — frame and bounds origin
// (scroll offset), transform (about its centre, for its whole subtree), clipping,
// background colour with alpha, corner radius, border,
// images fitted by content mode (a missing resource as a neutral placeholder of its
// size), labels and text fields in their font, colour, alignment, wrapping and
// truncation (laid out by Pango exactly as TextMeasure measures), controls in their
// state, then what the view draws itself (View::draw) under its subviews — and the
// screen adds the status bar and, while a text input is first responder, the
// keyboard (unless the responder has an input view in its place: the window hosts
// that, and any accessory bar, among its own views, so they are drawn with it). Drawing only reads the tree: it never
// lays out, scrolls or otherwise changes a view; callers run the window's layout pass first.
//
// A Renderer keeps decoded image surfaces between frames. Main thread only (it reads
// views); Pictures may then go to any thread.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/image/Bitmap.h"
#include "kit/ui/Geometry.h"

namespace kit {
class View;
class Window;
}  // namespace kit

namespace kit::render {

// A drawn frame: premultiplied 32-bit ARGB pixels in native byte order (Cairo's
// ARGB32, SDL's ARGB8888 on little-endian machines), rows `stride` bytes apart.
class Picture {
 public:
  Picture() = default;
  Picture(int width, int height);
  ~Picture();
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool isValid() const { return m_surface != nullptr; }
  int width() const;
  int height() const;
  int stride() const;
  const std::uint8_t* data() const;
  // The pixel at (x, y) with straight alpha; transparent black outside.
  Rgba pixel(int x, int y) const;
  // Writes a PNG; false (and a log line) when the file cannot be written.
  bool writePNG(const std::string& path) const;

  // The Cairo surface (cairo_surface_t*), for the renderer.
  void* surface() const { return m_surface; }

 private:
  void* m_surface = nullptr;
};

struct Options {
  // Pixels per point.
  double scale = 2.0;
  // The status bar's texts. A fixed time keeps screenshots reproducible.
  std::string statusBarTime = "9:41";
  std::string carrier = "Hearthline";
  bool drawStatusBar = true;
  // The keys. Input views and accessory bars are views of their window and are
  // drawn with it either way.
  bool drawKeyboard = true;
  // Text an input method is composing for the focused field: shown after its text,
  // underlined, until the method commits it. (A text view keeps its own: markedText().)
  std::string markedText;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The main screen: the application's windows back to front (its windows, then
  // shown action sheets and alerts), the status bar unless hidden, and the keyboard
  // when it is up. Sized by kit::Screen::mainBounds().
  Picture drawScreen(const Options& options = {});
  // One tree on its own, at its frame's size, over a transparent background.
  Picture drawView(const View& view, const Options& options = {});

  // Draws a tree into `picture` with the view's frame origin at `origin` (points).
  void drawTree(Picture& picture, const View& view, Point origin, double scale);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace kit::render
