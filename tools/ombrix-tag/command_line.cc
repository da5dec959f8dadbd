#include "tools/ombrix-tag/command_line.h"

#include <algorithm>

namespace ombrix::tagtool {

std::string ParseOptions(const std::vector<std::string>& args, std::size_t first,
                         const std::vector<KnownOption>& known_options, ParsedOptions* parsed) {
  *parsed = ParsedOptions();
  bool options_ended = false;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed->operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      parsed->help = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const auto option = std::find_if(known_options.begin(), known_options.end(),
                                     [&](const KnownOption& known) { return known.name == name; });
    if (option == known_options.end()) return "unknown option " + name;
    if (parsed->values.count(name) > 0 || parsed->flags.count(name) > 0) {
      return name + " given more than once";
    }
    if (!option->takes_value) {
      if (equals != std::string::npos) return name + " takes no value";
      parsed->flags.insert(name);
      continue;
    }
    if (equals != std::string::npos) {
      parsed->values[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      parsed->values[name] = args[++i];
    } else {
      return name + " needs a value";
    }
  }
  return "";
}

}  // namespace ombrix::tagtool
