#include "platform/fake/seam_monitor.h"

#include <cstdio>
#include <cstdlib>

namespace ombrix::fake {

const char* HeldName(Held kind) {
  switch (kind) {
    case Held::kFile:
      return "file handle";
    case Held::kRegistryKey:
      return "registry key";
    case Held::kMsiHandle:
      return "Windows Installer handle";
    case Held::kServiceHandle:
      return "service handle";
    case Held::kComObject:
      return "COM object";
    case Held::kComApartment:
      return "COM apartment";
    case Held::kTaskObject:
      return "scheduler object";
    case Held::kModule:
      return "module";
    case Held::kMappedView:
      return "mapped view";
    case Held::kWindow:
      return "window";
    case Held::kKernelHandle:
      return "process or token handle";
    case Held::kGdiObject:
      return "GDI object";
  }
  return "?";
}

void SeamMonitor::Step(const char* method) {
  if (call_limit_ == 0 || ran_away_ || ++all_calls_ <= call_limit_) return;
  ran_away_ = true;
  throw Runaway(method);
}

void SeamMonitor::Count(const char* method) { Step(method); }

std::optional<std::uint32_t> SeamMonitor::Fail(const char* method,
                                               std::initializer_list<std::uint32_t> errors,
                                               std::string subject) {
  Step(method);
  calls_.push_back({method, errors.size(), std::move(subject)});
  const std::size_t nth_of_method = ++method_counts_[method];
  std::optional<std::size_t> variant;
  if (auto it = failing_calls_.find(calls_.size()); it != failing_calls_.end()) {
    variant = it->second;
  } else if (auto every = failing_methods_.find(method);
             every != failing_methods_.end() && nth_of_method >= every->second.first) {
    variant = every->second.second;
  }
  if (!variant) return std::nullopt;
  calls_.back().failed = true;
  return errors.begin()[*variant % errors.size()];
}

std::string SeamMonitor::SubjectOf(Held kind, std::uintptr_t handle) const {
  const auto it = ledger_.find({kind, handle});
  return it == ledger_.end() ? std::string() : it->second.subject;
}

std::size_t SeamMonitor::FailedCount() const {
  std::size_t failed = 0;
  for (const auto& call : calls_) failed += call.failed ? 1 : 0;
  return failed;
}

void SeamMonitor::Took(Held kind, std::uintptr_t handle, const char* method) {
  if (handle == 0) return;
  const std::string subject = calls_.empty() ? std::string() : calls_.back().subject;
  auto [it, fresh] = ledger_.insert({{kind, handle}, {kind, method, calls_.size(), subject}});
  if (!fresh) {
    misuses_.push_back(std::string(method) + " handed out " + HeldName(kind) + " " +
                       std::to_string(handle) + " again, still held from " + it->second.method);
  }
}

void SeamMonitor::Gave(Held kind, std::uintptr_t handle, const char* method) {
  ++all_calls_;
  if (handle == 0) return;
  if (ledger_.erase({kind, handle}) == 0) {
    misuses_.push_back(std::string(method) + " of " + HeldName(kind) + " " +
                       std::to_string(handle) + " that is not held");
  }
}

std::vector<SeamMonitor::Taken> SeamMonitor::Outstanding(
    std::initializer_list<std::pair<Held, std::uintptr_t>> except) const {
  std::vector<Taken> held;
  for (const auto& [key, taken] : ledger_) {
    if (key.first == Held::kGdiObject) continue;
    bool excepted = false;
    for (const auto& e : except) excepted = excepted || e == key;
    if (!excepted) held.push_back(taken);
  }
  return held;
}

std::size_t SeamMonitor::KeptByPlatform() const {
  std::size_t kept = 0;
  for (const auto& entry : ledger_) kept += entry.first.first == Held::kGdiObject ? 1 : 0;
  return kept;
}

std::string SeamMonitor::Report(
    std::initializer_list<std::pair<Held, std::uintptr_t>> except) const {
  std::string report;
  for (const auto& taken : Outstanding(except)) {
    report += std::string("still held: ") + HeldName(taken.kind) + " from " + taken.method +
              " (call " + std::to_string(taken.call) + ")";
    if (!taken.subject.empty()) report += " \"" + taken.subject + "\"";
    report += "\n";
  }
  for (const auto& misuse : misuses_) report += "misuse: " + misuse + "\n";
  return report;
}

namespace {
LeakReporter leak_reporter = nullptr;
}  // namespace

void SetLeakReporter(LeakReporter reporter) { leak_reporter = reporter; }

void ReportLeaks(const std::string& report) {
  if (leak_reporter != nullptr) {
    leak_reporter(report);
    return;
  }
  std::fputs(report.c_str(), stderr);
  std::abort();
}

}  // namespace ombrix::fake
