#pragma once
// The row cell of the class profile. Its layouts are four fillers, one per kind of
// profile; the profile uses only the first (creatCastrationNewClassDetailUnManage…).
// Every row shows only its own texts, line and avatars, whatever the reused cell
// showed before.
//
// Owned by its table; the delegate is weak. Main thread only.
#include <memory>
#include <vector>

#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"
#include "ui/LumoImageView.h"
#include "ui/MyButton.h"

namespace hl {

class ClassDetailListDTO;

class NewClassDetailCellDelegate {
 public:
  virtual ~NewClassDetailCellDelegate() = default;
  virtual void addBtnActionNewClassDetailCellDelegate(kit::Button& sender) { (void)sender; }
};

class NewClassDetailTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kAvatarStep = 42;

  NewClassDetailTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  std::weak_ptr<NewClassDetailCellDelegate> delegate;

  // --- Parts (made on first use) -----------------------------------------------------------------
  const std::shared_ptr<kit::Label>& cellName();
  const std::shared_ptr<kit::Label>& cellContent();
  const std::shared_ptr<LumoImageView>& classMemberImageOne();
  const std::shared_ptr<LumoImageView>& classMemberImageTwo();
  const std::shared_ptr<LumoImageView>& classMemberImageThree();
  const std::shared_ptr<LumoImageView>& classMemberImageFour();
  const std::shared_ptr<MyButton>& addBtn();
  const std::shared_ptr<kit::View>& lineView();
  // The member avatars of the members row, in list order.
  const std::vector<std::shared_ptr<LumoImageView>>& memberAvatars() const { return m_memberAvatars; }
  std::shared_ptr<kit::PickerView> cellPickView;  // no layout uses it

  // --- Fillers -------------------------------------------------------------------------------------
  void creatCastrationNewClassDetailUnManageTableViewCellItem(const ClassDetailListDTO& dto,
                                                              const kit::IndexPath& currentRow);
  void creatNewClassDetailTableViewCellItem(const ClassDetailListDTO& dto, const kit::IndexPath& currentRow);
  void creatNewClassDetailUnManageTableViewCellItem(const ClassDetailListDTO& dto, const kit::IndexPath& currentRow);
  void creatNewClassDetailUnJoinedTableViewCellItem(const ClassDetailListDTO& dto, const kit::IndexPath& currentRow);

  void addBtnAction(kit::Button& sender);

 private:
  enum class RowKind { Header, MyCard, Members, MembersWithAdd, Management, Region, School };
  void fill(const ClassDetailListDTO& dto, RowKind kind);
  void resetRow();
  std::shared_ptr<LumoImageView> makeAvatar(std::shared_ptr<LumoImageView>& slot);

  std::shared_ptr<kit::Label> m_cellName;
  std::shared_ptr<kit::Label> m_cellContent;
  std::shared_ptr<LumoImageView> m_imageOne, m_imageTwo, m_imageThree, m_imageFour;
  std::shared_ptr<MyButton> m_addBtn;
  std::shared_ptr<kit::View> m_lineView;
  std::vector<std::shared_ptr<LumoImageView>> m_memberAvatars;
};

}  // namespace hl
