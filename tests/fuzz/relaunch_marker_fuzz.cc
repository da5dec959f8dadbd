// The elevated copy's marker argument on arbitrary text: bytes are widened
// one per character. Only the marker itself is taken, the user's arguments
// stay whole, and whatever facts are read come back the same when written
// and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/context.h"
#include "platform/fake/fake_platform.h"
#include "stub/relaunch_marker.h"

namespace {

using ombrix::Text;
using ombrix::TextView;

constexpr TextView kMarker = u"--ombrix-elevated-copy";

bool IsMarker(TextView argument) {
  return argument.substr(0, kMarker.size()) == kMarker &&
         (argument.size() == kMarker.size() || argument[kMarker.size()] == u':');
}

bool SameTime(const std::optional<ombrix::platform::SystemTime>& a,
              const std::optional<ombrix::platform::SystemTime>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->year == b->year && a->month == b->month && a->day == b->day &&
                a->hour == b->hour && a->minute == b->minute && a->second == b->second);
}

bool SameFacts(const ombrix::HandedOnFacts& a, const ombrix::HandedOnFacts& b) {
  return a.Tag == b.Tag && SameTime(a.Written, b.Written) && a.AppId == b.AppId &&
         a.AppMode == b.AppMode;
}

ombrix::HandedOnFacts Taken(ombrix::fake::FakePlatform& fake, const Text& argument,
                            bool* elevated_copy, std::vector<Text>* left) {
  ombrix::Context ctx(fake.platform());
  ctx.Arguments = {u"C:\\OmbrixSetup.exe", argument, u"/silent"};
  ombrix::TakeRelaunchMarker(ctx);
  *elevated_copy = ctx.Relaunch.ElevatedCopy;
  *left = ctx.Arguments;
  return ctx.Relaunch.HandedOn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text argument(data, data + size);
  ombrix::fake::FakePlatform fake;
  bool elevated_copy = false;
  std::vector<Text> left;
  const ombrix::HandedOnFacts facts = Taken(fake, argument, &elevated_copy, &left);
  if (elevated_copy != IsMarker(argument)) std::abort();
  const std::vector<Text> expected =
      elevated_copy ? std::vector<Text>{u"C:\\OmbrixSetup.exe", u"/silent"}
                    : std::vector<Text>{u"C:\\OmbrixSetup.exe", argument, u"/silent"};
  if (left != expected) std::abort();
  if (!elevated_copy) {
    if (facts.Tag || facts.Written || facts.AppId || facts.AppMode) std::abort();
    return 0;
  }
  if (facts.Tag && facts.Tag->size() * 2 > argument.size()) std::abort();

  // What was read, written again, reads back the same and needs no quotes.
  const Text rewritten = ombrix::RelaunchMarker(facts);
  if (rewritten.find_first_of(u" \t\"") != Text::npos) std::abort();
  bool again = false;
  const ombrix::HandedOnFacts reread = Taken(fake, rewritten, &again, &left);
  if (!again || !SameFacts(facts, reread)) std::abort();
  return 0;
}
