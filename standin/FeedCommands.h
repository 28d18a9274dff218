#pragma once
// Installs the class-feed, topic and activity commands on a stand-in platform. Each
// handler checks the form as the platform does (every key its command needs) and
// answers with the fields the app reads.
namespace standin {

class Platform;

void installFeedCommands(Platform& platform);

}  // namespace standin
