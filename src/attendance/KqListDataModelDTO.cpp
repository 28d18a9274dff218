/*
 * Copies one attendance day's five texts from the answer's dictionary into the fields of the same
 * names.
 */
#include "attendance/KqListDataModelDTO.h"

namespace hl {

void KqListDataModelDTO::decodeFields(const kit::Json& dictionary) {
  day = textFor(dictionary, "day");
  state = textFor(dictionary, "state");
  photo = textFor(dictionary, "photo");
  reason = textFor(dictionary, "reason");
  canEdit = textFor(dictionary, "canEdit");
}

}  // namespace hl
