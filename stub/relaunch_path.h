// The path the elevated copy is started by. Its token runs in another logon
// session, which does not see the network drives and SUBST letters of the
// user's: started by such a letter, the copy could not open its own file.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

struct RelaunchPath {
  Text Program;
  // False where the copy may not see Program: a network drive without a UNC
  // name, or a name too long for the copy's own path buffer.
  bool Seen = true;
};

// The UNC name of a path on a network drive, the target of a SUBST letter
// (followed onto the letter it may lead to), and any other path as it is: a
// local drive, a UNC path, a "\\?\" path.
RelaunchPath ElevatedSessionPath(const Context& ctx, const Text& module);

}  // namespace ombrix
