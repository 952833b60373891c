// DllRegisterServer and DllUnregisterServer of the built DLL in a Wine prefix of this test's own,
// with the substitute host's registrar (KelvraHostRegistrar.dll) registered as the host: the
// registry content of both scripts and the type library, the host's entry, creation by ProgID
// and CLSID, re-registration, unregistration, unusual paths, a missing host and each
// withdrawal of the host registration. Every call is made with a Japanese thread locale, which
// must be the same afterwards.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_syskind.h"
#include "com_ptr.h"
#include "component_dll_path.h"
#include "component_list.h"
#include "host_event_factory.h"
#include "kelvra_ids.h"
#include "registry_tree.h"
#include "sampleLib.h"
#include "temp_directory.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

using testing_support::registry_tree;
using testing_support::registry_tree_of;

constexpr wchar_t clsid_text[] = KELVRA_CLSID_INDEXKELVRA_TEXT;
constexpr wchar_t appid_text[] = KELVRA_APPID_TEXT;
constexpr wchar_t libid_text[] = KELVRA_LIBID_SAMPLELIB_TEXT;
constexpr wchar_t prog_id[] = L"GoogleDesktopComponentKelvra.IndexKelvra.1";
constexpr wchar_t independent_prog_id[] = L"GoogleDesktopComponentKelvra.IndexKelvra";
// These paths are relative to HKEY_CLASSES_ROOT, the root that the readers and writers below open
// them under.
const std::wstring clsid_key = std::wstring(L"CLSID\\") + clsid_text;
const std::wstring appid_key = std::wstring(L"AppID\\") + appid_text;
const std::wstring typelib_key = std::wstring(L"TypeLib\\") + libid_text;
constexpr LCID japanese = 0x0411;

// Copies char by char without a code page, so it holds for ASCII paths only. Slashes become
// backslashes: "a/b.dll" gives a\b.dll.
std::wstring widen(const char* text) {
  std::wstring wide(text, text + strlen(text));
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// A server DLL loaded by path with its two self-registration exports.
class registering_dll {
 public:
  // After a failed load both entry pointers stay null, so loaded() is false and no export is
  // looked up on a null module.
  explicit registering_dll(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {
    if (module_ == nullptr) return;
    register_ = export_of("DllRegisterServer");
    unregister_ = export_of("DllUnregisterServer");
  }
  // The object owns one reference to the module; a copy would free it a second time.
  registering_dll(const registering_dll&) = delete;
  registering_dll& operator=(const registering_dll&) = delete;
  // Once the module is freed its entry points are gone. The tests that register a copied DLL rely
  // on this scope ending before they delete the copy.
  ~registering_dll() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Must be true before either call below, since both go through the pointers without a null
  // check. An export that was not found counts as not loaded.
  bool loaded() const { return register_ != nullptr && unregister_ != nullptr; }

  HRESULT register_server() const { return keeping_locale(register_); }
  HRESULT unregister_server() const { return keeping_locale(unregister_); }

 private:
  using entry = HRESULT(STDAPICALLTYPE*)();
  entry export_of(const char* name) const {
    // The step through void (*)() keeps the compiler from warning about a cast between unrelated
    // function types. A null from GetProcAddress stays null.
    return reinterpret_cast<entry>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }
  // Registration switches the thread's locale while it runs and must put it back.
  static HRESULT keeping_locale(entry call) {
    // The locale is set anew before each call, so a change made by an earlier call cannot hide or
    // cause a failure in this one.
    EXPECT_TRUE(SetThreadLocale(japanese));
    const HRESULT result = call();
    EXPECT_EQ(GetThreadLocale(), japanese) << "the thread's locale changed";
    // Puts the thread back on the user's default, so the test's own code between calls does not
    // run under the Japanese locale.
    SetThreadLocale(LOCALE_USER_DEFAULT);
    return result;
  }

  HMODULE module_;
  entry register_ = nullptr;
  entry unregister_ = nullptr;
};

// Finds this component in the host's stored list by the exact text of its CLSID, braces and letter
// case included. An empty list, or one with only other components, gives nothing.
std::optional<host_component> host_entry() {
  std::vector<host_component> list;
  EXPECT_EQ(read_component_list(list), S_OK);
  for (host_component& c : list) {
    if (c.clsid == clsid_text) return c;
  }
  return std::nullopt;
}

// The two placeholder texts keep a missing key and a key without a default value apart in a
// failure message. The at(L"") calls cannot throw, because read_registry_tree enters the key
// itself before it reads any value.
std::wstring default_value(const std::wstring& key) {
  const auto tree = registry_tree_of(HKEY_CLASSES_ROOT, key);
  if (!tree) return L"<no key>";
  const auto found = tree->at(L"").find(L"");
  return found == tree->at(L"").end() ? L"<no value>" : found->second;
}

// Goes by whether the key opens for reading. An existing key without values or subkeys still
// counts, since its tree holds one entry for the key itself.
bool key_exists(const std::wstring& key) {
  return registry_tree_of(HKEY_CLASSES_ROOT, key).has_value();
}

// Creates missing parent keys too, and just opens a key that is already there. The assertion ends
// only this helper; the calling test records the failure and goes on.
void add_key(const std::wstring& key) {
  unique_hkey made;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            made.put(), nullptr),
            ERROR_SUCCESS);
}

// Everything the two scripts and the type library write, read back.
struct registration_contents {
  // Nothing means the key is absent, while an existing but empty key is a tree with one entry. A
  // default-constructed object therefore describes a registry with none of these keys.
  std::optional<registry_tree> appid, appid_dll, prog_id, independent, clsid, typelib;
  bool operator==(const registration_contents&) const = default;
};
registration_contents read_registration() {
  // The values are matched to the members by position. All have the same type, so a swapped pair
  // would compile and compare the wrong keys.
  return {registry_tree_of(HKEY_CLASSES_ROOT, appid_key),
          registry_tree_of(HKEY_CLASSES_ROOT, L"AppID\\GoogleDesktopComponentKelvra.DLL"),
          registry_tree_of(HKEY_CLASSES_ROOT, prog_id),
          registry_tree_of(HKEY_CLASSES_ROOT, independent_prog_id),
          registry_tree_of(HKEY_CLASSES_ROOT, clsid_key),
          registry_tree_of(HKEY_CLASSES_ROOT, typelib_key)};
}

// The registration scripts' entries with their exact texts, for a DLL at path.
void expect_registered_at(const std::wstring& path) {
  // Apart from the type library, each key is compared as a whole tree, so an extra subkey or value
  // fails just as a missing one does.
  const registration_contents got = read_registration();
  // In these literals the outer L"" is the key itself and the inner L"" its default value. This
  // one reads: the AppID key has that default value, no other value and no subkey.
  EXPECT_EQ(got.appid, (registry_tree{{L"", {{L"", L"GoogleDesktopComponentKelvra"}}}}));
  EXPECT_EQ(got.appid_dll, (registry_tree{{L"", {{L"AppID", appid_text}}}}));
  EXPECT_EQ(got.prog_id,
            (registry_tree{{L"", {{L"", L"IndexKelvra Class"}}}, {L"CLSID", {{L"", clsid_text}}}}));
  EXPECT_EQ(got.independent, (registry_tree{{L"", {{L"", L"IndexKelvra Class"}}},
                                            {L"CLSID", {{L"", clsid_text}}},
                                            {L"CurVer", {{L"", prog_id}}}}));
  // Programmable is expected as a key that exists but holds no values, hence the empty braces.
  EXPECT_EQ(got.clsid,
            (registry_tree{{L"", {{L"", L"IndexKelvra Class"}, {L"AppID", appid_text}}},
                           {L"ProgID", {{L"", prog_id}}},
                           {L"VersionIndependentProgID", {{L"", independent_prog_id}}},
                           {L"Programmable", {}},
                           {L"InprocServer32", {{L"", path}, {L"ThreadingModel", L"Both"}}},
                           {L"TypeLib", {{L"", libid_text}}}}));
  // The type library is registered for the DLL it was loaded from.
  ASSERT_TRUE(got.typelib.has_value());
  // The path below the library's key is version, locale in hexadecimal (409 is U.S. English) and
  // platform. Only this value of the type library's tree is compared; a missing key makes at()
  // throw, which the test framework reports as a failure.
  EXPECT_EQ(
      got.typelib->at(std::wstring(L"1.0\\409\\") + testing_support::build_syskind_key).at(L""),
      path);

  const std::optional<host_component> entry = host_entry();
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->title, L"Vondrel");
  EXPECT_EQ(entry->description, L"Indexes dat files of 2ch");
  // The icon text is the DLL's path followed by its index: a DLL at C:\k.dll gives C:\k.dll,201.
  EXPECT_EQ(entry->icon, path + L",201");
  // Registration also calls RegisterForExtension with a null name, but the stored entry lists only
  // the named extension.
  EXPECT_EQ(entry->extensions, std::vector<std::wstring>{L"dat"});
}

// Compares with an object whose members are all absent, so even an empty key left behind fails.
// AppID and CLSID themselves are parents shared with other components and must survive.
void expect_unregistered() {
  const registration_contents got = read_registration();
  EXPECT_EQ(got, registration_contents{});
  EXPECT_FALSE(host_entry().has_value());
  EXPECT_TRUE(key_exists(L"AppID"));
  EXPECT_TRUE(key_exists(L"CLSID"));
}

// Runs a command to its end and returns its exit code, or ~0u when it cannot be started or its
// code cannot be read, so callers that expect 0 fail in those cases too. The text is taken by
// value because CreateProcessW may write into the buffer it is given.
DWORD run(std::wstring command_line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start process, error " << GetLastError();
    return ~0u;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = ~0u;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

class self_registration_test : public testing::Test {
 protected:
  // Runs once for the suite: the host registers itself before the first test and stays loaded
  // until the last has ended. A test that unregisters it has to register it again.
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    host_ = new registering_dll(widen(KELVRA_HOST_DLL_PATH));
    ASSERT_TRUE(host_->loaded());
    ASSERT_EQ(host_->register_server(), S_OK);
  }
  static void TearDownTestSuite() {
    // The host DLL is released while COM is still initialized on this thread.
    delete host_;
    CoUninitialize();
  }
  void SetUp() override {
    // A null value deletes the variable. The environment belongs to the process, so a plan or log
    // path left by a test that ended early at an assertion would otherwise reach the next one.
    SetEnvironmentVariableW(L"KELVRA_HOST_FAIL", nullptr);
    SetEnvironmentVariableW(L"KELVRA_HOST_LOG", nullptr);
  }

  // What the substitute host was asked since the log was set.
  std::vector<std::string> host_calls() {
    // A log that was never created reads as no lines, so an empty result also covers a host that
    // was not called at all.
    std::ifstream in{std::filesystem::path(log_path_)};
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void log_host_calls() {
    log_path_ = temp_.file(L"host-calls.log");
    // Each call starts a fresh log, which lets a loop compare the calls of one round only. The
    // deletion fails harmlessly when there is no file yet.
    DeleteFileW(log_path_.c_str());
    SetEnvironmentVariableW(L"KELVRA_HOST_LOG", log_path_.c_str());
  }

  static registering_dll* host_;
  testing_support::temp_directory temp_;
  std::wstring log_path_;
};
registering_dll* self_registration_test::host_ = nullptr;

// A copy of the DLL elsewhere, registered from there. Runs before any test makes COM load the
// built DLL, so the copy (of the same file name) is loaded in its own right.
TEST_F(self_registration_test, path_with_a_single_quote_is_written_with_one_quote) {
  const std::wstring directory = temp_.path() + L"\\O'Neil";
  ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr));
  const std::wstring copy = directory + L"\\GoogleDesktopComponentKelvra.dll";
  ASSERT_TRUE(CopyFileW(testing_support::component_dll_path().c_str(), copy.c_str(), TRUE));
  {
    // The DLL has to be unloaded before its file can be deleted, so the object lives in a block of
    // its own.
    const registering_dll dll(copy);
    ASSERT_TRUE(dll.loaded());
    ASSERT_EQ(dll.register_server(), S_OK);
    // The expected texts contain the path with its single quote as it is, so a doubled or dropped
    // quote in InprocServer32, the type library or the icon would fail here.
    expect_registered_at(copy);
    EXPECT_EQ(dll.unregister_server(), S_OK);
    expect_unregistered();
  }
  EXPECT_TRUE(DeleteFileW(copy.c_str()));
  EXPECT_TRUE(RemoveDirectoryW(directory.c_str()));
}

TEST_F(self_registration_test, path_of_260_units_or_more_fails_before_anything_is_written) {
  std::wstring directory = temp_.path();
  std::vector<std::wstring> made;
  // Each round adds 61 units, a backslash and 60 letters. From a temporary path of 40 units the
  // lengths are 101, 162, 223 and 284, so four directories are made, and the file name brings the
  // path to 317.
  while (directory.size() < 260) {
    directory += L"\\" + std::wstring(60, L'd');
    ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr)) << GetLastError();
    made.push_back(directory);
  }
  const std::wstring copy = directory + L"\\GoogleDesktopComponentKelvra.dll";
  ASSERT_TRUE(CopyFileW(testing_support::component_dll_path().c_str(), copy.c_str(), TRUE));
  log_host_calls();
  {
    const registering_dll dll(copy);
    ASSERT_TRUE(dll.loaded()) << "cannot load the DLL from a long path, error " << GetLastError();
    // The error must come before the first write: the checks below find no key written and no call
    // made to the host.
    EXPECT_EQ(dll.register_server(), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(read_registration(), registration_contents{});
    EXPECT_TRUE(host_calls().empty());
  }
  DeleteFileW(copy.c_str());
  // Goes from the innermost directory outwards, because RemoveDirectoryW removes only empty
  // directories.
  for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

TEST_F(self_registration_test, regsvr32_enters_both_scripts_the_type_library_and_the_host_entry) {
  const std::wstring path = testing_support::component_dll_path();
  // Registration happens in another process here, so what is checked afterwards is what it left in
  // the registry and in the host's list. The quotes keep a path with spaces in one argument.
  ASSERT_EQ(run(L"regsvr32.exe /s \"" + path + L"\""), 0u);
  expect_registered_at(path);

  // A client reaches the class by either ProgID and by CLSID.
  for (const wchar_t* name : {prog_id, independent_prog_id}) {
    CLSID found{};
    ASSERT_EQ(CLSIDFromProgID(name, &found), S_OK) << name;
    EXPECT_EQ(found, CLSID_IndexKelvra);
  }
  com_ptr<IIndexKelvra> component;
  ASSERT_EQ(CoCreateInstance(CLSID_IndexKelvra, nullptr, CLSCTX_INPROC_SERVER, IID_IIndexKelvra,
                             component.put_void()),
            S_OK);
  // A refused file's error information names the ProgID as its source.
  const std::wstring not_a_log = temp_.write(L"refused.dat", "no fields on this line\n");
  const unique_bstr file(SysAllocString(not_a_log.c_str()));
  com_ptr<host::host_event_factory> factory = host::host_event_factory::create();
  EXPECT_TRUE(FAILED(component->HandleFile(file.get(), factory.get())));
  com_ptr<IErrorInfo> info;
  // GetErrorInfo hands over the thread's error object and clears it, so it is asked right after
  // the refused call. S_OK also proves that there was one; with none it returns S_FALSE.
  ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
  unique_bstr source;
  ASSERT_EQ(info->GetSource(source.put()), S_OK);
  EXPECT_STREQ(source.get(), prog_id);
  component.reset();

  ASSERT_EQ(run(L"regsvr32.exe /s /u \"" + path + L"\""), 0u);
  expect_unregistered();
  // What is not registered is nothing to remove: unregistering again succeeds.
  ASSERT_EQ(run(L"regsvr32.exe /s /u \"" + path + L"\""), 0u);
  expect_unregistered();
}

TEST_F(self_registration_test,
       failed_registration_removes_what_it_wrote_and_unregistration_succeeds_after_it) {
  // A volatile key takes no lasting subkeys, so the step that enters one beneath it fails.
  const struct {
    const wchar_t* volatile_key;
    const char* failing_step;
  } cases[] = {
      {prog_id, "the class script"},
      {typelib_key.c_str(), "the type library"},
  };
  const registering_dll dll(testing_support::component_dll_path());
  ASSERT_TRUE(dll.loaded());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing_step);
    {
      unique_hkey made;
      // The volatile option counts only when the key is created and is ignored for an existing
      // one, so each round has to start unregistered. The check at the end of the round sees to
      // that.
      ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, c.volatile_key, 0, nullptr, REG_OPTION_VOLATILE,
                                KEY_WRITE, nullptr, made.put(), nullptr),
                ERROR_SUCCESS);
    }
    log_host_calls();
    EXPECT_TRUE(FAILED(dll.register_server()));
    // No host call at all shows that the scripts and the type library are entered before the host
    // is asked for anything.
    EXPECT_TRUE(host_calls().empty());
    // The result is not checked, as the failed registration may have removed the key already.
    // RegDeleteKeyW does not delete a key that has subkeys, so leftovers beneath it still show in
    // the next check.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, c.volatile_key);
    expect_unregistered();
    EXPECT_EQ(dll.unregister_server(), S_OK);
    expect_unregistered();
  }
}

TEST_F(self_registration_test,
       registering_twice_equals_once_and_clears_foreign_subkeys_of_ForceRemove_keys) {
  const registering_dll dll(testing_support::component_dll_path());
  ASSERT_TRUE(dll.loaded());
  ASSERT_EQ(dll.register_server(), S_OK);
  const registration_contents once = read_registration();
  // One foreign key sits directly below the class key and one a level deeper. The second
  // registration must clear both for the trees to equal the first snapshot.
  add_key(clsid_key + L"\\Foreign");
  add_key(clsid_key + L"\\Programmable\\Foreign");
  ASSERT_EQ(dll.register_server(), S_OK);
  EXPECT_EQ(read_registration(), once);
  EXPECT_EQ(dll.unregister_server(), S_OK);
  expect_unregistered();
}

TEST_F(self_registration_test, unregistration_keeps_keys_that_hold_foreign_subkeys) {
  const registering_dll dll(testing_support::component_dll_path());
  ASSERT_TRUE(dll.loaded());
  ASSERT_EQ(dll.register_server(), S_OK);
  add_key(std::wstring(independent_prog_id) + L"\\Foreign");
  {
    // A foreign value keeps no key.
    unique_hkey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, prog_id, 0, KEY_SET_VALUE, key.put()),
              ERROR_SUCCESS);
    // The size is in bytes: L"x" and its terminator at two bytes each make 4.
    ASSERT_EQ(
        RegSetValueExW(key.get(), L"Foreign", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4),
        ERROR_SUCCESS);
  }
  EXPECT_EQ(dll.unregister_server(), S_OK);
  EXPECT_FALSE(key_exists(prog_id));
  EXPECT_FALSE(key_exists(clsid_key));
  // The foreign subkey keeps its parent alive, but the component's own subkeys beside it still
  // have to go.
  EXPECT_TRUE(key_exists(std::wstring(independent_prog_id) + L"\\Foreign"));
  EXPECT_FALSE(key_exists(std::wstring(independent_prog_id) + L"\\CLSID"));
  EXPECT_FALSE(key_exists(std::wstring(independent_prog_id) + L"\\CurVer"));
  EXPECT_FALSE(host_entry().has_value());
  // Deletes the kept key together with the foreign one, so that the last check passes and later
  // tests start with a clean registry.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, independent_prog_id), ERROR_SUCCESS);
  expect_unregistered();
}

TEST_F(self_registration_test,
       without_the_host_the_registrars_creation_failure_is_returned_and_com_entries_stay) {
  ASSERT_EQ(host_->unregister_server(), S_OK);
  const registering_dll dll(testing_support::component_dll_path());
  ASSERT_TRUE(dll.loaded());
  EXPECT_EQ(dll.register_server(), REGDB_E_CLASSNOTREG);
  // The COM entries are written before the registrar is created, and its failure does not roll
  // them back. A failed script or type library, by contrast, removes everything.
  EXPECT_EQ(default_value(clsid_key + L"\\InprocServer32"), testing_support::component_dll_path());
  EXPECT_TRUE(key_exists(typelib_key));
  // Unregistration succeeds although the host's registrar is still not registered.
  EXPECT_EQ(dll.unregister_server(), S_OK);
  EXPECT_EQ(read_registration(), registration_contents{});
  // The host is registered once for the suite, so later tests depend on its being put back here.
  ASSERT_EQ(host_->register_server(), S_OK);
}

TEST_F(self_registration_test,
       each_failed_host_call_ends_registration_and_all_but_the_declaration_are_withdrawn) {
  // The host's log is read as narrow lines. Copying the units one by one is enough because a
  // CLSID's text is ASCII.
  const std::string clsid(clsid_text, clsid_text + wcslen(clsid_text));
  const std::string declare = "DeclareComponent " + clsid, remove = "RemoveComponent " + clsid;
  const std::string obtain = "ObtainRegistration GoogleDesktop.IndexingRegistration";
  const std::string for_null = "RegisterForExtension (null)", for_dat = "RegisterForExtension dat";
  const std::string commit = "CommitComponent";
  struct withdrawal_case {
    // A plan names a host call and the result it is to give; #n picks the n-th call of that name.
    // RegisterForExtension#2 lets the null name pass and fails on dat.
    const wchar_t* plan;
    HRESULT result;
    std::vector<std::string> calls;
    bool stored;
  };
  // A refused declaration leaves nothing to withdraw, so RemoveComponent follows only the later
  // failures. The last plan answers S_FALSE, which is a success code: it is returned unchanged,
  // nothing is withdrawn and the entry is stored.
  const withdrawal_case cases[] = {
      {L"DeclareComponent:0x80004005", E_FAIL, {declare}, false},
      {L"ObtainRegistration:0x80004005", E_FAIL, {declare, obtain, remove}, false},
      {L"RegisterForExtension#1:0x80070005",
       E_ACCESSDENIED,
       {declare, obtain, for_null, remove},
       false},
      {L"RegisterForExtension#2:0x80070005",
       E_ACCESSDENIED,
       {declare, obtain, for_null, for_dat, remove},
       false},
      {L"CommitComponent:0x8000FFFF",
       E_UNEXPECTED,
       {declare, obtain, for_null, for_dat, commit, remove},
       false},
      {L"CommitComponent:0x00000001", S_FALSE, {declare, obtain, for_null, for_dat, commit}, true},
  };
  const registering_dll dll(testing_support::component_dll_path());
  ASSERT_TRUE(dll.loaded());
  for (const withdrawal_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.plan)));
    SetEnvironmentVariableW(L"KELVRA_HOST_FAIL", c.plan);
    log_host_calls();
    EXPECT_EQ(dll.register_server(), c.result);
    EXPECT_EQ(host_calls(), c.calls);
    EXPECT_EQ(host_entry().has_value(), c.stored);
    // The COM registration stays whatever the host answered.
    EXPECT_EQ(default_value(clsid_key + L"\\InprocServer32"),
              testing_support::component_dll_path());
    // Cleared first, so that the unregistration which cleans up for the next case meets a host
    // without a planned failure.
    SetEnvironmentVariableW(L"KELVRA_HOST_FAIL", nullptr);
    EXPECT_EQ(dll.unregister_server(), S_OK);
    expect_unregistered();
  }
}

// A reinstallation's registration that the host refuses after the declaration withdraws that
// declaration alone: the entry of the registration before it stays, as it was.
TEST_F(self_registration_test, a_withdrawn_reregistration_leaves_the_entry_committed_before) {
  const registering_dll dll(testing_support::component_dll_path());
  ASSERT_TRUE(dll.loaded());
  // The plans cover both ends of the sequence after the declaration: the first call that follows
  // it and the final commit.
  for (const wchar_t* plan : {L"ObtainRegistration:0x80004005", L"CommitComponent:0x80004005"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(plan)));
    // Registers with no plan in force, so that an entry is committed before the second
    // registration is refused.
    ASSERT_EQ(dll.register_server(), S_OK);
    const std::optional<host_component> before = host_entry();
    ASSERT_TRUE(before.has_value());
    SetEnvironmentVariableW(L"KELVRA_HOST_FAIL", plan);
    EXPECT_EQ(dll.register_server(), E_FAIL);
    SetEnvironmentVariableW(L"KELVRA_HOST_FAIL", nullptr);
    const std::optional<host_component> after = host_entry();
    ASSERT_TRUE(after.has_value());
    // The withdrawal names the component by CLSID just as unregistration does, yet before a commit
    // it must leave the stored entry alone. The unregistration below then does remove it.
    EXPECT_EQ(after->icon, before->icon);
    EXPECT_EQ(after->extensions, before->extensions);
    EXPECT_EQ(dll.unregister_server(), S_OK);
    expect_unregistered();
  }
}

}  // namespace
}  // namespace kelvra
