// ombrix-tag: stamps a distributor's affiliate tag into signed copies of the
// stub, and reads a copy's tag as the stub reads it.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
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

#include "platform/text.h"
#include "tools/ombrix-tag/batch_list.h"
#include "tools/ombrix-tag/file_io.h"
#include "tools/ombrix-tag/printable.h"
#include "tools/ombrix-tag/tag_read.h"
#include "tools/ombrix-tag/tag_stamp.h"
#include "tools/ombrix-tag/temporary_cleanup.h"

namespace {

namespace fs = std::filesystem;
using namespace ombrix::tagtool;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::uint64_t kMaxListSize = 16 << 20;

constexpr char kHelp[] =
    "usage: ombrix-tag write --tag TEXT IN.exe OUT.exe\n"
    "       ombrix-tag write --batch LIST --out-dir DIR [--force] IN.exe\n"
    "       ombrix-tag read FILE\n"
    "\n"
    "write    stamps TEXT into a copy of the signed stub IN.exe, written as OUT.exe\n"
    "         (OUT.exe may be IN.exe). With --batch, LIST names the copies, one a\n"
    "         line: the file name in DIR, one TAB, the tag text (the rest of the\n"
    "         line). Blank lines and lines starting with # are skipped. Every line\n"
    "         is checked before anything is written; an existing file in DIR is\n"
    "         replaced only with --force.\n"
    "read     prints the tag of FILE as the stub reads it, up to its first zero\n"
    "         byte, other than printable ASCII escaped as \\xNN and a backslash\n"
    "         as \\\\. Exit codes: 0 a tag the stub takes, 1 a file error, 3 not a\n"
    "         PE file, 4 a PE32+ file, 5 not signed, 6 a layout write refuses (a\n"
    "         tag the stub still reads is printed, the fault on stderr), 7 signed\n"
    "         without a tag, 8 a tag the stub would reject.\n";

int Usage() {
  std::cerr << kHelp;
  return kExitUsage;
}

int Fail(const std::string& message) {
  std::cerr << "ombrix-tag: " << message << "\n";
  return kExitFailure;
}

int Read(const std::string& file) {
  InputFile input(file);
  if (std::string error = input.Open(); !error.empty()) return Fail(error);
  const ReadResult result = ReadTagAsStub(input);
  if (result.found) std::cout << PrintableText(result.text) << "\n";
  if (result.found && result.bytes_after_zero > 0) {
    std::cerr << "ombrix-tag: " << file << ": the tag's " << result.bytes_after_zero
              << " bytes after a zero byte are not read by the stub\n";
  }
  if (!result.problem.ok()) std::cerr << "ombrix-tag: " << result.problem.message << "\n";
  if (!result.layout_fault.empty()) {
    std::cerr << "ombrix-tag: write would refuse this file: " << result.layout_fault << "\n";
    return static_cast<int>(Verdict::kMalformed);
  }
  return static_cast<int>(result.problem.verdict);
}

// Why `out` cannot take a copy, before anything is written: a path too long
// for the system, a name taken by anything but a regular file (a folder, a
// link), a file there when it may not be replaced, or a name the system
// cannot even look at. Empty when it can.
std::string TargetProblem(const std::string& out, Replace replace) {
  const fs::path target = fs::u8path(out);
  if (std::string problem = PathLengthProblem(target); !problem.empty()) return problem;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(target, error);
  if (status.type() == fs::file_type::not_found) return "";
  if (error) return out + ": " + error.message();
  if (status.type() != fs::file_type::regular) return out + ": not a regular file; not replaced";
  if (replace == Replace::kNo) return out + " exists; --force replaces it";
  return "";
}

// One stamped copy, complete under `out` or not there at all. The input is
// closed before the last copy's rename, as Windows replaces no file that is
// still open, IN.exe itself included.
std::string WriteCopy(const StampPlan& plan, const std::string& tag, InputFile& input,
                      const std::string& out, Replace replace, bool last) {
  OutputFile output(out);
  if (std::string error = output.Create(input.Mode()); !error.empty()) return error;
  if (std::string error = WriteStamped(plan, tag, input, output); !error.empty()) return error;
  if (last) input.Close();
  return output.Commit(replace);
}

// OUT may be IN or an earlier copy: a single write replaces it.
int WriteOne(const std::string& tag, const std::string& in, const std::string& out) {
  if (std::string problem = TagTextProblem(tag); !problem.empty()) {
    return Fail("the tag: " + problem);
  }
  if (std::string problem = TargetProblem(out, Replace::kYes); !problem.empty()) {
    return Fail(problem);
  }
  InputFile input(in);
  if (std::string error = input.Open(); !error.empty()) return Fail(error);
  StampPlan plan;
  if (std::string problem = PlanStamp(input, &plan); !problem.empty()) return Fail(problem);
  if (std::string error = WriteCopy(plan, tag, input, out, Replace::kYes, true); !error.empty()) {
    return Fail(error);
  }
  return 0;
}

std::string ReadList(const std::string& list, std::string* text) {
  InputFile file(list);
  if (std::string error = file.Open(); !error.empty()) return error;
  if (file.Size() > kMaxListSize) return list + ": larger than 16 MiB; split the batch";
  text->assign(static_cast<std::size_t>(file.Size()), '\0');
  return file.ReadAt(0, reinterpret_cast<std::uint8_t*>(text->data()), text->size());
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
    std::snprintf(line, sizeof line, "%zu/%zu copies, %.1f/s", done, all_,
                  seconds > 0 ? done / seconds : 0.0);
    std::cerr << '\r' << line << std::flush;
    if (done == all_) std::cerr << '\n';
  }

 private:
  static constexpr int kWidth = 60;
  std::size_t all_;
  bool shown_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int WriteBatch(const std::string& list, const std::string& dir, bool force, const std::string& in) {
  std::string text;
  if (std::string error = ReadList(list, &text); !error.empty()) return Fail(error);
  std::vector<BatchCopy> copies;
  if (std::string problem = ParseBatchList(list, text, &copies); !problem.empty()) {
    return Fail(problem);
  }
  const fs::path out_dir = fs::u8path(dir);
  std::error_code error;
  if (!fs::is_directory(out_dir, error)) {
    return Fail(dir + ": " + (error ? error.message() : "not a directory"));
  }
  const Replace replace = force ? Replace::kYes : Replace::kNo;
  std::vector<std::string> targets;
  for (const BatchCopy& copy : copies) {
    targets.push_back((out_dir / fs::u8path(copy.name)).u8string());
    if (std::string problem = TargetProblem(targets.back(), replace); !problem.empty()) {
      return Fail(list + ":" + std::to_string(copy.line) + ": " + problem);
    }
  }
  InputFile input(in);
  if (std::string error_line = input.Open(); !error_line.empty()) return Fail(error_line);
  StampPlan plan;
  if (std::string problem = PlanStamp(input, &plan); !problem.empty()) return Fail(problem);
  const Progress progress(copies.size());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const bool last = i + 1 == copies.size();
    if (std::string failure = WriteCopy(plan, copies[i].tag, input, targets[i], replace, last);
        !failure.empty()) {
      progress.Clear();
      return Fail(failure + " (" + std::to_string(i) + " of " + std::to_string(copies.size()) +
                  " copies written)");
    }
    progress.Clear();
    std::cout << targets[i] << "\n" << std::flush;
    progress.Show(i + 1);
  }
  return 0;
}

int Write(const std::vector<std::string>& args) {
  std::string tag, list, dir;
  bool has_tag = false, force = false;
  std::vector<std::string> files;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takes_value = arg == "--tag" || arg == "--batch" || arg == "--out-dir";
    if (takes_value && i + 1 == args.size()) return Usage();
    if (arg == "--tag") {
      tag = args[++i];
      has_tag = true;
    } else if (arg == "--batch") {
      list = args[++i];
    } else if (arg == "--out-dir") {
      dir = args[++i];
    } else if (arg == "--force") {
      force = true;
    } else {
      files.push_back(arg);
    }
  }
  if (has_tag && list.empty() && dir.empty() && !force && files.size() == 2) {
    return WriteOne(tag, files[0], files[1]);
  }
  if (!has_tag && !list.empty() && !dir.empty() && files.size() == 1) {
    return WriteBatch(list, dir, force, files[0]);
  }
  return Usage();
}

int Run(const std::vector<std::string>& args) {
  const std::string command = args.size() > 1 ? args[1] : "";
  if (command == "--help" || command == "help") {
    std::cout << kHelp;
    return 0;
  }
  if (command == "read" && args.size() == 3) return Read(args[2]);
  if (command == "write") return Write(args);
  return Usage();
}

// Arguments as UTF-8; file names are taken as UTF-8 on every system. What
// the library throws (a name Windows cannot convert, memory) ends the run
// with its reason, not an abort; an output not yet renamed is removed then.
int Main(const std::vector<std::string>& args) {
  InstallTemporaryCleanup();
  try {
    return Run(args);
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    args.push_back(ombrix::Utf8FromText(reinterpret_cast<const char16_t*>(argv[i])));
  }
  return Main(args);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv, argv + argc)); }
#endif
