#pragma once
// The paged list of the teacher's text templates, one list per message kind with a
// tab for each ("作业", "通知", "点评", "办公短信"), a search entry above the rows and
// a row tap that opens the template's detail. The template chooser and the template
// manager are built on it; it is not opened by itself.
//
// Owned by the navigation controller that shows it; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "messages/TemplateListDTO.h"

namespace hl {

// Receives the text of a template chosen in a list.
class HomeworkDelegate {
 public:
  virtual ~HomeworkDelegate() = default;
  virtual void onReturnSelectedHomeworkModel(const std::string& templateText) = 0;
};

class HomeworkModeViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kTitle = "模板";
  static constexpr const char* kCellIdentifier = "cellIdentify";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr double kRowHeight = 70;
  static constexpr double kTabHeight = 30;
  static constexpr double kSearchHeight = 44;
  static constexpr const char* kUnderlineColour = "#69D25C";
  static constexpr const char* kSearchColour = "#F4F4F4";

  // A grouped list with pull-down refresh and paging, no bottom bar; homework ("14").
  HomeworkModeViewController();
  ~HomeworkModeViewController() override;

  // The title, the tab strip, the list below it and the search entry as its header.
  void viewDidLoad() override;

  // --- Paging -----------------------------------------------------------------------------
  // The first page (true) or the next one (false) of the current kind.
  void requestData(bool firstPage) override;
  // A page's answer: in place of the rows shown, or after them.
  void parseTemplateList(const kit::Json& answer);
  void parseReloadTemplateList(const kit::Json& answer);

  // --- The tabs and the search entry ------------------------------------------------------
  void scoreBtnAction();
  void notificationBtnAction();
  void commentBtnAction();
  void officeTextBtnAction();
  // Opens the search of the current kind; its results open their detail.
  virtual void searchBackgroundBtnAction();

  // --- The list ----------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  // Opens the row's detail.
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- State ---------------------------------------------------------------------------------
  int requestPage = 0;
  std::string templateType;
  std::vector<TemplateListDTO> templateListArr;
  std::weak_ptr<HomeworkDelegate> homeworkDelegate;

  // --- Views -----------------------------------------------------------------------------------
  std::shared_ptr<kit::View> buttonView;
  std::shared_ptr<kit::Button> scoreBtn;
  std::shared_ptr<kit::Button> notificationBtn;
  std::shared_ptr<kit::Button> commentBtn;
  std::shared_ptr<kit::Button> officeTextBtn;
  std::shared_ptr<kit::View> btnBottomLine;
  std::shared_ptr<kit::View> searchBackgroundView;
  std::shared_ptr<kit::Button> searchBackgroundBtn;
  std::shared_ptr<kit::ImageView> searchImage;
  std::shared_ptr<kit::Label> searchLabel;

 protected:
  // Whether rows carry the disclosure arrow (the chooser's do not).
  virtual bool rowsShowDisclosure() const { return true; }
  // Pushes the search screen with `enterType`; the chooser passes itself as its
  // delegate.
  void pushTemplateSearch(const std::string& enterType);
  // The row's record, or null outside the list.
  const TemplateListDTO* templateAt(const kit::IndexPath& indexPath) const;

 private:
  void switchTemplateType(const std::string& type, const std::shared_ptr<kit::Button>& tab);
  std::shared_ptr<kit::Button> makeTab(int index, const char* title, void (HomeworkModeViewController::*action)());
};

}  // namespace hl
