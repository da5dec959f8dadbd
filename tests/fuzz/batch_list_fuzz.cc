// The tag tool's batch list on arbitrary bytes. An accepted list must be
// exactly the input's copy lines, each a plain file name, no two of one name
// as Windows compares them, each tag one the stub takes; a refused list names
// only copy lines, and every line whose name or tag is bad on its own.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ombrix-tag/batch_list.h"
#include "tools/ombrix-tag/name_case.h"
#include "tools/ombrix-tag/tag_stamp.h"

namespace {

// The copy lines of `text` as the list format defines them, by line number.
std::vector<std::pair<std::size_t, std::string_view>> CopyLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::pair<std::size_t, std::string_view>> lines;
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#') continue;
    lines.emplace_back(number, line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix::tagtool;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const BatchList list = ParseBatchList("LIST", text);
  const std::vector<BatchCopy>& copies = list.copies;
  const auto lines = CopyLines(text);
  if (!list.problems.empty()) {
    // Every problem names a copy line, or says the list has none.
    std::set<std::size_t> named;
    for (const std::string& problem : list.problems) {
      if (problem == "LIST: lists no copies") {
        if (!lines.empty()) __builtin_trap();
        continue;
      }
      std::size_t digits = 0;
      if (problem.compare(0, 5, "LIST:") != 0) __builtin_trap();
      const std::size_t number = std::stoul(problem.substr(5), &digits);
      if (problem.compare(5 + digits, 2, ": ") != 0) __builtin_trap();
      named.insert(number);
    }
    // Every line that is bad on its own is named, not only the first.
    for (const auto& [number, line] : lines) {
      const std::size_t tab = line.find('\t');
      const bool bad = tab == std::string_view::npos ||
                       !FileNameProblem(line.substr(0, tab)).empty() ||
                       !TagTextProblem(line.substr(tab + 1)).empty();
      if (bad && named.count(number) == 0) __builtin_trap();
      if (named.count(number) != 0) named.erase(number);
    }
    if (!named.empty()) __builtin_trap();
    return 0;
  }
  if (copies.empty() || copies.size() != lines.size()) __builtin_trap();
  std::set<std::u32string> names;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const BatchCopy& copy = copies[i];
    // The name runs to the first TAB; the tag is the rest, blanks included.
    if (copy.line != lines[i].first || copy.name + "\t" + copy.tag != lines[i].second ||
        copy.name.find('\t') != std::string::npos) {
      __builtin_trap();
    }
    if (copy.name.empty() || copy.name.find_first_of("/\\") != std::string::npos ||
        copy.name == "." || copy.name == ".." || !FileNameProblem(copy.name).empty()) {
      __builtin_trap();
    }
    std::u32string upper;
    if (!UpperCaseName(copy.name, &upper) || !names.insert(upper).second) __builtin_trap();
    if (!TagTextProblem(copy.tag).empty()) __builtin_trap();
  }
  return 0;
}
