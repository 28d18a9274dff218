#pragma once
// A section header or footer view that a table can pool by reuse identifier, as it
// pools its cells: a view that leaves the table goes to the pool of its identifier
// when that identifier is registered with the table
// (TableView::registerHeaderFooterView), and dequeueReusableHeaderFooterView hands it
// out again. Main thread only.
#include <string>

#include "kit/ui/View.h"

namespace kit {

class TableViewHeaderFooterView : public View {
 public:
  explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});

  const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
  // Called before a pooled view is handed out again.
  virtual void prepareForReuse() {}

 private:
  std::string m_reuseIdentifier;
};

}  // namespace kit
