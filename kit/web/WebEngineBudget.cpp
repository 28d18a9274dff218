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
#include <cstring>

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
    return m_budget.leaveMatch(selector, Engine::select(selector, applyPseudo));
  }

  const litehtml::tchar_t* get_style_property(const litehtml::tchar_t* name, bool inherited,
                                              const litehtml::tchar_t* def) const override {
    const litehtml::tchar_t* value = Engine::get_style_property(name, inherited, def);
    if (!name || std::strcmp(name, "display") != 0) return value;
    return m_budget.display(*this, box, value);
  }

 private:
  WebEngineBudget& m_budget;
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
        compound += ":" + attribute.val;
      } else {
        compound += "[" + attribute.attribute + "]";
      }
    }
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

}  // namespace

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

std::vector<std::string> WebEngineBudget::takeCuts() {
  for (std::string& rule : m_leftOutTexts)
    m_cuts.push_back("the style rule \"" + rule + "\" was left out: matching it at one element took more than " +
                     std::to_string(m_limits.maxSelectorStepsPerMatch) + " selector steps");
  m_leftOutTexts.clear();
  if (m_flattened > m_flattenedNoted) {
    m_cuts.push_back(std::to_string(m_flattened - m_flattenedNoted) + " boxes that the page's style nests deeper than " +
                     std::to_string(m_limits.maxTableDepth) + " tables were laid out as blocks");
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

bool WebEngineBudget::enterMatch(const litehtml::css_selector& selector, const litehtml::element& element,
                                 bool applyPseudo) {
  if (!m_inPass) return true;
  if (m_matchDepth == 0) {
    if (m_leftOut.count(&selector)) return false;
    if (m_exhausted) {
      ++m_refused;
      return false;
    }
    m_matchSteps = 0;
    m_abandoned = false;
  } else if (m_abandoned || m_exhausted) {
    return false;
  }
  // One step for the element tried, and the walks the engine makes over siblings
  // (sibling steps, positions among the children) for it.
  std::size_t steps = 1;
  const bool siblings = selector.m_left && (selector.m_combinator == litehtml::combinator_adjacent_sibling ||
                                            selector.m_combinator == litehtml::combinator_general_sibling);
  bool pseudo = false;
  if (applyPseudo)
    for (const auto& attribute : selector.m_right.m_attrs) {
      if (attribute.condition == litehtml::select_pseudo_class) {
        pseudo = true;
        steps += attribute.val.size() / 8;
      }
    }
  if (siblings || pseudo) {
    if (auto parent = element.parent()) steps += parent->get_children_count();
  }
  m_matchSteps += steps;
  m_passSteps += steps;
  m_totalSteps += steps;
  if (m_matchSteps > m_limits.maxSelectorStepsPerMatch) m_abandoned = true;
  if (m_passSteps > m_limits.maxSelectorSteps) m_exhausted = true;
  if (m_abandoned || m_exhausted) {
    if (m_matchDepth == 0) {
      if (m_abandoned) noteRuleLeftOut(selector);
      if (m_exhausted) ++m_refused;
    }
    return false;
  }
  ++m_matchDepth;
  return true;
}

int WebEngineBudget::leaveMatch(const litehtml::css_selector& selector, int result) {
  if (!m_inPass) return result;
  if (--m_matchDepth > 0) return result;
  if (m_abandoned) {
    noteRuleLeftOut(selector);
    return litehtml::select_no_match;
  }
  if (m_exhausted) {
    ++m_refused;
    return litehtml::select_no_match;
  }
  return result;
}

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

const char* WebEngineBudget::display(const litehtml::element& element, Box& box, const char* styled) {
  if (box.hidden) return "none";
  const auto parent = element.parent();
  const litehtml::style_display parentDisplay = parent ? parent->get_display() : litehtml::display_block;
  const Box* outer = nearestBox(parent.get());
  const int around = outer ? outer->tables : 0;
  box.depth = outer ? outer->depth + 1 : 1;
  const litehtml::style_display own = webBudgetDisplayOf(styled);
  box.tables = around;
  const char* shown = styled;
  if (!parent && webBudgetTableBox(own)) {
    // The root stays a block: the engine's table fix-up wraps a table part in a box
    // put in its parent, and the root has none (`*{display:table-cell}`).
    shown = "block";
  } else if (webBudgetTableBox(own) && webBudgetStartsTable(own, parentDisplay)) {
    if (around + 1 > m_limits.maxTableDepth) {
      shown = own == litehtml::display_inline_table ? "inline-block" : "block";
      if (!box.flattened) ++m_flattened;
      box.flattened = true;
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
    const std::size_t weight =
        webBoundsNodeWeight(box.depth - 1, around) + words * webBoundsNodeWeight(box.depth, box.tables);
    if (m_nodes + weight > m_limits.maxNodes * kWebNodeWeightUnit) {
      box.hidden = true;
      ++m_hidden;
      return "none";
    }
    m_nodes += weight;
  }
  return shown;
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
