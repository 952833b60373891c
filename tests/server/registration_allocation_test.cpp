// Registration when memory runs out at each of its allocations in turn (operator new, and the
// BSTRs, VARIANTs and SAFEARRAYs it makes through the platform), alone and with every later one:
// - RegisterWithHost and UnregisterFromHost against the recording registrar: the normal result
//   or E_OUTOFMEMORY, no withdrawal after a failed allocation (only the host's failures call for
//   one), the host given exactly the normal calls and description when the result is success,
//   every reference back and every COM block freed;
// - DllRegisterServer and DllUnregisterServer of the server linked into this program, with the
//   substitute host's registrar registered in this program's own prefix: the normal result or
//   E_OUTOFMEMORY, the thread's locale as before, every COM block freed, the registry as after a
//   success when the result is success, and after a failed run an unregistration and a clean
//   registration leave exactly the normal content.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>
#include <olectl.h>
#include <oleauto.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "com_allocation_spy.h"
#include "component_list.h"
#include "failing_allocations.h"
#include "host_registration.h"
#include "kelvra_ids.h"
#include "recording_host_registrar.h"
#include "registry_tree.h"
#include "unique_handle.h"
#include "com_registration.h"
#include "type_library_registration.h"

namespace kelvra {
namespace {

using testing_support::com_allocation_spy;
using testing_support::nth_allocation_fails;
using testing_support::registry_tree;
using testing_support::registry_tree_of;

constexpr LCID japanese = 0x0411;

// Runs prepare, then run with the allocation numbered 1, 2, ... failing (and every later one
// with later_ones_fail), then check with that number and whether the allocation was reached,
// until a run needs no failure. Returns the allocations of that last run: the points reached.
std::size_t for_every_allocation(bool later_ones_fail, const std::function<void()>& prepare,
                                 const std::function<void()>& run,
                                 const std::function<void(std::size_t, bool)>& check) {
  for (std::size_t failing = 1; failing < 10'000; ++failing) {
    prepare();
    bool failed = false;
    std::size_t allocations = 0;
    {
      const nth_allocation_fails on_this_thread(failing, later_ones_fail);
      run();
      failed = on_this_thread.failed();
      allocations = on_this_thread.allocations();
    }
    check(failing, failed);
    if (!failed) return allocations;
  }
  ADD_FAILURE() << "no run without a failure";
  return 0;
}

const char* mode_name(bool later_ones_fail) {
  return later_ones_fail ? "every allocation from the n-th on fails" : "the n-th allocation fails";
}

class registration_allocation_failure : public testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(registration_allocation_failure, at_every_allocation_of_register_with_host) {
  using namespace testing_support;
  const com_allocation_spy spy;
  ASSERT_TRUE(spy.active()) << "the malloc spy is registered and OANOCACHE is set";
  const wchar_t* const extensions[] = {L"dat", L"log"};
  const std::vector<std::wstring> normal_calls = {declare_call,
                                                  obtain_call,
                                                  for_null_call,
                                                  L"RegisterForExtension dat",
                                                  L"RegisterForExtension log",
                                                  commit_call};
  const std::vector<std::wstring> normal_description = {
      L"Title", L"Vondrel", L"Description", L"Indexes dat files of 2ch", L"Icon", L"C:\\k.dll,201"};
  for (const bool later_ones_fail : {false, true}) {
    SCOPED_TRACE(mode_name(later_ones_fail));
    com_ptr<recording_registrar> registrar;
    HRESULT result = S_OK;
    long outstanding = 0;
    const auto prepare = [&] {
      registrar = Prepare({});
      outstanding = spy.outstanding();
    };
    // Only the test's reference to each fake is left, and every COM block is freed.
    const auto expect_released = [&] {
      next_registrar.reset();
      EXPECT_EQ(spy.outstanding(), outstanding) << "COM blocks left allocated";
      EXPECT_EQ(registrar->references(), 1u);
      if (registrar->registration) {
        EXPECT_EQ(registrar->registration->references(), 1u);
      }
    };
    const std::size_t points = for_every_allocation(
        later_ones_fail, prepare,
        [&] {
          result = RegisterWithHost(component_clsid, L"Vondrel", L"Indexes dat files of 2ch",
                                    L"C:\\k.dll,201", 2, extensions, &CreateRecordingRegistrar);
        },
        [&](std::size_t failing, bool failed) {
          SCOPED_TRACE(failing);
          expect_released();
          if (failed) {
            EXPECT_TRUE(result == S_OK || result == E_OUTOFMEMORY) << std::hex << result;
          } else {
            EXPECT_EQ(result, S_OK);
          }
          if (result == S_OK) {
            EXPECT_EQ(registrar->calls, normal_calls);
            EXPECT_EQ(registrar->description, normal_description);
            return;
          }
          // The calls made so far, in order, and no withdrawal: the host refused nothing.
          ASSERT_LT(registrar->calls.size(), normal_calls.size());
          EXPECT_TRUE(
              std::equal(registrar->calls.begin(), registrar->calls.end(), normal_calls.begin()));
          if (!registrar->calls.empty()) {
            EXPECT_EQ(registrar->description, normal_description) << "declared with a text missing";
          }
        });
    std::printf("RegisterWithHost, %s: %zu allocation points\n", mode_name(later_ones_fail),
                points);

    const std::size_t removal_points = for_every_allocation(
        later_ones_fail, prepare,
        [&] { result = UnregisterFromHost(component_clsid, &CreateRecordingRegistrar); },
        [&](std::size_t failing, bool failed) {
          SCOPED_TRACE(failing);
          expect_released();
          if (failed && result != S_OK) {
            EXPECT_EQ(result, E_OUTOFMEMORY) << std::hex << result;
            EXPECT_TRUE(registrar->calls.empty());
          } else {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(registrar->calls, std::vector<std::wstring>{remove_call});
          }
        });
    std::printf("UnregisterFromHost, %s: %zu allocation points\n", mode_name(later_ones_fail),
                removal_points);
  }
}

// --- DllRegisterServer and DllUnregisterServer of the linked server ----------------------------

std::wstring windows_path(const char* narrow) {
  std::wstring path(narrow, narrow + std::char_traits<char>::length(narrow));
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// Everything registration writes: the AppID, ProgID, class, type-library and interface keys,
// and the substitute host's list of components.
struct registration_contents {
  std::vector<std::optional<registry_tree>> keys;
  std::vector<host_component> host;
  bool shared_keys_kept = false;
  bool operator==(const registration_contents& other) const {
    if (keys != other.keys || shared_keys_kept != other.shared_keys_kept ||
        host.size() != other.host.size())
      return false;
    for (std::size_t i = 0; i < host.size(); ++i) {
      const host_component& a = host[i];
      const host_component& b = other.host[i];
      if (a.clsid != b.clsid || a.title != b.title || a.description != b.description ||
          a.icon != b.icon || a.extensions != b.extensions) {
        return false;
      }
    }
    return true;
  }
};

// Every key read, as lines "N: subkey : name = value", and the host's entries, for a failure message.
void PrintTo(const registration_contents& contents, std::ostream* out) {
  const auto narrow = [](const std::wstring& text) {
    std::string bytes;
    for (const wchar_t c : text) bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return bytes;
  };
  for (std::size_t i = 0; i < contents.keys.size(); ++i) {
    if (!contents.keys[i]) {
      *out << "\n" << i << ": (none)";
      continue;
    }
    for (const auto& [path, values] : *contents.keys[i]) {
      *out << "\n" << i << ": " << narrow(path);
      for (const auto& [name, value] : values)
        *out << "\n"
             << i << ": " << narrow(path) << " : " << narrow(name) << " = " << narrow(value);
    }
  }
  *out << "\nshared keys kept: " << contents.shared_keys_kept;
  for (const host_component& c : contents.host) {
    *out << "\nhost: " << narrow(c.clsid) << " " << narrow(c.title) << " / "
         << narrow(c.description) << " / " << narrow(c.icon) << " / " << c.extensions.size()
         << " extensions";
  }
}

bool key_exists(const wchar_t* key) {
  unique_hkey opened;
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

// The position of the Interface key among registration_contents::keys.
constexpr std::size_t interface_key = 6;

registration_contents read_registration() {
  registration_contents contents;
  for (const std::wstring& key : {std::wstring(L"AppID\\") + KELVRA_APPID_TEXT,
                                  std::wstring(L"AppID\\GoogleDesktopComponentKelvra.DLL"),
                                  std::wstring(L"GoogleDesktopComponentKelvra.IndexKelvra.1"),
                                  std::wstring(L"GoogleDesktopComponentKelvra.IndexKelvra"),
                                  std::wstring(L"CLSID\\") + KELVRA_CLSID_INDEXKELVRA_TEXT,
                                  std::wstring(L"TypeLib\\") + KELVRA_LIBID_SAMPLELIB_TEXT,
                                  std::wstring(L"Interface\\") + KELVRA_IID_IINDEXKELVRA_TEXT}) {
    contents.keys.push_back(registry_tree_of(HKEY_CLASSES_ROOT, key));
  }
  // Unregistration never removes the two shared keys.
  contents.shared_keys_kept = key_exists(L"AppID") && key_exists(L"CLSID");
  EXPECT_EQ(read_component_list(contents.host), S_OK);
  return contents;
}

// The entry point called with a Japanese thread locale, which it must leave as it was.
HRESULT keeping_locale(HRESULT(STDAPICALLTYPE* entry)()) {
  EXPECT_TRUE(SetThreadLocale(japanese));
  const HRESULT result = entry();
  EXPECT_EQ(GetThreadLocale(), japanese) << "the thread's locale changed";
  SetThreadLocale(LOCALE_USER_DEFAULT);
  return result;
}

TEST_F(registration_allocation_failure, at_every_allocation_of_dll_register_and_unregister_server) {
  const com_allocation_spy spy;
  ASSERT_TRUE(spy.active()) << "the malloc spy is registered and OANOCACHE is set";
  // The substitute host, registered in this program's prefix.
  const HMODULE host = LoadLibraryW(windows_path(KELVRA_HOST_DLL_PATH).c_str());
  ASSERT_NE(host, nullptr);
  const auto register_host = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void (*)()>(GetProcAddress(host, "DllRegisterServer")));
  ASSERT_NE(register_host, nullptr);
  ASSERT_EQ(register_host(), S_OK);

  const registration_contents unregistered = read_registration();
  ASSERT_EQ(keeping_locale(&DllRegisterServer), S_OK);
  const registration_contents registered = read_registration();
  ASSERT_EQ(registered.host.size(), unregistered.host.size() + 1)
      << "the component entered in the host's list";
  ASSERT_NE(registered, unregistered);

  using entry_point = HRESULT(STDAPICALLTYPE*)();
  const struct {
    const char* name;
    entry_point entry;
    entry_point to_start;  // brings the registry to the state the entry point changes
    const registration_contents& after;
  } cases[] = {
      {"DllRegisterServer", &DllRegisterServer, &DllUnregisterServer, registered},
      {"DllUnregisterServer", &DllUnregisterServer, &DllRegisterServer, unregistered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool later_ones_fail : {false, true}) {
      SCOPED_TRACE(mode_name(later_ones_fail));
      HRESULT result = S_OK;
      long outstanding = 0;
      std::size_t platform_answers = 0;
      const std::size_t points = for_every_allocation(
          later_ones_fail,
          [&] {
            EXPECT_EQ(keeping_locale(c.to_start), S_OK);
            outstanding = spy.outstanding();
          },
          [&] { result = keeping_locale(c.entry); },
          [&](std::size_t failing, bool failed) {
            SCOPED_TRACE(failing);
            EXPECT_EQ(spy.outstanding(), outstanding) << "COM blocks left allocated";
            if (!failed) {
              EXPECT_EQ(result, S_OK);
            } else if (result == E_FAIL || result == TYPE_E_INVALIDSTATE) {
              ++platform_answers;
            } else {
              EXPECT_TRUE(result == S_OK || result == E_OUTOFMEMORY) << std::hex << result;
            }
            bool as_after = false;
            if (result == S_OK) {
              registration_contents got = read_registration();
              as_after = got == c.after;
              if (!as_after) {
                // Only the interface's entry may lack what the platform could not allocate.
                got.keys[interface_key] = c.after.keys[interface_key];
                EXPECT_EQ(got, c.after) << "a success left the registry otherwise";
                ++platform_answers;
              }
            }
            if (as_after) return;
            // Unregistering what a failed run left may fail itself (a type library that is not
            // registered cannot be unregistered); a clean registration mends everything.
            keeping_locale(&DllUnregisterServer);
            EXPECT_EQ(keeping_locale(&DllRegisterServer), S_OK);
            EXPECT_EQ(read_registration(), registered);
          });
      std::printf(
          "%s, %s: %zu allocation points, %zu answered by the platform's type-library code as "
          "Wine answers them\n",
          c.name, mode_name(later_ones_fail), points, platform_answers);
    }
  }
  FreeLibrary(host);
}

}  // namespace
}  // namespace kelvra
