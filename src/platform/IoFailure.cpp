/*
 * Turns an errno value into the failure text the tool prints: missing or forbidden paths give the
 * path alone, a link loop adds a note, transfers give strerror only.
 */
#include "platform/IoFailure.h"

#include <cerrno>
#include <cstring>

namespace org::velmora {

IoFailure openFailure(const std::string& path, int error) {
  switch (error) {
    case ENOENT:
    case EACCES:
    case EPERM:
      return IoFailure(path);
    case ELOOP:
      return IoFailure(path + ": " + std::strerror(error) +
                       " or unable to access attributes of symbolic link");
    default:
      return IoFailure(path + ": " + std::strerror(error));
  }
}

IoFailure transferFailure(int error) { return IoFailure(std::strerror(error)); }

}  // namespace org::velmora
