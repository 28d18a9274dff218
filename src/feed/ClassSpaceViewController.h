#pragma once
// The class-space page, an older class feed: one class's first 20 posts in a list
// with a class drop-down in the bar, a first row with buttons to the class album
// and the class members, and "发说说" that opens the composer. Each post row is a
// ClassSpaceCell kept in a row cache by post index; the cache is emptied when a
// new first page replaces the list (a class switch, a comment, a deleted post) and
// on a memory warning. Nothing in the app opens the page; the developer menu does.
//
// Observes "ReloadClassSpaceTableView" and "ReloadClassSpaceData" from viewDidLoad
// until it is destroyed. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/MyClassListDTO.h"
#include "feed/ClassSpaceCell.h"
#include "kit/ui/TableView.h"
#include "ui/DropDownMenu.h"

namespace hl {

class ClassSpaceViewController : public BaseViewController,
                                 public DropDownMenuDelegate,
                                 public ClassSpaceCellDelegate {
 public:
  static constexpr const char* kLastClassKeyFormat = "RollCallLastClassid%lld";
  static constexpr const char* kPageSize = "20";

  ClassSpaceViewController();
  ~ClassSpaceViewController() override;

  void viewDidLoad() override;
  void initData() override {}
  void initView() override;
  void didReceiveMemoryWarning() override;

  // --- Classes and loading ---------------------------------------------------------------------
  void switchClass();
  void selectMenu(DropDownMenu& menu, const kit::IndexPath& AtIndexPath) override;
  void hideMenu(DropDownMenu& menu) override { (void)menu; }
  void loadData(const std::string& classId, const std::string& page);
  void reloadTableView();
  void reloadData();
  // The key of the remembered class for the signed-in user.
  static std::string lastClassKey();
  // The current class's id; "" with no class.
  std::string currentClassId() const;

  // --- The first row's buttons ------------------------------------------------------------------
  void album();
  void classMember();

  // --- Rows -------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // The row controller of a post row (made and cached on a miss).
  std::shared_ptr<ClassSpaceCell> rowController(int row);

  // --- The rows' delegate -------------------------------------------------------------------------
  void didSelectPerson(const std::string& userId) override;
  void didSelectPic(unsigned long talkIndex, unsigned long picIndex) override;
  void didSelectVideo(unsigned long talkIndex) override;
  void sendReply(const std::string& text, const std::string& talkId, const std::string& target,
                 ClassSpaceCell& cell) override;

  // --- State and views -----------------------------------------------------------------------------
  std::vector<TalkInfo> tablist;
  std::vector<MyClassListDTO> classInfos;
  std::vector<std::string> classNames;
  unsigned long selectedIndex = 0;
  std::map<long, std::shared_ptr<ClassSpaceCell>> cells;
  std::shared_ptr<kit::TableView> tableview;
  std::shared_ptr<kit::TableViewCell> headerCell;
  std::shared_ptr<kit::View> headerSeperator;
  std::shared_ptr<kit::View> classMemberView;
  std::shared_ptr<kit::Button> albumButton;
  std::shared_ptr<kit::Button> classMemberButton;
  std::shared_ptr<kit::Label> classLabel;
  std::shared_ptr<kit::Button> classButton;
  std::shared_ptr<DropDownMenu> classMenu;

 private:
  // Which load is the latest: an earlier class's page that answers late is dropped.
  unsigned long m_loadGeneration = 0;
};

}  // namespace hl
