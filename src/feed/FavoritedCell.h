#pragma once
// A table row for a favourited item: avatar, name, the words with their emoji codes
// shown as the emoji table's display names, and the time under them. No screen
// creates it. Main thread only.
#include <memory>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/labelInHomeworkCell.h"

namespace hl {

class FavoritedCell : public kit::TableViewCell {
 public:
  explicit FavoritedCell(std::string reuseIdentifier = {});

  // "contentUserName", "content" and "time" of one favourite.
  void setCurrentData(const kit::Json& data);
  // The words with every emoji code "(#name)" the table knows replaced, everywhere,
  // by its table value; unknown codes stay as written.
  static std::string analyze(const std::string& text);

  std::shared_ptr<kit::ImageView> head;
  std::shared_ptr<kit::Label> name;
  std::shared_ptr<labelInHomeworkCell> content;
  std::shared_ptr<kit::Label> time;
};

}  // namespace hl
