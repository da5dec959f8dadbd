// File names as Windows compares them: without regard to case, beyond ASCII
// too, so two names of a batch that land on one file are told apart.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::tagtool {

// `utf8` in upper case by the simple Unicode mapping of the scripts file
// names use most (ASCII, Latin-1 Supplement, Latin Extended-A, Greek,
// Cyrillic; other letters stay as they are). False when `utf8` is not UTF-8.
bool UpperCaseName(std::string_view utf8, std::u32string* upper);

}  // namespace ombrix::tagtool
