// A run context with carried language packs, the stub's dialog templates and
// a user language, for tests of the dialogs and what drives them.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/fake/fake_dialogs.h"
#include "stub_test_support.h"
#include "ui/resource_ids.h"

namespace ombrix::test {

// The templates as the resource script lays them out (dialog units serve
// as pixels here), with their initial visibility.
inline void AddStubTemplates(fake::FakeDialogs& dialogs) {
  dialogs.templates[IDD_WELCOME] = {
      {IDC_BACKGROUND, {0, 0, 333, 192}, true, false},
      {IDC_WELCOME_NEXT, {275, 200, 325, 215}, true, true},
      {IDC_LANGUAGE_CHOICE, {225, 9, 325, 111}, true, false},
      {IDC_CUSTOM_INSTALLATION, {10, 200, 270, 215}, true, false},
      {IDC_WELCOME_HEADING, {135, 35, 299, 75}, true, false},
      {IDC_RECOMMENDATION, {135, 80, 325, 120}, true, false},
      {IDC_WELCOME_HEADING_UPPER, {135, 10, 299, 50}, true, false},
      {IDC_RECOMMENDATION_UPPER, {135, 55, 325, 95}, true, false},
      {IDC_LANGUAGE_LABEL, {125, 10, 220, 22}, true, false},
      {IDC_NOTICE_FRAME, {135, 140, 325, 185}, false, false},
      {IDC_NOTICE_SIGN, {5, 5, 21, 21}, false, false},
      {IDC_NOTICE_TEXT, {30, 5, 185, 25}, false, false},
  };
  dialogs.templates[IDD_UAC_RETRY] = {
      {IDC_BACKGROUND, {0, 0, 246, 80}, true, false},
      {IDC_UAC_RETRY, {126, 84, 181, 99}, true, true},
      {IDC_UAC_CANCEL, {186, 84, 241, 99}, true, false},
      {IDC_UAC_HEADING, {35, 3, 235, 43}, true, false},
      {IDC_UAC_EXPLANATION, {35, 38, 240, 78}, true, false},
  };
  dialogs.templates[IDD_STARTING] = {
      {IDC_STARTING_MESSAGE, {11, 7, 299, 32}, true, false},
      {IDC_STARTING_PROGRESS, {13, 38, 288, 48}, true, false},
  };
}

struct DialogRun : FakeRun {
  // Packs by resource name, e.g. u"OBLANGPACK_DE_DE"; the user's UI
  // language as lcid with its ISO names.
  explicit DialogRun(std::initializer_list<const char16_t*> packs, std::uint16_t ui_lcid = 0x0409,
                     std::pair<Text, Text> ui_names = {u"en", u"US"},
                     std::initializer_list<const char16_t*> args = {})
      : FakeRun(args) {
    for (const char16_t* pack : packs) fake.resources.Add(pack, Bytes{0x4D, 0x53});
    fake.system.ui_language = ui_lcid;
    fake.system.locales[ui_lcid] = std::move(ui_names);
    AddStubTemplates(fake.dialogs);
  }
  void Script(std::vector<fake::UserAction> actions) {
    fake.dialogs.scripts.push_back(std::move(actions));
  }
};

}  // namespace ombrix::test
