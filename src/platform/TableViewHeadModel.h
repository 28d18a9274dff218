#pragma once
// A titled header row with an image: a record with three texts and no answer
// mapping of its own. A plain value.
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

struct TableViewHeadModel : DataBaseModel {
  std::string tittleName;
  std::string tittleContent;
  std::string contentImage;  // the name or address of an image
};

}  // namespace hl
