#pragma once
// Installs the roll-call, card check-in and leave commands on a stand-in platform. Each
// handler checks the form as the platform does (every key its command needs) and
// answers with the fields the app reads.
namespace standin {

class Platform;

void installAttendanceCommands(Platform& platform);

}  // namespace standin
