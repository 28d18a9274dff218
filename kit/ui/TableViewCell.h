#pragma once
// One row of a table view: a content view holding an image, a text and (in the
// value and subtitle styles) a detail text, an accessory, selection and highlight
// state and a reuse identifier. Cells that scroll out of sight go to their table's
// reuse pool; prepareForReuse runs before a pooled cell is handed out again.
// A tap on a cell selects its row. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/View.h"

namespace kit {

class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class CellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class CellSelectionStyle { None, Blue, Gray, Default };
enum class CellEditingStyle { None, Delete, Insert };

class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});

  const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
  TableViewCellStyle style() const { return m_style; }

  // --- Parts ----------------------------------------------------------------------------
  // Custom content goes into the content view.
  std::shared_ptr<View> contentView() const { return m_contentView; }
  std::shared_ptr<Label> textLabel() const { return m_textLabel; }
  // Null in the default style.
  std::shared_ptr<Label> detailTextLabel() const { return m_detailTextLabel; }
  std::shared_ptr<ImageView> imageView() const { return m_imageView; }
  const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  CellAccessoryType accessoryType() const { return m_accessoryType; }
  void setAccessoryType(CellAccessoryType type);
  const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
  void setAccessoryView(std::shared_ptr<View> view);
  CellSelectionStyle selectionStyle() const { return m_selectionStyle; }
  void setSelectionStyle(CellSelectionStyle style) { m_selectionStyle = style; }
  const EdgeInsets& separatorInset() const { return m_separatorInset; }
  void setSeparatorInset(const EdgeInsets& insets) { m_separatorInset = insets; }
  int indentationLevel() const { return m_indentationLevel; }
  void setIndentationLevel(int level) { m_indentationLevel = level; }

  // --- State ----------------------------------------------------------------------------
  bool isSelected() const { return m_selected; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return m_highlighted; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  bool isEditing() const { return m_editing; }
  virtual void setEditing(bool editing, bool animated = false);
  // Called before a pooled cell is handed out again.
  virtual void prepareForReuse();

  // The table the cell is shown in.
  TableView* tableView() const;

  void layoutSubviews() override;
  void touchesBegan(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  TableViewCellStyle m_style;
  std::string m_reuseIdentifier;
  std::shared_ptr<View> m_contentView;
  std::shared_ptr<Label> m_textLabel;
  std::shared_ptr<Label> m_detailTextLabel;
  std::shared_ptr<ImageView> m_imageView;
  std::shared_ptr<View> m_backgroundView;
  std::shared_ptr<View> m_selectedBackgroundView;
  std::shared_ptr<View> m_accessoryView;
  CellAccessoryType m_accessoryType = CellAccessoryType::None;
  CellSelectionStyle m_selectionStyle = CellSelectionStyle::Default;
  EdgeInsets m_separatorInset{0, 15, 0, 0};
  int m_indentationLevel = 0;
  bool m_selected = false;
  bool m_highlighted = false;
  bool m_editing = false;
};

}  // namespace kit
