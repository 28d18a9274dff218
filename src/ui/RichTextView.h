#pragma once
// The view that shows chat and message-centre texts with emoji: it lays out a text in
// a font and line spacing, draws each "[name]" that is a display name of the emoji
// table as that emoji's picture, and lets run kinds (emoji codes) style the rest.
// A picture is a square one line of the font high, set in the line where its space
// stands and as wide as the picture, so the text after it moves on by that much.
//
// Analysis happens when the text is set, in two passes: the emoji pass turns each
// known "[name]" into a one-space picture run, then the run analyser (the emoji code
// run) reads the text the emoji pass produced. Main thread only.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"
#include "kit/ui/View.h"
#include "ui/RichTextRun.h"

namespace hl {

class RichTextView : public kit::View {
 public:
  // Appends the runs it finds in a text and returns the text it leaves.
  using RunAnalyzer = std::function<std::string(std::string_view, std::vector<RichTextRunPtr>&)>;

  RichTextView();
  explicit RichTextView(const kit::Rect& frame);

  // --- Content ------------------------------------------------------------------------
  const std::string& text() const { return m_text; }
  // Sets the text and analyses it.
  void setText(std::string text);
  // The display names drawn as pictures; set before the text (setting them again
  // analyses the current text again).
  void setEmojiNames(std::set<std::string> names);

  // --- Style ----------------------------------------------------------------------------
  const kit::Font& font() const { return m_font; }
  void setFont(const kit::Font& font);
  void setTextColor(const kit::Color& color);
  double lineSpacing() const { return m_lineSpacing; }
  void setLineSpacing(double spacing);

  // --- The analysed result ------------------------------------------------------------
  // The text as laid out: each picture stands as one space.
  const std::string& shownText() const { return m_shownText; }
  // Picture runs first, then the runs of the analysers, each group in text order.
  const std::vector<RichTextRunPtr>& runs() const { return m_runs; }
  // The shown text in the font and colour, styled by every run.
  const kit::AttributedString& attributedText() const { return m_attributed; }
  // The names of the pictures drawn, in text order.
  std::vector<std::string> pictureNames() const;

  std::vector<std::string> displayedTexts() const override;
  // The laid-out text's size within `size`'s width (pictures included), each extent
  // rounded up to a whole point.
  kit::Size sizeThatFits(kit::Size size) const override;
  // The shown text over the view's bounds, then each picture in its place (a name
  // without a picture among the resources leaves its place empty).
  void draw(kit::GraphicsContext& context, const kit::Rect& rect) const override;

 private:
  void analyse();
  double pictureSide() const;

  std::string m_text;
  std::set<std::string> m_emojiNames;
  std::vector<RunAnalyzer> m_analyzers;
  kit::Font m_font = kit::Font::system(15);
  kit::Color m_textColor = kit::Color::black();
  double m_lineSpacing = 0;

  std::string m_shownText;
  std::vector<RichTextRunPtr> m_runs;
  kit::AttributedString m_attributed;
  // What is drawn: the attributed text with each picture's space an object box of
  // the picture's size.
  kit::AttributedString m_laidOut;
};

}  // namespace hl
