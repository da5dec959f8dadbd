#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    EXPECT_EQ(output.Commit(Replace::kNo),
              Path("copy.exe") + ": appeared while the copy was written; kept as it is");
  }
  EXPECT_EQ(Contents(Path("copy.exe")), "theirs");
  EXPECT_EQ(Entries(), "copy.exe ");
}

TEST_F(TagOutputFileTest, CommitReplacesWhenAllowed) {
  Put(Path("copy.exe"), "old");
  OutputFile output(Path("copy.exe"));
  ASSERT_EQ(WriteUpToCommit(&output, "new"), "");
  EXPECT_EQ(output.Commit(Replace::kYes), "");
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
    ASSERT_EQ(output.Commit(replace), "");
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
  EXPECT_EQ(output.Commit(Replace::kNo), "");
  EXPECT_EQ(Entries(), name + " ");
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
