/*
 * Lays out a two-field form and turns its button tap into one request, whose kind depends on
 * whether m_currentGroup holds a group. A successful answer starts a second request for the class
 * list, and that list passes through saveIMContactsWith into the local database before the
 * delegate is told. A refusal or failure of the first request ends in a tip and leaves the
 * database alone. The request callbacks hold the form strongly, while the button's action and the
 * delegate are weak.
 */
#include "classes/CreateClassViewController.h"

#include <charconv>

#include "classes/ClassListRecords.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// A decimal id, or nullopt when the text is none.
template <class Int>
std::optional<Int> classFormId(const std::string& text) {
  // The whole text has to be the number: "12" gives 12, while "", "12a" and "+12" give nullopt. A
  // value too large for Int is also nullopt, because from_chars reports it as an error, so the
  // same text may parse as 64 bits and not as 32.
  Int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::shared_ptr<kit::Label> classFormLabel(const kit::Rect& frame, const char* text) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setText(text);
  label->setFont(kit::Font::system(16));
  label->setTextColor(kit::Color::black());
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

std::shared_ptr<kit::TextField> classFormField(const kit::Rect& frame, const std::string& placeholder) {
  auto field = std::make_shared<kit::TextField>(frame);
  field->setPlaceholder(placeholder);
  field->setFont(kit::Font::system(16));
  field->setBackgroundColor(kit::Color::clear());
  return field;
}

}  // namespace

// Places the form from top to bottom, with y as the top of the current row. If the bar ends at 64,
// the icon covers 84 to 164, the name row starts at 184 with its separator at 216, the description
// row starts at 229 and the button at 289.
void CreateClassViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(m_currentGroup ? kChangeTitle : kCreateTitle);
  titleLabel()->setTextColor(kit::Color::black());
  // The bar image may be absent, in which case the fixed bar height takes its place.
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  const double w = kit::Screen::mainBounds().width();

  auto icon = std::make_shared<kit::ImageView>(kit::Rect((w - 80) / 2, top + 20, 80, 80));
  icon->setImage(kit::Image::named("classIcon.jpg"));
  view()->addSubview(icon);

  double y = icon->frame().maxY() + 20;
  view()->addSubview(classFormLabel(kit::Rect(20, y, 80, 30), "班级名"));
  // The current name goes in as placeholder, not as text, so the field stays empty until the user
  // types. submitBtnClicked relies on this to tell an untouched field from an edited one.
  const std::string namePlaceholder =
      m_currentGroup && !m_currentGroup->m_strGroupName.empty() ? m_currentGroup->m_strGroupName : "输入班级名";
  m_className = classFormField(kit::Rect(100, y, w - 120, 30), namePlaceholder);
  view()->addSubview(m_className);
  auto separator = std::make_shared<kit::ImageView>(kit::Rect(20, y + 32, w - 40, 1));
  separator->setImage(kit::Image::named("classDetailSep"));
  view()->addSubview(separator);

  y += 45;
  view()->addSubview(classFormLabel(kit::Rect(20, y, 80, 30), "班级描述"));
  const std::string descPlaceholder =
      m_currentGroup && !m_currentGroup->m_strClassDesc.empty() ? m_currentGroup->m_strClassDesc : "输入班级描述";
  m_classDesc = classFormField(kit::Rect(100, y, w - 120, 30), descPlaceholder);
  view()->addSubview(m_classDesc);
  separator = std::make_shared<kit::ImageView>(kit::Rect(20, y + 32, w - 40, 1));
  separator->setImage(kit::Image::named("classDetailSep"));
  view()->addSubview(separator);

  m_submitBtn = std::make_shared<kit::Button>(kit::Rect((w - 100) / 2, y + 60, 100, 30), kit::ButtonType::Custom);
  m_submitBtn->setTitle("提交");
  m_submitBtn->setTitleColor(kit::Color::whiteColor());
  m_submitBtn->setBackgroundColor(kit::Color::rgb255(96, 205, 246));
  // The form owns the button and the button keeps its action, so a strong pointer here would form
  // a cycle and the form would never be freed.
  std::weak_ptr<CreateClassViewController> weak = shared_from(this);
  m_submitBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->submitBtnClicked();
  });
  view()->addSubview(m_submitBtn);
}

void CreateClassViewController::touchesBegan(const kit::Touch& touch) {
  TabbarBaseViewController::touchesBegan(touch);
  view()->endEditing(true);
}

// The mode is fixed before sending and copied into both callbacks, so the tips match the request
// that was really made.
void CreateClassViewController::submitBtnClicked() {
  const bool changing = m_currentGroup.has_value();
  auto self = shared_from(this);
  auto answered = [self, changing](const kit::Json& answer) {
    if (!envelope::resultSucceeded(answer)) {
      PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
      return;
    }
    PubllicMaskViewHelper::showTipViewWith(std::string(changing ? kChangedTip : kCreatedTip), self->view(), 1);
    // The one-shot reload holds the form, so a form popped before its answer still
    // tells its delegate.
    HttpConnctionManager::sharedInstance().getClassGroup(
        [screen = self](const kit::Json& list) {
          // A refused list leaves the stored groups as they are.
          const kit::Json* data = DictArrayForKey(list, "data");
          if (!data || !envelope::resultSucceeded(list)) return;
          saveIMContactsWith(*data);
          // Runs after the refill, so a delegate that reads the database in this call finds the
          // new groups. The weak pointer may have expired, and then nobody is told.
          if (auto delegate = screen->m_Delegate.lock()) delegate->OnRefreshContact();
        },
        [](const RequestOperationPtr&, const PlatformError&) {});
  };
  auto failed = [self, changing](const RequestOperationPtr&, const PlatformError&) {
    PubllicMaskViewHelper::showTipViewWith(std::string(changing ? kChangeFailedTip : kCreateFailedTip), self->view(),
                                           1);
  };
  auto& manager = HttpConnctionManager::sharedInstance();
  if (changing) {
    const ADTIMGroup& group = *m_currentGroup;
    // An empty field means "unchanged": a group named "A" with only a new description typed is
    // sent with "A" again. The course total and the id have no field and go back as they were
    // stored.
    const std::string name = m_className->text().empty() ? group.m_strGroupName : m_className->text();
    const std::string desc = m_classDesc->text().empty() ? group.m_strClassDesc : m_classDesc->text();
    manager.modifyClassDetailWith(name, desc, group.m_strTotalCourses, group.m_strGroupId, answered, failed);
  } else {
    manager.createClassWith(m_className->text(), m_classDesc->text(), "", answered, failed);
  }
}

// Works in two passes, first deleting and then saving, so a group missing from the new list
// disappears locally. Callers must check the answer first, since an empty array removes the stored
// class groups and puts nothing back.
void CreateClassViewController::saveIMContactsWith(const kit::Json& data) {
  // Only the class groups and their members go; the user's own chat groups stay.
  for (const ADTIMGroup& stored : sqliteADO::queryAllGroupFromDB()) {
    if (stored.isSelfCreateGroup) continue;
    if (auto id = classFormId<std::int64_t>(stored.m_strGroupId)) {
      sqliteADO::clearContactTableWithGroupId(*id);
      sqliteADO::clearGroupTableWithGroupId(*id);
    }
  }
  const std::string pictures = HttpConnctionManager::sharedInstance().classServerAddress();
  for (const kit::Json& element : data) {
    const std::optional<ADTIMGroup> group = classGroupFromListElement(element, pictures);
    // An element that yields no group is skipped together with its members, and the rest of the
    // list is still saved.
    if (!group) continue;
    auto members = element.find("member");
    // A missing "member" or one that is not an array still leaves the group itself to be saved.
    if (members != element.end() && members->is_array()) {
      sqliteADO::saveContactToDB(*members, classFormId<std::int32_t>(group->m_strGroupId).value_or(0));
    }
    sqliteADO::saveGroupToDB(*group);
  }
}

}  // namespace hl
