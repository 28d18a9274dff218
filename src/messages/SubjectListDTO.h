#pragma once
// One school subject: a row of the subject picker ("id", "name"). A plain record
// (empty text for missing keys).
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class SubjectListDTO : public DataBaseModel {
 public:
  std::string subjectId;    // "id"
  std::string subjectName;  // "name"

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
