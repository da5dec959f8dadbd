#include "ui/message_boxes.h"

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "ombrix/build_settings.h"
#include "ui/language_table.h"

namespace ombrix {
namespace {

using test::DialogRun;
namespace mb = platform::mb;

constexpr char16_t kInstalledCode[] = u"{11111111-2222-3333-4444-555555555555}";

// English and French packs, and version 12.0.1000.1 installed under kInstalledCode.
struct VersionRun : DialogRun {
  VersionRun(std::uint16_t lcid, std::pair<Text, Text> names)
      : DialogRun({u"OBLANGPACK_EN_US", u"OBLANGPACK_FR_FR"}, lcid, std::move(names)) {
    fake::FakeInstaller::Product product;
    product.state = platform::msi::kStateDefault;
    product.version_string = u"12.0.1000.1";
    fake.installer.Install(kInstalledCode, product);
  }
};

// The version messages: text, buttons and icon by kind, with the untranslated
// product name as caption and the arguments in their fixed order.
TEST(InstalledVersionMessageTest, KindsInEnglish) {
  const Text version = settings::kProductVersionText;
  const struct {
    int kind;
    Text text;
    std::uint32_t flags;
  } cases[] = {
      {0,
       u"Ombrix Kelvane version " + version +
           u" cannot be installed because a more recent version of Ombrix Kelvane is already "
           u"installed.",
       mb::kOk | mb::kIconInformation},
      {1,
       u"Ombrix Kelvane version 12.0.1000.1 is already installed. You must remove the existing "
       u"version before you install Ombrix Kelvane version " +
           version +
           u".\r\n\r\nWould you like to uninstall the existing version of Ombrix Kelvane?",
       mb::kYesNo | mb::kIconQuestion},
      {2,
       u"Ombrix Kelvane is already installed.\r\n\r\nWould you like to uninstall Ombrix Kelvane "
       u"now?",
       mb::kYesNo | mb::kIconQuestion},
  };
  for (const auto& c : cases) {
    VersionRun run(0x0409, {u"en", u"US"});
    run.fake.ui.answers = {mb::kIdNo};
    EXPECT_EQ(ShowInstalledVersionMessage(run.ctx, kInstalledCode, c.kind), mb::kIdNo);
    ASSERT_EQ(run.fake.ui.boxes.size(), 1u) << c.kind;
    const auto& box = run.fake.ui.boxes[0];
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(box.text, c.text) << c.kind;
    EXPECT_EQ(box.caption, u"Ombrix Kelvane");
    EXPECT_EQ(box.flags, c.flags) << c.kind;
  }
}

// In French the version messages are French but keep the product name as
// caption; an unknown kind shows nothing and answers Yes.
TEST(InstalledVersionMessageTest, FrenchAndUnknownKinds) {
  VersionRun run(0x040C, {u"fr", u"FR"});
  ShowInstalledVersionMessage(run.ctx, kInstalledCode, 1);
  ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run.fake.ui.boxes[0].text,
            FormatText(LocalizedText(TextId::OtherVersionInstalled, u"fr-FR"),
                       {u"Ombrix Kelvane", u"12.0.1000.1", u"Ombrix Kelvane",
                        settings::kProductVersionText, u"Ombrix Kelvane"}));
  EXPECT_EQ(run.fake.ui.boxes[0].caption, u"Ombrix Kelvane");

  for (int kind : {-1, 3, 5, 7}) {
    VersionRun other(0x0409, {u"en", u"US"});
    EXPECT_EQ(ShowInstalledVersionMessage(other.ctx, kInstalledCode, kind), mb::kIdYes) << kind;
    EXPECT_TRUE(other.fake.ui.boxes.empty()) << kind;
  }
}

// The restart question: warning icon, Yes and No, the product name as caption.
TEST(RestartQuestionTest, AsksInThePreselectedLanguage) {
  DialogRun run({u"OBLANGPACK_DE_DE", u"OBLANGPACK_EN_US"});
  run.fake.ui.answers = {mb::kIdYes};
  EXPECT_EQ(AskRestartForPendingSetup(run.ctx), mb::kIdYes);
  ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run.fake.ui.boxes[0].text,
            u"You cannot install Ombrix Kelvane because the installation of another Ombrix "
            u"product is not completed yet. You need to restart your computer to complete the "
            u"installation.\r\n\r\nWould you like to restart your computer now?");
  EXPECT_EQ(run.fake.ui.boxes[0].caption, u"Ombrix Kelvane");
  EXPECT_EQ(run.fake.ui.boxes[0].flags, mb::kYesNo | mb::kIconWarning);

  DialogRun german({u"OBLANGPACK_DE_DE", u"OBLANGPACK_EN_US"}, 0x0407, {u"de", u"DE"});
  AskRestartForPendingSetup(german.ctx);
  EXPECT_EQ(german.fake.ui.boxes.at(0).text,
            FormatText(LocalizedText(TextId::OtherSetupPending, u"de-DE"), {u"Ombrix Kelvane"}));
}

// The administrator-rights message speaks and records the preselected language.
TEST(AdminRightsMessageTest, FrenchErrorBox) {
  DialogRun run({u"OBLANGPACK_EN_US", u"OBLANGPACK_FR_FR"}, 0x040C, {u"fr", u"FR"});
  ShowAdminRightsRequired(run.ctx);
  ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run.fake.ui.boxes[0].text, Text(LocalizedText(TextId::AdminRightsRequired, u"fr-FR")));
  EXPECT_EQ(run.fake.ui.boxes[0].caption, u"Installation de Ombrix Kelvane 2012");
  EXPECT_EQ(run.fake.ui.boxes[0].flags, mb::kOk | mb::kIconError);
  EXPECT_EQ(run.ctx.Languages.DialogLanguage, u"fr-FR");
}

}  // namespace
}  // namespace ombrix
