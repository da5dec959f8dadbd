// How the new process's command line is split, for tests of what a
// relaunch hands on.
#pragma once

#include <vector>

#include "platform/text.h"

namespace ombrix::test {

// How CommandLineToArgvW splits the arguments after the program path.
inline std::vector<Text> SplitLikeTheShell(const Text& line) {
  std::vector<Text> arguments;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i == line.size()) return arguments;
    Text argument;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == u'\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == u'"') {
        argument.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          argument.push_back(u'"');
        } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          argument.push_back(u'"');
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(backslashes, u'\\');
        if (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
          argument.push_back(line[i++]);
        }
      }
    }
    arguments.push_back(argument);
  }
}

}  // namespace ombrix::test
