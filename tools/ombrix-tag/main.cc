// ombrix-tag: stamps a distributor's affiliate tag into a signed copy of the
// stub, and reads it back.
//
//   ombrix-tag write --tag TEXT IN.exe OUT.exe
//   ombrix-tag read FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/text.h"
#include "tools/ombrix-tag/tag_stamp.h"

namespace {

namespace fs = std::filesystem;
using ombrix::tagtool::Image;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Usage() {
  std::cerr << "usage: ombrix-tag write --tag TEXT IN.exe OUT.exe\n"
               "       ombrix-tag read FILE\n";
  return kExitUsage;
}

int Fail(const std::string& file, const std::string& message) {
  std::cerr << "ombrix-tag: " << file << ": " << message << "\n";
  return kExitFailure;
}

bool ReadWholeFile(const fs::path& path, Image* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWholeFile(const fs::path& path, const Image& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// A fresh name beside `out`, so the final rename stays on one file system.
fs::path TemporaryBeside(const fs::path& out) {
  std::random_device random;
  const fs::path name = "." + out.filename().u8string() + ".tmp" + std::to_string(random());
  return out.parent_path() / name;
}

int Read(const std::string& file) {
  Image image;
  if (!ReadWholeFile(fs::u8path(file), &image)) return Fail(file, "cannot read the file");
  std::string tag;
  if (!ombrix::tagtool::ReadTagText(image, &tag)) return Fail(file, "no affiliate tag found");
  std::cout << tag << "\n";
  return 0;
}

int Write(const std::string& tag, const std::string& in, const std::string& out) {
  Image image;
  if (!ReadWholeFile(fs::u8path(in), &image)) return Fail(in, "cannot read the file");
  Image stamped;
  if (std::string problem = ombrix::tagtool::StampTag(image, tag, &stamped); !problem.empty()) {
    return Fail(in, problem);
  }
  // The copy appears under its name only once it is whole and reads back
  // with the intended tag.
  const fs::path target = fs::u8path(out);
  const fs::path temporary = TemporaryBeside(target);
  Image written;
  std::string read_back;
  if (!WriteWholeFile(temporary, stamped) || !ReadWholeFile(temporary, &written) ||
      written != stamped || !ombrix::tagtool::ReadTagText(written, &read_back) ||
      read_back != tag) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return Fail(out, "cannot write the stamped copy");
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    return Fail(out, "cannot replace the file: " + error.message());
  }
  return 0;
}

// Arguments as UTF-8; file names are taken as UTF-8 on every system.
int Main(const std::vector<std::string>& args) {
  const std::string command = args.size() > 1 ? args[1] : "";
  if (command == "read" && args.size() == 3) return Read(args[2]);
  if (command == "write" && args.size() == 6 && args[2] == "--tag") {
    return Write(args[3], args[4], args[5]);
  }
  return Usage();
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
