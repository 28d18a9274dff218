#include "kit/web/WebPageBounds.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kit {

const WebPageLimits& defaultWebPageLimits() {
  static const WebPageLimits limits;
  return limits;
}

std::size_t webBoundsNodeWeight(int depth, int tables) {
  return (kWebNodeWeightUnit + static_cast<std::size_t>(std::max(depth, 0))) << std::clamp(tables, 0, 16);
}

std::size_t webBoundsElementWeight(int depth, int tables, bool inlineStyle, bool classOrId) {
  const std::size_t nodes =
      kWebElementNodes + (inlineStyle ? kWebInlineStyleNodes : 0) + (classOrId ? kWebClassOrIdNodes : 0);
  // Its box is measured again for each table around it, as a word is; its style is
  // worked out once.
  return webBoundsNodeWeight(depth, tables) + (nodes - 1) * kWebNodeWeightUnit;
}

namespace {

// The parser's memory, every block of it: the tree is let go in one sweep instead
// of the parser's own release, which recurses once a level and would overflow the
// stack on the very pages these bounds are for. Each block carries its links in a
// list of those still held, so that taking and giving one back costs no lookup.
struct WebBoundsArena {
  struct alignas(std::max_align_t) Block {
    Block* previous;
    Block* next;
  };
  Block* held = nullptr;

  static void* allocate(void* self, std::size_t size) {
    auto* arena = static_cast<WebBoundsArena*>(self);
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (!block) return nullptr;
    block->previous = nullptr;
    block->next = arena->held;
    if (arena->held) arena->held->previous = block;
    arena->held = block;
    return block + 1;
  }
  static void release(void* self, void* pointer) {
    if (!pointer) return;
    auto* arena = static_cast<WebBoundsArena*>(self);
    Block* block = static_cast<Block*>(pointer) - 1;
    if (block->previous)
      block->previous->next = block->next;
    else
      arena->held = block->next;
    if (block->next) block->next->previous = block->previous;
    std::free(block);
  }
  ~WebBoundsArena() {
    while (held) {
      Block* next = held->next;
      std::free(held);
      held = next;
    }
  }
};

bool webBoundsIsVoid(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMAGE:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
      return true;
    default:
      return false;
  }
}

// Elements whose text the parser takes as it stands, entities and all.
bool webBoundsIsRawText(GumboTag tag) {
  return tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_IFRAME || tag == GUMBO_TAG_NOEMBED || tag == GUMBO_TAG_NOFRAMES;
}

bool webBoundsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}

// The element's name as it is written out again; empty for one that cannot be.
std::string webBoundsTagName(const GumboElement& element) {
  std::string name;
  if (element.tag != GUMBO_TAG_UNKNOWN) {
    name = gumbo_normalized_tagname(element.tag);
  } else {
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    name.assign(original.data ? original.data : "", original.data ? original.length : 0);
  }
  // Pre-formatted text read as written: shown as what it is.
  if (element.tag == GUMBO_TAG_XMP || element.tag == GUMBO_TAG_PLAINTEXT || element.tag == GUMBO_TAG_LISTING)
    name = "pre";
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!webBoundsNameCharacter(c)) return {};
  }
  if (name.empty() || !(name[0] >= 'a' && name[0] <= 'z')) return {};
  return name;
}

void webBoundsEscape(std::string& out, std::string_view text, bool attribute) {
  // Runs of plain text are copied whole.
  const char* special = attribute ? "&<>\"" : "&<>";
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find_first_of(special, from);
    out.append(text.substr(from, (at == std::string_view::npos ? text.size() : at) - from));
    if (at == std::string_view::npos) break;
    switch (text[at]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += "&quot;";
    }
    from = at + 1;
  }
}

// A cell's column span as browsers read it, at most 1000: the engine reads the
// number as written and makes every row of its table as many cells wide as the
// widest, so one cell spanning a million columns took seconds.
std::string webBoundsColumnSpan(const std::string& value) {
  std::size_t at = 0;
  while (at < value.size() && std::isspace(static_cast<unsigned char>(value[at]))) ++at;
  const bool negative = at < value.size() && value[at] == '-';
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
  std::size_t end = at;
  while (end < value.size() && value[end] >= '0' && value[end] <= '9') ++end;
  if (end - at <= 4 && (end == at || std::stoi(value.substr(at, end - at)) <= 1000)) return value;
  return negative ? "1" : "1000";
}

bool webBoundsAttributeName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || c == '"' || c == '\'' || c == '>' || c == '/' || c == '=' || c == '<' || u == 0x7F) return false;
  }
  return true;
}



// --- Before the parser --------------------------------------------------------------
// The parser looks through its stack of open elements for many tags, so a page
// nested tens of thousands deep costs it seconds. A first pass over the tags keeps
// an estimate of that stack (end tags close up to their element within a table's
// or cell's scope; formatting elements closed by another's end tag stay counted,
// since the parser opens them again) and leaves out start tags that would take it
// far past the depth the page may have. The parsed tree is bounded exactly after.

bool webBoundsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string webBoundsLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The tags the first pass tells apart; every other tag is kWebBoundsOtherTag.
enum WebBoundsTag : unsigned char {
  kWebBoundsOtherTag, kWebBoundsTagP, kWebBoundsTagLi, kWebBoundsTagDd, kWebBoundsTagDt, kWebBoundsTagOption, kWebBoundsTagTr, kWebBoundsTagTd, kWebBoundsTagTh, kWebBoundsTagTbody, kWebBoundsTagTable,
  kWebBoundsTagCaption, kWebBoundsTagHtml, kWebBoundsTagTemplate, kWebBoundsTagApplet, kWebBoundsTagMarquee, kWebBoundsTagObject,
  kWebBoundsTagA, kWebBoundsTagB, kWebBoundsTagBig, kWebBoundsTagCode, kWebBoundsTagEm, kWebBoundsTagFont, kWebBoundsTagI, kWebBoundsTagNobr, kWebBoundsTagS, kWebBoundsTagSmall, kWebBoundsTagStrike, kWebBoundsTagStrong,
  kWebBoundsTagTt, kWebBoundsTagU, kWebBoundsTagCount
};

WebBoundsTag webBoundsTagOf(const std::string& name) {
  static const char* const kNames[kWebBoundsTagCount] = {"",       "p",       "li",    "dd",      "dt",    "option",
                                                "tr",     "td",      "th",    "tbody",   "table", "caption",
                                                "html",   "template", "applet", "marquee", "object", "a",
                                                "b",      "big",     "code",  "em",      "font",  "i",
                                                "nobr",   "s",       "small", "strike",  "strong", "tt",
                                                "u"};
  for (int t = 1; t < kWebBoundsTagCount; ++t)
    if (name == kNames[t]) return static_cast<WebBoundsTag>(t);
  return kWebBoundsOtherTag;
}

bool webBoundsOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

bool webBoundsVoidName(const std::string& name) {
  return webBoundsOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
                               "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

bool webBoundsFormatting(WebBoundsTag tag) { return tag >= kWebBoundsTagA && tag <= kWebBoundsTagU; }

bool webBoundsScope(WebBoundsTag tag) {
  return tag == kWebBoundsTagTable || tag == kWebBoundsTagTd || tag == kWebBoundsTagTh || (tag >= kWebBoundsTagCaption && tag <= kWebBoundsTagObject);
}

// Start tags that end an open paragraph.
bool webBoundsClosesParagraph(const std::string& name) {
  return webBoundsOneOf(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                               "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main",
                               "menu", "nav", "ol", "p", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5",
                               "h6", "pre", "listing", "form", "table", "hr", "xmp"});
}

// The nodes of start tags read before the parser sees the page: each tag counts the
// least its element can count (kWebElementNodes, and its inline style, class or id;
// its depth, tables and words only add to that), so elements past these could not be
// written within maxNodes and the parser is spared them (64 plain tags more, for
// tags written as none: scripts).
std::size_t webBoundsMostTagNodes(const WebPageLimits& limits) { return limits.maxNodes + 64 * kWebElementNodes; }

// What a start tag counts as by its attributes, read as the parser reads them: a
// name, then a value after '=' (quoted, or up to a space or the tag's end).
std::size_t webBoundsTagNodes(std::string_view tag, std::size_t from) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  bool styled = false, named = false;
  std::size_t i = from;
  while (i < tag.size()) {
    while (i < tag.size() && (space(tag[i]) || tag[i] == '/')) ++i;
    if (i >= tag.size() || tag[i] == '>') break;
    const std::size_t start = i++;  // a name may begin with '='
    while (i < tag.size() && !space(tag[i]) && tag[i] != '/' && tag[i] != '>' && tag[i] != '=') ++i;
    const std::string name = webBoundsLower(tag.substr(start, i - start));
    while (i < tag.size() && space(tag[i])) ++i;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && space(tag[i])) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const std::size_t close = tag.find(tag[i], i + 1);
        i = close == std::string_view::npos ? tag.size() : close + 1;
      } else {
        while (i < tag.size() && !space(tag[i]) && tag[i] != '>') ++i;
      }
    }
    if (name == "style") styled = true;
    if (name == "class" || name == "id") named = true;
  }
  return kWebElementNodes + (styled ? kWebInlineStyleNodes : 0) + (named ? kWebClassOrIdNodes : 0);
}

class WebBoundsTagPass {
 public:
  WebBoundsTagPass(const WebPageLimits& limits)
      : m_depthCap(static_cast<std::size_t>(limits.maxDepth) * 2), m_mostNodes(webBoundsMostTagNodes(limits)) {}

  std::string run(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
      const std::size_t lt = in.find('<', i);
      if (lt == std::string_view::npos || lt + 1 >= in.size()) {
        out.append(in.substr(i));
        break;
      }
      out.append(in.substr(i, lt - i));
      i = lt;
      const char next = in[lt + 1];
      if (next == '!' || next == '?') {
        const bool comment = in.compare(lt, 4, "<!--") == 0;
        std::size_t end = comment ? in.find("-->", lt + 4) : in.find('>', lt);
        end = end == std::string_view::npos ? in.size() : end + (comment ? 3 : 1);
        out.append(in.substr(lt, end - lt));
        i = end;
        continue;
      }
      const bool closing = next == '/';
      const std::size_t nameStart = lt + (closing ? 2 : 1);
      if (nameStart >= in.size() || !webBoundsLetter(in[nameStart])) {
        out += '<';
        i = lt + 1;
        continue;
      }
      std::size_t nameEnd = nameStart;
      while (nameEnd < in.size() && in[nameEnd] != '>' && in[nameEnd] != '/' && in[nameEnd] != ' ' &&
             in[nameEnd] != '\t' && in[nameEnd] != '\n' && in[nameEnd] != '\r' && in[nameEnd] != '\f')
        ++nameEnd;
      const std::string name = webBoundsLower(in.substr(nameStart, nameEnd - nameStart));
      const std::size_t tagEnd = endOfTag(in, nameEnd);
      const std::string_view tag = in.substr(lt, tagEnd - lt);
      i = tagEnd;
      if (closing) {
        endTag(name);
        out.append(tag);
        continue;
      }
      m_nodes += webBoundsTagNodes(tag, nameEnd - lt);
      if (m_nodes > m_mostNodes) {
        m_cutAt = lt;
        break;
      }
      ++m_tags;
      if (startTag(name)) {
        out.append(tag);
      } else {
        ++m_dropped;
      }
      // Text read as it stands up to the element's end tag.
      if (webBoundsOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})) {
        const std::size_t close = findEndTag(in, i, name);
        out.append(in.substr(i, close - i));
        i = close;
      } else if (name == "plaintext") {
        out.append(in.substr(i));
        i = in.size();
      }
    }
    return out;
  }

  std::size_t dropped() const { return m_dropped; }
  std::size_t cutAt() const { return m_cutAt; }
  std::size_t tags() const { return m_tags; }

 private:
  // Past the tag's '>' (quoted attribute values may hold one).
  static std::size_t endOfTag(std::string_view in, std::size_t i) {
    char quote = 0;
    bool afterEquals = false;
    for (; i < in.size(); ++i) {
      const char c = in[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '>') return i + 1;
      if ((c == '"' || c == '\'') && afterEquals) {
        quote = c;
        afterEquals = false;
        continue;
      }
      if (c == '=') {
        afterEquals = true;
      } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
        afterEquals = false;
      }
    }
    return in.size();
  }

  static std::size_t findEndTag(std::string_view in, std::size_t from, const std::string& name) {
    for (std::size_t at = in.find("</", from); at != std::string_view::npos; at = in.find("</", at + 2)) {
      if (at + 2 + name.size() <= in.size() && webBoundsLower(in.substr(at + 2, name.size())) == name) return at;
    }
    return in.size();
  }

  std::size_t depth() const { return m_open.size() + m_dangling; }

  struct Open {
    WebBoundsTag tag;
    std::size_t name;  // hash of the name
  };

  static std::size_t nameKey(const std::string& name) { return std::hash<std::string>{}(name); }

  void push(WebBoundsTag tag, std::size_t name) {
    m_open.push_back({tag, name});
    ++m_count[name];
  }

  // Pops up to the nearest element named `name` within scope; false when there is none.
  bool closeTo(std::size_t name) {
    auto counted = m_count.find(name);
    if (counted == m_count.end() || counted->second == 0) return false;
    for (std::size_t k = m_open.size(); k-- > 0;) {
      if (m_open[k].name == name) {
        for (std::size_t j = k; j < m_open.size(); ++j) {
          --m_count[m_open[j].name];
          if (j > k && webBoundsFormatting(m_open[j].tag)) ++m_dangling;
        }
        m_open.resize(k);
        return true;
      }
      if (webBoundsScope(m_open[k].tag)) return false;
    }
    return false;
  }
  bool closeTo(const char* name) { return closeTo(nameKey(name)); }

  void endTag(const std::string& name) {
    if (closeTo(nameKey(name))) return;
    if (webBoundsFormatting(webBoundsTagOf(name)) && m_dangling > 0) --m_dangling;
  }

  // Whether the start tag stays.
  bool startTag(const std::string& name) {
    const WebBoundsTag tag = webBoundsTagOf(name);
    if (webBoundsClosesParagraph(name)) closeTo("p");
    if (tag == kWebBoundsTagLi) closeTo("li");
    if (tag == kWebBoundsTagDd || tag == kWebBoundsTagDt) {
      if (!closeTo("dd")) closeTo("dt");
    }
    if (tag == kWebBoundsTagOption) closeTo("option");
    if (tag == kWebBoundsTagTr && !closeTo("tr") && !m_open.empty() && m_open.back().tag == kWebBoundsTagTable)
      push(kWebBoundsTagTbody, nameKey("tbody"));
    if (tag == kWebBoundsTagTd || tag == kWebBoundsTagTh) {
      if (!closeTo("td")) closeTo("th");
      if (!m_open.empty() && m_open.back().tag == kWebBoundsTagTable) push(kWebBoundsTagTbody, nameKey("tbody"));
      if (m_open.empty() || m_open.back().tag != kWebBoundsTagTr) push(kWebBoundsTagTr, nameKey("tr"));
    }
    if (webBoundsVoidName(name)) return true;
    if (depth() >= m_depthCap) return false;
    push(tag, nameKey(name));
    return true;
  }

  std::size_t m_depthCap;
  std::size_t m_mostNodes;
  std::size_t m_nodes = 0;  // of the start tags read
  std::vector<Open> m_open;
  std::unordered_map<std::size_t, std::size_t> m_count;  // open elements by name
  std::size_t m_dangling = 0;  // formatting elements the parser may open again
  std::size_t m_tags = 0;
  std::size_t m_dropped = 0;
  std::size_t m_cutAt = std::string_view::npos;
};


// --- Style sheets ----------------------------------------------------------------------------

// The engine reads a style sheet as raw text: it drops the comments first, then
// takes each brace, comma, bracket and parenthesis where it stands, inside quotes as
// well. What it will read as selectors is found here the same way.

// Where the comment starting at `at` ("/*") ends.
std::size_t webBoundsCommentEnd(std::string_view css, std::size_t at) {
  const std::size_t end = css.find("*/", at + 2);
  return end == std::string_view::npos ? css.size() : end + 2;
}

bool webBoundsCommentAt(std::string_view css, std::size_t at) {
  return css[at] == '/' && at + 1 < css.size() && css[at + 1] == '*';
}

// The first of `stops` at `at` or after it, outside comments; the text's end if none.
std::size_t webBoundsCssFind(std::string_view css, std::size_t at, std::string_view stops) {
  while (at < css.size()) {
    if (webBoundsCommentAt(css, at)) {
      at = webBoundsCommentEnd(css, at);
      continue;
    }
    if (stops.find(css[at]) != std::string_view::npos) return at;
    ++at;
  }
  return css.size();
}

// The engine fails on a media query ending in an open parenthesis (nothing is
// left of the feature it takes from it): one left open at a query's end, from `at`
// on, is closed, which the engine reads as it reads any feature it does not know.
void webBoundsCloseMediaQueries(std::string& queries, std::size_t at) {
  for (at = queries.find('(', at); at != std::string::npos; at = queries.find('(', at + 1)) {
    const std::size_t next = queries.find_first_not_of(" \t\r\n", at + 1);
    if (next == std::string::npos || queries[next] == ',') queries.insert(at + 1, ")");
  }
}

}  // namespace

std::size_t webSelectorParts(std::string_view selectors) {
  // As the engine reads a list: split at every comma (in parentheses and brackets
  // too), then each selector at its combinators, except within matched parentheses
  // or brackets, which stay with the compound they are in.
  std::size_t compounds = 0, tests = 0;
  int parentheses = 0;
  bool inCompound = false;
  const auto test = [&] {
    ++tests;
    if (parentheses == 0 && !inCompound) {
      ++compounds;
      inCompound = true;
    }
  };
  for (std::size_t i = 0; i < selectors.size(); ++i) {
    const char c = selectors[i];
    if (webBoundsCommentAt(selectors, i)) {
      i = webBoundsCommentEnd(selectors, i) - 1;
    } else if (c == ',') {
      parentheses = 0;
      inCompound = false;
    } else if (c == '(') {
      if (parentheses == 0 && !inCompound) test();  // a compound of its own: "()" too
      ++parentheses;
    } else if (c == ')' && parentheses > 0) {
      --parentheses;
    } else if (c == '[') {
      test();
      // The engine takes no bracket inside parentheses: there it is theirs.
      if (parentheses > 0) continue;
      // To its matching "]"; unmatched, to the end of this selector of the list.
      int brackets = 1;
      std::size_t j = i + 1;
      for (; j < selectors.size() && selectors[j] != ','; ++j) {
        if (webBoundsCommentAt(selectors, j)) {
          j = webBoundsCommentEnd(selectors, j) - 1;
        } else if (selectors[j] == '[') {
          ++brackets;
        } else if (selectors[j] == ']' && --brackets == 0) {
          break;
        }
      }
      i = j < selectors.size() && selectors[j] == ',' ? j - 1 : j;
    } else if (c == '.' || c == '#' || c == ':') {
      if (c == ':' && i + 1 < selectors.size() && selectors[i + 1] == ':') ++i;
      test();
    } else if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '+' || c == '~') {
      if (parentheses == 0) inCompound = false;  // a combinator
    } else if (parentheses == 0 && !inCompound) {
      test();  // a name, or anything else the engine keeps in the compound
    }
  }
  return compounds * kWebCompoundSelectorParts + (tests > compounds ? tests - compounds : 0) * kWebFurtherTestSelectorParts;
}

namespace {

// What of a style sheet fits within `room` selector parts: whole rules, in order,
// written out again so that the engine reads them as they were counted.
//
// The engine finds a rule's selectors up to the next "{" and its declarations up to
// the next "}", wherever they stand, and a grouping rule (@media) up to its matching
// "}". A "}" that closes nothing would make it read the text from there to the next
// "{" as one more rule, once for each such "}"; a "{" inside declarations would move
// where a grouping rule ends. So the sheet given to it has neither: a stray "}" is
// left out (the text around it stays one rule's selectors), so is a "{" among
// declarations within a group (outside one it is kept: content:"{"), and a rule or
// group the sheet leaves open is closed. Comments are
// left out too: the engine drops them before anything else.
struct WebBoundsSheetFit {
  std::string sheet;      // what the engine is given
  std::size_t bytes = 0;  // of the sheet read (all of it unless cut)
  std::size_t parts = 0;  // of the rules kept
  bool cut = false;
};

class WebBoundsSheetWriter {
 public:
  WebBoundsSheetWriter(std::string_view css, std::size_t room) : m_css(css), m_room(room) {}

  WebBoundsSheetFit fit() && {
    rules(0, m_css.size(), false);
    if (!m_fit.cut) m_fit.bytes = m_css.size();
    // Nor may what was left out join "</" and "style" into the end of the sheet. A
    // backslash keeps them apart without a space, which would split the compound
    // they are in into two the count did not see.
    std::string& sheet = m_fit.sheet;
    for (std::size_t end = sheet.find("</"); end != std::string::npos; end = sheet.find("</", end + 2)) {
      if (webBoundsLower(std::string_view(sheet).substr(end + 2, 5)) == "style") sheet.insert(end + 1, "\\");
    }
    return std::move(m_fit);
  }

 private:
  // The rules in [at, to), of a group or not.
  void rules(std::size_t at, std::size_t to, bool group) {
    std::size_t strayFrom = std::string_view::npos;  // selectors before a stray "}"
    std::size_t open = std::string_view::npos;       // the next "{", once found
    while (!m_fit.cut) {
      const std::size_t from = skipSpace(at, to);
      if (from >= to) return;
      if (m_css[from] == '@') {
        strayFrom = std::string_view::npos;  // the text before a stray "}" makes no rule
        at = atRule(from, to);
        continue;
      }
      if (open == std::string_view::npos || open < from) open = find(from, to, "{");
      const std::size_t close = find(from, to, "}");
      if (close < open) {  // a stray
        if (strayFrom == std::string_view::npos) strayFrom = from;
        at = close + 1;
        continue;
      }
      const std::size_t start = strayFrom == std::string_view::npos ? from : strayFrom;
      strayFrom = std::string_view::npos;
      if (open >= to) {  // no rule: nothing the engine reads
        put(start, to, false);
        return;
      }
      const std::size_t parts = webSelectorParts(m_css.substr(start, open - start));
      if (!fits(parts, start)) return;
      const std::size_t end = std::min(close, to);
      put(start, open, false);
      m_fit.sheet += '{';
      put(open + 1, end, !group);  // no "}" in it
      m_fit.sheet += '}';
      at = end + 1;
    }
  }

  // The at-rule at `from`: a statement (@import), a group whose rules are read as
  // the sheet's, or a block of its own (@font-face, @keyframes); returns its end.
  std::size_t atRule(std::size_t from, std::size_t to) {
    const std::size_t stop = find(from, to, "{;");
    if (stop >= to || m_css[stop] == ';') {
      put(from, std::min(stop + 1, to), false);
      return stop + 1;
    }
    const std::size_t close = matching(stop, to);
    const std::string_view prelude = m_css.substr(from + 1, stop - from - 1);
    const std::string name = webBoundsLower(prelude.substr(0, prelude.find_first_of(" \t\r\n\f(/")));
    const std::size_t written = m_fit.sheet.size();
    put(from, stop, false);
    // The engine reads the rules of any at-rule whose text, as written, begins
    // "@media" ("@media2{" too), after its queries.
    const bool media = m_fit.sheet.compare(written, 6, "@media") == 0;
    if (media) webBoundsCloseMediaQueries(m_fit.sheet, written + 6);
    if (media || name == "media" || name == "supports" || name == "document" || name == "-moz-document" ||
        name == "layer") {
      m_fit.sheet += '{';
      rules(stop + 1, close, true);
      m_fit.sheet += '}';  // closed even where the sheet was cut inside it
    } else {  // declarations or keyframes: no selectors
      m_fit.sheet += '{';
      put(stop + 1, close, close < to);
      m_fit.sheet += '}';
    }
    return close + 1;
  }

  bool fits(std::size_t parts, std::size_t at) {
    if (m_fit.parts + parts > m_room) {
      m_fit.cut = true;
      m_fit.bytes = at;
      return false;
    }
    m_fit.parts += parts;
    return true;
  }

  // [at, to) without its comments, and without its braces unless `braces`.
  void put(std::size_t at, std::size_t to, bool braces) {
    for (; at < to; ++at) {
      const char c = m_css[at];
      if (webBoundsCommentAt(m_css, at)) {
        at = webBoundsCommentEnd(m_css, at) - 1;
        continue;
      }
      if (!braces && (c == '{' || c == '}')) continue;
      // What was left out must not join a "/" and a "*" into a comment (nor may
      // what keeps them apart be a space: the compound would count as two).
      if (c == '*' && !m_fit.sheet.empty() && m_fit.sheet.back() == '/') m_fit.sheet += '\\';
      m_fit.sheet += c;
    }
  }

  std::size_t skipSpace(std::size_t at, std::size_t to) const {
    while (at < to) {
      if (webBoundsCommentAt(m_css, at)) {
        at = webBoundsCommentEnd(m_css, at);
      } else if (std::isspace(static_cast<unsigned char>(m_css[at]))) {
        ++at;
      } else {
        break;
      }
    }
    return at;
  }

  std::size_t find(std::size_t at, std::size_t to, std::string_view stops) const {
    return std::min(webBoundsCssFind(m_css.substr(0, to), at, stops), to);
  }

  // The "}" matching the "{" at `at`, or `to`. The sheet's braces are matched in
  // one pass, the first time: groups nested a thousand deep would each look
  // through the rest of the sheet.
  std::size_t matching(std::size_t at, std::size_t to) {
    if (m_matches.empty()) {
      m_matches.assign(m_css.size(), std::string_view::npos);
      std::vector<std::size_t> open;
      for (std::size_t i = 0; (i = find(i, m_css.size(), "{}")) < m_css.size(); ++i) {
        if (m_css[i] == '{') {
          open.push_back(i);
        } else if (!open.empty()) {
          m_matches[open.back()] = i;
          open.pop_back();
        }
      }
    }
    return std::min(m_matches[at], to);
  }

  std::string_view m_css;
  std::size_t m_room;
  WebBoundsSheetFit m_fit;
  std::vector<std::size_t> m_matches;  // of each "{": its "}", or npos
};

bool webBoundsHasAttribute(const GumboElement& element, const char* name) {
  return gumbo_get_attribute(&element.attributes, name) != nullptr;
}

// The text of all of `element`'s descendants, in order, as the engine takes a
// style sheet's (iterative: they may nest as deep as the page is long).
std::string webBoundsTextWithin(const GumboNode* element) {
  std::string text;
  std::vector<std::pair<const GumboNode*, unsigned>> stack{{element, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    const GumboVector& children = node->v.element.children;
    if (next >= children.length) {
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[next++]);
    if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE) {
      stack.push_back({child, 0});
    } else if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA ||
               child->type == GUMBO_NODE_WHITESPACE) {
      text += child->v.text.text ? child->v.text.text : "";
    }
  }
  return text;
}

// Writes the parsed tree out again within the limits. Iterative: a page may nest as
// deep as it is long.
class WebBoundsWriter {
 public:
  explicit WebBoundsWriter(const WebPageLimits& limits) : m_limits(limits) {}

  void write(const GumboNode* document) {
    const GumboDocument& doc = document->v.document;
    if (doc.has_doctype && doc.doc_type_quirks_mode == GUMBO_DOCTYPE_NO_QUIRKS) m_out += "<!DOCTYPE html>";
    struct Frame {
      const GumboNode* node;
      std::size_t next;  // the child to write next
      std::string name;  // the end tag to write; empty when the element left its box
      int depth;         // of the nearest written element, this one included
      int tables;        // written tables around the content, this one included
    };
    std::vector<Frame> stack;
    stack.push_back({document, 0, {}, 0, 0});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const GumboVector& children =
          frame.node->type == GUMBO_NODE_DOCUMENT ? frame.node->v.document.children : frame.node->v.element.children;
      if (frame.next >= children.length || m_full) {
        if (!frame.name.empty()) m_out += "</" + frame.name + ">";
        stack.pop_back();
        continue;
      }
      const auto* child = static_cast<const GumboNode*>(children.data[frame.next++]);
      const int depth = frame.depth;
      const int tables = frame.tables;
      m_weight = webBoundsNodeWeight(depth, tables);
      switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
          // Raw text stays raw only inside its own element as written.
          text(frame.name.empty() ? nullptr : frame.node, child->v.text.text ? child->v.text.text : "");
          break;
        case GUMBO_NODE_ELEMENT: {
          const GumboElement& element = child->v.element;
          if (element.tag == GUMBO_TAG_SCRIPT) break;  // nothing runs it
          std::string name = webBoundsTagName(element);
          if (!countWeight(webBoundsElementWeight(depth, tables, webBoundsHasAttribute(element, "style"),
                                                  webBoundsHasAttribute(element, "class") ||
                                                      webBoundsHasAttribute(element, "id"))))
            break;
          const bool table = element.tag == GUMBO_TAG_TABLE;
          if (table && tables >= m_limits.maxTableDepth) ++m_tablesTooDeep;
          if (depth >= m_limits.maxDepth || name.empty() || (table && tables >= m_limits.maxTableDepth)) {
            // Too deep (or unnamed): no box of its own; its content takes its place.
            if (depth >= m_limits.maxDepth) ++m_tooDeep;
            if (!webBoundsIsVoid(element.tag)) stack.push_back({child, 0, {}, depth, tables});
            break;
          }
          startTag(name, element);
          if (element.tag == GUMBO_TAG_STYLE && element.tag_namespace != GUMBO_NAMESPACE_HTML) {
            // A sheet in SVG or MathML is text as any other there, its "<" a tag's
            // start: the engine reads all of the text within it as one sheet, which
            // is written so, bounded as the others, with nothing but text in it.
            styleSheet(webBoundsTextWithin(child), true);
            m_out += "</" + name + ">";
            break;
          }
          if (!webBoundsIsVoid(element.tag))
            stack.push_back({child, 0, std::move(name), depth + 1, tables + (table ? 1 : 0)});
          break;
        }
        default:  // comments; a template's content is never shown
          break;
      }
    }
  }

  std::string takeHTML() { return std::move(m_out); }

  void report(std::vector<std::string>& cuts) const {
    if (m_tooDeep)
      cuts.push_back(std::to_string(m_tooDeep) + " elements nested deeper than " + std::to_string(m_limits.maxDepth) +
                     " levels lost their boxes");
    if (m_tablesTooDeep)
      cuts.push_back(std::to_string(m_tablesTooDeep) + " tables nested deeper than " +
                     std::to_string(m_limits.maxTableDepth) + " lost their boxes");
    if (m_full)
      cuts.push_back("the page was cut after " + std::to_string(m_limits.maxNodes) + " elements and words");
    if (m_styleLeft)
      cuts.push_back(std::to_string(m_styleLeft) + " bytes of style sheets past " +
                     std::to_string(m_limits.maxStyleBytes) + " bytes or " + std::to_string(m_limits.maxSelectorParts) +
                     " selector parts were left out");
  }

 private:
  bool count(std::size_t nodes) { return countWeight(nodes * m_weight); }

  // `weight` in units of kWebNodeWeightUnit.
  bool countWeight(std::size_t weight) {
    if (m_full) return false;
    if (m_nodes + weight > m_limits.maxNodes * kWebNodeWeightUnit) {
      m_full = true;
      return false;
    }
    m_nodes += weight;
    return true;
  }

  void startTag(const std::string& name, const GumboElement& element) {
    m_out += '<';
    m_out += name;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      if (!attribute->name || !webBoundsAttributeName(attribute->name)) continue;
      m_out += ' ';
      m_out += attribute->name;
      m_out += "=\"";
      std::string value = attribute->value ? attribute->value : "";
      if (element.tag == GUMBO_TAG_STYLE && std::string_view(attribute->name) == "media")
        webBoundsCloseMediaQueries(value, 0);
      if ((element.tag == GUMBO_TAG_TD || element.tag == GUMBO_TAG_TH) && std::string_view(attribute->name) == "colspan")
        value = webBoundsColumnSpan(value);
      webBoundsEscape(m_out, value, true);
      m_out += '"';
    }
    m_out += '>';
  }

  void text(const GumboNode* parent, std::string_view value) {
    // Raw text stays so only in HTML: elsewhere entities are read and "<" starts a tag.
    const bool raw = parent && parent->type == GUMBO_NODE_ELEMENT && webBoundsIsRawText(parent->v.element.tag) &&
                     parent->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
    if (raw && parent->v.element.tag == GUMBO_TAG_STYLE) {
      styleSheet(value, false);
      return;
    }
    if (raw) {
      m_out += value;
      return;
    }
    const std::size_t room = m_full ? 0 : (m_limits.maxNodes * kWebNodeWeightUnit - m_nodes) / m_weight;
    const WordCount words = countWords(value, room);
    if (!count(words.nodes)) {
      // The words that still fit, and the page ends there.
      if (m_full && m_cutText) return;
      m_cutText = true;
      webBoundsEscape(m_out, value.substr(0, words.fitting), false);
      return;
    }
    webBoundsEscape(m_out, value, false);
  }

  // A style sheet's text, written `escaped` where it is not raw text.
  void styleSheet(std::string_view value, bool escaped) {
    // Every rule is compared with every element: the sheets are bounded together.
    const std::size_t room = m_limits.maxStyleBytes - m_styleBytes;
    const std::size_t whole = value.size();
    if (value.size() > room) {
      std::string_view kept = value.substr(0, webCharacterStart(value, room));
      const std::size_t lastRule = kept.rfind('}');
      kept = lastRule == std::string_view::npos ? std::string_view() : kept.substr(0, lastRule + 1);
      value = kept;
    }
    // The engine reads each part of each selector into objects of its own.
    std::size_t kept = 0;
    if (!m_selectorsFull) {
      WebBoundsSheetFit fit = WebBoundsSheetWriter(value, m_limits.maxSelectorParts - m_selectorParts).fit();
      m_selectorParts += fit.parts;
      m_selectorsFull = fit.cut;
      kept = fit.bytes;
      if (escaped) {
        webBoundsEscape(m_out, fit.sheet, false);
      } else {
        m_out += fit.sheet;
      }
    }
    m_styleLeft += whole - kept;
    m_styleBytes += kept;
  }

  struct WordCount {
    std::size_t nodes = 0;    // of the whole text
    std::size_t fitting = 0;  // bytes of the text whose nodes are within the room
  };
  // The nodes (of maxNodes) that `text` makes, and how much of it fits in `room`
  // of them: a word of letters between spaces (kWebNewLetterWordNodes the first time
  // the page has it, kWebLetterWordNodes after), and each character past ASCII
  // (Chinese breaks between any two characters).
  WordCount countWords(std::string_view text, std::size_t room) {
    WordCount counted;
    counted.fitting = text.size();
    bool fits = true;
    const auto add = [&](std::size_t nodes, std::size_t at) {
      counted.nodes += nodes;
      if (fits && counted.nodes > room) {
        fits = false;
        counted.fitting = at;
      }
    };
    std::size_t i = 0;
    while (i < text.size()) {
      const auto u = static_cast<unsigned char>(text[i]);
      const char c = text[i];
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || (u >= 0x80 && u < 0xC0)) {
        ++i;
        continue;
      }
      if (u >= 0xC0) {
        add(1, i);
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < text.size()) {
        const auto e = static_cast<unsigned char>(text[end]);
        if (e >= 0x80 || e == ' ' || e == '\n' || e == '\t' || e == '\r' || e == '\f') break;
        ++end;
      }
      // Only words the page may still show are remembered (each new one costs
      // nodes), so the words kept are bounded with the page.
      const std::string_view word = text.substr(i, end - i);
      const bool known = m_words.count(word) != 0;
      if (!known && fits && counted.nodes + kWebNewLetterWordNodes <= room) m_words.insert(word);
      add(known ? kWebLetterWordNodes : kWebNewLetterWordNodes, i);
      i = end;
    }
    return counted;
  }

  const WebPageLimits& m_limits;
  std::string m_out;
  // The words of letters the page has had so far (views of the parsed page).
  std::unordered_set<std::string_view> m_words;
  std::size_t m_nodes = 0;  // in weight units
  bool m_full = false;
  bool m_cutText = false;  // the text where the page ended was written in part
  std::size_t m_tooDeep = 0;
  std::size_t m_tablesTooDeep = 0;
  std::size_t m_weight = kWebNodeWeightUnit;  // what a node costs where it is written
  std::size_t m_styleBytes = 0;
  std::size_t m_styleLeft = 0;
  std::size_t m_selectorParts = 0;
  bool m_selectorsFull = false;  // later rules are left out
};

}  // namespace

std::size_t webCharacterStart(std::string_view text, std::size_t at) {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

BoundedPage boundWebPage(const std::string& html, const WebPageLimits& limits) {
  BoundedPage page;
  std::string_view source = html;
  if (source.size() > limits.maxPageBytes) {
    source = source.substr(0, webCharacterStart(source, limits.maxPageBytes));
    page.cuts.push_back("the page was cut at " + std::to_string(source.size()) + " of its " +
                        std::to_string(html.size()) + " bytes");
  }
  WebBoundsTagPass tags(limits);
  const std::string tagged = tags.run(source);
  if (tags.cutAt() != std::string_view::npos)
    page.cuts.push_back("the page was cut at byte " + std::to_string(tags.cutAt()) + ", after " +
                        std::to_string(tags.tags()) + " tags");
  if (tags.dropped())
    page.cuts.push_back(std::to_string(tags.dropped()) + " tags nested far too deep were left out");
  source = tagged;
  WebBoundsArena arena;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &WebBoundsArena::allocate;
  options.deallocator = &WebBoundsArena::release;
  options.userdata = &arena;
  options.max_errors = 0;  // a broken page's errors are of no use here
  GumboOutput* output = gumbo_parse_with_options(&options, source.data(), source.size());
  if (!output || !output->document) {
    page.cuts.push_back("the page could not be read");
    return page;
  }
  WebBoundsWriter writer(limits);
  writer.write(output->document);
  page.html = writer.takeHTML();
  writer.report(page.cuts);
  // The arena lets the tree go.
  return page;
}

}  // namespace kit
