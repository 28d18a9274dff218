/*
 * Shows a form that joins a child to a class by name and class number, and sends the request to
 * the platform. The name can be typed or picked from a table of names read from the database; a
 * pick comes back through OnSelectChildName and replaces the field's text. The button's action
 * checks both fields before anything is sent. An accepted request posts a notification and leaves
 * the screen after a delay, while a refusal or failure keeps the form up. The fields and rows are
 * made in viewDidLoad, so the other methods need the view to have loaded.
 */
#include "classes/AddNewClassViewController.h"

#include <typeinfo>

#include "app/MainTabBarViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

std::shared_ptr<kit::Label> joinClassLabel(const kit::Rect& frame, const char* text, const kit::Color& colour) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setText(text);
  label->setFont(kit::Font::system(17));
  label->setTextColor(colour);
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

std::shared_ptr<kit::TextField> joinClassField(const kit::Rect& frame, const std::string& text) {
  auto field = std::make_shared<kit::TextField>(frame);
  field->setText(text);
  // Names and class numbers are not dictionary words, so a correction could change what is sent.
  field->traits().autocorrectionType = kit::AutocorrectionType::No;
  field->traits().spellCheckingType = kit::SpellCheckingType::No;
  field->setFont(kit::Font::system(20));
  field->setTextColor(kit::Color::white(0.5));
  field->setBackgroundColor(kit::Color::clear());
  field->setTextAlignment(kit::TextAlignment::Left);
  return field;
}

std::shared_ptr<kit::ImageView> joinClassSeparator(double x, double y) {
  auto line = std::make_shared<kit::ImageView>(kit::Rect(x, y, 280, 1));
  line->setImage(kit::Image::named("sett_sep"));
  return line;
}

void joinClassAlert(const char* title) {
  auto alert = std::make_shared<kit::AlertView>(title, "", std::weak_ptr<kit::AlertViewDelegate>(), "好");
  alert->show();
}

}  // namespace

// Keeps the order of the names and opens a row at each index divisible by 3, so back() has a row
// to add to from the first name on. Seven names give rows of 3, 3 and 1; an empty list gives no
// rows.
std::vector<std::vector<std::string>> AddNewClassViewController::rowsOfThree(const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % 3 == 0) rows.emplace_back();
    rows.back().push_back(names[i]);
  }
  return rows;
}

void AddNewClassViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(kTitle);
  auto self = shared_from(this);
  const double x = 20;
  // The whole form is laid out downwards from this edge; the constant stands in when there is no
  // bar view.
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;

  view()->addSubview(joinClassLabel(kit::Rect(x, top + 40, 60, 20), "学员名", kit::Color::black()));
  m_nameField = joinClassField(kit::Rect(81, top + 40, 140, 20),
                               kit::UserDefaults::standard().stringForKey("INPUT_CHILD_NAME").value_or(""));
  view()->addSubview(m_nameField);
  auto line = joinClassSeparator(x, m_nameField->frame().maxY() + 2);
  view()->addSubview(line);

  // Each row hangs off the one before: the name field ends at top + 60, its separator covers top +
  // 62 to top + 63, so this row starts at top + 83. Moving one element shifts all below it.
  const double classRow = line->frame().maxY() + 20;
  view()->addSubview(joinClassLabel(kit::Rect(x, classRow, 60, 20), "班级号", kit::Color::black()));
  m_classIdField = joinClassField(kit::Rect(81, classRow, 140, 20), m_selectClassId.value_or(""));
  view()->addSubview(m_classIdField);
  line = joinClassSeparator(x, m_classIdField->frame().maxY() + 2);
  view()->addSubview(line);

  m_joinBtn = std::make_shared<kit::Button>(kit::Rect(x, line->frame().maxY() + 30, 280, 40));
  m_joinBtn->setTitle(kJoinTitle);
  m_joinBtn->titleLabel()->setFont(kit::Font::system(18));
  m_joinBtn->setTitleColor(kit::Color::whiteColor());
  m_joinBtn->setBackgroundImage(kit::Image::named("addClassConfirm"));
  // The screen holds the button and the button holds this action, so a strong capture would keep
  // both alive for good.
  std::weak_ptr<AddNewClassViewController> weak = self;
  m_joinBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->uploadBtnClicked();
  });
  view()->addSubview(m_joinBtn);

  const kit::Rect chooseFrame(x, m_joinBtn->frame().maxY() + 20, 80, 20);
  auto choose = joinClassLabel(chooseFrame, "选择学员", kit::Color::white(0.5));
  view()->addSubview(choose);
  view()->addSubview(joinClassSeparator(x, choose->frame().maxY() + 2));

  // Must come before the table is made, because its height is worked out from the row count. Seven
  // names make three rows, and no names make a table of zero height.
  m_rows = rowsOfThree(sqliteADO::queryAlllChildName());
  const double choicesHeight = static_cast<double>(m_rows.size()) * AddClassTableViewCell::kRowHeight;
  m_choiceTable = std::make_shared<kit::TableView>(kit::Rect(x, choose->frame().maxY() + 3, 280, choicesHeight),
                                                   kit::TableViewStyle::Plain);
  m_choiceTable->setShowsVerticalScrollIndicator(false);
  m_choiceTable->setShowsHorizontalScrollIndicator(false);
  m_choiceTable->setBackgroundColor(kit::Color::clear());
  m_choiceTable->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_choiceTable->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_choiceTable->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(m_choiceTable);
}

void AddNewClassViewController::viewDidAppear(bool animated) {
  TabbarBaseViewController::viewDidAppear(animated);
  // The keyboard comes up for the child's name when the form is first shown.
  if (m_nameFocused) return;
  // The view can appear again after another screen has covered it; the flag stops the name field
  // from taking the focus a second time.
  m_nameFocused = true;
  m_nameField->becomeFirstResponder();
}

void AddNewClassViewController::touchesBegan(const kit::Touch& touch) {
  TabbarBaseViewController::touchesBegan(touch);
  m_nameField->resignFirstResponder();
  m_classIdField->resignFirstResponder();
}

void AddNewClassViewController::OnSelectChildName(const std::string& name) { m_nameField->setText(name); }

int AddNewClassViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_rows.size());
}

std::shared_ptr<kit::TableViewCell> AddNewClassViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                    const kit::IndexPath& indexPath) {
  auto reused = table.dequeueReusableCell(AddClassTableViewCell::kReuseIdentifier);
  // The cast gives null both when nothing was dequeued and when the cell is of another type, so
  // either case builds a new one.
  auto cell = std::dynamic_pointer_cast<AddClassTableViewCell>(reused);
  if (!cell) {
    cell = std::make_shared<AddClassTableViewCell>(kit::TableViewCellStyle::Default,
                                                   AddClassTableViewCell::kReuseIdentifier);
  }
  // Set on each pass, for new and reused cells alike, since a reused cell may still carry another
  // row's names.
  cell->setM_delegate(std::static_pointer_cast<AddClassTableViewCellDelegate>(shared_from(this)));
  const auto row = static_cast<std::size_t>(indexPath.row);
  cell->setCellValue(row < m_rows.size() ? m_rows[row] : std::vector<std::string>());
  return cell;
}

double AddNewClassViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return AddClassTableViewCell::kRowHeight;
}

// The name is checked first, so with both fields empty only the name alert shows. Both checks
// return before the waiting view goes up, as only the request's handlers take it down.
void AddNewClassViewController::uploadBtnClicked() {
  const std::string childName = m_nameField->text();
  const std::string classId = m_classIdField->text();
  if (childName.empty()) {
    joinClassAlert(kNoChildNameAlert);
    return;
  }
  if (classId.empty()) {
    joinClassAlert(kNoClassIdAlert);
    return;
  }
  showWaitingView();
  // The handlers hold the screen strongly, so it still exists when the answer arrives, even if the
  // user has left it.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().addClassWith(
      childName, classId,
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        self->showTip(envelope::msg(answer));
        // A refusal keeps the form so that the user can mend it.
        if (!envelope::resultSucceeded(answer)) return;
        kit::NotificationCenter::defaultCenter().post(kRefreshClassNotification);
        // Weak here, unlike the handlers: if the screen is gone when the delay ends, nothing is
        // popped. The delay leaves time to see the tip, which sits in this screen's view.
        std::weak_ptr<AddNewClassViewController> weak = self;
        kit::RunLoop::main().after(kBackDelay, [weak] {
          if (auto screen = weak.lock()) screen->backBtnClicked();
        });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        self->showTip(kJoinFailedTip);
      });
}

// Goes back to the main tab screen however many screens lie between: with tab screen, list and
// form stacked, two are popped. Without a tab screen in the stack it pops just one.
void AddNewClassViewController::backBtnClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& screen : navigation->viewControllers()) {
    // Compares the exact type, so a subclass of MainTabBarViewController would not match. The null
    // test comes first because the pointer is dereferenced.
    if (screen && typeid(*screen) == typeid(MainTabBarViewController)) {
      navigation->popToViewController(screen, true);
      return;
    }
  }
  navigation->popViewController(true);
}

void AddNewClassViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
