// IDispatch of CIndexKelvra in the built DLL, created as COM creates it: the type information
// loaded from the registered type library, GetIDsOfNames, and Invoke reaching HandleFile with
// its arguments converted, for callers of either locale.
#include <windows.h>

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>
#include <thread>
#include <vector>

#include "build_syskind.h"
#include "com_ptr.h"
#include "component_dll_path.h"
#include "host_event_factory.h"
#include "loaded_component_dll.h"
#include "log_template.h"
#include "sampleLib.h"
#include "temp_directory.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

// Calls the component's IDispatch through the built DLL and checks the outcome from both ends: the
// HRESULT and exception fields that come back, and the events recorded by a factory the test owns.
// component_dispatch loads the DLL and creates one object per test; registered_dispatch adds the
// type library registration that late binding depends on. InvokeHandleFile packs the arguments and
// gathers the answer, after which the factory's event list tells whether HandleFile ran and with
// which path. Many tests pass a path that does not exist, so a file-not-found scode shows that the
// call got all the way through. The registration lives outside the process, so it is removed
// around each suite as well as by its owner.
constexpr LCID english_us = 0x0409;
constexpr LCID japanese = 0x0411;
// The Win32 code 2 wrapped as an HRESULT, 0x80070002. Through Invoke it is expected in the scode,
// while the result itself is DISP_E_EXCEPTION.
constexpr HRESULT file_not_found = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

void unregister_type_library() {
  // The result is ignored on purpose: when called before a suite there is usually nothing
  // registered, and that is no failure. Version, locale and syskind must match those of the
  // registered library, or the entry stays.
  UnRegisterTypeLib(LIBID_sampleLib, 1, 0, english_us, testing_support::build_syskind);
}

// The type library registered from the DLL, as self-registration registers it, for the
// lifetime of this object.
class registered_type_library {
 public:
  registered_type_library() {
    std::wstring path = testing_support::component_dll_path();
    com_ptr<ITypeLib> library;
    // REGKIND_NONE loads the library without touching the registry, which leaves RegisterTypeLib
    // below as the one step that registers it.
    EXPECT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put()), S_OK);
    if (library) {
      EXPECT_EQ(RegisterTypeLib(library.get(), path.data(), nullptr), S_OK);
    }
  }
  // Not copyable, because the destructor of a copy would remove the registration while the other
  // object still stood for it.
  registered_type_library(const registered_type_library&) = delete;
  registered_type_library& operator=(const registered_type_library&) = delete;
  ~registered_type_library() { unregister_type_library(); }
};

// What Invoke answered, with the exception information it filled in.
struct invoke_outcome {
  HRESULT result = E_FAIL;
  SCODE scode = S_OK;
  std::wstring description;
  UINT argument_error = ~0u;
};

// Calls DISPID 1 with arguments given in declaration order (DISPPARAMS wants them reversed).
invoke_outcome InvokeHandleFile(IDispatch& dispatch, VARIANT path, VARIANT event_factory,
                                LCID lcid = english_us) {
  // Both VARIANTs are bitwise copies and are not cleared here, so the BSTR and the interface
  // pointer still belong to the caller and must outlive the call.
  VARIANT arguments[2] = {event_factory, path};
  DISPPARAMS params{arguments, nullptr, 2, 0};
  unique_variant result;
  EXCEPINFO exception{};
  invoke_outcome outcome;
  outcome.result = dispatch.Invoke(1, IID_NULL, lcid, DISPATCH_METHOD, &params, result.get(),
                                   &exception, &outcome.argument_error);
  outcome.scode = exception.scode;
  if (exception.bstrDescription != nullptr) outcome.description = exception.bstrDescription;
  // The caller of Invoke owns the three strings in EXCEPINFO. They are freed after the description
  // has been copied out, and SysFreeString accepts the null ones left by a call that raised no
  // exception.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return outcome;
}

// Borrows the text: the VARIANT must not be passed to VariantClear, which would free a BSTR that
// its owner frees again.
VARIANT BstrArgument(BSTR text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

// Adds no reference, so the object has to be kept alive by someone else while the VARIANT is in
// use.
VARIANT DispatchArgument(IDispatch* object) {
  VARIANT v;
  v.vt = VT_DISPATCH;
  v.pdispVal = object;
  return v;
}

// Each test gets the DLL freshly loaded, so its type-information cache starts empty, and
// leaves it unloadable: every object and every lock given back.
class component_dispatch : public ::testing::Test {
 protected:
  // The Wine prefix outlives the test run, and so would a registration left behind.
  static void SetUpTestSuite() { unregister_type_library(); }
  static void TearDownTestSuite() { unregister_type_library(); }

  void SetUp() override {
    // S_FALSE, meaning COM was already initialized on this thread, passes too; it also has to be
    // balanced by the CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(dll.load());
    component = Create();
    ASSERT_TRUE(component);
  }

  void TearDown() override {
    // The order matters. The component's code lies in the DLL, so its last Release must run before
    // the unload, and COM is closed only when no object is left.
    component.reset();
    event_factory.reset();
    dll.unload();
    CoUninitialize();
  }

  // Goes through the class object as COM does, but takes it from the loaded DLL directly, so the
  // class itself need not be registered. On failure it returns an empty pointer, which SetUp
  // checks.
  com_ptr<IIndexKelvra> Create() {
    com_ptr<IClassFactory> factory;
    EXPECT_EQ(dll.get_class_object(CLSID_IndexKelvra, IID_IClassFactory, factory.put_void()), S_OK);
    com_ptr<IIndexKelvra> object;
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_IIndexKelvra, object.put_void()), S_OK);
    }
    return object;
  }

  // A borrowed pointer: event_factory keeps the reference, so the result is good only until
  // TearDown resets it.
  IDispatch* factory_dispatch() { return static_cast<IHostEventFactory*>(event_factory.get()); }

  // The "uri" property of the one event made so far, or "" when none was made or added.
  std::wstring FirstEventUri() {
    // Two or more events also give "", so a comparison with a real path proves at the same time
    // that exactly one event was made.
    const std::vector<com_ptr<host::host_event>> events = event_factory->events();
    if (events.size() != 1) return L"";
    for (const host::event_property& property : events[0]->properties()) {
      if (property.name == L"uri") return property.text;
    }
    return L"";
  }

  testing_support::loaded_component_dll dll;
  com_ptr<IIndexKelvra> component;
  com_ptr<host::host_event_factory> event_factory = host::host_event_factory::create();
  testing_support::temp_directory directory;
  // Built from directory, so it must stay declared after it: members are initialized in
  // declaration order. Nothing writes this file, which is what makes HandleFile fail with
  // file_not_found.
  unique_bstr missing_path{SysAllocString(directory.file(L"missing.dat").c_str())};
};

TEST_F(component_dispatch, Invoke_needs_the_registered_library_while_the_direct_call_does_not) {
  com_ptr<ITypeLib> unregistered;
  // The failure code is recorded instead of being written out, so that the calls below can be
  // checked for passing on the very code the loader gives. The assertion also guards the
  // precondition that no registration is present.
  const HRESULT load = LoadRegTypeLib(LIBID_sampleLib, 1, 0, english_us, unregistered.put());
  ASSERT_TRUE(FAILED(load));

  const invoke_outcome before = InvokeHandleFile(*component.get(), BstrArgument(missing_path.get()),
                                                 DispatchArgument(factory_dispatch()));
  EXPECT_EQ(before.result, load);
  EXPECT_TRUE(event_factory->events().empty());
  com_ptr<ITypeInfo> info;
  EXPECT_EQ(component->GetTypeInfo(0, english_us, info.put()), load);
  EXPECT_FALSE(info);
  LPOLESTR name = const_cast<LPOLESTR>(L"HandleFile");
  DISPID id = 0;
  EXPECT_EQ(component->GetIDsOfNames(IID_NULL, &name, 1, english_us, &id), load);

  // The direct call needs no type information. It makes its event before it finds the file
  // missing, hence one event despite the error.
  EXPECT_EQ(component->HandleFile(missing_path.get(), factory_dispatch()), file_not_found);
  EXPECT_EQ(event_factory->events().size(), 1u);

  // A failed load leaves the cache empty, so the next call tries again.
  const registered_type_library registration;
  const invoke_outcome after = InvokeHandleFile(*component.get(), BstrArgument(missing_path.get()),
                                                DispatchArgument(factory_dispatch()));
  EXPECT_EQ(after.result, DISP_E_EXCEPTION);
  EXPECT_EQ(after.scode, file_not_found);
  // One event from the direct call and one from this Invoke; the first Invoke added none.
  EXPECT_EQ(event_factory->events().size(), 2u);
}

class registered_dispatch : public component_dispatch {
 protected:
  // As a member it registers the library while the fixture is constructed, before SetUp loads the
  // DLL, and removes it after TearDown has run.
  registered_type_library registration;
};

TEST_F(registered_dispatch, GetTypeInfo_hands_out_the_one_cached_information_for_any_index) {
  com_ptr<ITypeInfo> first, third;
  ASSERT_EQ(component->GetTypeInfo(0, english_us, first.put()), S_OK);
  // Both the index and the locale differ from the first call, so the equal pointers show that
  // neither one selects another ITypeInfo.
  ASSERT_EQ(component->GetTypeInfo(3, japanese, third.put()), S_OK);
  EXPECT_EQ(first.get(), third.get());
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(first->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, IID_IIndexKelvra));
  first->ReleaseTypeAttr(attributes);
}

// One GetIDsOfNames call and its answer. ids has one entry per name and is compared on failure
// too, where DISPID_UNKNOWN is expected.
struct names_case {
  const char* name;
  std::vector<const wchar_t*> names;
  HRESULT result;
  std::vector<DISPID> ids;
};
void PrintTo(const names_case& c, std::ostream* os) { *os << c.name; }

class get_ids_of_names : public registered_dispatch,
                         public ::testing::WithParamInterface<names_case> {};

TEST_P(get_ids_of_names, answers_the_type_librarys_dispids) {
  const names_case& c = GetParam();
  std::vector<LPOLESTR> names;
  for (const wchar_t* name : c.names) names.push_back(const_cast<LPOLESTR>(name));
  // The filler 12345 is no expected id, so an entry the call leaves unwritten makes the comparison
  // fail.
  std::vector<DISPID> ids(names.size(), 12345);
  EXPECT_EQ(component->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()),
                                     english_us, ids.data()),
            c.result);
  EXPECT_EQ(ids, c.ids);
}

// In WithParameters the first name gives the method's DISPID, 1, and the others give parameter
// positions in declaration order: event_factory is 1 and full_path_to_file is 0, whatever order
// they are asked in.
INSTANTIATE_TEST_SUITE_P(
    names, get_ids_of_names,
    ::testing::Values(names_case{"Cached", {L"HandleFile"}, S_OK, {1}},
                      // Names that are not cached as written are matched without regard to case.
                      names_case{"LowerCase", {L"handlefile"}, S_OK, {1}},
                      names_case{"UpperCase", {L"HANDLEFILE"}, S_OK, {1}},
                      names_case{"WithParameters",
                                 {L"HandleFile", L"event_factory", L"full_path_to_file"},
                                 S_OK,
                                 {1, 1, 0}},
                      names_case{"Prefix", {L"HandleFil"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
                      names_case{"Empty", {L""}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
                      names_case{"NullName", {nullptr}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(registered_dispatch, GetIDsOfNames_refuses_null_arrays) {
  LPOLESTR name = const_cast<LPOLESTR>(L"HandleFile");
  DISPID id = 0;
  EXPECT_EQ(component->GetIDsOfNames(IID_NULL, nullptr, 1, english_us, &id), E_INVALIDARG);
  EXPECT_EQ(component->GetIDsOfNames(IID_NULL, &name, 1, english_us, nullptr), E_INVALIDARG);
  // The same arguments with both arrays present succeed, so the refusals above come from the null
  // pointers alone.
  EXPECT_EQ(component->GetIDsOfNames(IID_NULL, &name, 1, english_us, &id), S_OK);
}

// How an argument pair is written: the declared types, or types that convert to them.
struct argument_case {
  const char* name;
  // Fills path and factory (declaration order) from the text and object to pass.
  void (*make)(BSTR& text, IDispatch*& object, VARIANT& path, VARIANT& factory);
};
void PrintTo(const argument_case& c, std::ostream* os) { *os << c.name; }

void ByValue(BSTR& text, IDispatch*& object, VARIANT& path, VARIANT& factory) {
  path = BstrArgument(text);
  factory = DispatchArgument(object);
}
// The VARIANTs point at the caller's own variables, which is why make takes text and object by
// reference; those variables must live until Invoke returns.
void ByReference(BSTR& text, IDispatch*& object, VARIANT& path, VARIANT& factory) {
  path.vt = VT_BSTR | VT_BYREF;
  path.pbstrVal = &text;
  factory.vt = VT_DISPATCH | VT_BYREF;
  factory.ppdispVal = &object;
}
// The pointer is the same as in ByValue, but its type tag promises only IUnknown, so the call must
// convert it to the dispatch interface the parameter declares.
void FactoryAsIUnknown(BSTR& text, IDispatch*& object, VARIANT& path, VARIANT& factory) {
  path = BstrArgument(text);
  factory.vt = VT_UNKNOWN;
  factory.punkVal = object;
}
void InVariantsByReference(BSTR& text, IDispatch*& object, VARIANT& path, VARIANT& factory) {
  // path and factory keep pointers to these two after the function returns, so they cannot be
  // ordinary locals.
  static thread_local VARIANT inner_path, inner_factory;
  inner_path = BstrArgument(text);
  inner_factory = DispatchArgument(object);
  path.vt = VT_VARIANT | VT_BYREF;
  path.pvarVal = &inner_path;
  factory.vt = VT_VARIANT | VT_BYREF;
  factory.pvarVal = &inner_factory;
}

class invoke_arguments : public registered_dispatch,
                         public ::testing::WithParamInterface<argument_case> {};

TEST_P(invoke_arguments, reach_HandleFile_converted) {
  const std::wstring file = directory.write(L"ascii.dat", "not a japanese log<>title\n");
  unique_bstr text(SysAllocString(file.c_str()));
  // A named copy of the pointer, so that ByReference has a BSTR variable to point at; text remains
  // the owner and frees it.
  BSTR text_argument = text.get();
  IDispatch* object = factory_dispatch();
  VARIANT path, factory;
  GetParam().make(text_argument, object, path, factory);

  const invoke_outcome outcome = InvokeHandleFile(*component.get(), path, factory);
  // The log is refused, but only after HandleFile made an event and gave it the path.
  EXPECT_EQ(outcome.result, DISP_E_EXCEPTION);
  EXPECT_EQ(FirstEventUri(), file);
}

INSTANTIATE_TEST_SUITE_P(arguments, invoke_arguments,
                         ::testing::Values(argument_case{"ByValue", &ByValue},
                                           argument_case{"ByReference", &ByReference},
                                           argument_case{"FactoryAsIUnknown", &FactoryAsIUnknown},
                                           argument_case{"InVariantsByReference",
                                                         &InVariantsByReference}),
                         [](const auto& info) { return std::string(info.param.name); });

// The number 12345 becomes the text "12345", a relative path with no file behind it. The
// file_not_found scode and the one event show that HandleFile received it, instead of the call
// ending in a type mismatch.
TEST_F(registered_dispatch, a_number_for_the_path_is_converted_to_text) {
  VARIANT number;
  number.vt = VT_I4;
  number.lVal = 12345;
  const invoke_outcome outcome =
      InvokeHandleFile(*component.get(), number, DispatchArgument(factory_dispatch()));
  EXPECT_EQ(outcome.result, DISP_E_EXCEPTION);
  EXPECT_EQ(outcome.scode, file_not_found);
  EXPECT_EQ(event_factory->events().size(), 1u);
}

// A failure that has no description reaches the caller with none, even when an earlier call
// left a description the caller never read.
TEST_F(registered_dispatch, a_failed_attribute_query_carries_no_earlier_description) {
  // Leaves error information on this thread without reading it, which the Invoke below must not
  // report as its own.
  EXPECT_EQ(component->HandleFile(missing_path.get(), nullptr), E_POINTER);  // "No event factory"
  const invoke_outcome outcome = InvokeHandleFile(
      *component.get(), BstrArgument(missing_path.get()), DispatchArgument(factory_dispatch()));
  EXPECT_EQ(outcome.result, DISP_E_EXCEPTION);
  EXPECT_EQ(outcome.scode, file_not_found);
  EXPECT_EQ(outcome.description, L"");
}

TEST_F(registered_dispatch, wrong_argument_count_never_reaches_HandleFile) {
  VARIANT path = BstrArgument(missing_path.get());
  // One argument where the method declares two. The empty event list shows that the call was
  // turned down before the method ran.
  DISPPARAMS params{&path, nullptr, 1, 0};
  UINT argument_error = 0;
  EXPECT_EQ(component->Invoke(1, IID_NULL, english_us, DISPATCH_METHOD, &params, nullptr, nullptr,
                              &argument_error),
            DISP_E_BADPARAMCOUNT);
  EXPECT_TRUE(event_factory->events().empty());
}

TEST_F(registered_dispatch, Invoke_sends_the_event_of_a_thread_log) {
  const std::string_view log = "@<><>2005/01/01 00:00<> # <>%\n@<><>2005/01/01 00:01<> # <>\n";
  const std::wstring file =
      directory.write(L"thread.dat", testing_support::bytes_of(log, encoding_kind::shift_jis));
  unique_bstr text(SysAllocString(file.c_str()));

  const invoke_outcome outcome = InvokeHandleFile(*component.get(), BstrArgument(text.get()),
                                                  DispatchArgument(factory_dispatch()));
  EXPECT_EQ(outcome.result, S_OK);
  const std::vector<com_ptr<host::host_event>> events = event_factory->events();
  ASSERT_EQ(events.size(), 1u);
  // A single Send, with the flag value 1. For a refused log only the uri is checked, so this is
  // the case that follows an event through to its sending.
  EXPECT_EQ(events[0]->sends(), std::vector<long>{1});
  EXPECT_EQ(FirstEventUri(), file);
}

TEST_F(registered_dispatch, concurrent_first_calls_all_reach_HandleFile) {
  std::vector<std::thread> threads;
  // Sized before any thread starts, so each thread writes to its own element and the references
  // stay valid; the elements are read only after every join.
  std::vector<invoke_outcome> outcomes(8);
  threads.reserve(outcomes.size());
  for (invoke_outcome& outcome : outcomes) {
    // The cache is still empty, so the eight calls compete to load the type information first. The
    // threads use the raw component pointer with no marshaling, and each opens and closes COM for
    // itself.
    threads.emplace_back([&] {
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      outcome = InvokeHandleFile(*component.get(), BstrArgument(missing_path.get()),
                                 DispatchArgument(factory_dispatch()));
      CoUninitialize();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const invoke_outcome& outcome : outcomes) {
    EXPECT_EQ(outcome.result, DISP_E_EXCEPTION);
    EXPECT_EQ(outcome.scode, file_not_found);
  }
  EXPECT_EQ(event_factory->events().size(), outcomes.size());
}

// A caller's locale: the thread's, and the one it passes to IDispatch.
struct locale_case {
  const char* name;
  LCID thread_locale;
  LCID lcid;
};
void PrintTo(const locale_case& c, std::ostream* os) { *os << c.name; }

class caller_locale : public registered_dispatch,
                      public ::testing::WithParamInterface<locale_case> {
 protected:
  void SetUp() override {
    registered_dispatch::SetUp();
    // Saved after the base SetUp and put back before the base TearDown, since the thread locale
    // would otherwise carry over into later tests on this thread.
    saved_locale = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(GetParam().thread_locale));
  }
  void TearDown() override {
    SetThreadLocale(saved_locale);
    registered_dispatch::TearDown();
  }

  LCID saved_locale = 0;
};

// The library is registered for its own locale only; a caller of any locale loads it first,
// through Invoke or through GetIDsOfNames.
TEST_P(caller_locale, first_Invoke_reaches_HandleFile) {
  const invoke_outcome outcome =
      InvokeHandleFile(*component.get(), BstrArgument(missing_path.get()),
                       DispatchArgument(factory_dispatch()), GetParam().lcid);
  EXPECT_EQ(outcome.result, DISP_E_EXCEPTION);
  EXPECT_EQ(outcome.scode, file_not_found);
  EXPECT_EQ(event_factory->events().size(), 1u);
}

TEST_P(caller_locale, first_GetIDsOfNames_finds_HandleFile) {
  // Lower case differs from the declared spelling, so the name has to be matched without regard to
  // case, under the caller's locale, on the very first call.
  LPOLESTR name = const_cast<LPOLESTR>(L"handlefile");
  DISPID id = 0;
  EXPECT_EQ(component->GetIDsOfNames(IID_NULL, &name, 1, GetParam().lcid, &id), S_OK);
  EXPECT_EQ(id, 1);
}

// The thread locale and the passed LCID vary separately: the default and neutral values name no
// fixed locale, and the last case has the two disagree.
INSTANTIATE_TEST_SUITE_P(
    locales, caller_locale,
    ::testing::Values(locale_case{"EnglishUS", english_us, english_us},
                      locale_case{"Japanese", japanese, japanese},
                      locale_case{"JapaneseThreadUserDefault", japanese, LOCALE_USER_DEFAULT},
                      locale_case{"JapaneseThreadNeutral", japanese, LOCALE_NEUTRAL},
                      locale_case{"EnglishThreadJapaneseCaller", english_us, japanese}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvra
