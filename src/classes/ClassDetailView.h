#pragma once
// The content of the teacher's class page: the class's name and number, the child's
// round picture (a tap asks to change the child), the class description, a page
// control of four pages and the class's evaluation summaries. Also the two-tab
// switch ("表现" / "对话") and the list header with a picture, a title and a text,
// which no screen shows yet.
//
// Owned by their superviews; delegates are weak. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "chat/ADTIMGroup.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/View.h"
#include "scores/EvaluateTotalView.h"
#include "ui/ClassIconImageView.h"

namespace hl {

class ClassDetailViewDelegate {
 public:
  virtual ~ClassDetailViewDelegate() = default;
  virtual void onSelectBtn(const std::string& title) { (void)title; }
  virtual void OnToModifyChildInfo(const ADTIMGroup& group) { (void)group; }
  virtual void OnShowNewComment(int direction) { (void)direction; }
  // A touch on a ring of the evaluation strip: the ring's tag (its record's place).
  virtual void OnShowCommentInfo(int tag) { (void)tag; }
};

class ClassDetailView : public kit::View, public EvaluateTotalViewDelegate {
 public:
  // initWithFrame:WithClassData:; call build() once it is owned.
  ClassDetailView(const kit::Rect& frame, ADTIMGroup group);
  static std::shared_ptr<ClassDetailView> initWithFrame(const kit::Rect& frame, ADTIMGroup group);

  std::weak_ptr<ClassDetailViewDelegate> m_delegate;

  // A button's press: its normal title goes to the delegate.
  void selectBtnClicked(kit::Button& button);
  void showViewWithIndex(int index);
  void refreshEvaluate(kit::Json evaluate);
  void OnShowNewComment(int direction) override;
  void OnShowCommentInfo(int tag) override;

  const ADTIMGroup& m_group() const { return m_classGroup; }
  const std::shared_ptr<kit::Label>& nameLabel() const { return m_nameLabel; }
  const std::shared_ptr<kit::Label>& numberLabel() const { return m_numberLabel; }
  const std::shared_ptr<ClassIconImageView>& icon() const { return m_icon; }
  const std::shared_ptr<kit::Button>& iconBtn() const { return m_iconBtn; }
  const std::shared_ptr<kit::Label>& descLabel() const { return m_descLabel; }
  const std::shared_ptr<kit::PageControl>& m_page() const { return m_pageControl; }
  const std::shared_ptr<EvaluateTotalView>& m_evaAllView() const { return m_evaluations; }

 private:
  void build();

  ADTIMGroup m_classGroup;
  std::shared_ptr<kit::Label> m_nameLabel;
  std::shared_ptr<kit::Label> m_numberLabel;
  std::shared_ptr<ClassIconImageView> m_icon;
  std::shared_ptr<kit::Button> m_iconBtn;
  std::shared_ptr<kit::Label> m_descLabel;
  std::shared_ptr<kit::PageControl> m_pageControl;
  std::shared_ptr<EvaluateTotalView> m_evaluations;
};

class ClassDetailSwitchViewDelegate {
 public:
  virtual ~ClassDetailSwitchViewDelegate() = default;
  // 1 for "表现", 0 for "对话".
  virtual void OnSelectDetail(int which) { (void)which; }
};

class ClassDetailSwitchView : public kit::View {
 public:
  // initWithFrame:WithUnreadNum:withGroup:
  ClassDetailSwitchView(const kit::Rect& frame, int unreadNum, ADTIMGroup group);

  std::weak_ptr<ClassDetailSwitchViewDelegate> m_delegate;

  // Builds the two tabs afresh. The first layout pass runs it, so a switch shows its
  // tabs once it is on screen without its owner asking.
  void draw();
  void layoutSubviews() override;
  void switchClicked(kit::Button& tab);
  // Shows "对话" chosen.
  void updateBtnState();
  // Counts the group's unread messages and hands the count on, on the main queue.
  void refreshUnreadNum();
  void refreshNum(int count) { (void)count; }

  int m_unreadNum() const { return m_unread; }
  const std::shared_ptr<kit::Button>& performBtn() const { return m_performBtn; }
  const std::shared_ptr<kit::Button>& chatBtn() const { return m_chatBtn; }
  const std::shared_ptr<kit::Button>& currentBtn() const { return m_currentBtn; }
  const std::shared_ptr<kit::Label>& m_leftLab() const { return m_left; }
  const std::shared_ptr<kit::Label>& m_rightLab() const { return m_right; }

 private:
  void choose(const std::shared_ptr<kit::Button>& tab);

  int m_unread = 0;
  bool m_drawn = false;  // a later layout pass keeps the tabs and the choice made on them
  ADTIMGroup m_group;
  std::shared_ptr<kit::Button> m_performBtn;
  std::shared_ptr<kit::Button> m_chatBtn;
  std::shared_ptr<kit::Button> m_currentBtn;
  std::shared_ptr<kit::Label> m_left;
  std::shared_ptr<kit::Label> m_right;
};

// What the list header shows.
struct TableViewHeadModel {
  std::string tittleName;
  std::string tittleContent;
  std::string contentImage;
};

class TableViewHeadViewDeleagte {
 public:
  virtual ~TableViewHeadViewDeleagte() = default;
  virtual void backgroundBtnActionDelegate(kit::Button& button) = 0;
};

class TableViewHeadView : public kit::View {
 public:
  using kit::View::View;

  std::weak_ptr<TableViewHeadViewDeleagte> delegate;

  void creatHeadView(const TableViewHeadModel& model);
  void backgroundBtnAction(kit::Button& button);

  const std::shared_ptr<kit::Button>& backgroundBtn();
  const std::shared_ptr<kit::ImageView>& contentImage();
  const std::shared_ptr<kit::Label>& tittleLabel();
  const std::shared_ptr<kit::Label>& contentLabel();

 private:
  std::shared_ptr<kit::Button> m_backgroundBtn;
  std::shared_ptr<kit::ImageView> m_contentImage;
  std::shared_ptr<kit::Label> m_tittleLabel;
  std::shared_ptr<kit::Label> m_contentLabel;
};

}  // namespace hl
