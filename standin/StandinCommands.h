#pragma once
// Installs the platform's commands on a stand-in: each feature adds its installer
// here, so the executable and the test platform serve the same commands.
namespace standin {

class Platform;

void installCommands(Platform& platform);

}  // namespace standin
