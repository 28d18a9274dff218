#pragma once
// Installs the score, receive-flag, advert, sign-in and usage-upload commands, and the content server's article list on a stand-in platform. Each handler checks the form as the
// platform does (every key its command needs) and answers with the fields the app
// reads.
namespace standin {

class Platform;

void installScoreCommands(Platform& platform);

}  // namespace standin
