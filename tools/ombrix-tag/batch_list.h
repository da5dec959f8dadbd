// The list of a batch: one copy a line, the output file's name, one TAB and
// the tag text (the rest of the line). Blank lines and lines starting with
// "#" are skipped; CRLF line ends and a last line without one are taken.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::tagtool {

struct BatchCopy {
  std::size_t line = 0;
  std::string name;
  std::string tag;
};

struct BatchList {
  std::vector<BatchCopy> copies;      // every copy line with its TAB, bad ones too
  std::vector<std::string> problems;  // every bad line, "LIST:LINE: why", in order
  std::vector<std::string> warnings;  // an affiliate id that repeats an earlier line's
  // A batch is written only when no line is bad.
  bool ok() const { return problems.empty(); }
};

// Every line is checked before anything is written: a file name that is not
// one plain Windows file name, or repeats an earlier one as Windows compares
// names, or a tag the stub would reject.
BatchList ParseBatchList(const std::string& list_name, std::string_view text);

// Empty when `name` is a plain file name on Windows and Linux alike.
std::string FileNameProblem(std::string_view name);

}  // namespace ombrix::tagtool
