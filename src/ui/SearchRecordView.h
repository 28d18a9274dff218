#pragma once
// A drop-down list of earlier entries under a search or account field (login
// accounts, searched friends, classes and schools, a parent's children): one text a
// row, optionally with a delete button on each row. Choosing a row reports its text
// to the delegate. The owner sets the data and reloads searchRecord(). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

namespace hl {

class searchRecordViewDelegate {
 public:
  virtual ~searchRecordViewDelegate() = default;
  // Optional.
  virtual void searchViewTableView(kit::TableView& table, const kit::IndexPath& didSelectRowAtIndexPath,
                                   const std::string& searchContent) {
    (void)table;
    (void)didSelectRowAtIndexPath;
    (void)searchContent;
  }
  // Required of an owner that turns the delete buttons on: the row whose button was tapped.
  virtual void deleteCellAtPath(long row) = 0;
};

class SearchRecordView : public kit::View {
 public:
  // A table with no frame.
  SearchRecordView();
  // A table filling the view.
  explicit SearchRecordView(const kit::Rect& frame);
  // The table below a 40-point bar with "取消" at the left and "确认" at the right,
  // whose taps do nothing.
  static std::shared_ptr<SearchRecordView> initWithFrameForClassroomPlusChange(const kit::Rect& frame);
  ~SearchRecordView() override;

  // --- Settings (stored; the owner reloads the table) -----------------------------------------
  const std::vector<std::string>& dataSource() const { return m_dataSource; }
  void setDataSource(std::vector<std::string> dataSource) { m_dataSource = std::move(dataSource); }
  long rowHeight() const { return m_rowHeight; }
  void setRowHeight(long rowHeight);
  bool isLabelCenter() const { return m_isLabelCenter; }
  void setIsLabelCenter(bool center) { m_isLabelCenter = center; }
  bool isUserChanged() const { return m_isUserChanged; }
  void setIsUserChanged(bool changed) { m_isUserChanged = changed; }
  bool isDelete() const { return m_isDelete; }
  void setIsDelete(bool isDelete) { m_isDelete = isDelete; }
  const std::optional<kit::Font>& labelFont() const { return m_labelFont; }
  void setLabelFont(const kit::Font& font) { m_labelFont = font; }
  const std::optional<kit::Color>& labelColor() const { return m_labelColor; }
  void setLabelColor(const kit::Color& color) { m_labelColor = color; }
  std::weak_ptr<searchRecordViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<searchRecordViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // The row whose delete button was tapped last.
  long deletePath = 0;

  const std::shared_ptr<kit::TableView>& searchRecord() const { return m_searchRecord; }
  const std::shared_ptr<kit::Button>& cancelButton() const { return m_cancelButton; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return m_confirmButton; }

 private:
  class Rows;
  friend class Rows;
  void makeTable(const kit::Rect& frame);
  void deleteTapped(long row);

  std::vector<std::string> m_dataSource;
  long m_rowHeight = 44;
  bool m_isLabelCenter = false;
  bool m_isUserChanged = false;
  bool m_isDelete = false;
  std::optional<kit::Font> m_labelFont;
  std::optional<kit::Color> m_labelColor;
  std::weak_ptr<searchRecordViewDelegate> m_delegate;
  std::shared_ptr<Rows> m_rows;  // the table's data source and delegate
  std::shared_ptr<kit::TableView> m_searchRecord;
  std::shared_ptr<kit::Button> m_cancelButton;
  std::shared_ptr<kit::Button> m_confirmButton;
};

}  // namespace hl
