#include "scores/CommentDetailViewController.h"

#include <utility>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"
#include "scores/CheckCommentInfoViewController.h"
#include "scores/CommentHistoryTableViewCell.h"
#include "scores/RemarkRecord.h"
#include "store/LoginUserUtil.h"
#include "ui/LocalTimeUtil.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

// --- Creation and loading --------------------------------------------------------------------------

CommentDetailViewController::CommentDetailViewController(ADTIMContacter student) : m_student(std::move(student)) {
  m_commentDic = kit::Json::object();
  for (int i = 0; i < 4; ++i) m_commentDic[std::to_string(i)] = "1";
}

void CommentDetailViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(kTitle);
  if (auto label = titleLabel()) label->setTextColor(kit::Color::black());
  initView();
  reloadData();
}

void CommentDetailViewController::paintTab(kit::Button& tab, bool active) {
  tab.setBackgroundColor(active ? kit::Color::rgb255(141, 199, 216) : kit::Color::rgb255(248, 247, 242));
  tab.setTitleColor(active ? kit::Color::black() : kit::Color::white(0.5), kit::controlState::Normal);
}

void CommentDetailViewController::initView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width(), H = screen.height();
  const double B = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  const double S = kit::Device::systemVersionNumber() >= 7.0 ? 20 : 0;
  auto self = std::static_pointer_cast<CommentDetailViewController>(shared_from_this());

  // The picture the contact picker shows for the same person (the member's id is no
  // picture address).
  m_picture = std::make_shared<LumoImageView>(kit::Rect(20, B + 20, 50, 50));
  m_pictureAddress = LoginUserUtil::imageOfUserWith(m_student.m_strId);
  m_picture->setImageForAllSDK(m_pictureAddress, kit::Image::named("avatar_0"));
  view()->addSubview(m_picture);
  const double pictureMiddle = m_picture->frame().midY();
  m_name = std::make_shared<kit::Label>(kit::Rect(m_picture->frame().maxX() + 5, pictureMiddle - 10, 100, 20));
  m_name->setText(m_student.m_strName);
  m_name->setTextColor(kit::Color::black());
  m_name->setTextAlignment(kit::TextAlignment::Left);
  m_name->setBackgroundColor(kit::Color::clear());
  view()->addSubview(m_name);

  m_circle = std::make_shared<EvaluateCircleView>(kit::Rect(W / 2, B + 10, 80, 80), "", 0, 100.0f, false);
  view()->addSubview(m_circle);
  m_date = std::make_shared<kit::Label>(kit::Rect(m_circle->frame().maxX() + 10, pictureMiddle + 5, 100, 20));
  m_date->setText(LocalTimeUtil::getCurrentDay());
  m_date->setFont(kit::Font::system(13));
  m_date->setTextColor(kit::Color::white(0.5));
  m_date->setTextAlignment(kit::TextAlignment::Left);
  view()->addSubview(m_date);

  auto separator = std::make_shared<kit::ImageView>(kit::Rect(0, m_circle->frame().maxY() + 5, W, 1));
  separator->setImage(kit::Image::named("classDetailSep"));
  view()->addSubview(separator);

  auto tab = [&](double x, const char* title, int tag) {
    auto button = std::make_shared<kit::Button>(kit::Rect(x, separator->frame().y(), 120, 30));
    button->setTitle(title);
    button->setTag(tag);
    paintTab(*button, tag == 0);
    std::weak_ptr<CommentDetailViewController> weak = self;
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      auto screen = weak.lock();
      auto* tapped = dynamic_cast<kit::Button*>(&sender);
      if (screen && tapped) screen->switchClicked(*tapped);
    });
    view()->addSubview(button);
    return button;
  };
  m_left = tab(40, kTodayTab, 0);
  m_right = tab(160, kHistoryTab, 1);

  const double top = m_left->frame().maxY();
  m_pager = std::make_shared<kit::ScrollView>(kit::Rect(0, top, W, H - top - S));
  m_pager->setScrollEnabled(false);
  m_pager->setContentSize(kit::Size{2 * W, H - B});
  view()->addSubview(m_pager);

  m_today = std::make_shared<kit::TableView>(kit::Rect(0, 0, W, H - top - S), kit::TableViewStyle::Plain);
  m_today->setBackgroundColor(kit::Color::clear());
  m_today->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_today->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_today->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_pager->addSubview(m_today);

  m_history = std::make_shared<SpeCommonTableView>(kit::Rect(W, 0, W, H - top), kit::TableViewStyle::Plain, true,
                                                   true, false,
                                                   std::static_pointer_cast<kit::RefreshViewDelegate>(self));
  m_history->setBackgroundColor(kit::Color::clear());
  m_history->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_history->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_history->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_pager->addSubview(m_history);

  addHistoryDivider(*m_pager, W);
}

void CommentDetailViewController::addHistoryDivider(kit::ScrollView& pager, double width) {
  // Between the dates and the bars of the history.
  auto divider = std::make_shared<kit::View>(kit::Rect(width + 100, 3, 1, pager.frame().height()));
  divider->setBackgroundColor(kit::Color::white(0.5));
  pager.addSubview(divider);
}

void CommentDetailViewController::reloadPageShown(bool isToday, kit::TableView* today, SpeCommonTableView* history) {
  if (isToday) {
    if (today) today->reloadData();
    return;
  }
  if (!history) return;
  if (history->_header()) history->_header()->endRefreshing();
  if (history->_footer()) history->_footer()->endRefreshing();
  history->reloadData();
}

void CommentDetailViewController::reloadData() { reloadPageShown(m_isToday, m_today.get(), m_history.get()); }

void CommentDetailViewController::reloadDataLater() {
  std::weak_ptr<CommentDetailViewController> weak =
      std::static_pointer_cast<CommentDetailViewController>(shared_from_this());
  kit::RunLoop::main().after(kReloadDelay, [weak] {
    if (auto screen = weak.lock()) screen->reloadData();
  });
}

// --- User actions ---------------------------------------------------------------------------------

void CommentDetailViewController::switchClicked(kit::Button& tab) {
  const bool history = tab.tag() == 1;
  std::weak_ptr<CommentDetailViewController> weak =
      std::static_pointer_cast<CommentDetailViewController>(shared_from_this());
  if (history) {
    // Every opening of the history starts again from page 1.
    kit::RunLoop::main().post([weak] {
      auto screen = weak.lock();
      if (screen && screen->m_history && screen->m_history->_header()) screen->m_history->_header()->beginRefreshing();
    });
  }
  paintTab(*m_left, !history);
  paintTab(*m_right, history);
  m_isToday = !history;
  const double W = kit::Screen::mainBounds().width();
  auto pager = m_pager;
  kit::View::animate(
      kSwitchDuration, [pager, history, W] { pager->setContentOffset(kit::Point{history ? W : 0, 0}); },
      [weak](bool) {
        auto screen = weak.lock();
        if (!screen) return;
        const std::shared_ptr<kit::TableView> shown =
            screen->m_isToday ? screen->m_today : std::static_pointer_cast<kit::TableView>(screen->m_history);
        shown->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(screen));
        shown->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(screen));
        shown->reloadData();
      });
}

void CommentDetailViewController::OnRefreshPerWithTag(long tag, bool withFalg) {
  if (tag < 0 || tag > 3) return;
  m_commentDic[std::to_string(tag)] = withFalg ? "1" : "0";
  if (!m_circle) return;
  m_circle->setM_posivitePercent(static_cast<float>(remark::choicePercentage(m_commentDic)));
  m_circle->setNeedsDisplay();
}

void CommentDetailViewController::OnUploadCpmmentDic() {
  // Only a teacher evaluates; the class server refuses anyone else as well.
  if (!LoginUserUtil::isTeacher()) return;
  auto self = std::static_pointer_cast<CommentDetailViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().uploadChildsComments(
      m_commentDic, m_student.m_strChildId, m_student.m_strGroupId,
      [self](const kit::Json& answer) {
        const remark::Answer read = remark::readAnswer(answer);
        PubllicMaskViewHelper::showTipViewWith(read.ret == 0 ? std::string(kUploaded) : read.msg, self->view(), 1);
      },
      [self](auto&&...) { PubllicMaskViewHelper::showTipViewWith(std::string(kUploadFailed), self->view(), 1); });
}

// --- History requests -----------------------------------------------------------------------------

void CommentDetailViewController::startRequestData(kit::RefreshBaseView& refreshView) {
  requestData(m_history && &refreshView == m_history->_header().get());
}

void CommentDetailViewController::requestData(bool refresh) {
  m_index0fMonth = refresh ? 1 : m_index0fMonth + 1;
  const int page = m_index0fMonth;
  auto self = std::static_pointer_cast<CommentDetailViewController>(shared_from_this());
  // A further page that failed is asked again by the next pull, not skipped.
  auto stepBack = [self, refresh, page] {
    if (!refresh && self->m_index0fMonth == page) self->m_index0fMonth = page - 1;
  };
  HttpConnctionManager::sharedInstance().getCommentsWith(
      m_student, page, kPageSize,
      [self, refresh, stepBack](const kit::Json& answer) {
        const remark::Answer read = remark::readAnswer(answer);
        if (read.ret != 0) {
          PubllicMaskViewHelper::showTipViewWith(read.msg, self->view(), 1);
          stepBack();
        } else if (read.data) {
          if (refresh) self->m_arrHistory = kit::Json::array();
          for (const kit::Json& record : *read.data) self->m_arrHistory.push_back(record);
        } else if (refresh) {
          PubllicMaskViewHelper::showTipViewWith(std::string(kNoRecord), self->view(), 1);
        }
        self->reloadDataLater();
      },
      [self, stepBack](auto&&...) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kHistoryFailed), self->view(), 1);
        stepBack();
        self->reloadDataLater();
      });
}

// --- Lists ----------------------------------------------------------------------------------------

int CommentDetailViewController::numberOfRowsInSection(kit::TableView& table, int) {
  if (&table == m_today.get()) return 5;
  return static_cast<int>(m_arrHistory.size());
}

std::shared_ptr<kit::TableViewCell> CommentDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  if (&table == m_today.get()) {
    // A new row every time: the choices live in the map, not in the rows.
    auto cell = std::make_shared<CommentTableViewCell>(kit::TableViewCellStyle::Default, "spe");
    cell->setM_delegate(std::static_pointer_cast<CommentTableViewCellDelegate>(
        std::static_pointer_cast<CommentDetailViewController>(shared_from_this())));
    if (indexPath.row >= 0 && indexPath.row < 4) {
      const kit::Json& value = m_commentDic[std::to_string(indexPath.row)];
      cell->setCommentType(indexPath.row + 1, value.is_string() && value.get<std::string>() == "1");
    } else {
      cell->setCommentType(CommentTableViewCell::kUploadType, false);
    }
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<CommentHistoryTableViewCell>(
      table.dequeueReusableCell(CommentHistoryTableViewCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<CommentHistoryTableViewCell>();
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < m_arrHistory.size()) {
    cell->setCellData(m_arrHistory[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double CommentDetailViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  if (&table == m_today.get()) {
    return indexPath.row == 4 ? CommentTableViewCell::kUploadHeight : CommentTableViewCell::kCriterionHeight;
  }
  return CommentHistoryTableViewCell::kRowHeight;
}

void CommentDetailViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  if (m_isToday || &table != m_history.get()) return;
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_arrHistory.size()) return;
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->pushViewController(
      std::make_shared<CheckCommentInfoViewController>(m_arrHistory[static_cast<std::size_t>(indexPath.row)], true),
      true);
}

}  // namespace hl
