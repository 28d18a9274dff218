/*
 * Lists the voters of one vote option under a two-line title, and provides a variant filled with
 * sample names. The number of rows comes from m_voters while their contents come from
 * m_option.userList, so the two lists meet only in cellForRowAtIndexPath, which passes null for a
 * row the second list does not reach. The cell turns null into an empty name and the default
 * picture. Option and voters need to be in place before viewDidLoad, which reads the subtitle and
 * loads the table.
 */
#include "votes/VoteDetailViewController.h"

#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

// --- The voter row ----------------------------------------------------------------------------

std::shared_ptr<LumoImageView> VoteDetailTableViewCell::userImg() {
  if (!m_userImg) m_userImg = std::make_shared<LumoImageView>(kit::Rect(23, 7.5, 40, 40));
  return m_userImg;
}

std::shared_ptr<kit::Label> VoteDetailTableViewCell::userName() {
  // Starts at x 78: the picture's left edge 23, its width 40 and a gap of 15.
  if (!m_userName) m_userName = std::make_shared<kit::Label>(kit::Rect(23 + 40 + 15, 10, 200, 36));
  return m_userName;
}

std::shared_ptr<kit::ImageView> VoteDetailTableViewCell::lineBG() {
  if (!m_lineBG) {
    m_lineBG = std::make_shared<kit::ImageView>(kit::Rect(0, 54, kit::Screen::mainBounds().width(), 0.4));
  }
  return m_lineBG;
}

// Reads the voter during the call and does not keep the pointer. Picture and name are set even for
// null, so a recycled row does not go on showing its previous voter.
void VoteDetailTableViewCell::voteItem(const MessageDetailVoteJsonPersonHomeAndSchoolDTO* voter) {
  userImg()->setImageForAllSDK(voter ? voter->picture : std::string(), kit::Image::named("defaultHeadImage"));
  userName()->setText(voter ? voter->userName : std::string());
  lineBG()->setBackgroundColor(Expanded::colorWithHexString("#999999").value_or(kit::Color::black()));
  // The casts give the list a single element type, which the loop over a braced list needs.
  for (const std::shared_ptr<kit::View>& view :
       {std::static_pointer_cast<kit::View>(userImg()), std::static_pointer_cast<kit::View>(userName()),
        std::static_pointer_cast<kit::View>(lineBG())}) {
    if (!view->superview()) contentView()->addSubview(view);
  }
}

// --- The page ---------------------------------------------------------------------------------

void VoteDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double x = (screen.width() - 120) / 2;
  titleLabel()->setFrame(kit::Rect(x, 15, 120, 34));
  // Begins 2 points above the title's lower edge: the title spans y 15 to 49, so this line spans
  // 47 to 59. Both are 120 wide and centred, at x 100 on a 320-point screen.
  titleLittle = std::make_shared<kit::Label>(kit::Rect(x, titleLabel()->frame().maxY() - 2, 120, 12));
  titleLittle->setBackgroundColor(kit::Color::clear());
  titleLittle->setTextColor(kit::Color::whiteColor());
  titleLittle->setFont(kit::Font::system(12));
  titleLittle->setTextAlignment(kit::TextAlignment::Center);
  titleLittle->setText(m_option.voteContent);
  navigationBG->addSubview(titleLittle);

  // Measured from the bar, so the table starts right below it and fills the rest of the screen.
  const double top = navigationBG->frame().maxY();
  voteDetailTableView = std::make_shared<kit::TableView>(kit::Rect(0, top, screen.width(), screen.height() - top));
  voteDetailTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  voteDetailTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(kit::shared_from(this)));
  voteDetailTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(kit::shared_from(this)));
  view()->addSubview(voteDetailTableView);
  voteDetailTableView->reloadData();
}

int VoteDetailViewController::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(m_voters.size()); }

std::shared_ptr<kit::TableViewCell> VoteDetailViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                    const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<VoteDetailTableViewCell>(
      table.dequeueReusableCell(VoteDetailTableViewCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<VoteDetailTableViewCell>(kit::TableViewCellStyle::Default,
                                                     VoteDetailTableViewCell::kReuseIdentifier);
  }
  // The rows take their voters from the option's own list, as they come.
  const auto& voters = m_option.userList;
  // Guards the index because the row count was taken from the other list.
  const bool has = indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < voters.size();
  cell->voteItem(has ? &voters[indexPath.row] : nullptr);
  return cell;
}

double VoteDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }

// --- The sample page ---------------------------------------------------------------------------

VoteForDisagreeViewController::VoteForDisagreeViewController() {
  const char* names[kSampleRows] = {"张三家长", "李四家长", "王五家长", "赵六家长", "钱七家长"};
  std::vector<MessageDetailVoteJsonPersonHomeAndSchoolDTO> samples(kSampleRows);
  // kSampleRows has to equal the number of names: a smaller value does not compile, and a larger
  // one leaves null pointers that a string cannot be assigned from.
  for (int i = 0; i < kSampleRows; ++i) samples[i].userName = names[i];
  setVoteForAgree(samples);
}

void VoteForDisagreeViewController::viewDidLoad() {
  // The base has to run first, since it creates titleLittle; the fixed subtitle then replaces the
  // option's text.
  VoteDetailViewController::viewDidLoad();
  titleLittle->setText(kSubtitle);
}

}  // namespace hl
