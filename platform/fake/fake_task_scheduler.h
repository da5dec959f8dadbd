// Task Scheduler 2.0 as a test sets it up: it records the definition the code
// builds and registers, fails any named step with the HRESULT a test gives,
// and counts the interfaces not yet released.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_com.h"
#include "platform/task_scheduler.h"

namespace ombrix::fake {

class FakeTaskScheduler : public platform::TaskScheduler {
 public:
  explicit FakeTaskScheduler(FakeCom& com) : com_(com) {}

  // What a task definition holds once built.
  struct Definition {
    std::optional<Text> description;
    std::vector<int> triggers;
    std::optional<Text> end_boundary;
    std::optional<bool> allow_demand_start;
    std::optional<bool> disallow_start_if_on_batteries;
    std::optional<Text> execution_time_limit;
    std::optional<Text> delete_expired_task_after;
    std::vector<int> actions;
    std::optional<Text> action_path;
    std::optional<Text> action_arguments;
    std::optional<int> run_level;
  };
  struct Registration {
    Text name;
    Definition definition;
    int flags;
    std::optional<Text> user;
    int logon_type;
  };

  // Step name (the method's name, e.g. "CreateTrigger") -> the HRESULT it
  // answers instead of doing its work.
  std::map<std::string, std::int32_t> failures;
  // Answers of GetLastRunTime in order; 0 (never run) once used up.
  std::deque<double> last_run_times;

  std::vector<Registration> registrations;
  std::vector<Text> deletions;  // names passed to DeleteTask, in order
  std::vector<Text> runs;       // names of tasks started with Run
  std::size_t last_run_time_queries = 0;
  // Every step called, in order.
  std::vector<std::string> steps;

  std::size_t LiveObjectCount() const { return objects_.size(); }

  std::int32_t CreateService(platform::TaskObject* service) override;
  std::int32_t Connect(platform::TaskObject service) override;
  std::int32_t GetFolder(platform::TaskObject service, const Text& path,
                         platform::TaskObject* folder) override;
  std::int32_t DeleteTask(platform::TaskObject folder, const Text& name) override;
  std::int32_t NewTask(platform::TaskObject service, platform::TaskObject* definition) override;
  std::int32_t GetRegistrationInfo(platform::TaskObject definition,
                                   platform::TaskObject* info) override;
  std::int32_t PutDescription(platform::TaskObject info, const Text& description) override;
  std::int32_t GetTriggers(platform::TaskObject definition,
                           platform::TaskObject* triggers) override;
  std::int32_t CreateTrigger(platform::TaskObject triggers, int type,
                             platform::TaskObject* trigger) override;
  std::int32_t PutEndBoundary(platform::TaskObject trigger, const Text& boundary) override;
  std::int32_t GetSettings(platform::TaskObject definition,
                           platform::TaskObject* settings) override;
  std::int32_t PutAllowDemandStart(platform::TaskObject settings, bool allow) override;
  std::int32_t PutDisallowStartIfOnBatteries(platform::TaskObject settings, bool disallow) override;
  std::int32_t PutExecutionTimeLimit(platform::TaskObject settings, const Text& limit) override;
  std::int32_t PutDeleteExpiredTaskAfter(platform::TaskObject settings, const Text& delay) override;
  std::int32_t GetActions(platform::TaskObject definition, platform::TaskObject* actions) override;
  std::int32_t CreateAction(platform::TaskObject actions, int type,
                            platform::TaskObject* action) override;
  std::int32_t QueryExecAction(platform::TaskObject action,
                               platform::TaskObject* exec_action) override;
  std::int32_t PutPath(platform::TaskObject exec_action, const Text& path) override;
  std::int32_t PutArguments(platform::TaskObject exec_action, const Text& arguments) override;
  std::int32_t GetPrincipal(platform::TaskObject definition,
                            platform::TaskObject* principal) override;
  std::int32_t PutRunLevel(platform::TaskObject principal, int level) override;
  std::int32_t RegisterTaskDefinition(platform::TaskObject folder, const Text& name,
                                      platform::TaskObject definition, int flags,
                                      const std::optional<Text>& user, int logon_type,
                                      platform::TaskObject* registered) override;
  std::int32_t Run(platform::TaskObject registered) override;
  std::int32_t GetLastRunTime(platform::TaskObject registered, double* time) override;
  void Release(platform::TaskObject object) override { objects_.erase(object); }

 private:
  enum class Kind {
    kService,
    kFolder,
    kDefinition,
    kInfo,
    kTriggers,
    kTrigger,
    kSettings,
    kActions,
    kAction,
    kExecAction,
    kPrincipal,
    kRegistered,
  };
  struct Object {
    Kind kind;
    std::size_t index;  // into definitions_ (registered tasks: into registrations)
  };
  // Records the step; nonzero when the test made it fail.
  std::int32_t Step(const char* name);
  // The definition behind an object of the kind, or null.
  Definition* DefinitionOf(platform::TaskObject object, Kind kind);
  std::int32_t Child(platform::TaskObject parent, Kind parent_kind, Kind kind, const char* step,
                     platform::TaskObject* child);
  platform::TaskObject Add(Kind kind, std::size_t index);

  FakeCom& com_;
  bool connected_ = false;
  std::vector<Definition> definitions_;
  std::map<platform::TaskObject, Object> objects_;
  platform::TaskObject next_object_ = 0x7A00;
};

}  // namespace ombrix::fake
