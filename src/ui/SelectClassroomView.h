#pragma once
// A list for choosing one class, with a "取消" / "确认" header, over a dimmed
// background that closes it when tapped. Choosing a row only remembers it; "确认"
// hides the view and reports the remembered row. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

namespace hl {

class SelectClassroomViewDelegate {
 public:
  virtual ~SelectClassroomViewDelegate() = default;
  // Optional: the confirm button and the chosen row.
  virtual void sureBtnActionDelegate(kit::Button& sender, const kit::IndexPath& didSelectRowAtIndexPath) {
    (void)sender;
    (void)didSelectRowAtIndexPath;
  }
};

class SelectClassroomView : public kit::View {
 public:
  static constexpr double kHeaderHeight = 40;
  static constexpr double kRowHeight = 44;

  // No list.
  SelectClassroomView();
  ~SelectClassroomView() override;
  // The list (rowNumber × 44 + 40 high) at the bottom of `frame`, the dimmed button
  // over the rest above it.
  static std::shared_ptr<SelectClassroomView> initWithFrameForClassroomPlusChange(const kit::Rect& frame,
                                                                                  long rowNumber);
  // The list at the top of `frame`, the dimmed button over the whole frame behind it.
  static std::shared_ptr<SelectClassroomView> initWithFrameForClassroomPlusChangeAboutKaoqin(const kit::Rect& frame,
                                                                                             long rowNumber);

  // --- Settings ---------------------------------------------------------------------------------
  const std::vector<std::string>& dataSource() const { return m_dataSource; }
  // Reloads the list when the texts change.
  void setDataSource(std::vector<std::string> dataSource);
  long rowHeight() const { return m_rowHeight; }
  void setRowHeight(long rowHeight);
  bool isLabelCenter() const { return m_isLabelCenter; }
  void setIsLabelCenter(bool center) { m_isLabelCenter = center; }
  const std::optional<kit::Font>& labelFont() const { return m_labelFont; }
  void setLabelFont(const kit::Font& font) { m_labelFont = font; }
  const std::optional<kit::Color>& labelColor() const { return m_labelColor; }
  void setLabelColor(const kit::Color& color) { m_labelColor = color; }
  std::weak_ptr<SelectClassroomViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<SelectClassroomViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // The chosen row, kept until another is chosen.
  const std::optional<kit::IndexPath>& indexPath() const { return m_indexPath; }

  // --- Parts ------------------------------------------------------------------------------------
  const std::shared_ptr<kit::TableView>& selectTableView() const { return m_selectTableView; }
  const std::shared_ptr<kit::Button>& dimmedButton() const { return m_dimmedButton; }
  const std::shared_ptr<kit::Button>& cancelButton() const { return m_cancelButton; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return m_confirmButton; }

 private:
  class Rows;
  friend class Rows;
  static std::shared_ptr<SelectClassroomView> make(const kit::Rect& frame, long rowNumber, bool atTop);
  void confirm();

  std::vector<std::string> m_dataSource;
  long m_rowHeight = 44;
  bool m_isLabelCenter = false;
  std::optional<kit::Font> m_labelFont;
  std::optional<kit::Color> m_labelColor;
  std::weak_ptr<SelectClassroomViewDelegate> m_delegate;
  std::optional<kit::IndexPath> m_indexPath;

  std::shared_ptr<Rows> m_rows;
  std::shared_ptr<kit::TableView> m_selectTableView;
  std::shared_ptr<kit::View> m_header;
  std::shared_ptr<kit::Button> m_dimmedButton;
  std::shared_ptr<kit::Button> m_cancelButton;
  std::shared_ptr<kit::Button> m_confirmButton;
};

}  // namespace hl
