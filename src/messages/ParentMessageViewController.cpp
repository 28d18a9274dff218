/*
 * Lists sample messages kept in memory, with a search bar on top, in a table of its own while the
 * base class's table stays hidden. messageArr() makes the samples on first use and hands out the
 * stored array itself, so the row count, the cells and the delete all work on the same data. A tap
 * on any row opens a new vote screen. A delete takes the row out of the array first and out of the
 * table second, and that order has to stay.
 */
#include "messages/ParentMessageViewController.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"
#include "votes/ParentVoteViewController.h"

namespace hl {
namespace {

// Black stands in for a string that gives no colour, so callers need not test an optional.
kit::Color parentMessageHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

}  // namespace

// --- The row ---------------------------------------------------------------------------------------

ParentMessageTableViewCell::ParentMessageTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  const double W = kit::Screen::mainBounds().width();
  sender = std::make_shared<kit::Label>(kit::Rect(10, 10, 55, 20));
  // Placed from the sender's right edge, 10 + 55 = 65; the message text below starts at the
  // sender's lower edge, y 30. A change to the sender's frame moves both.
  subject = std::make_shared<kit::Label>(kit::Rect(sender->frame().maxX(), 10, 100, 20));
  subject->setFont(kit::Font::system(12));
  message = std::make_shared<kit::Label>(kit::Rect(10, sender->frame().maxY(), W - 10, 60));
  message->setTextColor(parentMessageHex("#7f8082"));
  // Zero sets no limit on the number of lines, so with word wrap the text can use the label's
  // whole height.
  message->setNumberOfLines(0);
  message->setLineBreakMode(kit::LineBreak::WordWrap);
  time = std::make_shared<kit::Label>(kit::Rect(W - 50, 10, 100, 20));
  time->setTextColor(parentMessageHex("#a8a8a8"));
  time->setFont(kit::Font::system(12));
  lineBG = std::make_shared<kit::ImageView>(kit::Rect(0, 79.6, W, 0.4));
}

// Sets every label on every call, empty texts included. A cell reused for the third sample, whose
// subject is empty, would otherwise still show the subject of its former row.
void ParentMessageTableViewCell::createMessageItem(const kit::Json& row) {
  // Gives an empty text when the row is no object or lacks the key.
  auto text = [&](const char* key) { return row.is_object() && row.contains(key) ? row[key].get<std::string>() : ""; };
  sender->setText(text("sender"));
  subject->setText(text("subject"));
  message->setText(text("content"));
  time->setText(text("time"));
  lineBG->setBackgroundColor(parentMessageHex("#999999"));
  // The same view objects are added on each call; none are created here.
  for (const auto& v : std::initializer_list<std::shared_ptr<kit::View>>{sender, subject, message, time, lineBG}) {
    contentView()->addSubview(v);
  }
}

// --- The screen ------------------------------------------------------------------------------------

ParentMessageViewController::ParentMessageViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, false, false, false) {}

std::vector<kit::Json>& ParentMessageViewController::messageArr() {
  // A flag, not a test for an empty array: once the user has deleted all five rows the list has to
  // stay empty, and an emptiness test would bring the samples back.
  if (!m_madeSamples) {
    m_madeSamples = true;
    m_messageArr = {
        {{"subject", "［回复］"}, {"sender", "王老师"}, {"content", "孩子今天在学校表现很好，请家长放心。"}, {"time", "2014-12-12"}},
        {{"subject", "［点评］"}, {"sender", "李老师"}, {"content", "数学作业完成得很认真，继续加油。"}, {"time", "2014-12-11"}},
        {{"subject", ""}, {"sender", "张老师"}, {"content", "明天上午有体育课，请穿运动鞋。"}, {"time", "2014-12-10"}},
        {{"subject", "［回复］"}, {"sender", "赵老师"}, {"content", "已收到您的请假条。"}, {"time", "2014-12-09"}},
        {{"subject", "［点评］"}, {"sender", "刘老师"}, {"content", "朗读有进步，声音再响亮一些。"}, {"time", "2014-12-08"}},
    };
  }
  return m_messageArr;
}

void ParentMessageViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  // Needs a shared_ptr that already owns the controller. The cast to this class comes first
  // because the table and search bar delegates below are reached from it.
  auto me = std::static_pointer_cast<ParentMessageViewController>(shared_from_this());
  const kit::Rect screen = kit::Screen::mainBounds();
  tableView()->setHidden(true);
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  // The height leaves out the top offset, so the table ends at the screen's lower edge: with a top
  // of 64 on a 568-point screen it is 504 high.
  parentMessage = std::make_shared<kit::TableView>(kit::Rect(0, top, screen.width(), screen.height() - top),
                                                   kit::TableViewStyle::Plain);
  parentMessage->setShowsVerticalScrollIndicator(false);
  parentMessage->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  parentMessage->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
  parentMessage->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  searchBar = std::make_shared<kit::SearchBar>(kit::Rect(0, 0, screen.width(), 44));
  searchBar->setShowsCancelButton(true);
  searchBar->setBackgroundColor(parentMessageHex("#4fc1e9"));
  searchBar->setDelegate(std::static_pointer_cast<kit::SearchBarDelegate>(me));
  searchBar->setKeyboardType(kit::KeyboardType::ASCIICapable);
  searchBar->setPlaceholder("请输入搜索内容");
  // As the table's header view the bar scrolls away with the rows and does not take up a row
  // index.
  parentMessage->setTableHeaderView(searchBar);
  view()->addSubview(parentMessage);
}

int ParentMessageViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(messageArr().size());
}

std::shared_ptr<kit::TableViewCell> ParentMessageViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                      const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ParentMessageTableViewCell>(table.dequeueReusableCell("messageCell"));
  if (!cell) cell = std::make_shared<ParentMessageTableViewCell>("messageCell");
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  const auto& rows = messageArr();
  // The sign is tested before the cast to an unsigned index. An index outside the array returns
  // the cell unfilled instead of reading past the end.
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < rows.size()) {
    cell->createMessageItem(rows[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double ParentMessageViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

// The index path is not used, so each row leads to the same kind of screen; without a navigation
// controller a tap does nothing.
void ParentMessageViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ParentVoteViewController>(), true);
  }
}

// Opens each row to editing, which is how a delete gets to commitEditingStyle().
bool ParentMessageViewController::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return true; }

std::string ParentMessageViewController::titleForDeleteConfirmationButton(kit::TableView&, const kit::IndexPath&) {
  return "删除";
}

void ParentMessageViewController::commitEditingStyle(kit::TableView& table, kit::CellEditingStyle style,
                                                     const kit::IndexPath& indexPath) {
  auto& rows = messageArr();
  // Other editing styles and rows outside the array leave both the data and the table as they
  // were.
  if (style != kit::CellEditingStyle::Delete || indexPath.row < 0 ||
      static_cast<std::size_t>(indexPath.row) >= rows.size()) {
    return;
  }
  // Has to come before the table's own delete: UIKit-style tables ask for the row count again and
  // expect it to match. Deleting row 1 of 5 leaves 4, and the former row 2 becomes row 1.
  rows.erase(rows.begin() + indexPath.row);
  table.deleteRowsAtIndexPaths({indexPath}, kit::TableViewRowAnimation::Fade);
  // Has the remaining rows read again under their new indexes.
  table.reloadData();
}

}  // namespace hl
