// The interpreter over the real registry: inline scripts applied below a private key (and once
// directly below HKEY_CLASSES_ROOT), read back with the platform's own calls, and compared
// with the same steps over the in-memory registry that the native tests trust.
#include "win32_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apply_registry_script.h"
#include "component_registry_scripts.h"
#include "memory_registry.h"
#include "private_registry_key.h"
#include "registry_contents.h"

namespace kelvra {
namespace {

using testing_support::component_replacements;
using testing_support::private_registry_key;
using testing_support::sorted;

std::string readable(const wchar_t* text, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  return out;
}

// Every key and string value below key, in memory_registry's line format.
void append_contents(HKEY key, const std::string& path, std::vector<std::string>& lines) {
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD name_length = 16384;
    wchar_t data[4096];
    DWORD data_bytes = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(key, index, name, &name_length, nullptr, &type, reinterpret_cast<BYTE*>(data),
                      &data_bytes) != ERROR_SUCCESS) {
      break;
    }
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    std::size_t data_length = data_bytes / sizeof(wchar_t);
    if (data_length > 0 && data[data_length - 1] == L'\0') --data_length;
    lines.push_back(path + " : " +
                    (name_length == 0 ? std::string("@") : readable(name, name_length)) + " = " +
                    readable(data, data_length));
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD name_length = 256;
    if (RegEnumKeyExW(key, index, name, &name_length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    const std::string subpath =
        (path.empty() ? std::string() : path + "\\") + readable(name, name_length);
    lines.push_back(subpath);
    HKEY subkey = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, name, 0, KEY_READ, &subkey), ERROR_SUCCESS);
    append_contents(subkey, subpath, lines);
    RegCloseKey(subkey);
  }
}

std::vector<std::string> contents_below(HKEY key) {
  std::vector<std::string> lines;
  append_contents(key, std::string(), lines);
  return sorted(std::move(lines));
}

struct script_step {
  std::u16string_view script;
  script_mode mode;
};

constexpr script_step register_appid{testing_support::appid_script, script_mode::registration};
constexpr script_step register_class{testing_support::class_script, script_mode::registration};
constexpr script_step unregister_appid{testing_support::appid_script, script_mode::unregistration};
constexpr script_step unregister_class{testing_support::class_script, script_mode::unregistration};
// Keys of others beneath the component's keys, entered by a script that never removes them.
constexpr script_step add_foreign_subkeys{
    uR"(HKCR {
      NoRemove CLSID { NoRemove )" KELVRA_TEST_CLSID_TEXT uR"( {
        NoRemove 'Implemented Categories' { NoRemove {X} = s 'x' }
        NoRemove InprocServer32 { NoRemove Foreign }
      } }
      NoRemove GoogleDesktopComponentKelvra.IndexKelvra { NoRemove Foreign = s 'kept' }
    })",
    script_mode::registration};

TEST(win32_registry, scripts_leave_the_same_entries_as_in_memory) {
  struct scenario {
    const char* name;
    std::vector<script_step> steps;
  };
  const scenario scenarios[] = {
      {"register", {register_appid, register_class}},
      {"register twice", {register_appid, register_class, register_appid, register_class}},
      {"ForceRemove clears foreign subkeys",
       {register_appid, register_class, add_foreign_subkeys, register_class}},
      {"unregister", {register_appid, register_class, unregister_class, unregister_appid}},
      {"unregister keeps keys with foreign subkeys",
       {register_appid, register_class, add_foreign_subkeys, unregister_class, unregister_appid}},
  };
  const registry_replacements replacements = component_replacements();
  for (const scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    private_registry_key root(L"Scripts");
    ASSERT_NE(root.get(), nullptr);
    win32_registry real(root.get());
    memory_registry in_memory;
    for (const script_step& step : s.steps) {
      EXPECT_TRUE(apply_registry_script(real, step.script, replacements, step.mode).succeeded());
      EXPECT_TRUE(
          apply_registry_script(in_memory, step.script, replacements, step.mode).succeeded());
    }
    EXPECT_EQ(contents_below(root.get()), sorted(in_memory.contents()));
  }
}

TEST(win32_registry, both_scripts_write_their_entries_with_one_quote_in_the_path) {
  private_registry_key root(L"Component");
  ASSERT_NE(root.get(), nullptr);
  win32_registry reg(root.get());
  const registry_replacements replacements = component_replacements();
  ASSERT_TRUE(apply_registry_script(reg, testing_support::appid_script, replacements,
                                    script_mode::registration)
                  .succeeded());
  ASSERT_TRUE(apply_registry_script(reg, testing_support::class_script, replacements,
                                    script_mode::registration)
                  .succeeded());
  EXPECT_EQ(contents_below(root.get()), testing_support::component_entries());

  wchar_t path[MAX_PATH] = {};
  DWORD bytes = sizeof path;
  const std::wstring inproc =
      std::wstring(L"CLSID\\") + L"" KELVRA_TEST_CLSID_TEXT L"\\InprocServer32";
  ASSERT_EQ(RegGetValueW(root.get(), inproc.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &bytes),
            ERROR_SUCCESS);
  EXPECT_STREQ(path, L"C:\\Program Files\\O'Neil\\GoogleDesktopComponentKelvra.dll");
}

TEST(win32_registry, applies_directly_below_HKEY_CLASSES_ROOT) {
  private_registry_key cleanup(L"Direct");
  registry_replacements replacements;
  ASSERT_EQ(replacements.add(u"TESTKEY", utf16_view(cleanup.name())), win32_error::success);
  constexpr std::u16string_view script =
      u"HKCR { ForceRemove '%TESTKEY%' = s 'x' { val V = s 'it''s' Sub } }";
  win32_registry reg;

  ASSERT_TRUE(
      apply_registry_script(reg, script, replacements, script_mode::registration).succeeded());
  wchar_t value[16] = {};
  DWORD bytes = sizeof value;
  ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, cleanup.name().c_str(), L"V", RRF_RT_REG_SZ, nullptr,
                         value, &bytes),
            ERROR_SUCCESS);
  EXPECT_STREQ(value, L"it's");
  const std::wstring sub = cleanup.name() + L"\\Sub";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  ASSERT_TRUE(
      apply_registry_script(reg, script, replacements, script_mode::unregistration).succeeded());
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, cleanup.name().c_str(), 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace kelvra
