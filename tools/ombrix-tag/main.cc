// ombrix-tag: stamps a distributor's affiliate tag into signed copies of the
// stub, and reads a copy's tag as the stub reads it.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define OMBRIX_ISATTY(stream) _isatty(_fileno(stream))
#else
#include <unistd.h>
#define OMBRIX_ISATTY(stream) isatty(fileno(stream))
#endif

#include "ombrix/build_settings.h"
#include "platform/text.h"
#include "tools/ombrix-tag/batch_list.h"
#include "tools/ombrix-tag/command_line.h"
#include "tools/ombrix-tag/file_io.h"
#include "tools/ombrix-tag/printable.h"
#include "tools/ombrix-tag/tag_read.h"
#include "tools/ombrix-tag/tag_stamp.h"
#include "tools/ombrix-tag/temporary_cleanup.h"

namespace {

namespace fs = std::filesystem;
using namespace ombrix::tagtool;

constexpr std::uint64_t kMaxListSize = 16 << 20;

constexpr char kUsage[] =
    "usage: ombrix-tag write --tag TEXT IN.exe OUT.exe\n"
    "       ombrix-tag write [--force] [--dry-run] --batch LIST --out-dir DIR IN.exe\n"
    "       ombrix-tag read FILE...\n"
    "       ombrix-tag --version\n";

constexpr char kExitCodes[] =
    "exit codes: 0 done (read: a tag the stub takes), 1 a file error, 2 wrong\n"
    "arguments, 3 not a PE file, 4 a PE32+ file, 5 not signed, 6 a layout the\n"
    "tool does not stamp, 7 signed without a tag, 8 a tag the stub would\n"
    "reject, 9 the signature no longer signs the file's bytes, 10 a bad batch\n"
    "list, 11 IN changed while copies were written, 12 a copy's name is taken.\n"
    "See ombrix-tag(1).\n";

constexpr char kWriteHelp[] =
    "write    stamps TEXT into a copy of the signed stub IN.exe, written as\n"
    "         OUT.exe (OUT.exe may be IN.exe, and is replaced). The stub's\n"
    "         signature must still sign its bytes.\n"
    "  --tag TEXT      the tag: KEY=VALUE pairs joined by &, '.' for '#'\n"
    "  --batch LIST    one copy a line: the file name in DIR, one TAB, the\n"
    "                  tag (the rest of the line); '#' lines and blank lines\n"
    "                  are skipped; '-' reads the list from standard input\n"
    "  --out-dir DIR   where the batch's copies go\n"
    "  --force         replace existing files of the batch's names\n"
    "  --dry-run       check every line of LIST and IN, write nothing\n"
    "  -h, --help      this help\n"
    "Every line is checked before anything is written; every bad line is\n"
    "named as LIST:LINE: why. A repeated affiliate id is warned about.\n";

constexpr char kReadHelp[] =
    "read     prints the tag of each FILE as the stub reads it, up to its first\n"
    "         zero byte, other than printable ASCII escaped as \\xNN and a\n"
    "         backslash as \\\\; with several files, each line starts with the\n"
    "         file's name and ': '. The exit code is the first file's that is\n"
    "         not 0.\n"
    "  -h, --help      this help\n";

int Fail(Verdict verdict, const std::string& message) {
  std::cerr << "ombrix-tag: " << message << "\n";
  return static_cast<int>(verdict);
}

int Fail(const Problem& problem) { return Fail(problem.verdict, problem.message); }

int UsageError(const std::string& message, const char* verb) {
  std::cerr << "ombrix-tag: " << message << "\n"
            << kUsage << "Try 'ombrix-tag " << verb << "--help'.\n";
  return static_cast<int>(Verdict::kUsage);
}

int ReadOne(const std::string& file, bool named) {
  InputFile input(file);
  if (std::string error = input.Open(); !error.empty()) return Fail(Verdict::kFileError, error);
  const ReadResult result = ReadTagAsStub(input, CheckSignature::kYes);
  if (result.found) {
    std::cout << (named ? file + ": " : "") << PrintableText(result.text) << "\n";
  }
  if (result.found && result.bytes_after_zero > 0) {
    std::cerr << "ombrix-tag: " << file << ": the tag's " << result.bytes_after_zero
              << " bytes after a zero byte are not read by the stub\n";
  }
  if (!result.problem.ok()) std::cerr << "ombrix-tag: " << result.problem.message << "\n";
  if (!result.layout_fault.empty()) {
    std::cerr << "ombrix-tag: write would refuse this file: " << result.layout_fault << "\n";
    return static_cast<int>(result.layout_verdict);
  }
  return static_cast<int>(result.problem.verdict);
}

int Read(const std::vector<std::string>& files) {
  int first_failure = 0;
  for (const std::string& file : files) {
    const int code = ReadOne(file, files.size() > 1);
    if (first_failure == 0) first_failure = code;
  }
  return first_failure;
}

// Why `out` cannot take a copy, before anything is written: a path too long
// for the system, a name taken by anything but a regular file (a folder, a
// link), a file there when it may not be replaced, or a name the system
// cannot even look at. Empty when it can.
Problem TargetProblem(const std::string& out, Replace replace) {
  const fs::path target = fs::u8path(out);
  if (std::string problem = PathLengthProblem(target); !problem.empty()) {
    return {Verdict::kFileError, problem};
  }
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  if (status.type() == fs::file_type::not_found) return {};
  if (error) return {Verdict::kFileError, out + ": " + error.message()};
  if (status.type() != fs::file_type::regular) {
    return {Verdict::kNameTaken, out + ": not a regular file; not replaced"};
  }
  if (replace == Replace::kNo) return {Verdict::kNameTaken, out + " exists; --force replaces it"};
  return {};
}

// Writes one stamped copy under its temporary name, proven whole: the input
// gave the bytes whose digest was checked, and was not changed or replaced
// meanwhile.
Problem WriteProven(const StampPlan& plan, const std::string& tag, InputFile& input,
                    OutputFile& output) {
  if (std::string error = output.Create(input.Mode()); !error.empty()) {
    return {Verdict::kFileError, error};
  }
  if (Problem problem = WriteStamped(plan, tag, input, output); !problem.ok()) return problem;
  if (std::string change = input.Unchanged(); !change.empty()) {
    return {Verdict::kInputChanged, change + "; " + output.Name() + " is not kept"};
  }
  return {};
}

// OUT may be IN or an earlier copy: a single write replaces it. The input is
// closed before the rename, as Windows replaces no file that is still open,
// IN.exe itself included.
int WriteOne(const std::string& tag, const std::string& in, const std::string& out) {
  if (std::string problem = TagTextProblem(tag); !problem.empty()) {
    return Fail(Verdict::kRejectedTag, "the tag: " + problem);
  }
  if (Problem problem = TargetProblem(out, Replace::kYes); !problem.ok()) return Fail(problem);
  InputFile input(in);
  if (std::string error = input.Open(); !error.empty()) return Fail(Verdict::kFileError, error);
  StampPlan plan;
  if (Problem problem = PlanStamp(input, &plan); !problem.ok()) return Fail(problem);
  OutputFile output(out);
  if (Problem problem = WriteProven(plan, tag, input, output); !problem.ok()) return Fail(problem);
  input.Close();
  if (Problem problem = output.Commit(Replace::kYes); !problem.ok()) return Fail(problem);
  return 0;
}

// The list's bytes: a file, or standard input for "-".
Problem ReadList(const std::string& list, std::string* text) {
  if (list == "-") {
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
      if (text->size() + got > kMaxListSize) {
        return {Verdict::kBadList, "standard input: larger than 16 MiB; split the batch"};
      }
      text->append(buffer, got);
    }
    if (std::ferror(stdin)) return {Verdict::kFileError, "standard input: cannot read"};
    return {};
  }
  InputFile file(list);
  if (std::string error = file.Open(); !error.empty()) return {Verdict::kFileError, error};
  if (file.Size() > kMaxListSize) {
    return {Verdict::kBadList, list + ": larger than 16 MiB; split the batch"};
  }
  text->assign(static_cast<std::size_t>(file.Size()), '\0');
  return {Verdict::kFileError,
          file.ReadAt(0, reinterpret_cast<std::uint8_t*>(text->data()), text->size())};
}

// "DONE/ALL copies, RATE/s" rewritten in place on a terminal.
class Progress {
 public:
  explicit Progress(std::size_t all) : all_(all), shown_(OMBRIX_ISATTY(stderr) != 0) {}
  void Clear() const {
    if (shown_) std::cerr << '\r' << std::string(kWidth, ' ') << '\r' << std::flush;
  }
  void Show(std::size_t done) const {
    if (!shown_) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char line[kWidth + 1];
    // A line cut at the width is still a progress line.
    (void)std::snprintf(line, sizeof line, "%zu/%zu copies, %.1f/s", done, all_,
                        seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
    std::cerr << '\r' << line << std::flush;
    if (done == all_) std::cerr << '\n';
  }

 private:
  static constexpr int kWidth = 60;
  std::size_t all_;
  bool shown_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct BatchOptions {
  std::string list, dir, in;
  bool force = false;
  bool dry_run = false;
};

// The copies this batch made, by the file each is, so that a name the file
// system takes as one of them (a case variant, an 8.3 alias) is caught.
class MadeFiles {
 public:
  void Add(const ombrix::platform::FileIdentity& identity, std::size_t index) {
    made_.emplace(identity, index);
  }
  // The index of the copy at `name`, when it is one of the batch's.
  bool Find(const std::string& name, std::size_t* index) const {
    ombrix::platform::FileIdentity identity;
    if (!IdentityOfRegularFile(name, &identity)) return false;
    const auto found = made_.find(identity);
    if (found == made_.end()) return false;
    *index = found->second;
    return true;
  }

 private:
  std::map<ombrix::platform::FileIdentity, std::size_t> made_;
};

// Gives the copy its name without replacing anything the batch made. With
// --force, a file of that name from before is removed first; the rename
// itself never replaces, so only the file system says what is taken.
Problem CommitBatchCopy(OutputFile& output, const BatchOptions& options,
                        const std::vector<BatchCopy>& copies, std::size_t index, MadeFiles* made) {
  const std::string& target = output.Name();
  Problem result = output.Commit(Replace::kNo);
  std::size_t earlier = 0;
  if (result.verdict == Verdict::kNameTaken && made->Find(target, &earlier)) {
    return {Verdict::kNameTaken, target + " is on this file system the same file as line " +
                                     std::to_string(copies[earlier].line) + "'s " +
                                     copies[earlier].name + "; rename one of them"};
  }
  if (result.verdict == Verdict::kNameTaken && options.force) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(fs::u8path(target), error);
    if (error || status.type() != fs::file_type::regular) {
      return {Verdict::kNameTaken,
              target + ": taken by something not a regular file; not replaced"};
    }
    if (!fs::remove(fs::u8path(target), error) && error) {
      return {Verdict::kFileError, target + ": cannot remove the file: " + error.message()};
    }
    result = output.Commit(Replace::kNo);
  }
  if (result.verdict == Verdict::kNameTaken && !options.force) {
    return {Verdict::kNameTaken,
            target + " exists (it appeared during the run); --force replaces it"};
  }
  if (result.ok()) made->Add(output.Identity(), index);
  return result;
}

int WriteBatch(const BatchOptions& options) {
  std::string text;
  if (Problem problem = ReadList(options.list, &text); !problem.ok()) return Fail(problem);
  const std::string list_name = options.list == "-" ? "standard input" : options.list;
  const BatchList list = ParseBatchList(list_name, text);
  for (const std::string& warning : list.warnings)
    std::cerr << "ombrix-tag: warning: " << warning << "\n";
  const fs::path out_dir = fs::u8path(options.dir);
  std::error_code error;
  if (!fs::is_directory(out_dir, error)) {
    return Fail(Verdict::kFileError,
                options.dir + ": " + (error ? error.message() : "not a directory"));
  }
  // Every bad line is named, those of the list and those whose name is taken.
  std::vector<Problem> problems;
  for (const std::string& problem : list.problems) problems.push_back({Verdict::kBadList, problem});
  const Replace replace = options.force ? Replace::kYes : Replace::kNo;
  std::vector<std::string> targets;
  for (const BatchCopy& copy : list.copies) {
    targets.push_back((out_dir / fs::u8path(copy.name)).u8string());
    if (!FileNameProblem(copy.name).empty()) continue;  // named above
    if (Problem problem = TargetProblem(targets.back(), replace); !problem.ok()) {
      problems.push_back(
          {problem.verdict, list_name + ":" + std::to_string(copy.line) + ": " + problem.message});
    }
  }
  InputFile input(options.in);
  StampPlan plan;
  if (std::string error_line = input.Open(); !error_line.empty()) {
    problems.push_back({Verdict::kFileError, error_line});
  } else if (Problem problem = PlanStamp(input, &plan); !problem.ok()) {
    problems.push_back(problem);
  }
  // A copy would replace the stub the later copies are read from.
  for (std::size_t i = 0; i < list.copies.size() && input.fd() >= 0; ++i) {
    ombrix::platform::FileIdentity identity;
    if (IdentityOfRegularFile(targets[i], &identity) && identity == input.Identity()) {
      problems.push_back(
          {Verdict::kNameTaken, list_name + ":" + std::to_string(list.copies[i].line) + ": " +
                                    targets[i] + " is " + options.in + " itself; not replaced"});
    }
  }
  if (!problems.empty()) {
    for (const Problem& problem : problems) std::cerr << "ombrix-tag: " << problem.message << "\n";
    return static_cast<int>(problems.front().verdict);
  }
  if (options.dry_run) {
    std::cout << list.copies.size() << " copies checked; nothing written\n";
    return 0;
  }
  const Progress progress(list.copies.size());
  MadeFiles made;
  for (std::size_t i = 0; i < list.copies.size(); ++i) {
    OutputFile output(targets[i]);
    Problem problem = WriteProven(plan, list.copies[i].tag, input, output);
    if (problem.ok()) problem = CommitBatchCopy(output, options, list.copies, i, &made);
    progress.Clear();
    if (!problem.ok()) {
      return Fail(problem.verdict, list_name + ":" + std::to_string(list.copies[i].line) + ": " +
                                       problem.message + " (" + std::to_string(i) + " of " +
                                       std::to_string(list.copies.size()) + " copies written)");
    }
    std::cout << targets[i] << "\n" << std::flush;
    progress.Show(i + 1);
  }
  return 0;
}

int Write(const std::vector<std::string>& args) {
  const std::vector<KnownOption> known_options = {{"--tag", true},
                                                  {"--batch", true},
                                                  {"--out-dir", true},
                                                  {"--force", false},
                                                  {"--dry-run", false}};
  ParsedOptions parsed;
  if (std::string error = ParseOptions(args, 2, known_options, &parsed); !error.empty()) {
    return UsageError(error, "write ");
  }
  if (parsed.help) {
    std::cout << kUsage << "\n" << kWriteHelp << "\n" << kExitCodes;
    return 0;
  }
  const auto value = [&](const char* name) {
    const auto found = parsed.values.find(name);
    return found == parsed.values.end() ? nullptr : &found->second;
  };
  const std::vector<std::string>& files = parsed.operands;
  const bool force = parsed.flags.count("--force") > 0;
  const bool dry_run = parsed.flags.count("--dry-run") > 0;
  if (value("--tag") != nullptr) {
    if (value("--batch") != nullptr || value("--out-dir") != nullptr) {
      return UsageError("--tag writes one copy; --batch and --out-dir write a batch", "write ");
    }
    if (dry_run) return UsageError("--dry-run checks a batch (--batch)", "write ");
    if (force) return UsageError("--force is for a batch; a single write replaces OUT", "write ");
    if (files.size() != 2) return UsageError("--tag takes IN.exe and OUT.exe", "write ");
    return WriteOne(*value("--tag"), files[0], files[1]);
  }
  if (value("--batch") == nullptr) return UsageError("no --tag and no --batch", "write ");
  if (value("--out-dir") == nullptr) return UsageError("--batch needs --out-dir DIR", "write ");
  if (files.size() != 1) return UsageError("--batch takes one IN.exe", "write ");
  return WriteBatch({*value("--batch"), *value("--out-dir"), files[0], force, dry_run});
}

int ReadVerb(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  if (std::string error = ParseOptions(args, 2, {}, &parsed); !error.empty()) {
    return UsageError(error, "read ");
  }
  if (parsed.help) {
    std::cout << kUsage << "\n" << kReadHelp << "\n" << kExitCodes;
    return 0;
  }
  if (parsed.operands.empty()) return UsageError("read takes one or more files", "read ");
  return Read(parsed.operands);
}

int Run(const std::vector<std::string>& args) {
  const std::string command = args.size() > 1 ? args[1] : "";
  if (command == "-h" || command == "--help" || command == "help") {
    std::cout << kUsage << "\n" << kWriteHelp << "\n" << kReadHelp << "\n" << kExitCodes;
    return 0;
  }
  if (command == "--version") {
    std::cout << "ombrix-tag " << ombrix::Utf8FromText(ombrix::settings::kProductVersionText)
              << " (commit " << OMBRIX_TAG_COMMIT << ")\n";
    return 0;
  }
  if (command == "read") return ReadVerb(args);
  if (command == "write") return Write(args);
  if (command.empty()) return UsageError("no command", "");
  return UsageError("unknown command " + command, "");
}

// Arguments as UTF-8; file names are taken as UTF-8 on every system. What
// the library throws (a name Windows cannot convert, memory) ends the run
// with its reason, not an abort; an output not yet renamed is removed then.
int Main(const std::vector<std::string>& args) {
  InstallTemporaryCleanup();
  try {
    return Run(args);
  } catch (const std::exception& error) {
    return Fail(Verdict::kFileError, error.what());
  }
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    args.push_back(ombrix::Utf8FromText(reinterpret_cast<const char16_t*>(argv[i])));
  }
  return Main(args);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv, argv + argc)); }
#endif
