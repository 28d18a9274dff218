/*
 * Lays out the footer from top to bottom with a running y, each part starting where the one before
 * ended. setViewWithUnsignedListArray throws away the former parts and builds new ones from the
 * lists, while heightFor adds up the same heights without building the views, so that a table can
 * ask for the height first. The two must change together. Taps on the grid and on the button leave
 * through the weak delegate.
 */
#include "attendance/TCheckInDetailView.h"

#include <algorithm>
#include <cstdio>

#include "attendance/NameCollectionViewCell.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

kit::Color checkInDetailHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// The format must hold exactly one %ld, which the cast to long matches. Both headers fit the 64
// bytes with room for any long; a longer text would be cut off.
std::string checkInDetailCount(const char* format, std::size_t count) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<long>(count));
  return text;
}

std::shared_ptr<kit::Label> checkInDetailTitle(const std::string& text) {
  auto label = std::make_shared<kit::Label>();
  label->setText(text);
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(checkInDetailHex("#66CCFF"));
  label->setBackgroundColor(checkInDetailHex("#F2F2F2"));
  return label;
}

}  // namespace

TCheckInDetailView::TCheckInDetailView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::whiteColor());
}

double TCheckInDetailView::gridHeight(std::size_t count) {
  // Rounds up to whole rows: 4 names give 6 / 3 = 2 rows and a height of 113. That equals the
  // layout's two items of 27, one gap of 25 and two insets of 17. No names still leave 9.
  const std::size_t rows = (count + 2) / 3;
  return 52.0 * static_cast<double>(rows) + 9;
}

double TCheckInDetailView::heightFor(const std::vector<std::string>& unsignedNames,
                                     const std::vector<std::string>& signedNames, double width) {
  double tags = 0;
  // Only the height the tags need is wanted here; the frames themselves are dropped.
  UnsignListView::tagFrames(unsignedNames, width, &tags);
  return kNoteHeight + kTitleHeight + tags + kTitleHeight + gridHeight(signedNames.size()) + kCountNoteHeight +
         kLeaveManageHeight;
}

// Can be called again with new lists. The view must already have its width and be held by a
// shared_ptr, so the constructor could not call this. unsignedListed and signedListed must be set
// beforehand, as the headers are written here.
void TCheckInDetailView::setViewWithUnsignedListArray(std::vector<std::string> unsignedNames,
                                                      std::vector<std::string> andSignedList,
                                                      kit::Json andStudentDetailArr) {
  unsignedList = std::move(unsignedNames);
  signedList = std::move(andSignedList);
  studentDetailArr = andStudentDetailArr.is_array() ? std::move(andStudentDetailArr) : kit::Json::array();
  // Without this a second call would stack new parts over the old ones. On the first call the
  // pointers are still null.
  for (auto& view : std::vector<std::shared_ptr<kit::View>>{m_note, m_unsignTitle, m_tags, m_signTitle, m_grid,
                                                            m_countNote, m_leaveManageBtn})
    if (view) view->removeFromSuperview();
  const double W = bounds().width();
  double y = 0;

  m_note = std::make_shared<kit::Label>(kit::Rect(0, y, W, kNoteHeight));
  m_note->setText(kNote);
  m_note->setFont(kit::Font::system(16));
  m_note->setTextColor(checkInDetailHex("#BFBFBF"));
  m_note->setBackgroundColor(checkInDetailHex("#D9E9FC"));
  addSubview(m_note);
  y += kNoteHeight;

  // With 50 children listed and 30 kept the header says 50; with unsignedListed at 0 it says the
  // size of the list.
  m_unsignTitle = checkInDetailTitle(checkInDetailCount("无刷卡记录(%ld人)", std::max(unsignedListed, unsignedList.size())));
  m_unsignTitle->setFrame(kit::Rect(0, y, W, kTitleHeight));
  addSubview(m_unsignTitle);
  y += kTitleHeight;

  // Starts with no height; the height is read from the frame only after the tags are set, and
  // moves everything below.
  m_tags = std::make_shared<UnsignListView>(kit::Rect(0, y, W, 0));
  m_tags->setTagWithTagArray(unsignedList);
  addSubview(m_tags);
  y += m_tags->frame().height();
  totalHeight = m_tags->totalHeight;
  previousFrame = m_tags->previousFrame;

  m_signTitle = checkInDetailTitle(checkInDetailCount("有刷卡记录(%ld人)", std::max(signedListed, signedList.size())));
  m_signTitle->setFrame(kit::Rect(0, y, W, kTitleHeight));
  addSubview(m_signTitle);
  y += kTitleHeight;

  // Items (width − 120) / 3 wide and 27 high, 25 between rows, insets 17 and 24:
  // three names a row; what is left of a row's width goes between its names.
  kit::CollectionViewFlowLayout layout;
  // The three items take W − 120 and the side insets 48, so 72 is left at any width: two gaps of
  // 36. Taking off 0.01 keeps rounding from pushing the third name to the next row.
  const double itemWidth = (W - 120) / 3;
  layout.setItemSize({itemWidth, 27});
  layout.setMinimumLineSpacing(25);
  layout.setMinimumInteritemSpacing(std::max((W - 48 - 3 * itemWidth) / 2 - 0.01, 0.0));
  layout.setSectionInset(kit::EdgeInsets{17, 24, 17, 24});
  m_grid = std::make_shared<kit::CollectionView>(kit::Rect(0, y, W, gridHeight(signedList.size())), layout);
  m_grid->setBackgroundColor(kit::Color::whiteColor());
  // The grid is as high as its content, so scrolling is left to the surrounding page.
  m_grid->setScrollEnabled(false);
  m_grid->registerCell(NameCollectionViewCell::kReuseIdentifier,
                       [] { return std::make_shared<NameCollectionViewCell>(); });
  auto self = std::static_pointer_cast<TCheckInDetailView>(shared_from_this());
  m_grid->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
  m_grid->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
  addSubview(m_grid);
  y += m_grid->frame().height();

  m_countNote = std::make_shared<kit::Label>(kit::Rect(10, y, W - 10, kCountNoteHeight));
  m_countNote->setText(kCountNote);
  m_countNote->setFont(kit::Font::system(15));
  m_countNote->setTextColor(checkInDetailHex("#A92D33"));
  addSubview(m_countNote);
  y += kCountNoteHeight;

  m_leaveManageBtn = std::make_shared<kit::Button>(kit::Rect(10, y, W - 20, kLeaveManageHeight));
  m_leaveManageBtn->setTitle(kLeaveManageTitle);
  m_leaveManageBtn->titleLabel()->setFont(kit::Font::system(16));
  m_leaveManageBtn->setTitleColor(checkInDetailHex("#66CCFF"));
  // The view owns the button and the button owns this action; a strong pointer here would close a
  // cycle and keep the view alive.
  std::weak_ptr<TCheckInDetailView> weak = self;
  m_leaveManageBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    auto view = weak.lock();
    if (!view) return;
    if (auto delegate = view->m_delegate.lock()) delegate->leaveManageBtnActionDelegate(*view);
  });
  addSubview(m_leaveManageBtn);
  y += kLeaveManageHeight;
  // y is now the sum of all parts, the same total heightFor gives for these lists and this width.
  UnsignListView::setHight(*this, y);
}

int TCheckInDetailView::numberOfItemsInSection(kit::CollectionView& view, int section) {
  (void)view;
  (void)section;
  return static_cast<int>(signedList.size());
}

std::shared_ptr<kit::CollectionViewCell> TCheckInDetailView::cellForItemAtIndexPath(kit::CollectionView& view,
                                                                                   const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<NameCollectionViewCell>(
      view.dequeueReusableCell(NameCollectionViewCell::kReuseIdentifier, indexPath));
  if (!cell) return std::make_shared<kit::CollectionViewCell>();
  const auto item = static_cast<std::size_t>(indexPath.item());
  // An item past the list shows empty text, which also clears what a reused cell showed before.
  cell->signLabel->setText(item < signedList.size() ? signedList[item] : std::string());
  return cell;
}

void TCheckInDetailView::didSelectItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& indexPath) {
  (void)view;
  // The item is the child's position in signedList; the delegate has to map it to a record itself.
  // With the delegate gone the tap does nothing.
  if (auto d = m_delegate.lock()) d->detailView(*this, indexPath);
}

}  // namespace hl
