#pragma once
// What one web page may cost. A page comes from whatever address an answer names,
// so before the layout engine sees it the page is read once with the HTML parser
// and written out again within bounds: its size, how deep its elements nest, how
// many elements and words it has, and how much style sheet text it carries. What
// does not fit is left out (elements nested too deep give up their box but keep
// their content), and each cut is named so that the log can say what was left.
//
// The engine itself recurses over the element tree and compares every style rule
// with every element, so these bounds are what keep a hostile page from
// overflowing the stack or holding the main thread.
//
// Pure; safe on any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct WebPageLimits {
  // Bytes of HTML read; the rest of a longer page is left out.
  std::size_t maxPageBytes = 256 * 1024;
  // Elements nested deeper than this give up their own box.
  int maxDepth = 128;
  // Tables nested deeper than this give up their boxes: the engine measures a
  // table's cells twice, so each level of tables doubles the work within it.
  int maxTableDepth = 6;
  // Elements and words (the engine's boxes) of the page, each counted as the work
  // it makes (webBoundsNodeWeight, webBoundsElementWeight): an element costs the
  // engine as much as several words, styling looks up inherited properties through
  // every ancestor, and a table measures its cells twice.
  std::size_t maxNodes = 6'000;
  // Bytes of the page's <style> sheets, together. Every rule is matched against
  // every element, so the sheets cost as much as they hold times the page's
  // elements: 32 KB of rules over a few thousand elements held a page for seconds.
  std::size_t maxStyleBytes = 8 * 1024;
  // Parts of the sheets' selectors (webSelectorParts), together: the engine reads
  // each compound of a selector into objects of its own, a kilobyte or so with its
  // rule, so 8 KB of short rules of several parts, or one list of thousands of
  // selectors, took it longer to read than a page takes to lay out. The first 8 KB of
  // sheets written for pages have 1 000 or so (1 250 at most of 37 measured); the
  // rules past the bound are left out.
  std::size_t maxSelectorParts = 1'600;
  // Selector steps (an element tried against a part of a style rule, and the walks
  // over siblings that some parts make) that styling a page may take; the rules
  // still to match past them are left unmatched.
  std::size_t maxSelectorSteps = 250'000;
  // Selector steps one rule may take at one element; a rule that takes more is left
  // out of the page (its descendant steps are tried at every ancestor in turn: five
  // parts over a tower 120 deep make millions).
  std::size_t maxSelectorStepsPerMatch = 20'000;
  // Pictures (images and backgrounds) a page asks for.
  std::size_t maxPictures = 64;
  // Decoded pixels of the page's pictures, together (and so of any one of them).
  std::int64_t maxPicturePixels = 8'000'000;
  // The largest font size, CSS pixels.
  int maxFontSize = 256;
  // Fonts a page makes (each a family, size, weight, style and lines); each costs
  // the font library milliseconds to measure, so past these a page's text is set in
  // the nearest in size of those made.
  std::size_t maxFonts = 8;
  // Backgrounds (colours and pictures) a frame of the page paints, together, in
  // frames of its own area: every box draws only what shows of it, but a page can
  // stack any number of boxes over the same screen. Past this, further boxes of the
  // frame are drawn without their backgrounds (their borders and text still are).
  double maxFramePaints = 12;
  // Picture tilings (a picture tiled at one size, kept for the page) made in one
  // frame: each costs a resampling of the picture, and a page can give each box
  // another tile size. Past this, further boxes of the frame are drawn without
  // their background pictures.
  std::size_t maxTilingsPerFrame = 8;
  // Families read from one font-family list: each is looked for among the
  // machine's fonts, and a list of thousands held tens of megabytes.
  std::size_t maxFontFamilies = 8;
};

// The bounds every web page is laid out within.
const WebPageLimits& defaultWebPageLimits();

// What one element or word costs, in units of kWebNodeWeightUnit (a node at the top
// of the page outside tables): an eighth more for each element around it, twice as
// much for each table around it.
constexpr std::size_t kWebNodeWeightUnit = 8;
std::size_t webBoundsNodeWeight(int depth, int tables);

// How many nodes of maxNodes one element or word is counted as, by the work the
// engine does for it. A Chinese character is one. A word of letters is a box and
// the space after it another; the first time the page has it, it is also measured
// (shaped by the font library), which later times reuse. An element is a large object
// whose whole style (some eighty properties, many looked up through every element
// around it) is worked out, and whose box is laid out and drawn on its own; an
// inline style is read as a style sheet of its own, and a class or id makes every
// rule naming one try it.
constexpr std::size_t kWebLetterWordNodes = 3;
constexpr std::size_t kWebNewLetterWordNodes = 4;
constexpr std::size_t kWebElementNodes = 12;
constexpr std::size_t kWebInlineStyleNodes = 6;
constexpr std::size_t kWebClassOrIdNodes = 3;
// What one element costs, in units of kWebNodeWeightUnit: its box weighs as a word
// does where it is (webBoundsNodeWeight), and the rest of its nodes (its style) once.
std::size_t webBoundsElementWeight(int depth, int tables, bool inlineStyle, bool classOrId);

// What the selectors of one style rule (the text before its "{") count toward
// maxSelectorParts: kWebCompoundSelectorParts for each compound (the tests between
// two combinators: the engine reads it into objects of its own, some 700 bytes) and
// kWebFurtherTestSelectorParts for each test in it after its first (a smaller object,
// but looked up among an element's attributes at each element the rule is tried at).
constexpr std::size_t kWebCompoundSelectorParts = 4;
constexpr std::size_t kWebFurtherTestSelectorParts = 2;
std::size_t webSelectorParts(std::string_view selectors);

// Where a cut at `at` may fall in UTF-8 `text`: not inside a character.
std::size_t webCharacterStart(std::string_view text, std::size_t at);

struct BoundedPage {
  std::string html;               // the page as the engine reads it
  std::vector<std::string> cuts;  // what was left out, one line each
};

// `html` within `limits`: read with the HTML parser and written out again, without
// scripts and comments (nothing runs them), within the bounds.
BoundedPage boundWebPage(const std::string& html, const WebPageLimits& limits = defaultWebPageLimits());

}  // namespace kit
