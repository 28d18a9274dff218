/*
 * Maps the server's keys to the record fields; each decode assigns all the fields declared here,
 * so a record that is filled again keeps no text from the element before.
 */
#include "scores/ScoreRecords.h"

namespace hl {

void ScoreStatisticsDTO::decodeFields(const kit::Json& dictionary) {
  scoreId = textFor(dictionary, "id");
  scoreDate = textFor(dictionary, "date");
  scoreName = textFor(dictionary, "name");
  scoreType = textFor(dictionary, "type");
  scoreTypeName = textFor(dictionary, "typeName");
  scoreMax = textFor(dictionary, "max");
  scoreMin = textFor(dictionary, "min");
  scoreAverage = textFor(dictionary, "average");
}

void ScoreDetailDTO::decodeFields(const kit::Json& dictionary) {
  name = textFor(dictionary, "name");
  result = textFor(dictionary, "result");
}

}  // namespace hl
