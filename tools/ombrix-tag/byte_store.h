// Where the tool's bytes come from and go to: the files of a run, or memory
// for the tests. Every failure comes back as one line for the user that
// names the file and says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ombrix::tagtool {

using Image = std::vector<std::uint8_t>;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The name errors give.
  virtual const std::string& Name() const = 0;
  virtual std::uint64_t Size() const = 0;
  // Exactly `size` bytes at `at`, which the caller keeps inside Size().
  // Empty on success, otherwise the error line.
  virtual std::string ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) = 0;
};

// A new file being filled; it reads back what was written.
class ByteSink : public ByteSource {
 public:
  virtual std::string WriteAt(std::uint64_t at, const std::uint8_t* data, std::size_t size) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(std::string name, const Image& bytes) : name_(std::move(name)), bytes_(bytes) {}
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() const override { return bytes_.size(); }
  std::string ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) override;

 private:
  std::string name_;
  const Image& bytes_;
};

class MemorySink : public ByteSink {
 public:
  explicit MemorySink(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() const override { return bytes_.size(); }
  std::string ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) override;
  std::string WriteAt(std::uint64_t at, const std::uint8_t* data, std::size_t size) override;
  const Image& Bytes() const { return bytes_; }

 private:
  std::string name_;
  Image bytes_;
};

}  // namespace ombrix::tagtool
