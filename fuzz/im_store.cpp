// Fuzzes the IM message store's reading of its own file: the bytes become the store's
// database file, which is opened (moved aside when it is no database), brought up to
// date and read: conversation pages, one conversation with its last message, message
// pages and the media list, whatever the rows hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSandbox.h"
#include "im/store/MTDatabase.h"
#include "kit/foundation/Paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hl::fuzz::useTemporarySandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using hl::im::MTDatabase;
  const std::string documents = kit::paths::documents();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(documents, ec))
    std::filesystem::remove_all(entry.path(), ec);
  {
    std::ofstream out(kit::paths::join(documents, "RIZERU1.db"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  MTDatabase::initDatabaseWithName("RIZERU1");
  if (auto store = MTDatabase::instance()) {
    for (const auto& conversation : store->getConversations(20, 0)) {
      store->getConversation(conversation->dbConversationId());
      store->getMessageByConversationId(conversation->dbConversationId(), 30, 0);
      store->getMessageByConversationId(conversation->dbConversationId(), -1, conversation->lastMid);
    }
    store->getConversation("u1");
    store->getMessageByConversationId("u1", 30, 0);
    store->getMediaListByConversationId("g1");
    store->getMessageByMid(1);
  }
  MTDatabase::destroy();
  return 0;
}
