#include "kit/web/WebEngineBudget.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace litehtml {
// The list item, as the engine declares it (its package leaves the header out).
class el_li : public html_tag {
 public:
  explicit el_li(const std::shared_ptr<litehtml::document>& doc);
  int render(int x, int y, int max_width, bool second_pass = false) override;

 private:
  bool m_index_initialized = false;
};
}  // namespace litehtml

namespace kit {

namespace {

// What a test of an attribute (not the class or id) costs past the step every test
// costs.
constexpr std::size_t kWebAttributeTestExtraSteps = 3;

// What every counted element answers to, whatever the engine's class under it.
class WebBudgetedNode {
 public:
  virtual ~WebBudgetedNode() = default;
  // Decided as the engine reads the element's style (in its const accessors).
  mutable WebEngineBudget::Box box;
};

template <class Engine>
class WebBudgetedElement final : public Engine, public WebBudgetedNode {
 public:
  WebBudgetedElement(const std::shared_ptr<litehtml::document>& document, WebEngineBudget& budget)
      : Engine(document), m_budget(budget) {}

  int select(const litehtml::css_selector& selector, bool applyPseudo) override {
    if (!m_budget.enterMatch(selector, *this, applyPseudo)) return litehtml::select_no_match;
    return m_budget.leaveMatch(selector, Engine::select(selector, applyPseudo), applyPseudo);
  }

  // Each rule is tried only at the elements whose tag it could match.
  void apply_stylesheet(const litehtml::css& sheet) override {
    m_budget.stylesChanged();
    const WebEngineBudget::Applying applying(m_budget);
    Engine::apply_stylesheet(m_budget.rulesFor(sheet, this->get_tagName()));
  }

  void parse_attributes() override {
    m_budget.stylesChanged();  // some attributes are styles (a picture's size, a font's colour)
    Engine::parse_attributes();
    m_budget.stylesChanged();
  }

  // The style is read again: how the element is shown is decided again.
  void parse_styles(bool isReparse) override {
    box.decided = false;
    // An inline style is added to the element's own as it is read, and costs what
    // a rule's declarations cost: past the steps of the pass that first reads it,
    // it is left out for good (a restyle keeps those it read).
    auto inlineStyle = this->m_attrs.find("style");
    if (inlineStyle == this->m_attrs.end()) {
      Engine::parse_styles(isReparse);
      return;
    }
    m_budget.stylesChanged();
    if (!m_inlineStyleRead) {
      m_inlineStyleRead = true;
      m_inlineStyleLeftOut = !m_budget.readDeclarations(inlineStyle->second);
    }
    if (!m_inlineStyleLeftOut) {
      Engine::parse_styles(isReparse);
      return;
    }
    std::string text = std::move(inlineStyle->second);
    this->m_attrs.erase(inlineStyle);
    Engine::parse_styles(isReparse);
    this->m_attrs["style"] = std::move(text);
  }

  const litehtml::tchar_t* get_style_property(const litehtml::tchar_t* name, bool inherited,
                                              const litehtml::tchar_t* def) const override {
    if (inherited && name) {
      // The engine looks a custom property up only to put its value in place of a
      // var() in the value it reads (the lookup it starts, not those it makes
      // through the elements around): that value is paid for as it is put in.
      const bool custom = name[0] == '-' && name[1] == '-';
      const bool substitution = custom && m_budget.enterLookup();
      const litehtml::tchar_t* found = inheritedProperty(name);
      if (custom) m_budget.leaveLookup();
      if (substitution && found && !m_budget.substitute(std::strlen(found))) found = nullptr;
      return found ? found : def;
    }
    const litehtml::tchar_t* value = Engine::get_style_property(name, inherited, def);
    if (!name) return value;
    const bool display = std::strcmp(name, "display") == 0, floating = std::strcmp(name, "float") == 0,
               position = std::strcmp(name, "position") == 0;
    if (!display && !floating && !position) return value;
    if (!box.decided) {
      box.decided = true;
      m_budget.decide(*this, box, Engine::get_style_property("display", false, "inline"),
                      Engine::get_style_property("float", false, "none"),
                      Engine::get_style_property("position", false, "static"));
    }
    if (display) {
      if (box.hidden) return "none";
      return box.flattened ? "block" : value;
    }
    if (!box.flattened || !value) return value;
    if (floating) return "none";
    return std::strcmp(value, "absolute") == 0 || std::strcmp(value, "fixed") == 0 ? "static" : value;
  }

  // A restyle (after a tap) keeps the last whole style: one that ran out of steps
  // would take away every rule it did not reach, the default style sheet's too.
  void refresh_styles() override {
    if (m_budget.passSpent()) return;
    m_budget.stylesChanged();
    litehtml::style kept = this->m_style;
    std::vector<bool> used;
    used.reserve(this->m_used_styles.size());
    for (const auto& rule : this->m_used_styles) used.push_back(rule->m_used);
    const std::size_t runOuts = m_budget.runOuts();
    {
      const WebEngineBudget::Applying applying(m_budget);
      Engine::refresh_styles();
    }
    if (m_budget.runOuts() == runOuts) return;
    this->m_style = std::move(kept);
    m_budget.stylesChanged();
    for (std::size_t i = 0; i < used.size() && i < this->m_used_styles.size(); ++i)
      this->m_used_styles[i]->m_used = used[i];
  }

  bool find_styles_changes(litehtml::position::vector& redrawBoxes, int x, int y) override {
    if (m_budget.passSpent()) return false;  // nothing more changes in this pass
    return Engine::find_styles_changes(redrawBoxes, x, y);
  }

 private:
  // The inherited property `name` as the lookup through the elements around finds
  // it; null for none.
  const litehtml::tchar_t* inheritedProperty(const litehtml::tchar_t* name) const {
    // What it finds is kept while no style has changed: the values are the strings
    // of those elements' own styles.
    if (m_inheritedGeneration != m_budget.styleGeneration()) {
      m_inherited.clear();
      m_inheritedGeneration = m_budget.styleGeneration();
    }
    for (const auto& [key, found] : m_inherited)
      if (key == name) return found;
    const litehtml::tchar_t* found = Engine::get_style_property(name, true, nullptr);
    // A value still holding a reference the engine could not resolve (one that
    // names itself, or two that name each other) is no value: put in place of the
    // reference, it would be substituted again without end.
    if (found && std::strstr(found, "var(")) {
      m_budget.noteUnresolvedValue();
      found = nullptr;
    }
    // The lookup may have read a style for the first time: keep what it found only
    // if nothing changed meanwhile.
    if (m_inheritedGeneration == m_budget.styleGeneration()) m_inherited.emplace_back(name, found);
    return found;
  }

  WebEngineBudget& m_budget;
  bool m_inlineStyleRead = false;     // its inline style was paid for or left out
  bool m_inlineStyleLeftOut = false;  // ... left out
  // Inherited properties looked up at this element: name, and what was found (null:
  // nothing, the caller's default stands).
  // The name is kept as a copy: the engine asks with names of its own temporaries.
  mutable std::vector<std::pair<std::string, const litehtml::tchar_t*>> m_inherited;
  mutable std::uint64_t m_inheritedGeneration = ~std::uint64_t{0};
};

bool webBudgetTableBox(litehtml::style_display display) {
  switch (display) {
    case litehtml::display_table:
    case litehtml::display_inline_table:
    case litehtml::display_table_caption:
    case litehtml::display_table_cell:
    case litehtml::display_table_column:
    case litehtml::display_table_column_group:
    case litehtml::display_table_footer_group:
    case litehtml::display_table_header_group:
    case litehtml::display_table_row:
    case litehtml::display_table_row_group:
      return true;
    default:
      return false;
  }
}

bool webBudgetTable(litehtml::style_display d) { return d == litehtml::display_table || d == litehtml::display_inline_table; }

bool webBudgetRowGroup(litehtml::style_display d) {
  return d == litehtml::display_table_row_group || d == litehtml::display_table_header_group ||
         d == litehtml::display_table_footer_group;
}

// Whether a box shown as `own` inside one shown as `parent` is a table of its own:
// a table, or a part of one that the engine wraps in a table it makes.
bool webBudgetStartsTable(litehtml::style_display own, litehtml::style_display parent) {
  switch (own) {
    case litehtml::display_table:
    case litehtml::display_inline_table:
      return true;
    case litehtml::display_table_row_group:
    case litehtml::display_table_header_group:
    case litehtml::display_table_footer_group:
    case litehtml::display_table_caption:
    case litehtml::display_table_column_group:
      return !webBudgetTable(parent);
    case litehtml::display_table_row:
      return !webBudgetTable(parent) && !webBudgetRowGroup(parent);
    case litehtml::display_table_cell:
      return !webBudgetTable(parent) && !webBudgetRowGroup(parent) && parent != litehtml::display_table_row;
    case litehtml::display_table_column:
      return !webBudgetTable(parent) && parent != litehtml::display_table_column_group;
    default:
      return false;
  }
}

litehtml::style_display webBudgetDisplayOf(const char* value) {
  return static_cast<litehtml::style_display>(
      litehtml::value_index(value ? value : "inline", style_display_strings, litehtml::display_inline));
}

// A rule as a person reads it back: its parts' names and how they are joined.
std::string webBudgetRuleText(const litehtml::css_selector& rule) {
  std::string text;
  for (const litehtml::css_selector* part = &rule; part; part = part->m_left.get()) {
    std::string compound = part->m_right.m_tag.empty() ? "*" : part->m_right.m_tag;
    for (const auto& attribute : part->m_right.m_attrs) {
      if (attribute.attribute == "class") {
        for (const auto& name : attribute.class_val) compound += "." + name;
      } else if (attribute.attribute == "id") {
        compound += "#" + attribute.val;
      } else if (attribute.condition == litehtml::select_pseudo_class) {
        compound += ":" + (attribute.val.size() > 40 ? attribute.val.substr(0, webCharacterStart(attribute.val, 40)) + "..." : attribute.val);
      } else {
        compound += "[" + attribute.attribute + "]";
      }
    }
    if (compound.size() > 120) compound = compound.substr(0, webCharacterStart(compound, 120)) + "...";
    text = compound + text;
    if (!part->m_left) break;
    switch (part->m_combinator) {
      case litehtml::combinator_child:
        text = " > " + text;
        break;
      case litehtml::combinator_adjacent_sibling:
        text = " + " + text;
        break;
      case litehtml::combinator_general_sibling:
        text = " ~ " + text;
        break;
      default:
        text = " " + text;
        break;
    }
    if (text.size() > 120) return "..." + text;
  }
  return text;
}

template <class Engine>
std::shared_ptr<litehtml::element> webBudgetMake(const std::shared_ptr<litehtml::document>& document,
                                                 WebEngineBudget& budget) {
  return std::make_shared<WebBudgetedElement<Engine>>(document, budget);
}

// Whether the declaration named `name` is a shorthand the engine reads into
// several properties, each through the whole of its reading again.
bool webBudgetShorthand(std::string_view name) {
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  for (const char* shorthand : {"border", "background", "font", "list-style", "margin", "padding", "border-width",
                                "border-style", "border-color"}) {
    const std::string_view known = shorthand;
    if (name.size() == known.size() &&
        std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return true;
  }
  return false;
}

}  // namespace

std::size_t webDeclarationSteps(std::string_view text) {
  // The engine splits the text at every ";" and reads each piece as a
  // declaration, empty or not; the match's own step is the first one's.
  std::size_t steps = static_cast<std::size_t>(std::count(text.begin(), text.end(), ';')) * kWebDeclarationSteps +
                      text.size() / kWebDeclarationBytesPerStep;
  // A shorthand reads each word of its value into several properties (a border's
  // into four), and the engine builds a background's position word by word, the
  // whole of it copied at each: each word of a shorthand's value costs steps, as
  // does each of another's past its fourth, and their number squared.
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t to = text.find(';', from);
    if (to == std::string_view::npos) to = text.size();
    const std::string_view declaration = text.substr(from, to - from);
    const std::size_t colon = declaration.find(':');
    std::size_t words = 0;
    bool inWord = false;
    for (std::size_t i = colon == std::string_view::npos ? 0 : colon + 1; i < declaration.size(); ++i) {
      const char c = declaration[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        inWord = false;
      } else if (!inWord) {
        inWord = true;
        ++words;
      }
    }
    const bool shorthand = colon != std::string_view::npos && webBudgetShorthand(declaration.substr(0, colon));
    if (shorthand) {
      steps += words * kWebShorthandWordSteps;
    } else if (words > kWebPlainValueWords) {
      steps += (words - kWebPlainValueWords) * kWebValueWordSteps;
    }
    steps += words * words / kWebValueWordsSquaredPerStep;
    from = to + 1;
  }
  return steps;
}

// --- Passes --------------------------------------------------------------------------------

void WebEngineBudget::beginPass() {
  m_inPass = true;
  m_passSteps = 0;
  m_matchDepth = 0;
  m_abandoned = false;
  m_exhausted = false;
  m_refused = 0;
}

void WebEngineBudget::endPass() {
  m_inPass = false;
  if (m_refused)
    m_cuts.push_back("styling stopped after " + std::to_string(m_limits.maxSelectorSteps) + " selector steps: " +
                     std::to_string(m_refused) + " matches of style rules were left undone");
  m_refused = 0;
}

bool WebEngineBudget::substitute(std::size_t bytes) {
  // As a declaration's own bytes are: a value made of others put in place twice
  // over, again and again, doubles at each step.
  return spendOutsideMatch(1 + bytes / kWebDeclarationBytesPerStep);
}

bool WebEngineBudget::spendOutsideMatch(std::size_t steps) {
  m_totalSteps += steps;
  if (!m_inPass) return true;
  if (m_exhausted || m_passSteps + steps > m_limits.maxSelectorSteps) {
    m_exhausted = true;
    ++m_runOuts;
    ++m_refused;
    return false;
  }
  m_passSteps += steps;
  return true;
}

void WebEngineBudget::noteUnresolvedValue() {
  if (m_unresolvedNoted) return;
  m_unresolvedNoted = true;
  m_cuts.push_back("a style value that refers to itself, or to one that does, was left out");
}

std::vector<std::string> WebEngineBudget::takeCuts() {
  for (std::string& rule : m_leftOutTexts)
    m_cuts.push_back("the style rule \"" + rule + "\" was left out: matching it at one element took more than " +
                     std::to_string(m_limits.maxSelectorStepsPerMatch) + " selector steps");
  m_leftOutTexts.clear();
  if (m_flattened > m_flattenedNoted) {
    m_cuts.push_back(std::to_string(m_flattened - m_flattenedNoted) + " boxes that the page's style nests deeper than " +
                     std::to_string(m_limits.maxTableDepth) + " tables and boxes fitted to their content were laid out as blocks");
    m_flattenedNoted = m_flattened;
  }
  if (m_hidden && !m_hiddenNoted) {
    m_hiddenNoted = true;
    m_cuts.push_back("the page was cut after " + std::to_string(m_limits.maxNodes) +
                     " elements and words, weighed by the tables its style puts around them: " +
                     std::to_string(m_hidden) + " elements were not shown");
  }
  return std::move(m_cuts);
}

// --- Selector steps -----------------------------------------------------------------------

const litehtml::css& WebEngineBudget::rulesFor(const litehtml::css& sheet, const char* tag) {
  auto from = m_sheetOf.find(&sheet);
  const litehtml::css& whole = from == m_sheetOf.end() ? sheet : *from->second;
  std::pair<const litehtml::css*, std::string> key(&whole, tag ? tag : "");
  auto known = m_rulesByTag.find(key);
  if (known != m_rulesByTag.end()) return *known->second;
  auto part = std::make_unique<litehtml::css>();
  // A style sheet is its list of rules and nothing else (a standard-layout class
  // whose one member is that list): the part is filled in through it, the rules
  // keeping their order and their places in the whole sheet.
  static_assert(std::is_standard_layout_v<litehtml::css> && sizeof(litehtml::css) == sizeof(litehtml::css_selector::vector));
  auto& rules = *reinterpret_cast<litehtml::css_selector::vector*>(part.get());
  for (const litehtml::css_selector::ptr& rule : whole.selectors()) {
    const std::string& named = rule->m_right.m_tag;
    const bool same = named.size() == key.second.size() &&
                      std::equal(named.begin(), named.end(), key.second.begin(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
    if (named.empty() || named == "*" || same) rules.push_back(rule);
  }
  const litehtml::css& made = *part;
  m_sheetOf.emplace(&made, &whole);
  m_rulesByTag.emplace(std::move(key), std::move(part));
  return made;
}

std::size_t WebEngineBudget::stepsOf(const litehtml::css_selector& selector, const litehtml::element& element,
                                     bool applyPseudo) {
  // The element tried, and each test of the part at it. A test of an attribute
  // other than the class or id looks the name up among the element's attributes
  // (a string made and compared along a tree), several times a tag's or a class's.
  const litehtml::css_element_selector& part = selector.m_right;
  std::size_t steps = 1 + part.m_attrs.size();
  bool pseudo = false;
  for (const auto& attribute : part.m_attrs) {
    if (attribute.class_val.size() > 1) steps += attribute.class_val.size() - 1;
    pseudo |= attribute.condition == litehtml::select_pseudo_class;
    if (attribute.condition != litehtml::select_pseudo_class && attribute.attribute != "class" &&
        attribute.attribute != "id")
      steps += kWebAttributeTestExtraSteps;
  }
  if (!m_inPass) return steps;
  // The walks the engine makes over siblings (sibling steps, positions among the
  // children) for the element.
  const bool siblings = selector.m_left && (selector.m_combinator == litehtml::combinator_adjacent_sibling ||
                                            selector.m_combinator == litehtml::combinator_general_sibling);
  if (siblings || (pseudo && applyPseudo)) {
    if (auto parent = element.parent()) steps += parent->get_children_count();
  }
  if (pseudo && applyPseudo) {
    auto known = m_pseudoSteps.find(&selector);
    if (known == m_pseudoSteps.end()) {
      // An argument is read at every element it is tried at, and each argument
      // nested in it is read again inside: every bracket costs what follows it.
      std::size_t chars = 0;
      for (const auto& attribute : part.m_attrs) {
        if (attribute.condition != litehtml::select_pseudo_class) continue;
        const std::string& text = attribute.val;
        chars += text.size();
        for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1))
          chars += 2 * (text.size() - at);
      }
      known = m_pseudoSteps.emplace(&selector, chars / 8).first;
    }
    steps += known->second;
  }
  return steps;
}

bool WebEngineBudget::enterMatch(const litehtml::css_selector& selector, const litehtml::element& element,
                                 bool applyPseudo) {
  // A rule left out is out of every match, in a pass or not.
  if (m_matchDepth == 0 && !m_leftOut.empty() && m_leftOut.count(&selector)) return false;
  if (!m_inPass) {
    m_totalSteps += stepsOf(selector, element, applyPseudo);
    return true;
  }
  if (m_matchDepth == 0) {
    if (m_exhausted) {
      ++m_refused;
      ++m_runOuts;
      return false;
    }
    m_matchSteps = 0;
    m_abandoned = false;
  } else if (m_abandoned || m_exhausted) {
    return false;
  }
  // A part that alone costs more than a match may is refused before any of it is
  // done: it is charged no more than that.
  const std::size_t steps = std::min(stepsOf(selector, element, applyPseudo), m_limits.maxSelectorStepsPerMatch + 1);
  m_matchSteps += steps;
  m_passSteps += steps;
  m_totalSteps += steps;
  if (m_matchSteps > m_limits.maxSelectorStepsPerMatch) m_abandoned = true;
  if (m_passSteps > m_limits.maxSelectorSteps) m_exhausted = true;
  if (m_abandoned || m_exhausted) {
    if (m_matchDepth == 0) {
      ++m_runOuts;
      if (m_abandoned) noteRuleLeftOut(selector);
      if (m_exhausted) ++m_refused;
    }
    return false;
  }
  ++m_matchDepth;
  return true;
}

int WebEngineBudget::leaveMatch(const litehtml::css_selector& selector, int result, bool applyPseudo) {
  if (!m_inPass) return result;
  if (--m_matchDepth > 0) return result;
  if (m_abandoned) {
    ++m_runOuts;
    noteRuleLeftOut(selector);
    return litehtml::select_no_match;
  }
  if (m_exhausted) {
    ++m_runOuts;
    ++m_refused;
    return litehtml::select_no_match;
  }
  // A match the element applies is read into its style now: a match that leaves
  // its pseudo-classes to be tried is tried again with them, and applied then.
  const bool applied = m_applying > 0 && result != litehtml::select_no_match &&
                       (applyPseudo || !(result & litehtml::select_match_pseudo_class)) && selector.is_media_valid();
  if (!applied) return result;
  const std::size_t steps = declarationStepsOf(selector);
  m_passSteps += steps;
  m_totalSteps += steps;
  if (m_passSteps > m_limits.maxSelectorSteps) {
    m_exhausted = true;
    ++m_runOuts;
    ++m_refused;
    return litehtml::select_no_match;
  }
  return result;
}

std::size_t WebEngineBudget::declarationStepsOf(const litehtml::css_selector& rule) {
  auto known = m_declarationSteps.find(&rule);
  if (known == m_declarationSteps.end())
    known = m_declarationSteps.emplace(&rule, webDeclarationSteps(rule.m_style)).first;
  return known->second;
}

bool WebEngineBudget::readDeclarations(std::string_view text) { return spendOutsideMatch(webDeclarationSteps(text)); }

void WebEngineBudget::noteRuleLeftOut(const litehtml::css_selector& rule) {
  if (m_leftOut.insert(&rule).second) m_leftOutTexts.push_back(webBudgetRuleText(rule));
}

// --- Tables and weight --------------------------------------------------------------------

const WebEngineBudget::Box* WebEngineBudget::nearestBox(const litehtml::element* element) {
  for (; element; element = element->parent().get()) {
    if (const auto* counted = dynamic_cast<const WebBudgetedNode*>(element)) return &counted->box;
  }
  return nullptr;
}

void WebEngineBudget::decide(const litehtml::element& element, Box& box, const char* display, const char* floating,
                             const char* position) {
  box.flattened = false;
  if (box.hidden) return;
  const auto parent = element.parent();
  const litehtml::style_display parentDisplay = parent ? parent->get_display() : litehtml::display_block;
  const Box* outer = nearestBox(parent.get());
  const int around = outer ? outer->tables : 0;
  box.depth = outer ? outer->depth + 1 : 1;
  const litehtml::style_display own = webBudgetDisplayOf(display);
  box.tables = around;
  // A box fitted to its content is measured for its widest and narrowest content
  // before it is laid out, as a table is; one with nothing inside costs nothing more.
  const bool fitted = own != litehtml::display_none && element.get_children_count() > 0 &&
                      (own == litehtml::display_inline_block || (floating && std::strcmp(floating, "none") != 0) ||
                       (position && (std::strcmp(position, "absolute") == 0 || std::strcmp(position, "fixed") == 0)));
  if (!parent && webBudgetTableBox(own)) {
    // The root stays a block: the engine's table fix-up wraps a table part in a box
    // put in its parent, and the root has none (`*{display:table-cell}`).
    box.flattened = true;
  } else if ((webBudgetTableBox(own) && webBudgetStartsTable(own, parentDisplay)) || fitted) {
    if (around + 1 > m_limits.maxTableDepth) {
      box.flattened = true;
      if (!box.counted) ++m_flattened;
      box.counted = true;
    } else {
      box.tables = around + 1;
    }
  }
  if (!box.weighed && own != litehtml::display_none) {
    box.weighed = true;
    // The element and its words, each as the work it makes where it is (as the
    // page bounds weigh them, with the tables the style makes).
    std::size_t words = 0;
    for (std::size_t i = 0, n = element.get_children_count(); i < n; ++i) {
      const auto child = element.get_child(static_cast<int>(i));
      if (child->get_display() == litehtml::display_inline_text && !child->is_white_space()) ++words;
    }
    const bool styled = element.get_attr("style") != nullptr;
    const bool named = element.get_attr("class") != nullptr || element.get_attr("id") != nullptr;
    const std::size_t weight = webBoundsElementWeight(box.depth - 1, around, styled, named) +
                               words * webBoundsNodeWeight(box.depth, box.tables);
    if (m_nodes + weight > m_limits.maxNodes * kWebNodeWeightUnit) {
      box.hidden = true;
      ++m_hidden;
      return;
    }
    m_nodes += weight;
  }
}

// --- Making elements ----------------------------------------------------------------------

std::shared_ptr<litehtml::element> makeBudgetedElement(const char* tag,
                                                       const std::shared_ptr<litehtml::document>& document,
                                                       WebEngineBudget& budget) {
  // The engine's own choice of class for each tag, each counted.
  const std::string_view name = tag ? tag : "";
  if (name == "style" || name == "script") return nullptr;
  if (name == "br") return webBudgetMake<litehtml::el_break>(document, budget);
  if (name == "p") return webBudgetMake<litehtml::el_para>(document, budget);
  if (name == "img") return webBudgetMake<litehtml::el_image>(document, budget);
  if (name == "table") return webBudgetMake<litehtml::el_table>(document, budget);
  if (name == "td" || name == "th") return webBudgetMake<litehtml::el_td>(document, budget);
  if (name == "link") return webBudgetMake<litehtml::el_link>(document, budget);
  if (name == "title") return webBudgetMake<litehtml::el_title>(document, budget);
  if (name == "a") return webBudgetMake<litehtml::el_anchor>(document, budget);
  if (name == "tr") return webBudgetMake<litehtml::el_tr>(document, budget);
  if (name == "base") return webBudgetMake<litehtml::el_base>(document, budget);
  if (name == "body") return webBudgetMake<litehtml::el_body>(document, budget);
  if (name == "div") return webBudgetMake<litehtml::el_div>(document, budget);
  if (name == "font") return webBudgetMake<litehtml::el_font>(document, budget);
  if (name == "li") return webBudgetMake<litehtml::el_li>(document, budget);
  return webBudgetMake<litehtml::html_tag>(document, budget);
}

}  // namespace kit
