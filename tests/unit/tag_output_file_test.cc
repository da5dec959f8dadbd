#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tools/ombrix-tag/file_io.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using tagtool::OutputFile;
using tagtool::Replace;

// A folder of its own for each test, removed at the end.
class TagOutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ombrix-tag-out-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The folder's entries, sorted, so a temporary file left behind shows.
  std::string Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    std::string listed;
    for (const std::string& name : names) listed += name + " ";
    return listed;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Writes `text` as a whole copy up to the commit.
  static std::string WriteUpToCommit(OutputFile* output, const std::string& text) {
    if (std::string error = output->Create(0644); !error.empty()) return error;
    return output->WriteAt(0, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

  fs::path dir_;
};

// Without leave to replace, a file that appears at the name while the copy
// is written is kept, and the copy's temporary file goes.
TEST_F(TagOutputFileTest, CommitKeepsAFileThatAppeared) {
  {
    OutputFile output(Path("copy.exe"));
    ASSERT_EQ(WriteUpToCommit(&output, "new"), "");
    Put(Path("copy.exe"), "theirs");
    const tagtool::Problem problem = output.Commit(Replace::kNo);
    EXPECT_EQ(problem.verdict, tagtool::Verdict::kNameTaken);
    EXPECT_EQ(problem.message, Path("copy.exe") + ": the name is taken");
  }
  EXPECT_EQ(Contents(Path("copy.exe")), "theirs");
  EXPECT_EQ(Entries(), "copy.exe ");
}

TEST_F(TagOutputFileTest, CommitReplacesWhenAllowed) {
  Put(Path("copy.exe"), "old");
  OutputFile output(Path("copy.exe"));
  ASSERT_EQ(WriteUpToCommit(&output, "new"), "");
  EXPECT_TRUE(output.Commit(Replace::kYes).ok());
  EXPECT_EQ(Contents(Path("copy.exe")), "new");
  EXPECT_EQ(Entries(), "copy.exe ");
}

// The copy takes the given permission bits whatever the umask, for the
// no-replace and the replacing commit alike.
TEST_F(TagOutputFileTest, CopyTakesTheGivenMode) {
  const mode_t umask_before = umask(077);
  for (const Replace replace : {Replace::kNo, Replace::kYes}) {
    const std::string path = Path(replace == Replace::kNo ? "new.exe" : "replaced.exe");
    OutputFile output(path);
    ASSERT_EQ(output.Create(0755), "");
    ASSERT_TRUE(output.Commit(replace).ok());
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u) << path;
  }
  umask(umask_before);
}

// The temporary name does not grow with the target's: a target name of the
// longest length a name may have is written.
TEST_F(TagOutputFileTest, LongestNameIsWritten) {
  const std::string name(255, 'n');
  OutputFile output(Path(name));
  ASSERT_EQ(WriteUpToCommit(&output, "x"), "");
  EXPECT_TRUE(output.Commit(Replace::kNo).ok());
  EXPECT_EQ(Entries(), name + " ");
}

// A FIFO, a socket or a device is refused at once, before anything is read
// (opening a FIFO for reading would wait for a writer for ever).
TEST_F(TagOutputFileTest, RefusesWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path("socket").c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {Path("fifo"), ": cannot read: a FIFO, not a regular file"},
      {Path("socket"), ": cannot open: No such device or address"},
      {"/dev/zero", ": cannot read: a device, not a regular file"},
      {dir_.string(), ": cannot read: Is a directory"},
  };
  for (const auto& c : cases) {
    tagtool::InputFile input(c.path);
    EXPECT_EQ(input.Open(), c.path + c.message);
  }
  close(listening);
}

// A file grown, removed or replaced by another after it was opened is
// changed; a file only read is not. (A write in place within the same tick
// of the file system's clock leaves size and times as they were; the copy's
// fingerprint catches that.)
TEST_F(TagOutputFileTest, TellsAnInputThatChanged) {
  const std::string path = Path("in.exe");
  struct Case {
    const char* name;
    void (*change)(const std::string& path);
    std::string message;
  } cases[] = {
      {"read only", [](const std::string& path) { Contents(path); }, ""},
      {"appended to",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::app) << "X";
       },
       ": changed while the copies were written"},
      {"replaced",
       [](const std::string& path) {
         Put(path + ".new", "stub");
         fs::rename(path + ".new", path);
       },
       ": replaced by another file while the copies were written"},
      {"removed", [](const std::string& path) { fs::remove(path); },
       ": removed or renamed while the copies were written"},
  };
  for (const auto& c : cases) {
    Put(path, "stub");
    tagtool::InputFile input(path);
    ASSERT_EQ(input.Open(), "");
    c.change(path);
    EXPECT_EQ(input.Unchanged(), c.message.empty() ? "" : path + c.message) << c.name;
  }
}

// Two names of one file give one identity; two files, two.
TEST_F(TagOutputFileTest, IdentityIsTheFileNotTheName) {
  Put(Path("a.exe"), "a");
  Put(Path("b.exe"), "b");
  ASSERT_EQ(link(Path("a.exe").c_str(), Path("also-a.exe").c_str()), 0);
  platform::FileIdentity a, also_a, b;
  ASSERT_TRUE(tagtool::IdentityOfRegularFile(Path("a.exe"), &a));
  ASSERT_TRUE(tagtool::IdentityOfRegularFile(Path("also-a.exe"), &also_a));
  ASSERT_TRUE(tagtool::IdentityOfRegularFile(Path("b.exe"), &b));
  EXPECT_EQ(a, also_a);
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(tagtool::IdentityOfRegularFile(dir_.string(), &b));
}

TEST_F(TagOutputFileTest, PathLengthProblem) {
  EXPECT_EQ(tagtool::PathLengthProblem(Path(std::string(255, 'n'))), "");
  const std::string deep = dir_.string() + "/" + std::string(4096, 'd') + "/x.exe";
  EXPECT_NE(tagtool::PathLengthProblem(deep).find("the path is longer than the system takes"),
            std::string::npos);
  // The temporary name beside a short name is the longer of the two.
  const std::string folder(4095 - 32 - 1, 'f');
  EXPECT_EQ(tagtool::PathLengthProblem(folder + "/a"),
            tagtool::PathLengthProblem(folder + "/" + std::string(32, 'a')));
  EXPECT_EQ(tagtool::PathLengthProblem(folder + "/a"), "");
  EXPECT_NE(tagtool::PathLengthProblem(folder + "f/a"), "");
}

}  // namespace
}  // namespace ombrix
