#include "standin/StandinCommands.h"

#include "standin/Platform.h"

namespace standin {

void installCommands(Platform& /*platform*/) {
  // Each feature's commands are installed here as they are built.
}

}  // namespace standin
