#pragma once
// The expanded recipients panel of a sent message: the whole recipients text on a
// white panel at the top, a collapse button "收起", and a half-transparent black
// area over the rest. A detail screen makes it hidden, fills it once per load and
// shows it from the header's expand button; only "收起" hides it. Main thread.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class SpreadLinkmanView : public kit::View {
 public:
  using kit::View::View;
  // The recipients text is not used; the panel is built by creatSpreadLinkmanViewItem.
  SpreadLinkmanView(const kit::Rect& frame, const std::string& linkmanName);

  // The height of the white panel for a recipients text: 60 when the text is under
  // 60 high in font 18 at the screen width less 40, else its height plus 10.
  static double panelHeight(const std::string& recipients);

  // Fills the panel with the recipients and lays out the panel, the collapse button
  // and the dimming area; the first call makes them, later calls reuse them.
  void creatSpreadLinkmanViewItem(const std::string& recipients);
  // Hides the whole view.
  void packUpBtnAction(kit::Button& button);

  std::shared_ptr<kit::Label> linkmanLabel() const { return m_linkmanLabel; }
  std::shared_ptr<kit::Button> packUpBtn() const { return m_packUpBtn; }
  std::shared_ptr<kit::View> panel() const { return m_panel; }
  std::shared_ptr<kit::View> dimmingView() const { return m_dimming; }

 private:
  void buildSpreadLinkmanSubviews();

  std::shared_ptr<kit::Label> m_linkmanLabel;
  std::shared_ptr<kit::Button> m_packUpBtn;
  std::shared_ptr<kit::View> m_panel;
  std::shared_ptr<kit::View> m_dimming;
};

}  // namespace hl
