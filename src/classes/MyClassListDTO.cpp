/*
 * Fills a class record from the platform's dictionary, one text per key, and leaves the picker
 * flag unSelected as it was.
 */
#include "classes/MyClassListDTO.h"

namespace hl {

void MyClassListDTO::decodeFields(const kit::Json& d) {
  classImageUrl = textFor(d, "avatar");
  classLevelStr = textFor(d, "classLevel");
  classNameStr = textFor(d, "className");
  classNumberStr = textFor(d, "classNumber");
  classroomIdStr = textFor(d, "classroomId");
  schoolIdStr = textFor(d, "schoolId");
  schoolNameStr = textFor(d, "schoolName");
  taskid = textFor(d, "taskid");
}

}  // namespace hl
