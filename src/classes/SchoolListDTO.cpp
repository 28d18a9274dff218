/*
 * Copies a school's address, id and name as text from its dictionary.
 */
#include "classes/SchoolListDTO.h"

namespace hl {

void SchoolListDTO::decodeFields(const kit::Json& d) {
  address = textFor(d, "address");
  schoolId = textFor(d, "schoolId");
  schoolName = textFor(d, "schoolName");
}

}  // namespace hl
