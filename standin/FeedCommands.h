#pragma once
// Installs the class-feed, topic and activity commands on a stand-in platform. Each
// handler checks the form as the platform does (every key its command needs) and
// answers with the fields the app reads.
//
// The class feed is kept in the stand-in's store: posts (one post may belong to
// several classes), their photos with small versions, videos with their stills,
// replies and praises. Its files are served by the content server under
// kFeedFilePath ("/feed/files/<id>.<ext>"). Rights: only members of a class read
// its feed, album and posts, praise and reply; only a post's author deletes it, only
// a reply's writer deletes the reply.
#include <string>
#include <vector>

namespace standin {

class Platform;
class StandinStore;

void installFeedCommands(Platform& platform);

namespace feed {

inline constexpr const char* kFeedFilePath = "/feed/files/";

// Creates the feed's tables (once).
void prepare(StandinStore& store);
// Adds the demo school's posts to both classes (called inside the demo's own
// transaction): words, 1, 3 and 9 photos, a video, a shared topic and activity,
// replies and praises from several accounts, and enough posts in the first class
// for three pages.
void addDemoPosts(StandinStore& store, const std::string& firstClass, const std::string& secondClass,
                  const std::vector<std::string>& teachers, const std::vector<std::string>& parents);
// Keeps a file; its path ("/feed/files/<id>.<ext>") on the content server.
std::string keepFile(StandinStore& store, const std::string& extension, const std::string& contentType,
                     const std::string& bytes, int width = 0, int height = 0);
// A short generated MP4 (moving colours), as the demo's video; "" when it cannot be made.
std::string demoVideoBytes();

}  // namespace feed

}  // namespace standin
