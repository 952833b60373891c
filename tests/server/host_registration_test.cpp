// RegisterWithHost and UnregisterFromHost against a recording registrar (recording_host_registrar.h):
// the calls in order with their texts, the description array, withdrawal and every reference
// given back.
#include "host_registration.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "com_ptr.h"
#include "recording_host_registrar.h"

namespace kelvra {
namespace {

using namespace testing_support;

// The four names hold the header's call texts as std::wstring, so a row below can list them beside
// wide literals in its vector of expected calls.
const std::wstring declare = declare_call;
const std::wstring obtain = obtain_call;
const std::wstring for_null = for_null_call;
const std::wstring commit = commit_call;

// One row of the table: what the registrar is told to answer, the extensions passed in, and the
// result and exact call sequence that must follow.
struct registration_case {
  const char* name;
  registrar_answers answers;
  std::vector<const wchar_t*> extensions;
  HRESULT result;
  std::vector<std::wstring> calls;
};

// A failed declaration ends the run with nothing to take back. Any failure after it must end in
// remove_call, and the result stays that of the step that failed. The entries of
// register_for_extension are used up one per call, and the call with null text takes the first:
// {S_OK, S_OK, fail} accepts null and dat, then refuses txt, so log is never tried. An answer left
// out counts as success, as the first row shows.
TEST(register_with_host, calls_in_order_and_withdraws_after_every_failure_but_the_declaration) {
  const HRESULT fail = E_ACCESSDENIED;
  // Differs from the other failure code, so the last row can tell the commit's result from the
  // removal's: E_ACCESSDENIED must come back, not E_FAIL.
  const HRESULT remove_fails = E_FAIL;
  const registration_case cases[] = {
      {"one extension",
       {},
       {L"dat"},
       S_OK,
       {declare, obtain, for_null, L"RegisterForExtension dat", commit}},
      {"no extension", {}, {}, S_OK, {declare, obtain, for_null, commit}},
      {"commit's success code returned",
       {.commit = S_FALSE},
       {L"dat"},
       S_FALSE,
       {declare, obtain, for_null, L"RegisterForExtension dat", commit}},
      {"creation fails", {.create = REGDB_E_CLASSNOTREG}, {L"dat"}, REGDB_E_CLASSNOTREG, {}},
      {"declaration fails: nothing withdrawn", {.declare = fail}, {L"dat"}, fail, {declare}},
      {"obtaining fails", {.obtain = fail}, {L"dat"}, fail, {declare, obtain, remove_call}},
      {"null text refused",
       {.register_for_extension = {fail}},
       {L"dat"},
       fail,
       {declare, obtain, for_null, remove_call}},
      {"extension refused",
       {.register_for_extension = {S_OK, fail}},
       {L"dat"},
       fail,
       {declare, obtain, for_null, L"RegisterForExtension dat", remove_call}},
      {"second of two refused",
       {.register_for_extension = {S_OK, S_OK, fail}},
       {L"dat", L"txt", L"log"},
       fail,
       {declare, obtain, for_null, L"RegisterForExtension dat", L"RegisterForExtension txt",
        remove_call}},
      {"commit fails",
       {.commit = fail},
       {L"dat"},
       fail,
       {declare, obtain, for_null, L"RegisterForExtension dat", commit, remove_call}},
      {"failed withdrawal not looked at",
       {.commit = fail, .remove = remove_fails},
       {L"dat"},
       fail,
       {declare, obtain, for_null, L"RegisterForExtension dat", commit, remove_call}},
  };
  for (const registration_case& c : cases) {
    SCOPED_TRACE(c.name);
    com_ptr<recording_registrar> registrar = Prepare(c.answers);
    // With no extensions the count is 0 and data() may be null, which must be accepted because
    // there is nothing to read.
    const HRESULT result =
        RegisterWithHost(component_clsid, L"Vondrel", L"Indexes dat files of 2ch", L"C:\\k.dll,201",
                         static_cast<std::int32_t>(c.extensions.size()), c.extensions.data(),
                         &CreateRecordingRegistrar);
    // Drops the reference held for the creation function. Without this the count of 1 expected
    // below could not be reached.
    next_registrar.reset();
    EXPECT_EQ(result, c.result);
    // Creation is tried once even in the row where it fails. The same 1 is expected on every turn,
    // so the count has to start afresh with each Prepare.
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(registrar->calls, c.calls);
    // Only the test's references remain: the registrar's and the registration's it keeps.
    EXPECT_EQ(registrar->references(), 1u);
    // Rows that stop before a registration is obtained have none to ask for its count.
    if (registrar->registration) {
      EXPECT_EQ(registrar->registration->references(), 1u);
    }
  }
}

// The apostrophe in the icon path must arrive as it was given, neither doubled nor escaped.
TEST(register_with_host, describes_the_component_in_six_texts_names_and_values_alternating) {
  com_ptr<recording_registrar> registrar = Prepare({});
  const wchar_t* const extensions[] = {L"dat"};
  ASSERT_EQ(RegisterWithHost(component_clsid, L"Vondrel", L"Indexes dat files of 2ch",
                             L"C:\\O'Neil\\k.dll,201", 1, extensions, &CreateRecordingRegistrar),
            S_OK);
  next_registrar.reset();
  // The description travels as a VARIANT holding a SAFEARRAY whose elements are themselves
  // VARIANTs.
  EXPECT_EQ(registrar->info_type, VT_ARRAY | VT_VARIANT);
  // One dimension counted from 0 puts the names at 0, 2 and 4 and each value right after its name,
  // so Icon is at 4 and its path at 5.
  EXPECT_EQ(registrar->description_dimensions, 1u);
  EXPECT_EQ(registrar->description_lower_bound, 0);
  const std::vector<std::wstring> expected = {L"Title",       L"Vondrel",
                                              L"Description", L"Indexes dat files of 2ch",
                                              L"Icon",        L"C:\\O'Neil\\k.dll,201"};
  EXPECT_EQ(registrar->description, expected);
}

// Each row makes a single argument null and keeps the others valid, so E_POINTER can only come
// from that argument.
TEST(register_with_host, null_texts_are_refused_before_the_host_is_asked) {
  const wchar_t* const extensions[] = {L"dat"};
  // The list itself is valid here and its one entry is null, so the entries must be looked at
  // before anything is created.
  const wchar_t* const null_extension[] = {nullptr};
  struct argument_case {
    const char* name;
    const wchar_t* title;
    const wchar_t* description;
    const wchar_t* icon;
    std::int32_t count;
    const wchar_t* const* extensions;
  };
  for (const argument_case& c :
       {argument_case{"title", nullptr, L"d", L"i", 1, extensions},
        argument_case{"description", L"t", nullptr, L"i", 1, extensions},
        argument_case{"icon", L"t", L"d", nullptr, 1, extensions},
        argument_case{"extension list", L"t", L"d", L"i", 1, nullptr},
        argument_case{"one extension", L"t", L"d", L"i", 1, null_extension}}) {
    SCOPED_TRACE(c.name);
    com_ptr<recording_registrar> registrar = Prepare({});
    EXPECT_EQ(RegisterWithHost(component_clsid, c.title, c.description, c.icon, c.count,
                               c.extensions, &CreateRecordingRegistrar),
              E_POINTER);
    next_registrar.reset();
    // Zero creations shows that the refusal comes first, with no half-made registration to
    // withdraw.
    EXPECT_EQ(creations, 0);
  }
  // A negative count passes no extension, and the list is not read.
  com_ptr<recording_registrar> registrar = Prepare({});
  // The same null list is refused above with a count of 1. With -1 it passes, and the null-text
  // call and the commit still take place.
  EXPECT_EQ(
      RegisterWithHost(component_clsid, L"t", L"d", L"i", -1, nullptr, &CreateRecordingRegistrar),
      S_OK);
  next_registrar.reset();
  EXPECT_EQ(registrar->calls, (std::vector<std::wstring>{declare, obtain, for_null, commit}));
}

// S_FALSE is among the answers to show that a success code other than S_OK is handed on unchanged,
// just like a failure.
TEST(unregister_from_host, removes_the_same_clsid_text_and_returns_the_removals_result) {
  for (const HRESULT answer : {S_OK, S_FALSE, E_FAIL}) {
    com_ptr<recording_registrar> registrar = Prepare({.remove = answer});
    EXPECT_EQ(UnregisterFromHost(component_clsid, &CreateRecordingRegistrar), answer);
    next_registrar.reset();
    // The removal is the only call: nothing is declared or obtained on the way.
    EXPECT_EQ(registrar->calls, std::vector<std::wstring>{remove_call});
    EXPECT_EQ(registrar->references(), 1u);
  }
  Prepare({.create = REGDB_E_CLASSNOTREG});
  next_registrar.reset();
  // When the registrar cannot be created, the creation's own error code is what the caller gets.
  EXPECT_EQ(UnregisterFromHost(component_clsid, &CreateRecordingRegistrar), REGDB_E_CLASSNOTREG);
}

}  // namespace
}  // namespace kelvra
