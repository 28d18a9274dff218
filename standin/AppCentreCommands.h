#pragma once
// Installs the application-centre commands and the online-chat commands that the
// terminal serves on a stand-in platform. Each handler checks the form as the platform
// does (every key its command needs) and answers with the fields the app reads.
//
// The applications live in the stand-in's own store: purchases (bought only with the
// code "sendPayCode" sent for that user, application and phone), grants and the
// points of openings. Their logos, screenshots and pages are on the content server.
#include <string>
#include <vector>

namespace standin {

class Platform;
class StandinStore;

inline constexpr const char* kAppCentreDisclaimerPath = "/marlipo/html/ucenter/disclaimer.html";

void installAppCentreCommands(Platform& platform);

// What the store holds (tests): the applications a user bought, and how many
// openings of one were reported for points.
std::vector<int> appCentrePurchasesOf(StandinStore& store, const std::string& userId);
int appCentreScoresOf(StandinStore& store, const std::string& userId, const std::string& causeId);

}  // namespace standin
