#pragma once
// A row of the evaluation screen's today page: one criterion with its title, a
// positive and a negative choice button and their texts (types 1-4), or the upload row
// with its button (type 5). Only a teacher can change a choice or send the upload.
//
// Owned by its table; the delegate is weak. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class CommentTableViewCellDelegate {
 public:
  virtual ~CommentTableViewCellDelegate() = default;
  // A choice on the row tagged `tag`: whether the positive button is now selected.
  virtual void OnRefreshPerWithTag(long tag, bool withFalg) = 0;
  // The upload row's button.
  virtual void OnUploadCpmmentDic() = 0;
};

class CommentTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kCriterionHeight = 180;
  static constexpr double kUploadHeight = 50;
  static constexpr int kUploadType = 5;

  // One criterion as the today page shows it.
  struct Criterion {
    const char* title;
    const char* positiveText;
    const char* negativeText;
  };
  // Rows 0-3: 注意力, 做作业, 投入度, 合作性.
  static const Criterion& criterion(int row);

  // initWithStyle:reuseIdentifier:
  CommentTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  void setM_delegate(std::weak_ptr<CommentTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }

  // Types 1-4 show criterion rows 0-3 with the positive button selected when
  // `isPositive`; type 5 the upload row; any other type only places the separator.
  void setCommentType(int type, bool isPositive);
  void selecetBtn(kit::Button& sender);
  void uploadBtnClicked();

  const std::shared_ptr<kit::Label>& m_titile() const { return m_title; }
  const std::shared_ptr<kit::Button>& m_positiveBtn() const { return m_positive; }
  const std::shared_ptr<kit::Button>& m_negativeBtn() const { return m_negative; }
  const std::shared_ptr<kit::Button>& m_uploadBtn() const { return m_upload; }
  const std::shared_ptr<kit::Label>& leftDescLab() const { return m_leftDesc; }
  const std::shared_ptr<kit::Label>& rightDescLab() const { return m_rightDesc; }
  const std::shared_ptr<kit::ImageView>& sep() const { return m_sep; }

 private:
  std::weak_ptr<CommentTableViewCellDelegate> m_delegate;
  std::shared_ptr<kit::Label> m_title;
  std::shared_ptr<kit::Button> m_positive;
  std::shared_ptr<kit::Button> m_negative;
  std::shared_ptr<kit::Button> m_upload;
  std::shared_ptr<kit::Label> m_leftDesc;
  std::shared_ptr<kit::Label> m_rightDesc;
  std::shared_ptr<kit::ImageView> m_sep;
};

}  // namespace hl
