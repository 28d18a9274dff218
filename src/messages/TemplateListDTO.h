#pragma once
// A teacher's text template as the template lists, the chooser and the search show
// it: one element of a "userTemplateList" or "userTemplateSearch" answer's "data"
// list. TemplateSearchDTO has the same fields and keys; the search results are
// TemplateListDTO too, so nothing makes one. Plain records (empty text for missing
// keys).
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class TemplateListDTO : public DataBaseModel {
 public:
  std::string templateId;     // "id": the server's id, used to delete it
  std::string templateTitle;  // "title"
  std::string templateText;   // "text": what it puts into a composer

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class TemplateSearchDTO : public DataBaseModel {
 public:
  std::string templateId;     // "id"
  std::string templateTitle;  // "title"
  std::string templateText;   // "text"

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
