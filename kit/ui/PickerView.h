#pragma once
// A spinning-wheel chooser: one or more components (wheels), each with rows of
// titles asked of its data source and delegate, and one selected row per
// component. Usually a text field's input view, shown where the keyboard would be.
// A finger picks a row by tapping above or below a wheel's centre (one row up or
// down) or by dragging the wheel: it follows the finger a row per row height (up
// brings later rows into the band) and, where it settles at the lift, tells the
// delegate; pickRow does what a settled spin does: selects and tells the delegate.
//
// The data source and delegate are held weakly. Owned by whoever shows it. Main
// thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace kit {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
  virtual int numberOfRowsInComponent(PickerView& picker, int component) = 0;
};

// Every operation is optional; without one the picker uses the defaults given.
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  // 0: the components share the picker's width.
  virtual double widthForComponent(PickerView& picker, int component) {
    (void)picker;
    (void)component;
    return 0;
  }
  // 0: the platform's row height (kDefaultRowHeight).
  virtual double rowHeightForComponent(PickerView& picker, int component) {
    (void)picker;
    (void)component;
    return 0;
  }
  virtual std::string titleForRow(PickerView& picker, int row, int component) {
    (void)picker;
    (void)row;
    (void)component;
    return {};
  }
  virtual void didSelectRow(PickerView& picker, int row, int component) {
    (void)picker;
    (void)row;
    (void)component;
  }
};

class PickerView : public View {
 public:
  static constexpr double kDefaultHeight = 216;
  static constexpr double kDefaultRowHeight = 32;

  PickerView();
  explicit PickerView(const Rect& frame);

  std::weak_ptr<PickerViewDataSource> dataSource;
  std::weak_ptr<PickerViewDelegate> delegate;

  // --- What the data source and delegate say (asked afresh at each call) -----------------
  int numberOfComponents() const;
  int numberOfRowsInComponent(int component) const;
  double widthForComponent(int component) const;
  double rowHeightForComponent(int component) const;
  std::string titleForRow(int row, int component) const;

  // --- Selection ------------------------------------------------------------------------------
  // The selected row of the component: -1 when the component has no rows.
  int selectedRowInComponent(int component) const;
  // Selects without telling the delegate (as the platform's selectRow does); a row
  // outside the component is clamped into it.
  void selectRow(int row, int component, bool animated = false);
  // A finger's pick: selects the row and tells the delegate. False when there is no
  // such row.
  bool pickRow(int row, int component);

  // Takes in a changed data source: row counts, titles and sizes; selections are
  // kept where they still exist.
  void reloadAllComponents();
  void reloadComponent(int component);

  // The titles of the selected rows, one per component.
  std::vector<std::string> displayedTexts() const override;
  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  // A tap above a wheel's centre picks the row before, below it the row after.
  void tapAt(Point point);

 private:
  void clampSelections();
  void refreshLabels();
  int componentAt(double x) const;
  void wheelDragged(GestureRecognizer& recognizer);

  std::vector<int> m_selected;
  std::vector<std::shared_ptr<Label>> m_labels;
  int m_spinComponent = -1;  // the wheel a finger drags, and its row when it began
  int m_spinFrom = 0;
};

}  // namespace kit
