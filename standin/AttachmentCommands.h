#pragma once
// Installs the chat attachment upload ("/attachment/upload" on the class server) on
// a stand-in platform: a picture or a voice file in the part "file", with the IM
// token and the content type as fields.
namespace standin {

class Platform;

void installAttachmentCommands(Platform& platform);

}  // namespace standin
