#include "links/collect_install_info.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "core/numbers.h"
#include "links/encodings.h"
#include "links/system_facts.h"
#include "ombrix/build_settings.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_util.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using platform::RegRoot;
constexpr RegRoot kLm = RegRoot::LocalMachine;
constexpr RegRoot kCu = RegRoot::CurrentUser;
constexpr char16_t kVersionKey[] = u"Software\\Ombrix\\Kelvane\\12.0";
constexpr char16_t kKelvaneKey[] = u"Software\\Ombrix\\Kelvane\\";
constexpr char16_t kSetupKey[] = u"Software\\Ombrix\\Setup";
constexpr char16_t kSessions[] = u"SOFTWARE\\Ombrix\\Kelvane\\SIDData";
constexpr char16_t kLibrary[] = u"C:\\Users\\Tester\\AppData\\Local\\Temp\\OBM1.TMP";

class CollectInstallInfoTest : public testing::Test {
 protected:
  // A record as every caller makes it.
  InstallInfo Collect(Text session_id = u"1", Text ui_language = u"") {
    InstallInfo info(u"OBK2012", std::move(session_id), u"", std::move(ui_language), false);
    info.MachineIdLibraryPath = kLibrary;
    CollectInstallInfo(run_.ctx, info);
    return info;
  }
  void NoLibrary() { run_.fake.library.load_fails = true; }

  test::FakeRun run_;
};

// A machine where every fact is there gives every parameter, in order, and
// the registry receives the session's x-sid and the encoded identifier.
TEST_F(CollectInstallInfoTest, FullMachineGivesEveryParameter) {
  run_.fake.system.native_architecture = 9;
  run_.fake.system.user_lcid = 0x0407;
  run_.fake.system.geo_nation = 94;
  run_.fake.registry.SetString(kCu, kVersionKey, u"UILanguage", u"de-DE");
  run_.fake.registry.SetString(kLm, kSetupKey, u"", u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  run_.fake.registry.SetString(kLm, Text(kSessions) + u"\\1", u"Download", u"2012-05-03 10:11:12");
  run_.fake.registry.SetString(kLm, Text(kSessions) + u"\\1", u"Install", u"2012-05-04 10:11:12");
  run_.fake.registry.SetString(kLm, Text(kSessions) + u"\\1", u"tbar", u"70-1-3");
  run_.fake.registry.SetDword(kLm, kVersionKey, u"CurRIT", 5);
  run_.fake.library.machine_id = u"ABC";

  InstallInfo info = Collect();

  EXPECT_FALSE(info.QueryBuilt);
  EXPECT_EQ(info.GetQueryText(),
            u"&os_ver=6.1.7601&os_x64=1&os_sp=1.0&os_id=48&os_suite=256&os_syslang=en-US"
            u"&os_ulang=de-DE&os_ucountry=DE&ob_version=12.0.1042.7&ob_lang=de-DE"
            u"&ob_ighash=ABEiM0RVZneImaq7zN3u_w~~&ob_product=obk2012"
            u"&x-sid=1%5fobk2012x%5fde-de%5f1&ob_sids=1%5fobk2012x%5fde-de%5f1"
            u"&ob_ind=2012-05-04%2010%3a11%3a12&ob_dod=2012-05-03%2010%3a11%3a12"
            u"&ob_tab=ovr2%5f5&ob_tbar=NzAtMS0z&ob_mid=QUJD");
  EXPECT_EQ(info.ProductWord, u"obk2012");
  EXPECT_EQ(info.ProductVersion, u"12.0.1042.7");
  EXPECT_EQ(info.UiLanguage, u"de-DE");
  EXPECT_EQ(run_.fake.registry.GetString(kLm, Text(kSessions) + u"\\1", u"x-sid"),
            u"1_obk2012x_de-DE_1");
  EXPECT_EQ(run_.fake.registry.GetString(kLm, kVersionKey, u"MID"), u"QUJD");
  ASSERT_EQ(run_.fake.library.initializations.size(), 1u);
  EXPECT_EQ(run_.fake.library.initializations[0].product_word, u"obk2012");
  EXPECT_EQ(run_.fake.library.initializations[0].product_version, u"12.0.1042.7");
  EXPECT_EQ(run_.fake.library.loaded_now, 0);
  EXPECT_EQ(run_.fake.registry.OpenKeyCount(), 0u);
}

// The Windows facts: version, service pack, edition and suite, with the
// edition computed for major version 5 (system metrics win over the suite).
TEST_F(CollectInstallInfoTest, WindowsEditions) {
  const struct {
    const char* what;
    std::uint32_t major, minor, build;
    std::uint16_t sp, suite;
    std::uint8_t product_type;
    int metric;  // the system metric that answers non-zero, or 0
    std::optional<std::uint32_t> product_info;
    Text os_ver, os_sp, os_id;
  } kCases[] = {
      {"XP Professional", 5, 1, 2600, 3, 0x100, 1, 0, {}, u"5.1.2600", u"3.0", u"4"},
      {"XP Home", 5, 1, 2600, 3, 0x300, 1, 0, {}, u"5.1.2600", u"3.0", u"1"},
      {"XP Embedded", 5, 1, 2600, 2, 0x40, 1, 0, {}, u"5.1.2600", u"2.0", u"8"},
      {"XP Media Center with Home bit", 5, 1, 2600, 3, 0x200, 1, 87, {}, u"5.1.2600", u"3.0", u"9"},
      {"XP Tablet PC", 5, 1, 2600, 2, 0, 1, 86, {}, u"5.1.2600", u"2.0", u"7"},
      {"XP Starter", 5, 1, 2600, 2, 0x200, 1, 88, {}, u"5.1.2600", u"2.0", u"0"},
      {"Server 2003", 5, 2, 3790, 2, 0x110, 3, 0, {}, u"5.2.3790", u"2.0", u"0"},
      {"Windows 7 Professional", 6, 1, 7601, 1, 0x100, 1, 0, 48, u"6.1.7601", u"1.0", u"48"},
      {"Vista without GetProductInfo", 6, 0, 6002, 2, 0x100, 1, 0, {}, u"6.0.6002", u"2.0", u""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    test::FakeRun run;
    run.fake.system.version.major = c.major;
    run.fake.system.version.minor = c.minor;
    run.fake.system.version.build = c.build;
    run.fake.system.version.service_pack_major = c.sp;
    run.fake.system.version.suite_mask = c.suite;
    run.fake.system.version.product_type = c.product_type;
    if (c.metric != 0) run.fake.system.metrics[c.metric] = 1;
    run.fake.system.product_info = c.product_info;
    InstallInfo info(u"OBK2012", u"1", u"", u"", false);
    CollectInstallInfo(run.ctx, info);
    EXPECT_EQ(info.Value(LinkParam::OsVer), c.os_ver);
    EXPECT_EQ(info.Value(LinkParam::OsSp), c.os_sp);
    EXPECT_EQ(info.Value(LinkParam::OsId), c.os_id);
    EXPECT_EQ(info.Value(LinkParam::OsSuite), DecimalText(c.suite));
  }
}

// A failed version query leaves the four Windows values empty; only the
// native x64 architecture reports "1"; missing locale and country data
// leave their parameters empty.
TEST_F(CollectInstallInfoTest, MissingSystemFacts) {
  run_.fake.system.fail_version = true;
  run_.fake.system.native_architecture = 6;  // Itanium
  run_.fake.system.locales.clear();
  run_.fake.system.has_geo_functions = false;
  InstallInfo info = Collect();
  for (LinkParam p : {LinkParam::OsVer, LinkParam::OsSp, LinkParam::OsId, LinkParam::OsSuite,
                      LinkParam::OsSysLang, LinkParam::OsULang, LinkParam::OsUCountry}) {
    EXPECT_EQ(info.Value(p), u"") << static_cast<int>(p);
  }
  EXPECT_EQ(info.Value(LinkParam::OsX64), u"0");
  run_.fake.system.has_geo_functions = true;
  run_.fake.system.geo_nation = -1;
  EXPECT_EQ(Collect().Value(LinkParam::OsUCountry), u"");
}

// Locale texts are read into 16 characters and the country's two-letter
// code into 8, each with its terminator: one character more leaves the
// parameter out.
TEST_F(CollectInstallInfoTest, LocaleAndCountryTextLimits) {
  const Text language(15, u'x');
  const Text country(7, u'Y');
  const struct {
    Text language, country;
    Text syslang, ucountry;
  } cases[] = {
      {language, country, language + u"-US", country},
      {language + u"x", country + u"Y", u"", u""},
  };
  for (const auto& c : cases) {
    run_.fake.system.locales[0x0409] = {c.language, u"US"};
    run_.fake.system.geo_iso2[244] = c.country;
    const InstallInfo info = Collect();
    EXPECT_EQ(info.Value(LinkParam::OsSysLang), c.syslang) << c.language.size();
    EXPECT_EQ(info.Value(LinkParam::OsUCountry), c.ucountry) << c.country.size();
  }
}

// Without a version resource the installed product's "Version" names the
// versioned key; without either, the key is the unversioned one and the
// x-sid counts from 2000.
TEST_F(CollectInstallInfoTest, ProductVersionSources) {
  run_.fake.system.module_version.reset();
  fake::FakeInstaller::Product product;
  product.version = u"13.2";
  run_.fake.installer.Install(settings::kFallbackProductCode2, product);
  run_.fake.registry.SetString(kLm, u"Software\\Ombrix\\Kelvane\\13.0", u"CurSID", u"7");
  InstallInfo info = Collect(u"");
  EXPECT_EQ(info.ProductVersion, u"13.2");
  EXPECT_EQ(info.Value(LinkParam::ObVersion), u"") << "not set on this path";
  EXPECT_EQ(info.SessionId, u"7");
  EXPECT_EQ(info.Value(LinkParam::XSid), u"1%5fobk2013x%5fxx-xx%5f7");

  run_.fake.installer.products.clear();
  run_.fake.registry.SetString(kLm, kKelvaneKey, u"UILanguage", u"fr-FR");
  info = Collect();
  EXPECT_EQ(info.ProductVersion, u"");
  EXPECT_EQ(info.Value(LinkParam::ObLang), u"fr-FR") << "read from the unversioned key";
  EXPECT_EQ(info.Value(LinkParam::XSid), u"1%5fobk2000x%5ffr-fr%5f1");
}

// "silent" is sent as the language but not put into the x-sid; a stored
// language of the wrong type or empty falls through to the machine's.
TEST_F(CollectInstallInfoTest, UiLanguageSources) {
  InstallInfo info = Collect(u"1", u"silent");
  EXPECT_EQ(info.Value(LinkParam::ObLang), u"silent");
  EXPECT_EQ(info.Value(LinkParam::XSid), u"1%5fobk2012x%5fxx-xx%5f1");

  run_.fake.registry.SetDword(kCu, kVersionKey, u"UILanguage", 7);
  run_.fake.registry.SetString(kLm, kVersionKey, u"UILanguage", u"ja-JP");
  EXPECT_EQ(Collect().Value(LinkParam::ObLang), u"ja-JP");
  run_.fake.registry.SetString(kCu, kVersionKey, u"UILanguage", u"");
  EXPECT_EQ(Collect().Value(LinkParam::ObLang), u"ja-JP");
  run_.fake.registry.SetString(kLm, kVersionKey, u"UILanguage", u"");
  info = Collect();
  EXPECT_EQ(info.Value(LinkParam::ObLang), u"");
  EXPECT_EQ(info.GetQueryText().find(u"ob_lang"), Text::npos);
}

// An identifier of an earlier generation moves into the Setup key, both
// generation subkeys go, and the link carries it.
TEST_F(CollectInstallInfoTest, MigratesEarlierGenerationIdentifier) {
  for (const Text generation : {u"OBK2011", u"OBK2010"}) {
    SCOPED_TRACE(Utf8FromText(generation));
    test::FakeRun run;
    const Text sub = Text(kSetupKey) + u"\\" + generation;
    run.fake.registry.SetString(kLm, kSetupKey, u"", u"not a guid");
    run.fake.registry.SetString(kLm, sub, u"", u"InstallId");
    run.fake.registry.SetString(kLm, sub, u"InstallId", u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    run.fake.registry.CreateKeyForTest(kLm, Text(kSetupKey) + u"\\OBK2010");
    InstallInfo info(u"OBK2012", u"1", u"", u"", false);
    CollectInstallInfo(run.ctx, info);
    EXPECT_EQ(info.Value(LinkParam::ObIgHash), u"ABEiM0RVZneImaq7zN3u_w~~");
    EXPECT_EQ(run.fake.registry.GetString(kLm, kSetupKey, u""),
              u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_FALSE(run.fake.registry.KeyExists(kLm, Text(kSetupKey) + u"\\OBK2011"));
    EXPECT_FALSE(run.fake.registry.KeyExists(kLm, Text(kSetupKey) + u"\\OBK2010"));
  }
}

// Identifier texts are read into a 128-byte buffer: a longer value, one
// without a terminating null, or a non-GUID leave "ob_ighash" out and nothing
// is migrated or deleted when no generation holds a valid one.
TEST_F(CollectInstallInfoTest, IdentifierValuesOfAnyShape) {
  const Text guid = u"{00112233-4455-6677-8899-AABBCCDDEEFF}";
  const struct {
    const char* what;
    std::uint32_t type;
    Bytes data;
    Text hash;
  } kCases[] = {
      {"no null", platform::reg::kSz, fake::BytesOf(guid, false), u"ABEiM0RVZneImaq7zN3u_w~~"},
      {"odd length", platform::reg::kSz,
       [&] {
         Bytes b = fake::BytesOf(guid, true);
         b.push_back(0x41);
         return b;
       }(),
       u"ABEiM0RVZneImaq7zN3u_w~~"},
      {"longer than the buffer", platform::reg::kSz, fake::BytesOf(guid + Text(60, u' '), true),
       u""},
      {"64 characters", platform::reg::kSz, fake::BytesOf(Text(64, u'A'), false), u""},
      {"nulls up to the buffer's 128 bytes", platform::reg::kSz,
       fake::BytesOf(guid + Text(25, u'\0'), true), u"ABEiM0RVZneImaq7zN3u_w~~"},
      {"nulls up to 130 bytes", platform::reg::kSz, fake::BytesOf(guid + Text(26, u'\0'), true),
       u""},
      {"binary", platform::reg::kBinary, fake::BytesOf(guid, true), u""},
      {"empty", platform::reg::kSz, Bytes{}, u""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    test::FakeRun run;
    run.fake.registry.SetValue(kLm, kSetupKey, u"", c.type, c.data);
    run.fake.registry.CreateKeyForTest(kLm, Text(kSetupKey) + u"\\OBK2010");
    InstallInfo info(u"OBK2012", u"1", u"", u"", false);
    CollectInstallInfo(run.ctx, info);
    EXPECT_EQ(info.Value(LinkParam::ObIgHash), c.hash);
    EXPECT_TRUE(run.fake.registry.KeyExists(kLm, Text(kSetupKey) + u"\\OBK2010"));
  }
}

// Without a product word the file beside the executable names product and
// application mode.
TEST_F(CollectInstallInfoTest, ProductWordFromFileBesideExecutable) {
  run_.fake.files.AddTextFile(u"C:\\Users\\Tester\\Downloads\\OBProduct.dat",
                              "[VersionInfo]\r\nOBAppId=OBK_Trial\r\nOBAppMode=Mode 2\r\n");
  InstallInfo info(u"", u"1", u"", u"", false);
  info.MachineIdLibraryPath = kLibrary;
  CollectInstallInfo(run_.ctx, info);
  EXPECT_EQ(info.Value(LinkParam::ObProduct), u"obk%5ftrial");
  EXPECT_EQ(info.Value(LinkParam::ObAppId), u"Mode%202");
  EXPECT_EQ(run_.fake.library.initializations.at(0).product_word, u"obk%5ftrial");

  // Values of one character count too.
  run_.fake.files.AddTextFile(u"C:\\Users\\Tester\\Downloads\\OBProduct.dat",
                              "[VersionInfo]\r\nOBAppId=X\r\nOBAppMode=2\r\n");
  InstallInfo single(u"", u"1", u"", u"", false);
  CollectInstallInfo(run_.ctx, single);
  EXPECT_EQ(single.Value(LinkParam::ObProduct), u"x");
  EXPECT_EQ(single.Value(LinkParam::ObAppId), u"2");
}

// The session identifier: "CurSID" of the versioned key, "AID" only when
// "CurSID" does not exist, then the unversioned "CurSID", which moves.
TEST_F(CollectInstallInfoTest, SessionIdSources) {
  run_.fake.registry.SetString(kLm, kVersionKey, u"AID", u"aid5");
  EXPECT_EQ(Collect(u"").SessionId, u"aid5");

  run_.fake.registry.SetDword(kLm, kVersionKey, u"CurSID", 3);
  run_.fake.registry.SetString(kLm, kKelvaneKey, u"CurSID", u"old9");
  InstallInfo info = Collect(u"");
  EXPECT_EQ(info.SessionId, u"old9") << "a CurSID of another type hides AID";
  EXPECT_EQ(run_.fake.registry.GetString(kLm, kVersionKey, u"CurSID"), u"old9");
  EXPECT_FALSE(run_.fake.registry.GetValue(kLm, kKelvaneKey, u"CurSID").has_value());
  EXPECT_EQ(Collect(u"").SessionId, u"old9") << "found in its new place";
}

// No session identifier anywhere: the session key is "SIDData" itself and the
// x-sid ends in "_"; a given identifier never touches the stored ones.
TEST_F(CollectInstallInfoTest, NoSessionIdAnywhere) {
  run_.fake.registry.SetString(kLm, kKelvaneKey, u"CurSID", u"");
  run_.fake.registry.CreateKeyForTest(kLm, kSessions);
  InstallInfo info = Collect(u"");
  EXPECT_EQ(info.SessionId, u"");
  EXPECT_EQ(info.Value(LinkParam::XSid), u"1%5fobk2012x%5fxx-xx%5f");
  EXPECT_EQ(run_.fake.registry.GetString(kLm, kSessions, u"x-sid"), u"1_obk2012x_xx-xx_");
  EXPECT_FALSE(run_.fake.registry.GetValue(kLm, kKelvaneKey, u"CurSID").has_value())
      << "the unversioned value goes whenever that key opens";
}

// Without a major version the versioned key is the unversioned one: its
// "CurSID" is the session's own mark and stays.
TEST_F(CollectInstallInfoTest, NoMajorVersionKeepsCurrentSessionMark) {
  run_.fake.system.module_version.reset();
  run_.fake.registry.SetString(kLm, kKelvaneKey, u"CurSID", u"4");
  InstallInfo info = Collect(u"");
  EXPECT_EQ(info.SessionId, u"4");
  EXPECT_EQ(run_.fake.registry.GetString(kLm, kKelvaneKey, u"CurSID"), u"4");
  run_.fake.registry.SetDword(kLm, kKelvaneKey, u"CurSID", 4);
  EXPECT_EQ(Collect(u"").SessionId, u"");
  EXPECT_TRUE(run_.fake.registry.GetValue(kLm, kKelvaneKey, u"CurSID").has_value());
}

// The x-sid texts of all sessions, 2011 sessions by name, in enumeration
// order; names up to the buffer size, also a longer one after a shorter.
TEST_F(CollectInstallInfoTest, AllSessionTexts) {
  run_.fake.registry.SetString(kLm, Text(kSessions) + u"\\a", u"x-sid", u"1_obk2012x_xx-xx_a");
  run_.fake.registry.CreateKeyForTest(kLm, Text(kSessions) + u"\\b");
  run_.fake.registry.CreateKeyForTest(kLm, Text(kSessions) + u"\\obk2011aid7");
  InstallInfo info = Collect(u"a");
  EXPECT_EQ(info.Value(LinkParam::ObSids), u"1%5fobk2012x%5fxx-xx%5fa%7cobk2011aid7");

  test::FakeRun run;
  const Text long_name = u"c" + Text(254, u'x');
  run.fake.registry.SetString(kLm, Text(kSessions) + u"\\b", u"x-sid", u"B");
  run.fake.registry.SetString(kLm, Text(kSessions) + u"\\" + long_name, u"x-sid", u"L");
  run.fake.registry.SetString(kLm, Text(kSessions) + u"\\obk2011aidZ", u"x-sid", u"");
  run.fake.registry.DenyOpen(kLm, Text(kSessions) + u"\\b");
  InstallInfo other(u"OBK2012", long_name, u"", u"", false);
  CollectInstallInfo(run.ctx, other);
  EXPECT_EQ(other.Value(LinkParam::ObSids), u"1%5fobk2012x%5fxx-xx%5fc" + Text(254, u'x'))
      << "the denied key and the empty 2011 x-sid are left out";
}

// The version text of a fixed file version: four decimal words, no padding.
TEST(FileVersionTextTest, FourWordsInDecimal) {
  EXPECT_EQ(FileVersionText((12u << 16) | 0u, (1042u << 16) | 7u), u"12.0.1042.7");
  EXPECT_EQ(FileVersionText(0, 0), u"0.0.0.0");
  EXPECT_EQ(FileVersionText(0xFFFFFFFF, 0x0001000A), u"65535.65535.1.10");
}

// An x-sid of another type counts as none, also for a 2011 session's name.
TEST_F(CollectInstallInfoTest, SessionTextsOfOtherTypesAreLeftOut) {
  run_.fake.registry.SetDword(kLm, Text(kSessions) + u"\\obk2011aid3", u"x-sid", 1);
  run_.fake.registry.SetValue(kLm, Text(kSessions) + u"\\z", u"x-sid", platform::reg::kBinary,
                              fake::BytesOf(u"zz", true));
  EXPECT_EQ(Collect(u"q").Value(LinkParam::ObSids), u"") << "no key for q: nothing written";
}

// "CurRIT" as a signed 32-bit number of any size; other types or sizes that
// are not a number leave "ob_tab" out.
TEST_F(CollectInstallInfoTest, CurRitValues) {
  const struct {
    std::uint32_t type;
    Bytes data;
    Text tab;
  } kCases[] = {
      {platform::reg::kDword, {5, 0, 0, 0}, u"ovr2%5f5"},
      {platform::reg::kDword, {0x00, 0xCA, 0x9A, 0x3B}, u"ovr2%5f1000000000"},
      {platform::reg::kDword, {0xFF, 0xFF, 0xFF, 0x7F}, u"ovr2%5f2147483647"},
      {platform::reg::kDword, {0x00, 0x1F, 0x0A, 0xFA}, u"ovr2%5f-100000000"},
      {platform::reg::kDword, {0x00, 0x00, 0x00, 0x80}, u"ovr2%5f-2147483648"},
      {platform::reg::kDword, {0xFF, 0xFF, 0xFF, 0xFF}, u"ovr2%5f-1"},
      {platform::reg::kDword, {0x34, 0x12}, u"ovr2%5f4660"},
      {platform::reg::kDword, {7}, u"ovr2%5f7"},
      {platform::reg::kDword, {0, 0, 0, 0}, u"ovr2%5f0"},
      {platform::reg::kDword, {}, u""},
      {platform::reg::kDword, {1, 0, 0, 0, 0, 0, 0, 0}, u""},
      {platform::reg::kSz, fake::BytesOf(u"5", true), u""},
  };
  for (const auto& c : kCases) {
    run_.fake.registry.SetValue(kLm, kVersionKey, u"CurRIT", c.type, c.data);
    EXPECT_EQ(Collect().Value(LinkParam::ObTab), c.tab) << Utf8FromText(c.tab);
  }
}

// A library that gives no identifier leaves the stored "MID" as it is; a
// stored value with any character outside the encoding's alphabet is not sent.
TEST_F(CollectInstallInfoTest, StoredMachineIdFallback) {
  NoLibrary();
  run_.fake.registry.SetString(kLm, kVersionKey, u"MID", u"QUJD-_~");
  EXPECT_EQ(Collect().Value(LinkParam::ObMid), u"QUJD-_~");
  EXPECT_EQ(run_.fake.registry.GetString(kLm, kVersionKey, u"MID"), u"QUJD-_~");
  // The alphabet's edges pass, the characters beside them do not.
  run_.fake.registry.SetString(kLm, kVersionKey, u"MID", u"AZaz09-_~");
  EXPECT_EQ(Collect().Value(LinkParam::ObMid), u"AZaz09-_~");
  for (char16_t outside : Text(u"@[`{/:")) {
    run_.fake.registry.SetString(kLm, kVersionKey, u"MID", Text(u"QU") + outside);
    EXPECT_EQ(Collect().Value(LinkParam::ObMid), u"") << static_cast<int>(outside);
  }
  for (const char16_t* stored : {u"QUJD\" /select,C:\\&x=1", u"QU&D", u"QUJD=", u"QU+D", u"QU/D",
                                 u"QUJD%26", u"QU JD", u"QUJD\""}) {
    run_.fake.registry.SetString(kLm, kVersionKey, u"MID", stored);
    EXPECT_EQ(Collect().Value(LinkParam::ObMid), u"") << Utf8FromText(stored);
  }

  run_.fake.library.load_fails = false;
  run_.fake.library.machine_id = u"m\u00fc";
  EXPECT_EQ(Collect().Value(LinkParam::ObMid), EncodeBase64(Bytes{'m', 0xC3, 0xBC}));
  EXPECT_EQ(run_.fake.registry.GetString(kLm, kVersionKey, u"MID"), u"bcO8");
}

// Texts of the session are read whole whatever their size and encoded from
// all their UTF-8 bytes; values of other types are left out.
TEST_F(CollectInstallInfoTest, SessionValuesOfAnyShape) {
  const Text session = Text(kSessions) + u"\\1";
  const Text long_tbar = Text(3000, u'7') + u"\U0001F600";
  run_.fake.registry.SetString(kLm, session, u"tbar", long_tbar);
  run_.fake.registry.SetValue(kLm, session, u"Install", platform::reg::kSz,
                              fake::BytesOf(u"2012-05-04", false));
  run_.fake.registry.SetDword(kLm, session, u"Download", 1);
  InstallInfo info = Collect();
  EXPECT_EQ(info.Value(LinkParam::ObTbar), EncodeBase64(ToUtf8(long_tbar)));
  EXPECT_EQ(info.Value(LinkParam::ObInd), u"2012-05-04");
  EXPECT_EQ(info.Value(LinkParam::ObDod), u"");
}

// Without administrator rights nothing is written and nothing fails.
TEST_F(CollectInstallInfoTest, WithoutRightsWritesNothing) {
  run_.fake.registry.DenyWrites(kLm);
  run_.fake.registry.SetString(kLm, Text(kSessions) + u"\\1", u"Install", u"2012");
  run_.fake.registry.SetString(kLm, Text(kSessions) + u"\\2", u"x-sid", u"other");
  InstallInfo info = Collect();
  EXPECT_EQ(info.Value(LinkParam::ObInd), u"2012");
  EXPECT_FALSE(run_.fake.registry.GetValue(kLm, Text(kSessions) + u"\\1", u"x-sid").has_value());
  EXPECT_FALSE(run_.fake.registry.GetValue(kLm, kVersionKey, u"MID").has_value());
  EXPECT_EQ(info.Value(LinkParam::ObSids), u"") << "keys that do not open with full access";
  EXPECT_FALSE(info.Value(LinkParam::ObMid).empty());
}

}  // namespace
}  // namespace ombrix
