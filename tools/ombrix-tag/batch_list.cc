#include "tools/ombrix-tag/batch_list.h"

#include <algorithm>
#include <map>

#include "tools/ombrix-tag/name_case.h"
#include "tools/ombrix-tag/tag_read.h"
#include "tools/ombrix-tag/tag_stamp.h"

namespace ombrix::tagtool {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Linux's limit for one name; it also keeps the name within Windows' 255
// UTF-16 units, as no character takes more of those than of UTF-8 bytes.
constexpr std::size_t kMaxNameBytes = 255;

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (the digit also as
// a superscript 1, 2 or 3) name devices on Windows, with any extension and
// in any case ("nul.exe", "Com1.txt.exe").
bool IsReservedDeviceName(std::string_view name) {
  std::string stem = UpperAscii(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (stem == device) return true;
  }
  if (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0) return false;
  const std::string_view digit = std::string_view(stem).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::string FileNameProblem(std::string_view name) {
  if (name.empty()) return "no file name before the TAB";
  if (name.size() > kMaxNameBytes) return "the file name is longer than 255 bytes";
  if (name.find_first_of("/\\") != std::string_view::npos)
    return "the file name holds a path separator";
  if (name == "." || name == "..") return "the file name is \"" + std::string(name) + "\"";
  const bool windows_forbids = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 ||
           std::string_view(":<>\"|?*").find(c) != std::string_view::npos;
  });
  if (windows_forbids) return "the file name holds a character Windows forbids in names";
  if (name.back() == '.' || name.back() == ' ') {
    return "the file name ends in a dot or blank, which Windows drops";
  }
  if (IsReservedDeviceName(name)) return "the file name is a reserved Windows device name";
  return "";
}

BatchList ParseBatchList(const std::string& list_name, std::string_view text) {
  BatchList list;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 mark
  // Windows compares names without regard to case; so does the check.
  std::map<std::u32string, std::size_t> names;
  std::map<std::string, std::size_t> ids;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsBlank(line) || line.front() == '#') continue;
    const std::string at = list_name + ":" + std::to_string(number) + ": ";
    const auto refuse = [&](const std::string& why) { list.problems.push_back(at + why); };
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      refuse("no TAB between the file name and the tag");
      continue;
    }
    BatchCopy copy{number, std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))};
    if (std::string problem = FileNameProblem(copy.name); !problem.empty()) {
      refuse(problem);
    } else if (std::u32string upper; !UpperCaseName(copy.name, &upper)) {
      refuse("the file name is not UTF-8");
    } else if (const auto [earlier, added] = names.emplace(upper, number); !added) {
      refuse("the file name repeats line " + std::to_string(earlier->second) +
             "'s (Windows ignores case)");
    }
    if (std::string problem = TagTextProblem(copy.tag); !problem.empty()) {
      refuse(problem);
    } else if (const auto [earlier, added] = ids.emplace(AffiliateIdOf(copy.tag), number); !added) {
      list.warnings.push_back(at + "the affiliate id " + earlier->first + " repeats line " +
                              std::to_string(earlier->second) + "'s");
    }
    list.copies.push_back(std::move(copy));
  }
  if (list.copies.empty() && list.problems.empty()) {
    list.problems.push_back(list_name + ": lists no copies");
  }
  return list;
}

}  // namespace ombrix::tagtool
