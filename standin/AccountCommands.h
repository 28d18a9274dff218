#pragma once
// Installs the account, session and profile commands on a stand-in platform: login
// by password, SMS code and single sign-on, the push login, registration, SMS
// codes, passwords, the profile and avatar, teacher applications, feedback, the
// version checks and a parent's children on the class server. Each handler checks
// the form as the platform does and answers with the fields the app reads.
namespace standin {

class Platform;

void installAccountCommands(Platform& platform);

}  // namespace standin
