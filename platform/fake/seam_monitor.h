// What the logic asks of the seam, watched from the outside: every call is
// counted, any call can be made to fail as the Windows call fails, and every
// handle, key, object, module, view and window handed out is kept in a ledger
// until it is released, with the call that took it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text.h"

namespace ombrix::fake {

// What the seam hands out that the logic must give back.
enum class Held {
  kFile,
  kRegistryKey,
  kMsiHandle,
  kServiceHandle,
  kComObject,
  kComApartment,
  kTaskObject,
  kModule,
  kMappedView,
  kWindow,
  kKernelHandle,
  // Fonts, brushes, pens, image lists and icons stay with the platform to the
  // end of the process: counted, never owed back.
  kGdiObject,
};
const char* HeldName(Held kind);

// Thrown when a run makes far more seam calls than its plan allows: the
// stand-in for a run that never ends.
struct Runaway : std::runtime_error {
  explicit Runaway(const std::string& last)
      : std::runtime_error("past the seam's call limit, a run that never ends (last call " + last +
                           ")"),
        last_call(last) {}
  std::string last_call;
};

class SeamMonitor {
 public:
  // One call the logic made that could fail.
  struct Call {
    const char* method;
    std::size_t variants;  // how many ways it can fail
    std::string subject;   // its first text argument, for messages
    bool failed = false;   // failed by the plan
    // It created the file its subject names, or emptied it for writing.
    bool made_file = false;
  };
  // One thing handed out and not yet given back.
  struct Taken {
    Held kind;
    const char* method;
    std::size_t call;  // the number of the call that handed it out
    std::string subject;
  };

  // The plan: the nth call that can fail (counting from 1) fails, in its
  // `variant`th way (modulo the ways it has).
  void FailCall(std::size_t n, std::size_t variant = 0) { failing_calls_[n] = variant; }
  // Every call of `method` ("Registry::OpenKey") from its `from`th on fails.
  void FailEvery(const std::string& method, std::size_t from = 1, std::size_t variant = 0) {
    failing_methods_[method] = {from, variant};
  }
  // The first seam call past `limit` more from now, failing or not, throws
  // Runaway (0: no limit); what the run's unwinding calls then goes through,
  // and a release, which a destructor makes, never throws. A unit test makes
  // a few hundred calls at most: the default, counted from the monitor's
  // making, ends one that loops in well under a second, before the record of
  // its calls fills the memory.
  void LimitCalls(std::size_t limit) {
    call_limit_ = limit;
    all_calls_ = 0;
    ran_away_ = false;
  }
  static constexpr std::size_t kDefaultCallLimit = 100000;

  // Called at the top of each seam call that can fail, with the errors the
  // real call gives, most usual first. The error to fail with, or nullopt to
  // let the call through. A call that fails in one way only passes {0}.
  std::optional<std::uint32_t> Fail(const char* method, std::initializer_list<std::uint32_t> errors,
                                    TextView subject = {}) {
    return Fail(method, errors, Utf8FromText(subject));
  }
  std::optional<std::uint32_t> Fail(const char* method, std::initializer_list<std::uint32_t> errors,
                                    std::string subject);
  // Fail() for a call whose failure carries no number.
  bool Fails(const char* method, TextView subject = {}) {
    return Fail(method, {0}, subject).has_value();
  }
  // Called by every seam call that cannot fail (releases, clocks, ...).
  void Count(const char* method);
  // Called by a call let through that created or emptied the file its subject names.
  void MadeFile() { calls_.back().made_file = true; }

  // The ledger. Took ignores a handle of 0 (nothing was handed out).
  void Took(Held kind, std::uintptr_t handle, const char* method);
  void Gave(Held kind, std::uintptr_t handle, const char* method);

  // The subject of the call that handed out what is held; empty for
  // anything else.
  std::string SubjectOf(Held kind, std::uintptr_t handle) const;

  const std::vector<Call>& calls() const { return calls_; }
  std::size_t FailedCount() const;
  // What is still held (GDI objects left out), except the listed handles.
  std::vector<Taken> Outstanding(
      std::initializer_list<std::pair<Held, std::uintptr_t>> except = {}) const;
  // The drawing objects handed out, which the platform keeps.
  std::size_t KeptByPlatform() const;
  // One line per held thing, and per release of what the ledger does not
  // hold: what, by which call, its number and subject.
  std::string Report(std::initializer_list<std::pair<Held, std::uintptr_t>> except = {}) const;

 private:
  void Step(const char* method);

  std::map<std::size_t, std::size_t> failing_calls_;
  std::map<std::string, std::pair<std::size_t, std::size_t>> failing_methods_;
  std::map<std::string, std::size_t> method_counts_;
  std::vector<Call> calls_;
  std::size_t all_calls_ = 0;
  std::size_t call_limit_ = kDefaultCallLimit;
  bool ran_away_ = false;
  std::map<std::pair<Held, std::uintptr_t>, Taken> ledger_;
  std::vector<std::string> misuses_;
};

// Where a platform that still holds something when it goes reports it; the
// unit tests turn it into a failure of the running test. Without one the
// report goes to standard error and the process aborts.
using LeakReporter = void (*)(const std::string& report);
void SetLeakReporter(LeakReporter reporter);
void ReportLeaks(const std::string& report);

}  // namespace ombrix::fake
