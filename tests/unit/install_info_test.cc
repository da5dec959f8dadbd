#include <gtest/gtest.h>

#include "links/install_info.h"

namespace ombrix {
namespace {

// The twenty names in the order the web site reads them, all values empty.
TEST(InstallInfoTest, StartsWithTwentyEmptyParametersInOrder) {
  InstallInfo info(u"OBK2012", u"1", u"", u"", false);
  const Text kNames[] = {u"os_ver",     u"os_x64",     u"os_sp",       u"os_id",      u"os_suite",
                         u"os_syslang", u"os_ulang",   u"os_ucountry", u"ob_version", u"ob_lang",
                         u"ob_ighash",  u"ob_product", u"ob_appid",    u"x-sid",      u"ob_sids",
                         u"ob_ind",     u"ob_dod",     u"ob_tab",      u"ob_tbar",    u"ob_mid"};
  ASSERT_EQ(info.Parameters.size(), std::size(kNames));
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    EXPECT_EQ(info.Parameters[i].Name, kNames[i]);
    EXPECT_TRUE(info.Parameters[i].Value.empty());
  }
  EXPECT_EQ(info.ProductWord, u"OBK2012");
  EXPECT_EQ(info.SessionId, u"1");
  EXPECT_TRUE(info.MachineIdLibraryPath.empty());
  EXPECT_FALSE(info.QueryBuilt);
  EXPECT_EQ(info.GetQueryText(), u"");
}

// Empty values are left out, name and "=" included; the text starts with "&"
// and never ends with one.
TEST(InstallInfoTest, QueryTextSkipsEmptyValues) {
  InstallInfo info(u"OBK2012", u"1", u"", u"", false);
  info.Value(LinkParam::OsVer) = u"6.1.7601";
  info.Value(LinkParam::ObProduct) = u"obk2012";
  EXPECT_EQ(info.GetQueryText(), u"&os_ver=6.1.7601&ob_product=obk2012");
  info.Value(LinkParam::ObMid) = u"QUJD";
  EXPECT_EQ(info.GetQueryText(), u"&os_ver=6.1.7601&ob_product=obk2012")
      << "a built text is cached until the flag is cleared";
  info.QueryBuilt = false;
  EXPECT_EQ(info.GetQueryText(), u"&os_ver=6.1.7601&ob_product=obk2012&ob_mid=QUJD");
}

// Resetting empties the values and the cached text.
TEST(InstallInfoTest, ResetClearsValuesAndText) {
  InstallInfo info(u"OBK2012", u"1", u"", u"", false);
  info.Value(LinkParam::XSid) = u"1%5fobk2012x%5fxx-xx%5f1";
  EXPECT_FALSE(info.GetQueryText().empty());
  info.ResetParameters();
  EXPECT_FALSE(info.QueryBuilt);
  EXPECT_TRUE(info.QueryText.empty());
  EXPECT_EQ(info.Parameters.size(), 20u);
  EXPECT_EQ(info.GetQueryText(), u"");
}

}  // namespace
}  // namespace ombrix
