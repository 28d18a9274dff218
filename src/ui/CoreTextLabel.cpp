/*
 * Draws and hit-tests a text whose runs come from plain text or a small HTML subset. Setting
 * either ends in m_string; layout, sizing and drawing then share one framesetter, rebuilt when the
 * text or its runs differ from the copy it was made for. Links are kept beside the text as UTF-16
 * ranges, recorded during conversion and looked up once a touch has been turned into a character
 * index. Fonts and colours are written into the runs during conversion, and drawing fills
 * m_drawnLines column by column.
 */
#include "ui/CoreTextLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/foundation/Text.h"
#include "ui/NSStringHTML.h"
#include "ui/RegexMatches.h"

namespace hl {

namespace {

constexpr const char16_t* kBreakMark = u"{BR}";

// --- A text with one attribute set per UTF-16 unit, for the HTML work ----------------------------

struct Rich {
  std::u16string text;
  std::vector<int> attributes;  // into the parse's palette

  // The count is read from the member text, which is declared first and therefore already filled;
  // the parameter t has been moved from by then.
  Rich(std::u16string t, int attribute) : text(std::move(t)), attributes(text.size(), attribute) {}
  // Changes text and attributes together, so there stays one attribute entry per UTF-16 unit. The
  // runs are built from those entries alone and would shift against the text if the two got out of
  // step.
  void replace(std::size_t at, std::size_t length, const Rich& with) {
    text.replace(at, length, with.text);
    attributes.erase(attributes.begin() + static_cast<std::ptrdiff_t>(at),
                     attributes.begin() + static_cast<std::ptrdiff_t>(at + length));
    attributes.insert(attributes.begin() + static_cast<std::ptrdiff_t>(at), with.attributes.begin(),
                      with.attributes.end());
  }
};

struct FoundLink {
  kit::TextRange range;
  std::string url;
};

std::optional<regex::Match> firstMatch(const std::u16string& pattern, const std::u16string& text,
                                       unsigned options = 0) {
  std::vector<regex::Match> all = regex::allMatches(pattern, options, text);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::u16string replaceAll(const std::u16string& pattern, const std::u16string& replacement, std::u16string text) {
  std::vector<regex::Match> all = regex::allMatches(pattern, 0, text);
  // Works from the last match back, because a replacement of another length would move the matches
  // behind it. The replacement is inserted literally, without group references.
  for (auto match = all.rbegin(); match != all.rend(); ++match) text.replace(match->location, match->length, replacement);
  return text;
}

// A tag name as a literal inside a pattern.
std::u16string quoted(const std::u16string& name) {
  std::u16string out;
  for (char16_t c : name) {
    // Letters and digits must stay bare, since a backslash before them can mean a class or a group
    // reference. Other ASCII characters are escaped, so h:b becomes h\:b.
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c > 0x7F;
    if (!plain) out.push_back(u'\\');
    out.push_back(c);
  }
  return out;
}

bool isBoldTag(const std::string& tag) { return tag == "b" || tag == "strong"; }
bool isItalicTag(const std::string& tag) { return tag == "i" || tag == "em"; }

// What the platform's URL parser refuses: blanks, controls, non-ASCII and the
// characters a URL may not carry unescaped.
bool isWellFormedURL(const std::string& url) {
  if (url.empty()) return false;
  // Read as unsigned, so the bytes of non-ASCII UTF-8 compare above 0x7F and not as negative
  // numbers.
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return true;
}

// Equal texts with equal runs (the attributed string compares no runs itself).
bool sameText(const kit::AttributedString& a, const kit::AttributedString& b) {
  // Comparing the strings is not enough, because a new colour or font leaves them equal. Equal run
  // counts keep the index into b's runs within range.
  if (a.string() != b.string() || a.runs().size() != b.runs().size()) return false;
  for (std::size_t i = 0; i < a.runs().size(); ++i) {
    if (!(a.runs()[i].range == b.runs()[i].range) || !(a.runs()[i].attributes == b.runs()[i].attributes)) return false;
  }
  return true;
}

std::string number(double value) {
  char buffer[32];
  // %g drops trailing zeros and keeps six significant digits, so 60.0 gives 60 and a third of 100
  // gives 33.3333.
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

}  // namespace

// --- Creation ----------------------------------------------------------------------------------------

CoreTextLabel::CoreTextLabel() : CoreTextLabel(kit::Rect()) {}

CoreTextLabel::CoreTextLabel(const kit::Rect& frame) : kit::View(frame) {
  // Line breaks and columns depend on the bounds, so a new size calls for new drawing and not for
  // a stretched picture.
  setContentMode(kit::ContentMode::Redraw);
  setBackgroundColor(kit::Color::clear());
}

// --- Fonts and colours ---------------------------------------------------------------------------------

const kit::Font& CoreTextLabel::font() const {
  // The font getters create their default on first use and store it, which is what lets them
  // return a reference.
  if (!m_font) m_font = kit::Font::system(m_defaultFontSize);
  return *m_font;
}
const kit::Font& CoreTextLabel::boldFont() const {
  if (!m_boldFont) m_boldFont = kit::Font::boldSystem(m_defaultFontSize);
  return *m_boldFont;
}
const kit::Font& CoreTextLabel::italicFont() const {
  if (!m_italicFont) m_italicFont = kit::Font::italicSystem(m_defaultFontSize);
  return *m_italicFont;
}
// The bold-italic pair's default font is the italic system font, not a bold one.
const kit::Font& CoreTextLabel::boldItalicFont() const {
  if (!m_boldItalicFont) m_boldItalicFont = kit::Font::italicSystem(m_defaultFontSize);
  return *m_boldItalicFont;
}
const kit::Font& CoreTextLabel::linkFont() const {
  if (!m_linkFont) m_linkFont = kit::Font::system(m_defaultFontSize);
  return *m_linkFont;
}
const kit::Color& CoreTextLabel::textColor() const {
  if (!m_textColor) m_textColor = kit::Color::black();
  return *m_textColor;
}
const kit::Color& CoreTextLabel::boldTextColor() const {
  // Copies the text colour at the first read and stores it; the getter does not follow textColor
  // from then on. The other coloured variants do the same.
  if (!m_boldTextColor) m_boldTextColor = textColor();
  return *m_boldTextColor;
}
const kit::Color& CoreTextLabel::italicTextColor() const {
  if (!m_italicTextColor) m_italicTextColor = textColor();
  return *m_italicTextColor;
}
const kit::Color& CoreTextLabel::boldItalicTextColor() const {
  if (!m_boldItalicTextColor) m_boldItalicTextColor = textColor();
  return *m_boldItalicTextColor;
}
const kit::Color& CoreTextLabel::linkTextColor() const {
  if (!m_linkTextColor) m_linkTextColor = textColor();
  return *m_linkTextColor;
}

// --- Text --------------------------------------------------------------------------------------------

kit::TextAttributes CoreTextLabel::defaultAttributedStringAttributes() const {
  kit::TextAttributes attributes;
  attributes.font = font();
  attributes.foregroundColor = textColor();
  attributes.lineSpacing = std::max(0.0, m_lineSpacing);
  static const char* const kAlignments[] = {"left", "center", "right", "justified", "natural"};
  // 1 to 4 pick center, right, justified and natural; 0 and values outside the table become left.
  // The framesetter shifts lines only for center and right, so the others start at the column's
  // left edge.
  attributes.custom[CoreTextFramesetter::kAlignmentAttribute] =
      (m_textAlignment >= 1 && m_textAlignment <= 4) ? kAlignments[m_textAlignment] : "left";
  attributes.custom[kItalicAttribute] = "0";
  return attributes;
}

kit::TextAttributes CoreTextLabel::runAttributes(const kit::Font& runFont, const kit::Color& color,
                                                 bool italic) const {
  // Starts from the defaults so that a styled run keeps the label's line spacing and alignment.
  // The framesetter reads both from the first character of each line, which may well be a styled
  // one.
  kit::TextAttributes attributes = defaultAttributedStringAttributes();
  attributes.font = runFont;
  attributes.foregroundColor = color;
  attributes.custom[kItalicAttribute] = italic ? "1" : "0";
  return attributes;
}

void CoreTextLabel::setString(std::optional<kit::AttributedString> string) {
  m_string = std::move(string);
  // The framesetter needs no reset here, because framesetter() compares it with m_string at its
  // next use.
  setNeedsDisplay();
}

void CoreTextLabel::setText(std::optional<std::string> text) {
  m_text = std::move(text);
  // No text leaves the label without a string, whereas an empty text gives it an empty one.
  if (!m_text) {
    setString(std::nullopt);
    return;
  }
  setString(kit::AttributedString(*m_text, defaultAttributedStringAttributes()));
}

void CoreTextLabel::setHtml(std::optional<std::string> html) {
  m_html = std::move(html);
  // Unlike setText, this stores an empty string and not an absent one when there is no HTML.
  setString(attributedStringByHTML(m_html));
}

kit::AttributedString CoreTextLabel::attributedStringByHTML(const std::optional<std::string>& html) {
  if (!html) return kit::AttributedString();
  return attributedStringByHTML(HTML::kv_decodeHTMLCharacterEntities(*html), std::string());
}

// The HTML subset. Elements are replaced one at a time from the first tag on; the
// content of each takes the font and colour of its tag (and of the tag around it),
// and the first element nested in it is turned into runs on its own with this tag
// as its parent. An opening tag without its closing tag ends the work: the rest
// stays as it is.
kit::AttributedString CoreTextLabel::attributedStringByHTML(const std::string& html, const std::string& parentTag) {
  std::vector<kit::TextAttributes> palette;
  // Each distinct attribute set is stored once and named by its index, so finding the ends of runs
  // later takes only a comparison of integers.
  auto attributeIndex = [&palette](const kit::TextAttributes& attributes) {
    auto found = std::find(palette.begin(), palette.end(), attributes);
    if (found != palette.end()) return static_cast<int>(found - palette.begin());
    palette.push_back(attributes);
    return static_cast<int>(palette.size() - 1);
  };
  struct Pair {
    kit::Font font;
    kit::Color color;
    bool italic;
  };
  const Pair plain{font(), textColor(), false};
  const Pair bold{boldFont(), boldTextColor(), false};
  const Pair italic{italicFont(), italicTextColor(), true};
  const Pair boldItalic{boldItalicFont(), boldItalicTextColor(), true};
  const Pair link{linkFont(), linkTextColor(), false};

  // A std::function, because the parser calls itself for nested elements. The links it reports are
  // positions in its own result, and each caller moves them to their place in the text around it.
  std::function<Rich(const std::u16string&, const std::string&, std::vector<FoundLink>&)> parse =
      [&](const std::u16string& source, const std::string& parent, std::vector<FoundLink>& links) -> Rich {
    const int base = attributeIndex(defaultAttributedStringAttributes());
    // The look of an element that is neither bold nor italic, such as a: it takes that of the tag
    // around it. A link's own font and colour come at the end, from addLink.
    const Pair fallback = isBoldTag(parent) ? bold : isItalicTag(parent) ? italic : parent == "a" ? link : plain;

    // Blanks, paragraphs and breaks; every tag but a, b, i, em and strong goes.
    std::u16string text = source;
    // Must come first: line feeds in the source count as blanks, while those made from {BR} below
    // are real and would be lost if blanks were collapsed afterwards.
    text = replaceAll(u"[\\s]+", u" ", text);
    // The outermost opening and closing tags go without a break, so the text does not begin or end
    // with empty lines because of them.
    text = replaceAll(u"^<(p|div)[^>]*>", u"", text);
    text = replaceAll(u"</(p|div)>$", u"", text);
    // A closing and an opening tag in a row count as one paragraph break, so this has to run
    // before the two rules for single tags. "<p>a</p> <p>b</p>" ends up as a, two line feeds and
    // b.
    text = replaceAll(u"(</(p|div)>)([\\s]*)(<(p|div)[^>]*>)", u"{BR}{BR}", text);
    text = replaceAll(u"<(p|div)[^>]*>", u"{BR}{BR}", text);
    text = replaceAll(u"</(p|div)>", u"{BR}{BR}", text);
    text = replaceAll(u"<br[^>]*>", kBreakMark, text);
    // Every tag but a, b, i, em and strong goes; the word boundary keeps "img", "body",
    // "abbr" and "embed" from passing as one of those five by their first letters.
    text = replaceAll(u"</?(?!(?:a|b|i|em|strong)\\b)\\w+[^>]*>", u"", text);
    // Blanks after a break would indent the next line, so they go before the marks become line
    // feeds.
    text = replaceAll(u"\\{BR\\}\\s*", kBreakMark, text);
    text = replaceAll(u"\\{BR\\}", u"\n", text);
    Rich rich(text, base);

    std::optional<regex::Match> tag = firstMatch(u"(<)([^>]+)(/>|>)", rich.text);
    while (tag) {
      const std::u16string tagText = rich.text.substr(tag->location + 1, tag->length - 2);
      // Blanks have been collapsed, so one space is enough to find the end of the name. Without
      // attributes the search fails and the whole tag text is the name.
      const std::u16string name16 = tagText.substr(0, tagText.find(u' '));
      const std::string name = kit::text::fromUtf16(name16);
      std::optional<std::string> target;
      if (auto href = tagText.find(u"href="); href != std::u16string::npos) {
        // Skips the five characters of href= to the opening quote. The value runs to the next
        // quote of the same kind, so a double-quoted URL may hold a single quote. An unquoted
        // value gives no link.
        const std::size_t open = href + 5;
        if (open < tagText.size() && (tagText[open] == u'"' || tagText[open] == u'\'')) {
          const std::size_t close = tagText.find(tagText[open], open + 1);
          if (close != std::u16string::npos) target = kit::text::fromUtf16(tagText.substr(open + 1, close - open - 1));
        }
      }
      const std::u16string pattern = u"<" + quoted(name16) + u"[^>]*>(.*?)</" + quoted(name16) + u">";
      // The dot has to match line separators, because breaks inside an element are line feeds by
      // now. The lazy group ends at the first closing tag of the same name.
      std::optional<regex::Match> element = firstMatch(pattern, rich.text, regex::kDotMatchesLineSeparators);
      // Leaving the loop also keeps it from finding the same unclosed tag again without end.
      if (!element || element->groups.empty()) break;

      const std::u16string content = element->groups[0];
      // A b or strong directly inside i or em, or the reverse, gets the bold-italic pair.
      const Pair pair = isBoldTag(name)     ? (isItalicTag(parent) ? boldItalic : bold)
                        : isItalicTag(name) ? (isBoldTag(parent) ? boldItalic : italic)
                                            : fallback;
      Rich replacement(content, attributeIndex(runAttributes(pair.font, pair.color, pair.italic)));
      std::vector<FoundLink> inner;
      if (auto nested = firstMatch(u"<[^/>]+>(.*?)</[^>]+>", content)) {
        std::vector<FoundLink> nestedLinks;
        Rich runs = parse(content.substr(nested->location, nested->length), name, nestedLinks);
        replacement.replace(nested->location, nested->length, runs);
        // Links of the nested element move with it into this one.
        for (auto& found : nestedLinks) {
          found.range.location += nested->location;
          inner.push_back(found);
        }
      }
      rich.replace(element->location, element->length, replacement);
      for (auto& found : inner) {
        // In <b>go <a href='u'>x</a></b> the link is at 0 in the nested result and at 3 in the
        // content of b. If b starts at 10, it is recorded at 13, as the tags before it are gone by
        // then.
        found.range.location += element->location;
        links.push_back(found);
      }
      // The length is taken from the replacement and not from the element, which still had its
      // tags.
      if (target) links.push_back({{element->location, replacement.text.size()}, *target});
      // Searching from the start again is enough, because each pass removes at least one opening
      // and one closing tag. That also makes the loop end.
      tag = firstMatch(u"<[^>]+>", rich.text);
    }
    return rich;
  };

  std::vector<FoundLink> links;
  Rich rich = parse(kit::text::toUtf16(html), parentTag, links);
  kit::AttributedString result(kit::text::fromUtf16(rich.text));
  // Neighbouring units with the same palette index are joined, so the string gets one run for each
  // stretch of equal attributes.
  for (std::size_t at = 0; at < rich.attributes.size();) {
    std::size_t end = at;
    while (end < rich.attributes.size() && rich.attributes[end] == rich.attributes[at]) ++end;
    result.setAttributes({at, end - at}, palette[static_cast<std::size_t>(rich.attributes[at])]);
    at = end;
  }
  // Links come after the runs, so that their font and colour replace those of a bold or italic
  // stretch they cover.
  for (const auto& found : links) addLink(found.url, found.range, result);
  return result;
}

// --- Links -------------------------------------------------------------------------------------------

void CoreTextLabel::setLinkPressedBlock(LinkPressedBlock block) {
  // An empty block is ignored, so a block set earlier stays in place.
  if (!block) return;
  m_blocks[CoreTextLabelBlockKeyLinkPressed] = std::move(block);
}

void CoreTextLabel::addLink(const std::string& url, kit::TextRange range) {
  if (!m_string) return;
  addLink(url, range, *m_string);
  setNeedsDisplay();
}

void CoreTextLabel::addLink(const std::string& url, kit::TextRange range, kit::AttributedString& inString) {
  if (inString.length() == 0 || !isWellFormedURL(url)) return;
  // Refuses an empty range, one whose end has wrapped round below its start, and one that reaches
  // past the text. This comes before any change, so a refused link leaves neither attributes nor
  // an entry in m_linkArray.
  if (range.location >= range.end() || range.end() > inString.length()) return;
  kit::TextAttributes attributes;
  attributes.font = linkFont();
  attributes.foregroundColor = linkTextColor();
  attributes.custom[kItalicAttribute] = "0";
  inString.addAttributes(range, attributes);
  m_linkArray.push_back({range, url});
}

std::optional<CoreTextLink> CoreTextLabel::linkAtCharacterIndex(std::size_t index) const {
  // Searches from the newest link back, so the one added last wins where ranges overlap. The end
  // is exclusive: a link at 3 with length 2 covers 3 and 4.
  for (auto link = m_linkArray.rbegin(); link != m_linkArray.rend(); ++link) {
    if (index >= link->range.location && index < link->range.end()) return *link;
  }
  return std::nullopt;
}

// --- Layout -----------------------------------------------------------------------------------------

const CoreTextFramesetter* CoreTextLabel::framesetter() const {
  if (!m_string) return nullptr;
  // Compared by value, so code that changes m_string in place, as addLink does, has nothing to
  // invalidate. The label owns the result, and the pointer is good until a later call rebuilds it.
  if (!m_framesetter || !m_framesetterString || !sameText(*m_framesetterString, *m_string)) {
    m_framesetter = std::make_unique<CoreTextFramesetter>(*m_string, font());
    m_framesetterString = m_string;
  }
  return m_framesetter.get();
}

kit::Size CoreTextLabel::sizeThatFits(kit::Size size) const {
  if (!m_string || m_string->length() == 0 || size.width <= 0 || size.height <= 0) return {0, 0};
  const CoreTextFramesetter* setter = framesetter();
  if (!setter) return {0, 0};
  const CoreTextFrame frame = setter->frame(0, size);
  std::size_t counted = frame.lines.size();
  // 0 lines means no limit. drawRect sets this flag too, from whether the last line had to be cut,
  // so it reflects whichever of the two ran last.
  m_textIsTruncated = m_numberOfLines != 0 && m_numberOfLines < counted;
  if (m_textIsTruncated) counted = m_numberOfLines;
  if (counted == 0) return {0, 0};
  double width = 0;
  for (std::size_t i = 0; i < counted; ++i) width = std::max(width, frame.lines[i].width);
  const CoreTextLine& last = frame.lines[counted - 1];
  // Rounded up so that the text still fits when laid out at the returned size, but never beyond
  // the size offered: 57.2 becomes 58, or 57.5 if that is all there is.
  return {std::min(std::ceil(width), size.width), std::min(std::ceil(last.y + last.height), size.height)};
}

void CoreTextLabel::sizeToFit() {
  const kit::Rect current = frame();
  // The large height stands in for an unlimited one, so the width alone decides the breaks.
  const kit::Size size = sizeThatFits({current.width(), 10000});
  setFrame(kit::Rect(current.x(), current.y(), size.width, size.height));
}

std::size_t CoreTextLabel::characterIndexAtPoint(kit::Point point) const {
  const kit::Rect area = bounds();
  if (!area.contains(point)) return NSNotFound;
  const CoreTextFramesetter* setter = framesetter();
  if (!setter) return NSNotFound;
  const CoreTextFrame frame = setter->frame(0, area.size);
  const double x = point.x - area.x();
  const double y = point.y - area.y();
  std::size_t visited = 0;
  for (const CoreTextLine& line : frame.lines) {
    // Lines beyond the limit cannot be hit. The counter moves only when there is a limit.
    if (m_numberOfLines != 0 && visited++ >= m_numberOfLines) break;
    // Lines run downwards, so a point above this one that no earlier line took lies in the spacing
    // or beside an earlier line's text.
    if (y < std::floor(line.y)) return NSNotFound;  // above this line: between lines
    if (x >= line.x && x <= line.x + line.width && y <= std::ceil(line.y + line.height)) {
      return setter->stringIndexForPosition(line, x - line.x);
    }
  }
  return NSNotFound;
}

// --- Columns and drawing ---------------------------------------------------------------------------

std::vector<kit::Rect> CoreTextLabel::columnPaths() const {
  const kit::Rect area = bounds();
  // Zero columns are treated as one, which also keeps the division below valid.
  const unsigned count = std::max(1u, m_numberOfColumns);
  const double width = area.width() / count;
  std::vector<kit::Rect> columns;
  for (unsigned i = 0; i < count; ++i) {
    kit::Rect column(area.x() + i * width, area.y(), width, area.height());
    if (count > 1) {
      // The margin comes off both sides of each column: a width of 320 with two columns and a
      // margin of 10 gives columns 140 wide at 10 and 170. A single column keeps the full width.
      column = kit::Rect(column.x() + m_columnMargin, column.y(), column.width() - 2 * m_columnMargin,
                         column.height());
    }
    columns.push_back(column);
  }
  return columns;
}

std::vector<std::string> CoreTextLabel::columnFrames() const {
  std::vector<std::string> texts;
  for (const kit::Rect& column : columnPaths()) {
    texts.push_back("{{" + number(column.x()) + ", " + number(column.y()) + "}, {" + number(column.width()) + ", " +
                    number(column.height()) + "}}");
  }
  return texts;
}

// Each column takes the text from where the previous one stopped. The last line
// of the last column is the rest of the text as one line, cut with "…" in the
// first character's font when it is too wide.
void CoreTextLabel::drawRect(const kit::Rect& rect) {
  (void)rect;
  // Cleared before the early returns, so a label that has lost its text keeps no lines from the
  // previous drawing.
  m_drawnLines.clear();
  if (!m_string || m_string->length() == 0) return;
  const CoreTextFramesetter* setter = framesetter();
  if (!setter) return;
  const std::vector<kit::Rect> columns = columnPaths();
  const kit::Font tokenFont = m_string->attributesAt(0).font.value_or(font());
  bool truncated = false;
  std::size_t start = 0;
  for (std::size_t c = 0; c < columns.size() && start < setter->length(); ++c) {
    const kit::Rect& column = columns[c];
    const CoreTextFrame frame = setter->frame(start, column.size);
    for (std::size_t i = 0; i < frame.lines.size(); ++i) {
      const CoreTextLine& line = frame.lines[i];
      DrawnLine drawn{setter->lineText(line.range), {column.x() + line.x, column.y() + line.y}, c};
      // Reached only when the text gets as far as the last column; if it ends in an earlier one,
      // nothing is cut and truncated stays false.
      if (c + 1 == columns.size() && i + 1 == frame.lines.size()) {
        // Starts at this line's first character and runs to the end of the text, so the cut shows
        // that more follows. If not even the mark fits, the line stays as it was laid out.
        if (auto single = setter->truncatedLine(line.range.location, column.width(), tokenFont)) {
          drawn.text = single->text;
          truncated = single->truncated;
        }
      }
      m_drawnLines.push_back(std::move(drawn));
    }
    // The columns are equally large, so when not one line fits here the next ones could not take
    // any either.
    if (frame.lines.empty()) break;
    start = frame.visibleRange.end();
  }
  m_textIsTruncated = truncated;
}

std::vector<std::string> CoreTextLabel::displayedTexts() const {
  if (!m_string || m_string->length() == 0) return {};
  return {m_string->string()};
}

// --- Touches ---------------------------------------------------------------------------------------

std::optional<CoreTextLink> CoreTextLabel::linkAtPoint(kit::Point point) const {
  const std::size_t index = characterIndexAtPoint(point);
  if (index == NSNotFound) return std::nullopt;
  return linkAtCharacterIndex(index);
}

void CoreTextLabel::touchesBegan(const kit::Touch& touch) {
  // A touch that starts on a link is kept from the base class. The later handlers go by
  // m_activeLink to tell whether the touch is theirs.
  m_activeLink = linkAtPoint(touch.locationIn(this));
  if (!m_activeLink) kit::View::touchesBegan(touch);
}

void CoreTextLabel::touchesMoved(const kit::Touch& touch) {
  if (!m_activeLink) {
    kit::View::touchesMoved(touch);
    return;
  }
  // Moving off the link gives it up for the rest of the touch: coming back does not restore it,
  // because only touchesBegan sets it.
  if (linkAtPoint(touch.locationIn(this)) != m_activeLink) m_activeLink.reset();
}

void CoreTextLabel::touchesEnded(const kit::Touch& touch) {
  if (!m_activeLink) {
    kit::View::touchesEnded(touch);
    return;
  }
  // Copied and cleared before the block runs, so the block gets a link that does not depend on the
  // label's state and may change the label's text.
  const CoreTextLink link = *m_activeLink;
  m_activeLink.reset();
  auto block = m_blocks.find(CoreTextLabelBlockKeyLinkPressed);
  if (block != m_blocks.end() && block->second) block->second(link);
}

void CoreTextLabel::touchesCancelled(const kit::Touch& touch) {
  m_activeLink.reset();
  kit::View::touchesCancelled(touch);
}

}  // namespace hl
