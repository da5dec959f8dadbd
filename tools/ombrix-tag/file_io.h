// The tool's files: an input read at offsets, and an output written under a
// temporary name beside its final one and renamed only when whole. 64-bit
// offsets on both systems; every error names the file and gives the
// system's reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file_identity.h"
#include "tools/ombrix-tag/byte_store.h"
#include "tools/ombrix-tag/signed_layout.h"

namespace ombrix::tagtool {

// Owns an open file descriptor.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  // The close's own error as errno, 0 when it succeeds or nothing is open.
  int Close();

 private:
  int fd_ = -1;
};

// What the system says of a file at one moment, to tell whether it changed.
struct FileState {
  platform::FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;  // the inode's change time; 0 on Windows
  bool operator==(const FileState& other) const {
    return identity == other.identity && size == other.size && modified_ns == other.modified_ns &&
           changed_ns == other.changed_ns;
  }
};

class InputFile : public ByteSource {
 public:
  explicit InputFile(std::string name) : name_(std::move(name)) {}
  // Opens a regular file for reading, without waiting: a FIFO, a device or a
  // socket is refused at once. On Windows no one may write the file while it
  // is open. Empty on success.
  std::string Open();
  // Empty while the open file and the file its name names are the ones Open
  // found, of the same size and times; otherwise what changed.
  std::string Unchanged() const;
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() const override { return size_; }
  std::string ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) override;
  int fd() const { return fd_.get(); }
  // The permission bits, for the copies.
  unsigned Mode() const { return mode_; }
  const platform::FileIdentity& Identity() const { return state_.identity; }
  void Close() { fd_.Close(); }

 private:
  std::string name_;
  Descriptor fd_;
  std::uint64_t size_ = 0;
  unsigned mode_ = 0;
  FileState state_;
};

// Whether the final rename may replace a file that is at the name by then.
enum class Replace { kNo, kYes };

class OutputFile : public ByteSink {
 public:
  // Errors name `final_name`, the name the user gave.
  explicit OutputFile(std::string final_name) : name_(std::move(final_name)) {}
  ~OutputFile() override;
  // Creates the temporary file beside the final name, with the permission
  // bits `mode` on Linux; empty on success.
  std::string Create(unsigned mode);
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() const override { return size_; }
  std::string ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) override;
  std::string WriteAt(std::uint64_t at, const std::uint8_t* data, std::size_t size) override;
  // Which file the copy is; it keeps it under its final name.
  const platform::FileIdentity& Identity() const { return identity_; }
  // Closes the file and gives it its final name. Replace::kNo replaces
  // nothing: when the file system finds the name taken (by its own
  // comparison of names: case, 8.3 aliases), the result is kNameTaken and
  // the copy stays under its temporary name, so the caller may free the
  // name and commit again. Replace::kYes replaces a file at the name in one
  // step.
  Problem Commit(Replace replace);

 private:
  std::string Failed(const char* what, int error) const;

  std::string name_;
  std::filesystem::path temporary_;
  Descriptor fd_;
  platform::FileIdentity identity_;
  std::uint64_t size_ = 0;
  bool committed_ = false;
};

// Opens `name` without following a link or waiting and reports which file
// it is; false, with errno, when it cannot, or EISDIR/EINVAL for anything but
// a regular file.
bool IdentityOfRegularFile(const std::string& name, platform::FileIdentity* identity);

// Why `target` cannot be written, with its temporary file beside it, by
// this system's calls: a path longer than they take (on Windows MAX_PATH, as
// the C runtime's calls do not take longer ones). Empty when it can.
std::string PathLengthProblem(const std::filesystem::path& target);

// "NAME: WHAT: the system's reason".
std::string SystemError(const std::string& name, const char* what, int error);

}  // namespace ombrix::tagtool
