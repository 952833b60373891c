/*
 * Checks that the replacement table matches whole names without regard to case and that the first
 * value added for a name wins.
 */
#include "registry_replacements.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(RegistryReplacementsTest, FindsNamesWithoutRegardToCase) {
  registry_replacements replacements;
  ASSERT_EQ(replacements.Add(L"Module", L"C:\\x.dll"), S_OK);
  ASSERT_EQ(replacements.Add(L"APPID", L"{A}"), S_OK);

  struct lookup {
    const wchar_t* name;
    const wchar_t* value;  // null: no replacement
  };
  // "Modul" and "Modules" are one letter shorter and longer than an added name, so a lookup that
  // compared prefixes would fail here.
  for (const lookup& l : {lookup{L"Module", L"C:\\x.dll"}, lookup{L"MODULE", L"C:\\x.dll"},
                          lookup{L"module", L"C:\\x.dll"}, lookup{L"AppId", L"{A}"},
                          lookup{L"Modul", nullptr}, lookup{L"Modules", nullptr},
                          lookup{L"CLSID", nullptr}}) {
    const std::wstring* found = replacements.Find(l.name);
    if (l.value == nullptr) {
      EXPECT_EQ(found, nullptr) << l.name;
    } else {
      // Must stop the test on null, because the next line dereferences the pointer.
      ASSERT_NE(found, nullptr) << l.name;
      EXPECT_EQ(*found, l.value) << l.name;
    }
  }
}

TEST(RegistryReplacementsTest, NameAddedTwiceKeepsItsFirstValue) {
  registry_replacements replacements;
  ASSERT_EQ(replacements.Add(L"APPID", L"{first}"), S_OK);
  // The second add reports success although its value is dropped, so callers cannot tell a
  // duplicate from its result.
  ASSERT_EQ(replacements.Add(L"appid", L"{second}"), S_OK);
  ASSERT_NE(replacements.Find(L"APPID"), nullptr);
  EXPECT_EQ(*replacements.Find(L"APPID"), L"{first}");
}

}  // namespace
}  // namespace kelvra
