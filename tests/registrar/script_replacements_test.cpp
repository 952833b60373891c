#include "registry_replacements.h"

#include <gtest/gtest.h>

#include "expand_replacements.h"

namespace kelvra {
namespace {

TEST(script_replacements, finds_names_without_regard_to_case) {
  registry_replacements replacements;
  ASSERT_EQ(replacements.add(u"Module", u"C:\\x.dll"), win32_error::success);
  ASSERT_EQ(replacements.add(u"APPID", u"{A}"), win32_error::success);

  struct lookup {
    const char16_t* name;
    const char16_t* value;  // null: no replacement
  };
  for (const lookup& l :
       {lookup{u"Module", u"C:\\x.dll"}, lookup{u"MODULE", u"C:\\x.dll"},
        lookup{u"module", u"C:\\x.dll"}, lookup{u"AppId", u"{A}"}, lookup{u"Modul", nullptr},
        lookup{u"Modules", nullptr}, lookup{u"CLSID", nullptr}}) {
    SCOPED_TRACE(std::u16string_view(l.name).size());
    const std::u16string* found = replacements.find(l.name);
    if (l.value == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_TRUE(*found == l.value);
    }
  }
}

TEST(script_replacements, name_added_twice_keeps_its_first_value) {
  registry_replacements replacements;
  ASSERT_EQ(replacements.add(u"APPID", u"{first}"), win32_error::success);
  ASSERT_EQ(replacements.add(u"appid", u"{second}"), win32_error::success);
  ASSERT_NE(replacements.find(u"APPID"), nullptr);
  EXPECT_TRUE(*replacements.find(u"APPID") == u"{first}");
}

// Values go in as they are: a value holding percent signs or quotes is not read again.
TEST(script_replacements, inserted_values_are_not_expanded_again) {
  registry_replacements replacements;
  ASSERT_EQ(replacements.add(u"A", u"%B%"), win32_error::success);
  ASSERT_EQ(replacements.add(u"B", u"never"), win32_error::success);
  ASSERT_EQ(replacements.add(u"Q", u"it''s 5%"), win32_error::success);
  std::u16string expanded;
  ASSERT_TRUE(expand_replacements(u"[%a%] [%Q%] [%%] [%%%b%]", replacements, expanded).succeeded());
  EXPECT_TRUE(expanded == u"[%B%] [it''s 5%] [%] [%never]");
}

}  // namespace
}  // namespace kelvra
