// The tool's command line, as such tools take theirs: options before, among
// and after the operands, "--name VALUE" or "--name=VALUE", "--" ending the
// options, "-" an operand (standard input), -h or --help asking for help, an
// unknown or repeated option an error that names it.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ombrix::tagtool {

struct KnownOption {
  std::string name;  // with its dashes: "--tag"
  bool takes_value = false;
};

struct ParsedOptions {
  std::map<std::string, std::string> values;  // options with a value
  std::set<std::string> flags;                // options without one
  std::vector<std::string> operands;
  bool help = false;
};

// Parses args[first] onwards. Empty on success, otherwise the usage error.
std::string ParseOptions(const std::vector<std::string>& args, std::size_t first,
                         const std::vector<KnownOption>& known_options, ParsedOptions* parsed);

}  // namespace ombrix::tagtool
