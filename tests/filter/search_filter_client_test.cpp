// The built filter DLL as the system uses it: registered through DllRegisterServer, found from
// ".dat" through its persistent handler, created by COM and driven over every file of
// examples/ with small and large buffers; the registry after registration and after
// unregistration, with and without another program's handler on ".dat".
#include <windows.h>
#include <filter.h>
#include <filterr.h>
#include <objbase.h>
#include <propsys.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "filter_client.h"
#include "filter_ids.h"
#include "filter_registration.h"
#include "index_record.h"
#include "log_chunks.h"
#include "thread_log.h"

namespace kelvra {
namespace {

using testing_support::drain_filter;
using testing_support::expect_same_chunks;

// The text form of IID_IFilter, used as a subkey name. filter_class_for reads below it and
// ExpectClassesRegistered checks the same key.
constexpr wchar_t ifilter_addin[] = L"{89BCB740-6119-101A-BCB7-00DD010655AF}";
// Neither this class nor later_handler gets a CLSID key in these tests; they are compared as text
// alone. This one stands on ".dat" before registration, the other replaces ours after it.
constexpr wchar_t foreign_handler[] = L"{5E4F3B2A-1D0C-4B9A-8877-665544332211}";
constexpr wchar_t later_handler[] = L"{0B1C2D3E-4F50-4617-8899-AABBCCDDEEFF}";
const std::wstring filter_key = std::wstring(L"CLSID\\") + KELVRA_CLSID_SEARCHFILTER_TEXT;
const std::wstring handler_key = std::wstring(L"CLSID\\") + KELVRA_CLSID_PERSISTENTHANDLER_TEXT;

// Each char is widened by itself, so the path is expected to be ASCII. "C:/out/f.dll" becomes
// "C:\out\f.dll"; the separators matter because dll_path is later compared with the registered
// server path character by character.
std::wstring windows_path(const char* path) {
  std::wstring wide(path, path + std::char_traits<char>::length(path));
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// A string value below HKEY_CLASSES_ROOT (an empty name: the default value), none when missing.
std::optional<std::wstring> value_of(const std::wstring& key, const wchar_t* name = nullptr) {
  // The size goes in as bytes, not characters. A value that is not REG_SZ or does not fit 1024
  // characters with its terminator counts as missing, while an existing empty string comes back as
  // an engaged L"", which the OpenWithProgids check depends on.
  wchar_t buffer[1024];
  DWORD size = sizeof(buffer);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

bool key_exists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return false;
  RegCloseKey(opened);
  return true;
}

// RegSetKeyValueW creates a missing subkey, so callers may name ".dat\PersistentHandler" straight
// away. The size is in bytes and includes the terminator: L"datfile" has 7 characters, so (7 + 1)
// * 2 = 16 bytes. A failed assertion leaves this helper but does not by itself end the calling
// test.
void set_value(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

// The filter's class for an extension, looked up as the system's indexer does it:
// extension -> PersistentHandler -> PersistentAddinsRegistered\IID_IFilter -> the class.
std::optional<CLSID> filter_class_for(const std::wstring& extension) {
  const std::optional<std::wstring> handler = value_of(extension + L"\\PersistentHandler");
  if (!handler) return std::nullopt;
  const std::optional<std::wstring> filter =
      value_of(L"CLSID\\" + *handler + L"\\PersistentAddinsRegistered\\" + ifilter_addin);
  CLSID clsid;
  // The missing value is tested first, so c_str() is reached with a string present. Text that does
  // not parse as a class id is treated like a missing registration.
  if (!filter || FAILED(CLSIDFromString(filter->c_str(), &clsid))) return std::nullopt;
  return clsid;
}

// Every file of examples/ whose name ends in ".dat" in any case, its subfolders included.
void find_examples(const std::wstring& dir, std::vector<std::wstring>& found) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &entry);
  // A folder that is missing or cannot be listed adds nothing; the caller's minimum count of
  // examples notices that.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    // Without this the recursion would enter the same folder again through "." and climb out of it
    // through "..".
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      find_examples(dir + L"\\" + name, found);
    } else if (name.size() > 4 && lstrcmpiW(name.c_str() + name.size() - 4, L".dat") == 0) {
      found.push_back(dir + L"\\" + name);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

// The path is narrowed character by character, which suits ASCII names. Binary mode keeps line
// ends and multi-byte text as stored; a file that cannot be opened gives an empty result.
byte_text bytes_of_file(const std::wstring& path) {
  std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
  return byte_text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class search_filter_client : public ::testing::Test {
 protected:
  void SetUp() override {
    // S_OK is demanded exactly: S_FALSE would mean that COM was already initialised on this
    // thread, so an earlier test had left its initialisation unbalanced.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // The prefix is this build's own: what an earlier, interrupted run left goes first.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, filter_key.c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, handler_key.c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".dat");
    dll = LoadLibraryW(dll_path.c_str());
    ASSERT_NE(dll, nullptr);
    register_server = export_of("DllRegisterServer");
    unregister_server = export_of("DllUnregisterServer");
    ASSERT_NE(register_server, nullptr);
    ASSERT_NE(unregister_server, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the DLL may not have been loaded.
    // The tests' own filters are scoped to their bodies and are released by now.
    if (dll != nullptr) FreeLibrary(dll);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".dat");
    CoUninitialize();
  }

  using entry_point = HRESULT(STDAPICALLTYPE*)();
  entry_point export_of(const char* name) {
    // The step through void (*)() avoids compiler warnings about casting between unlike function
    // types. A missing export stays null through both casts and is caught by the assertions in
    // SetUp.
    return reinterpret_cast<entry_point>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
  }

  // value_of gives an optional, so a missing value fails the comparison just as a wrong one does.
  // Together the values cover each link that filter_class_for and COM follow from ".dat" to the
  // DLL.
  void ExpectClassesRegistered() {
    EXPECT_EQ(value_of(filter_key + L"\\InprocServer32"), dll_path);
    EXPECT_EQ(value_of(filter_key + L"\\InprocServer32", L"ThreadingModel"), L"Both");
    EXPECT_EQ(value_of(handler_key + L"\\PersistentAddinsRegistered\\" + ifilter_addin),
              KELVRA_CLSID_SEARCHFILTER_TEXT);
    EXPECT_EQ(value_of(L".dat\\PersistentHandler"), KELVRA_CLSID_PERSISTENTHANDLER_TEXT);
  }
  void ExpectClassesGone() {
    EXPECT_FALSE(key_exists(filter_key));
    EXPECT_FALSE(key_exists(handler_key));
  }

  const std::wstring dll_path = windows_path(KELVRA_FILTER_DLL_PATH);
  HMODULE dll = nullptr;
  entry_point register_server = nullptr;
  entry_point unregister_server = nullptr;
};

TEST_F(search_filter_client, found_from_dat_gives_every_example_as_the_plain_text_conversion) {
  ASSERT_EQ(register_server(), S_OK);
  ExpectClassesRegistered();
  // No other handler stood on ".dat" before, so registration must have nothing to remember.
  EXPECT_FALSE(value_of(handler_key, replaced_handler_value));
  const std::optional<CLSID> clsid = filter_class_for(L".dat");
  ASSERT_TRUE(clsid);
  EXPECT_TRUE(IsEqualCLSID(*clsid, CLSID_KelvraSearchFilter));

  std::vector<std::wstring> examples;
  find_examples(windows_path(KELVRA_EXAMPLES_DIR), examples);
  // Guards against a wrong folder, with which the loop below would pass without checking anything.
  ASSERT_GE(examples.size(), 10u);
  std::size_t accepted = 0;
  for (const std::wstring& path : examples) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    const byte_text bytes = bytes_of_file(path);
    const thread_log log = read_thread_log(bytes);
    // The expectation comes from the conversion functions linked into the test, so the DLL is
    // measured against them. A file that is too large or refused by the reader must give an empty
    // chunk list.
    const bool refused =
        bytes.size() > max_dat_file_size || log.refusal != thread_log_refusal::none;
    const std::vector<log_chunk> expected = refused ? std::vector<log_chunk>() : log_chunks(log);
    if (!refused) ++accepted;
    // One unit at a time splits the text everywhere, 7 puts the splits at uneven places and 4096
    // takes long pieces. With two ways of loading, each file gets 3 * 2 = 6 new filter objects,
    // because a loaded filter refuses a second source.
    for (const ULONG buffer_size : {1u, 7u, 4096u}) {
      SCOPED_TRACE(buffer_size);
      // As the filter host does it: a stream on the file; and as other callers do: the path.
      for (const bool by_stream : {true, false}) {
        SCOPED_TRACE(by_stream ? "IInitializeWithStream" : "IPersistFile");
        com_ptr<IFilter> filter;
        ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFilter),
                                   filter.put_void()),
                  S_OK);
        if (by_stream) {
          com_ptr<IStream> stream;
          ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE,
                                           FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, stream.put()),
                    S_OK);
          ASSERT_EQ(filter.query<IInitializeWithStream>()->Initialize(stream.get(), STGM_READ),
                    S_OK);
        } else {
          ASSERT_EQ(filter.query<IPersistFile>()->Load(path.c_str(), STGM_READ), S_OK);
        }
        ULONG flags = 0;
        // Loading succeeds even for a refused file; the refusal shows here, at Init. The chunks
        // are drained in both cases, so a filter that reports an unknown format and still hands
        // out text is caught.
        EXPECT_EQ(filter->Init(IFILTER_INIT_CANON_PARAGRAPHS | IFILTER_INIT_APPLY_INDEX_ATTRIBUTES,
                               0, nullptr, &flags),
                  refused ? FILTER_E_UNKNOWNFORMAT : S_OK);
        expect_same_chunks(drain_filter(filter.get(), buffer_size), expected);
      }
    }
  }
  // A refused file compares two empty lists, so enough accepted ones are needed for the loop to
  // prove anything about text.
  EXPECT_GE(accepted, 5u);

  // LoadIFilter finds the filter from the path's extension where the platform answers it.
  if (const HMODULE query = LoadLibraryW(L"query.dll")) {
    using load_ifilter_fn = HRESULT(STDAPICALLTYPE*)(const WCHAR*, IUnknown*, void**);
    const auto load_ifilter = reinterpret_cast<load_ifilter_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(query, "LoadIFilter")));
    const std::wstring path = windows_path(KELVRA_EXAMPLES_DIR "/shift_jis_thread.dat");
    com_ptr<IFilter> filter;
    // A missing export is turned into E_NOTIMPL and takes the same branch as a failed lookup: a
    // message is printed and the test goes on.
    const HRESULT hr = load_ifilter != nullptr
                           ? load_ifilter(path.c_str(), nullptr, filter.put_void())
                           : E_NOTIMPL;
    if (SUCCEEDED(hr) && filter) {
      ASSERT_EQ(filter->Init(0, 0, nullptr, nullptr), S_OK);
      expect_same_chunks(drain_filter(filter.get(), 64),
                         log_chunks(read_thread_log(bytes_of_file(path))));
    } else {
      std::printf("LoadIFilter is not answered here (0x%08lX); the lookup above stands for it\n",
                  static_cast<unsigned long>(hr));
    }
    // The filter came through query.dll, so it is released while that library is still loaded.
    filter.reset();
    FreeLibrary(query);
  }

  ASSERT_EQ(unregister_server(), S_OK);
  ExpectClassesGone();
  // ".dat" did not exist before registration, so nothing of it remains.
  EXPECT_FALSE(key_exists(L".dat"));
  EXPECT_FALSE(filter_class_for(L".dat"));
}

TEST_F(search_filter_client, another_programs_handler_is_remembered_and_put_back) {
  set_value(L".dat", nullptr, L"datfile");
  set_value(L".dat", L"Content Type", L"text/plain");
  set_value(L".dat\\PersistentHandler", nullptr, foreign_handler);
  set_value(L".dat\\OpenWithProgids", L"datfile", L"");

  // Registering twice remembers the other program's handler, not our own.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(register_server(), S_OK);
    ExpectClassesRegistered();
    EXPECT_EQ(value_of(handler_key, replaced_handler_value), foreign_handler);
  }
  ASSERT_EQ(unregister_server(), S_OK);
  ExpectClassesGone();
  EXPECT_EQ(value_of(L".dat\\PersistentHandler"), foreign_handler);
  EXPECT_EQ(value_of(L".dat"), L"datfile");
  EXPECT_EQ(value_of(L".dat", L"Content Type"), L"text/plain");
  EXPECT_EQ(value_of(L".dat\\OpenWithProgids", L"datfile"), L"");
  // Unregistering again changes nothing.
  EXPECT_EQ(unregister_server(), S_OK);
  EXPECT_EQ(value_of(L".dat\\PersistentHandler"), foreign_handler);
}

TEST_F(search_filter_client, a_handler_set_after_ours_is_left_alone) {
  set_value(L".dat", L"Content Type", L"text/plain");
  ASSERT_EQ(register_server(), S_OK);
  ExpectClassesRegistered();
  EXPECT_EQ(value_of(L".dat", L"Content Type"), L"text/plain");
  // Another program takes over ".dat" while we are registered. Unregistering therefore has to look
  // at the current value before removing or restoring anything, though our own class keys still
  // go.
  set_value(L".dat\\PersistentHandler", nullptr, later_handler);
  ASSERT_EQ(unregister_server(), S_OK);
  ExpectClassesGone();
  EXPECT_EQ(value_of(L".dat\\PersistentHandler"), later_handler);
  EXPECT_EQ(value_of(L".dat", L"Content Type"), L"text/plain");
}

TEST_F(search_filter_client, unregistering_without_own_handler_keeps_dat_as_it_is) {
  // Our handler named, nothing remembered, other values on ".dat": only PersistentHandler goes.
  set_value(L".dat", L"Content Type", L"text/plain");
  ASSERT_EQ(register_server(), S_OK);
  ASSERT_EQ(unregister_server(), S_OK);
  ExpectClassesGone();
  // In the first test the whole ".dat" key disappears; here Content Type keeps it alive and the
  // PersistentHandler subkey alone is removed.
  EXPECT_FALSE(key_exists(L".dat\\PersistentHandler"));
  EXPECT_EQ(value_of(L".dat", L"Content Type"), L"text/plain");
}

}  // namespace
}  // namespace kelvra
