#include "stub/relaunch_marker.h"

#include "core/context.h"
#include "core/numbers.h"

namespace ombrix {

namespace {

// No option starts with two dashes, and the option loop passes over
// anything that does not start with a slash.
constexpr char16_t kMarker[] = u"--ombrix-elevated-copy";
// Between the marker and its facts, and between facts; each fact is its
// key letter and its hexadecimal digits.
constexpr char16_t kFactsStart = u':';
constexpr char16_t kFactsSeparator = u'.';
constexpr char16_t kTagKey = u't';
constexpr char16_t kWrittenKey = u'w';
constexpr char16_t kAppIdKey = u'i';
constexpr char16_t kAppModeKey = u'm';

constexpr int kByteDigits = 2;
constexpr int kUnitDigits = 4;

void AppendFact(Text* out, char16_t key) {
  out->push_back(out->find(kFactsStart) == Text::npos ? kFactsStart : kFactsSeparator);
  out->push_back(key);
}

void AppendUnits(Text* out, char16_t key, const Text& text) {
  AppendFact(out, key);
  for (char16_t unit : text) AppendHex(out, unit, kUnitDigits);
}

// Groups of `digits` hexadecimal digits filling `text` exactly, or nullopt.
std::optional<std::vector<std::uint32_t>> HexGroups(TextView text, int digits) {
  if (text.size() % static_cast<std::size_t>(digits) != 0) return std::nullopt;
  std::vector<std::uint32_t> groups;
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(digits)) {
    const auto value = ReadHex(text, at, digits, HexLetters::kUpperCase);
    if (!value) return std::nullopt;
    groups.push_back(static_cast<std::uint32_t>(*value));  // four digits at most
  }
  return groups;
}

std::optional<Text> UnitsOf(TextView digits) {
  const auto units = HexGroups(digits, kUnitDigits);
  if (!units) return std::nullopt;
  Text text;
  for (std::uint32_t unit : *units) text.push_back(static_cast<char16_t>(unit));
  return text;
}

// Year, month, day, hour, minute and second.
std::optional<platform::SystemTime> TimeOf(TextView digits) {
  const auto fields = HexGroups(digits, kUnitDigits);
  if (!fields || fields->size() != 6) return std::nullopt;
  platform::SystemTime time;
  time.year = static_cast<std::uint16_t>((*fields)[0]);
  time.month = static_cast<std::uint16_t>((*fields)[1]);
  time.day = static_cast<std::uint16_t>((*fields)[2]);
  time.hour = static_cast<std::uint16_t>((*fields)[3]);
  time.minute = static_cast<std::uint16_t>((*fields)[4]);
  time.second = static_cast<std::uint16_t>((*fields)[5]);
  return time;
}

void ReadFact(TextView fact, HandedOnFacts* facts) {
  if (fact.empty()) return;
  const TextView digits = fact.substr(1);
  switch (fact[0]) {
    case kTagKey:
      if (const auto bytes = HexGroups(digits, kByteDigits)) {
        facts->Tag.emplace(bytes->begin(), bytes->end());
      }
      break;
    case kWrittenKey:
      facts->Written = TimeOf(digits);
      break;
    case kAppIdKey:
      facts->AppId = UnitsOf(digits);
      break;
    case kAppModeKey:
      facts->AppMode = UnitsOf(digits);
      break;
    default:
      break;
  }
}

}  // namespace

Text RelaunchMarker(const HandedOnFacts& facts) {
  Text marker = kMarker;
  if (facts.Tag) {
    AppendFact(&marker, kTagKey);
    for (std::uint8_t byte : *facts.Tag) AppendHex(&marker, byte, kByteDigits);
  }
  if (const auto& t = facts.Written) {
    AppendFact(&marker, kWrittenKey);
    for (std::uint16_t field : {t->year, t->month, t->day, t->hour, t->minute, t->second}) {
      AppendHex(&marker, field, kUnitDigits);
    }
  }
  if (facts.AppId) AppendUnits(&marker, kAppIdKey, *facts.AppId);
  if (facts.AppMode) AppendUnits(&marker, kAppModeKey, *facts.AppMode);
  return marker;
}

void TakeRelaunchMarker(Context& ctx) {
  std::vector<Text>& args = ctx.Arguments;
  if (args.size() < 2) return;
  const TextView argument = args[1];
  const TextView marker = kMarker;
  if (argument.compare(0, marker.size(), marker) != 0) return;
  TextView facts = argument.substr(marker.size());
  if (!facts.empty() && facts[0] != kFactsStart) return;  // another word the user typed
  if (!facts.empty()) facts.remove_prefix(1);
  while (!facts.empty()) {
    const std::size_t end = facts.find(kFactsSeparator);
    ReadFact(facts.substr(0, end), &ctx.Relaunch.HandedOn);
    facts = end == TextView::npos ? TextView() : facts.substr(end + 1);
  }
  ctx.Relaunch.ElevatedCopy = true;
  args.erase(args.begin() + 1);
}

}  // namespace ombrix
