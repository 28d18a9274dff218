#pragma once
// Installs the application-centre commands and the online-chat commands that the
// terminal serves on a stand-in platform. Each handler checks the form as the platform
// does (every key its command needs) and answers with the fields the app reads.
namespace standin {

class Platform;

void installAppCentreCommands(Platform& platform);

}  // namespace standin
