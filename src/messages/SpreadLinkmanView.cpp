/*
 * Lays a recipients text over a detail screen, with a dimmed area filling what the text leaves
 * free. The text's height decides the layout: panelHeight measures it, and both the panel and the
 * start of the dimming follow from that. The subviews are created once and refilled afterwards.
 */
#include "messages/SpreadLinkmanView.h"

#include <limits>

#include "kit/ui/Screen.h"
#include "ui/NSStringSize.h"
#include "ui/UIColorExpanded.h"

namespace hl {

SpreadLinkmanView::SpreadLinkmanView(const kit::Rect& frame, const std::string& linkmanName) : kit::View(frame) {
  (void)linkmanName;
}

// The unlimited height lets the text wrap over as many lines as it needs. A measured 59 gives 60,
// while 60 gives 70.
double SpreadLinkmanView::panelHeight(const std::string& recipients) {
  const double w = kit::Screen::mainBounds().size.width;
  const double h =
      Size::ios67sizeWithFont(recipients, kit::Font::system(18), kit::Size(w - 40, std::numeric_limits<double>::max()))
          .height;
  return h < 60 ? 60 : h + 10;
}

void SpreadLinkmanView::creatSpreadLinkmanViewItem(const std::string& recipients) {
  // Every load of the detail fills the panel again: the subviews are made on the
  // first call and only laid out and filled after it, so reloads never stack panels
  // (and dimming areas) on top of each other.
  if (!m_panel) buildSpreadLinkmanSubviews();
  const double w = kit::Screen::mainBounds().size.width;
  const double viewWidth = bounds().size.width;
  const double viewHeight = bounds().size.height;
  const double p = panelHeight(recipients);
  m_panel->setFrame(kit::Rect(0, 0, w, p));
  m_linkmanLabel->setFrame(kit::Rect(20, 0, viewWidth - 80, p));
  m_linkmanLabel->setText("收件人:" + recipients);
  m_packUpBtn->setFrame(kit::Rect(viewWidth - 50, 0, 50, 60));
  // Starts where the panel ends: in a view 600 high with a panel of 70, it covers the lower 530.
  m_dimming->setFrame(kit::Rect(0, p, viewWidth, viewHeight - p));
}

// Called on the first fill and not from the constructor, because weak_from_this is empty until a
// shared_ptr owns the view, and the button's check would then never pass.
void SpreadLinkmanView::buildSpreadLinkmanSubviews() {
  m_panel = std::make_shared<kit::View>(kit::Rect());
  m_panel->setBackgroundColor(kit::Color::whiteColor());
  addSubview(m_panel);

  m_linkmanLabel = std::make_shared<kit::Label>(kit::Rect());
  // 0 lifts the line limit, so long recipient lists wrap.
  m_linkmanLabel->setNumberOfLines(0);
  m_linkmanLabel->setLineBreakMode(kit::LineBreak::WordWrap);
  m_linkmanLabel->setFont(kit::Font::system(18));
  m_linkmanLabel->setTextAlignment(kit::TextAlignment::Left);
  m_linkmanLabel->setBackgroundColor(kit::Color::clear());
  m_linkmanLabel->setTextColor(Expanded::colorWithHexString("#000000").value_or(kit::Color::black()));
  m_panel->addSubview(m_linkmanLabel);

  m_packUpBtn = std::make_shared<kit::Button>(kit::Rect());
  m_packUpBtn->setTitle("收起");
  m_packUpBtn->setTitleColor(Expanded::colorWithHexString("#60CDF6").value_or(kit::Color::clear()));
  // The view owns the button, so a strong capture would be a cycle that keeps both alive.
  std::weak_ptr<kit::View> weakSelf = weak_from_this();
  m_packUpBtn->addAction(kit::controlEvent::TouchUpInside, [this, weakSelf](kit::Control& sender) {
    if (weakSelf.lock()) packUpBtnAction(static_cast<kit::Button&>(sender));
  });
  addSubview(m_packUpBtn);

  m_dimming = std::make_shared<kit::View>(kit::Rect());
  m_dimming->setBackgroundColor(kit::Color::black());
  m_dimming->setAlpha(0.5);
  addSubview(m_dimming);
}

void SpreadLinkmanView::packUpBtnAction(kit::Button&) { setHidden(true); }

}  // namespace hl
