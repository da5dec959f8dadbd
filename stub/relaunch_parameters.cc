#include "stub/relaunch_parameters.h"

namespace ombrix {

namespace {

bool NeedsQuotes(const Text& argument) {
  return argument.empty() || argument.find_first_of(u" \t\"") != Text::npos;
}

void AppendQuoted(const Text& argument, Text* out) {
  out->push_back(u'"');
  std::size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count literally unless a quotation mark follows them:
    // then each needs its own escape, and so does the mark.
    const std::size_t written = c == u'"' ? 2 * backslashes + 1 : backslashes;
    out->append(written, u'\\');
    out->push_back(c);
    backslashes = 0;
  }
  // The closing mark follows as well.
  out->append(2 * backslashes, u'\\');
  out->push_back(u'"');
}

}  // namespace

Text RelaunchParameters(const std::vector<Text>& arguments) {
  Text parameters;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (NeedsQuotes(arguments[i])) {
      AppendQuoted(arguments[i], &parameters);
    } else {
      parameters += arguments[i];
    }
    parameters.push_back(u' ');
  }
  return parameters;
}

}  // namespace ombrix
