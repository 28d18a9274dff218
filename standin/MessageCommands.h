#pragma once
// Installs the home-school message, vote and text-template commands on a stand-in
// platform. Each handler checks the form as the platform does (every key its command
// needs) and answers with the fields the app reads.
namespace standin {

class Platform;

void installMessageCommands(Platform& platform);

}  // namespace standin
