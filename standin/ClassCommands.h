#pragma once
// Installs the school, class and friend commands on a stand-in platform, with the
// older class-server commands of classes, roll calls and remarks. Each handler
// checks the form as the platform does and answers with the fields the app reads;
// what the app only assumes is enforced here: class-server reads need a live token,
// only a class's manager changes it or approves applicants, only its members see
// its members, remarks and roll calls, and only the invited user answers a friend
// request.
namespace standin {

class Platform;

void installClassCommands(Platform& platform);

}  // namespace standin
