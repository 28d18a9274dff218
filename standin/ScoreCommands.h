#pragma once
// Installs the score, receive-flag, open-state, class, advert, sign-in, friend and
// usage-upload commands, and the content server's article list, on a stand-in
// platform. Each handler checks the form as the platform does (every key its
// command needs) and answers with the fields the app reads.
#include "kit/foundation/Json.h"
#include "kit/net/FormEncoding.h"

namespace standin {

class Platform;
class StandinStore;

void installScoreCommands(Platform& platform);

namespace scores {
// The exams of each class (class, subject, type "0" daily or "1" phase, name,
// date) and every pupil's result in each; the demo's exams are made at the first
// score request, once the demo school's families have joined.
void prepare(StandinStore& store);
}  // namespace scores

// The usage upload's form rebuilt from the pairs received: every field but `sig` as
// a text, and the bracket pairs data[][key], data[][num] and data[][data][][…] as
// the list of records they were written from (a record's item entries come before
// its `key`, items' entries in name order). `sig` is checked over this form.
kit::Json usageForm(const kit::net::FormPairs& pairs);

}  // namespace standin
