#pragma once
// What the layout engine may spend on one page, counted in its own terms. The page
// bounds (WebPageBounds) look at the page as written; what styling and layout cost
// is set by what the style sheets make of it, so the engine's elements are made
// here (through the document container) and count as they work:
//
// - Selector steps. The engine matches every style rule against every element,
//   and a rule's descendant and sibling steps are tried at every ancestor or
//   sibling in turn, so one short rule over deep elements costs the number of
//   ways to pick its parts among the ancestors. Every match attempt is counted; a
//   rule that takes more than maxSelectorStepsPerMatch at one element is left out
//   of the page from then on, and once a styling pass has spent maxSelectorSteps
//   the rules still to match are left unmatched.
// - Compounds by their tests. A part of a rule costs a step for the element tried
//   and one for each test it makes there (tag, class, attribute, pseudo-class); a
//   pseudo-class with an argument (`:not(...)`, `:nth-child(...)`) is read again at
//   every element, and each one nested in it again inside it, so it costs the
//   length of each nested argument.
// - Declarations by their length. The engine keeps a rule's declarations as the
//   text the sheet gave them and reads that text again at every element the rule
//   is applied to (and each element of a list of selectors is a rule of its own
//   with the whole text): a matched rule costs kWebDeclarationSteps for each
//   declaration after its first (each ";") and one for each kWebDeclarationBytesPerStep bytes of
//   them, at every element; once a pass's steps are spent, no more rules apply.
//   A value of many words costs more for each (a shorthand reads each into several
//   properties). An inline style costs as a rule's declarations do, where it is read.
//   A custom property's value put in place of a var() costs as its bytes do (a
//   value made of others, each put in twice, doubles at every step).
// - Tables by their computed display. The engine measures a table's cells twice,
//   so each table inside another doubles the work of what it holds; a table-like
//   box (one the page's style makes a table, row or cell, or one the engine would
//   wrap in a table of its own) that would be nested deeper than maxTableDepth
//   tables is laid out as a block, and once the page's elements and words, each
//   weighed twice for every table around it, pass maxNodes the rest is not shown.
//   A box whose width is fitted to its content (inline-block, inline-table, a float,
//   an absolutely placed box) is measured twice too and counts as a table: too deep,
//   it is laid out as a block in the flow.
// - Restyling. A tap restyles the elements whose :hover or :active rules change; a
//   restyle that runs out of steps keeps each element's last whole style (the rules
//   it could not match are not taken away) and leaves the rest of the page as it is.
//
// Every cut is listed once by takeCuts(). Owned by the document container; main
// thread only.
#include <litehtml/litehtml.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kit/web/WebPageBounds.h"

namespace kit {

// Bytes of a rule's declarations that cost one selector step wherever it applies,
// past the step each declaration costs.
constexpr std::size_t kWebDeclarationBytesPerStep = 8;
// What reading one declaration costs past its bytes (its name looked for among
// those the engine knows, its value split and added to the element's style).
constexpr std::size_t kWebDeclarationSteps = 3;
// Words of one declaration's value read as any declaration's bytes are; each past
// them costs kWebValueWordSteps steps more (each word of a shorthand's: border,
// background, font, margin..., kWebShorthandWordSteps), and the declaration one
// more step for each kWebValueWordsSquaredPerStep of its words' number squared.
constexpr std::size_t kWebPlainValueWords = 4;
constexpr std::size_t kWebValueWordSteps = 8;
constexpr std::size_t kWebShorthandWordSteps = 16;
constexpr std::size_t kWebValueWordsSquaredPerStep = 64;

// What reading `text`, a rule's declarations or an inline style, into an element's
// style costs in selector steps.
std::size_t webDeclarationSteps(std::string_view text);

class WebEngineBudget {
 public:
  explicit WebEngineBudget(const WebPageLimits& limits) : m_limits(limits) {}

  // --- Passes ----------------------------------------------------------------------
  // A styling pass (the page read, or restyled after a tap) starts: its selector
  // steps are counted afresh. Outside a pass nothing is counted.
  void beginPass();
  void endPass();
  // What was cut since the last call, one line each.
  std::vector<std::string> takeCuts();

  // Selector steps spent so far, together: those of the passes and those of the
  // few matches made outside them (finding the page's links, say).
  std::size_t selectorSteps() const { return m_totalSteps; }
  // How many matches have been left undone or given up so far: a restyle that sees
  // this move ran out before it was whole.
  std::size_t runOuts() const { return m_runOuts; }
  // The pass under way has spent its steps: nothing more is matched in it.
  bool passSpent() const { return m_inPass && m_exhausted; }

  // --- For the engine's elements -----------------------------------------------------
  // The rules of `sheet` (a style sheet, or the part of one an element's parent was
  // given) that an element named `tag` could match: those whose last part names
  // that tag or none, in the sheet's order. A rule for another tag never matches,
  // so the engine need not try it at every element.
  const litehtml::css& rulesFor(const litehtml::css& sheet, const char* tag);

  // A match of `selector` at `element` is about to be tried; false when it is not to
  // be (the answer is then "no match").
  bool enterMatch(const litehtml::css_selector& selector, const litehtml::element& element, bool applyPseudo);
  // The match entered last ended with `result`; what it is to answer. A match made
  // while the element applies style sheets (see Applying) is read into its style:
  // its declarations are counted, and past the pass's steps it is not made.
  int leaveMatch(const litehtml::css_selector& selector, int result, bool applyPseudo);

  // While one lives, an element applies style sheets: the rules it matches are
  // read into its style (or its ::before and ::after).
  class Applying {
   public:
    explicit Applying(WebEngineBudget& budget) : m_budget(budget) { ++m_budget.m_applying; }
    ~Applying() { --m_budget.m_applying; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

   private:
    WebEngineBudget& m_budget;
  };

  // How an element is shown, decided once each time its style is read, from what
  // its style says of its display, float and position.
  struct Box {
    int tables = 0;         // tables and fitted boxes around its content, its own included
    int depth = 0;          // elements around its content, itself included
    bool decided = false;   // for the style being read
    bool weighed = false;   // counted against maxNodes
    bool hidden = false;    // past maxNodes: not shown
    bool flattened = false; // its table-like or fitted box is laid out as a block
    bool counted = false;   // among the boxes laid out as blocks
  };
  void decide(const litehtml::element& element, Box& box, const char* display, const char* floating,
              const char* position);

  // The box of `element`'s nearest counted ancestor-or-self; null when none is.
  static const Box* nearestBox(const litehtml::element* element);

  // --- Inherited properties ----------------------------------------------------------
  // The engine looks an inherited property up through every element around the one
  // it styles, each a map lookup: an element 120 deep walks 120 of them for each of
  // some twenty properties. Each element keeps what its lookups found for as long as
  // no element's own style has changed since (the page's styles read, an inline
  // style added, a restyle after a tap); this count moves whenever one may have.
  std::uint64_t styleGeneration() const { return m_styleGeneration; }
  void stylesChanged() { ++m_styleGeneration; }
  // An inherited lookup found a value still holding a var() reference and answered
  // nothing: listed once a page.
  void noteUnresolvedValue();
  // A custom property's value, `bytes` long, is to be put in place of a var():
  // false (and the pass's steps spent) once it would take the pass past its steps.
  bool substitute(std::size_t bytes);
  // An inline style, `text`, is to be read into its element's style: false (and the
  // pass's steps spent) once it would take the pass past its steps.
  bool readDeclarations(std::string_view text);
  // Lookups of a custom property, the engine's own through the elements around
  // nested in the one it starts: true for that one.
  bool enterLookup() { return m_lookups++ == 0; }
  void leaveLookup() { --m_lookups; }

 private:
  void noteRuleLeftOut(const litehtml::css_selector& rule);
  // What trying the part `selector` at `element` costs.
  std::size_t stepsOf(const litehtml::css_selector& selector, const litehtml::element& element, bool applyPseudo);
  // What reading the declarations of `rule` into an element's style costs.
  std::size_t declarationStepsOf(const litehtml::css_selector& rule);
  // Spends `steps` of the pass on work outside a match: false (the rest refused)
  // once they would take the pass past its steps.
  bool spendOutsideMatch(std::size_t steps);

  WebPageLimits m_limits;
  std::uint64_t m_styleGeneration = 0;
  bool m_inPass = false;
  std::size_t m_passSteps = 0;
  std::size_t m_totalSteps = 0;
  int m_matchDepth = 0;
  int m_applying = 0;  // Applying scopes open
  int m_lookups = 0;   // custom property lookups under way
  std::size_t m_matchSteps = 0;
  bool m_abandoned = false;
  bool m_exhausted = false;
  std::size_t m_refused = 0;  // matches left undone once a pass ran out of steps
  std::size_t m_runOuts = 0;
  // The rules of each sheet for each tag, and the sheet each such part came from.
  std::map<std::pair<const litehtml::css*, std::string>, std::unique_ptr<litehtml::css>> m_rulesByTag;
  std::unordered_map<const litehtml::css*, const litehtml::css*> m_sheetOf;
  std::unordered_set<const litehtml::css_selector*> m_leftOut;
  // What the pseudo-classes of a part cost, by part (read once).
  std::unordered_map<const litehtml::css_selector*, std::size_t> m_pseudoSteps;
  // What the declarations of a rule cost where it applies, by rule (read once).
  std::unordered_map<const litehtml::css_selector*, std::size_t> m_declarationSteps;
  std::vector<std::string> m_leftOutTexts;
  std::size_t m_nodes = 0;
  std::size_t m_hidden = 0;
  std::size_t m_flattened = 0;
  bool m_hiddenNoted = false;
  bool m_unresolvedNoted = false;
  std::size_t m_flattenedNoted = 0;
  std::vector<std::string> m_cuts;
};

// The element the engine makes for `tag`, as it would make it, counting its work
// against `budget`; null for those the engine makes itself (style, script).
std::shared_ptr<litehtml::element> makeBudgetedElement(const char* tag,
                                                       const std::shared_ptr<litehtml::document>& document,
                                                       WebEngineBudget& budget);

}  // namespace kit
