// RegisterWithHost and UnregisterFromHost against a recording registrar linked into the test:
// the calls in order with their texts, the description array, withdrawal and every reference
// given back.
#include "host_registration.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "com_ptr.h"
#include "dispatch_object.h"
#include "host.h"

namespace kelvra {
namespace {

constexpr CLSID component_clsid = {0xD0FFB6DC, 0xA1B2, 0x498F, {0xB5, 0x00, 0x6E, 0xB1, 0x9A, 0x84, 0x66, 0x9C}};
// The same value as component_clsid written out by hand, in braces and uppercase hex digits. The
// recorded calls are compared character by character, so the two constants must be changed
// together.
constexpr wchar_t component_clsid_text[] = L"{D0FFB6DC-A1B2-498F-B500-6EB19A84669C}";

// What each call of the recording registrar answers; RegisterForExtension by call number.
struct registrar_answers {
  HRESULT create = S_OK;
  HRESULT declare = S_OK;
  HRESULT obtain = S_OK;
  // The call with the null text counts as number 0, so {S_OK, fail} accepts that one and refuses
  // the first real extension.
  std::vector<HRESULT> register_for_extension;  // missing entries: S_OK
  HRESULT commit = S_OK;
  HRESULT remove = S_OK;
};

class recording_registration;

// Each call is appended to one list before its planned answer is returned, so refused calls are
// recorded too. The planned creation result is not used here but by CreateRecordingRegistrar.
class recording_registrar final : public host::dispatch_object<IHostRegistrar, IID_IHostRegistrar> {
 public:
  explicit recording_registrar(registrar_answers answers) : answers_(std::move(answers)) {}

  HRESULT STDMETHODCALLTYPE DeclareComponent(BSTR clsid, VARIANT info) noexcept override {
    // The text is copied into a std::wstring because the BSTR belongs to the caller, who may free
    // it once the call returns.
    calls.push_back(L"DeclareComponent " + text(clsid));
    info_type = info.vt;
    // With any other variant type parray would not be the valid union member, so the description
    // stays empty and only info_type tells what came.
    if (info.vt == (VT_ARRAY | VT_VARIANT)) read_description(info.parray);
    return answers_.declare;
  }
  // Defined further down, since it creates a recording_registration and that class is still
  // incomplete here.
  HRESULT STDMETHODCALLTYPE ObtainRegistration(BSTR name, IDispatch** out) noexcept override;
  HRESULT STDMETHODCALLTYPE CommitComponent() noexcept override {
    calls.push_back(L"CommitComponent");
    return answers_.commit;
  }
  HRESULT STDMETHODCALLTYPE RemoveComponent(BSTR clsid) noexcept override {
    calls.push_back(L"RemoveComponent " + text(clsid));
    return answers_.remove;
  }

  // Reached through recording_registration, so that calls on the second object land in the same
  // list and their order relative to the commit and the removal can be compared.
  HRESULT register_for_extension(BSTR extension) {
    // SysStringLen gives 0 for a null BSTR as well as for an empty one, so null gets a spelling of
    // its own.
    calls.push_back(L"RegisterForExtension " + (extension == nullptr ? std::wstring(L"(null)") : text(extension)));
    const size_t number = extension_calls++;
    return number < answers_.register_for_extension.size() ? answers_.register_for_extension[number] : S_OK;
  }

  static std::wstring text(BSTR b) { return std::wstring(b, SysStringLen(b)); }

  void read_description(SAFEARRAY* array) {
    // If a bound cannot be read it stays -1, which fails the test's expectation of a lower bound
    // of 0.
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    description_lower_bound = lower;
    description_dimensions = SafeArrayGetDim(array);
    // The upper bound is inclusive: six texts from bound 0 are read at indexes 0 to 5.
    for (LONG i = lower; i <= upper; ++i) {
      VARIANT element;
      // Needed before SafeArrayGetElement writes into the variant; if that call fails, the element
      // stays VT_EMPTY and is listed as not a BSTR.
      VariantInit(&element);
      SafeArrayGetElement(array, &i, &element);
      description.push_back(element.vt == VT_BSTR ? text(element.bstrVal) : L"<not a BSTR>");
      // SafeArrayGetElement hands back a copy, whose string has to be freed here; the array keeps
      // its own.
      VariantClear(&element);
    }
  }

  std::vector<std::wstring> calls;
  VARTYPE info_type = VT_EMPTY;
  std::vector<std::wstring> description;
  LONG description_lower_bound = -1;
  UINT description_dimensions = 0;
  com_ptr<recording_registration> registration;  // the one handed out, if any

 private:
  registrar_answers answers_;
  size_t extension_calls = 0;
};

class recording_registration final
    : public host::dispatch_object<IHostIndexingRegistration, IID_IHostIndexingRegistration> {
 public:
  explicit recording_registration(recording_registrar* registrar) : registrar_(registrar) {}
  HRESULT STDMETHODCALLTYPE RegisterForExtension(BSTR extension) noexcept override {
    return registrar_->register_for_extension(extension);
  }

 private:
  // Not counted, because the registrar holds a counted pointer to this object. Counting back would
  // make a cycle that frees neither, and would lift the registrar's count above the 1 the tests
  // expect.
  recording_registrar* registrar_;  // outlives it: the test holds both
};

HRESULT recording_registrar::ObtainRegistration(BSTR name, IDispatch** out) noexcept {
  calls.push_back(L"ObtainRegistration " + text(name));
  *out = nullptr;
  if (FAILED(answers_.obtain)) return answers_.obtain;
  registration.attach(new recording_registration(this));
  // One reference stays with the registration member and this one goes to the caller, so the count
  // falls back to 1 only if the caller releases what it was given.
  registration->AddRef();
  *out = registration.get();
  return answers_.obtain;
}

// The registrar the next creation hands out (one reference added), or the planned failure.
com_ptr<recording_registrar> next_registrar;
HRESULT next_creation = S_OK;
int creations = 0;

HRESULT CreateRecordingRegistrar(IHostRegistrar** out) noexcept {
  ++creations;
  *out = nullptr;
  // Comes before next_registrar is touched, so a planned failure works even when that pointer is
  // already empty.
  if (FAILED(next_creation)) return next_creation;
  next_registrar->AddRef();
  *out = next_registrar.get();
  return S_OK;
}

// Resets the shared state for one case. Both the returned pointer and next_registrar then hold a
// reference, so tests reset next_registrar before they check the count.
com_ptr<recording_registrar> Prepare(registrar_answers answers) {
  creations = 0;
  next_creation = answers.create;
  next_registrar.attach(new recording_registrar(answers));
  return next_registrar;
}

const std::wstring declare = std::wstring(L"DeclareComponent ") + component_clsid_text;
const std::wstring obtain = L"ObtainRegistration GoogleDesktop.IndexingRegistration";
const std::wstring for_null = L"RegisterForExtension (null)";
const std::wstring commit = L"CommitComponent";
const std::wstring remove_call = std::wstring(L"RemoveComponent ") + component_clsid_text;

// One row: the planned answers, the extensions passed in, and the result and exact call list
// expected.
struct registration_case {
  const char* name;
  registrar_answers answers;
  std::vector<const wchar_t*> extensions;
  HRESULT result;
  std::vector<std::wstring> calls;
};

TEST(RegisterWithHostTest, CallsInOrderAndWithdrawsAfterEveryFailureButTheDeclaration) {
  const HRESULT fail = E_ACCESSDENIED;
  // Differs from the code of the first failure, so the result shows which of the two was returned.
  const HRESULT remove_fails = E_FAIL;
  // In the row with three extensions the answers {S_OK, S_OK, fail} fall on the null text, dat and
  // txt: txt is refused, log is never passed, and the removal follows at once. S_FALSE from the
  // commit is a success code, so nothing is withdrawn there.
  const registration_case cases[] = {
      {"one extension", {}, {L"dat"}, S_OK, {declare, obtain, for_null, L"RegisterForExtension dat", commit}},
      {"no extension", {}, {}, S_OK, {declare, obtain, for_null, commit}},
      {"commit's success code returned", {.commit = S_FALSE}, {L"dat"}, S_FALSE,
       {declare, obtain, for_null, L"RegisterForExtension dat", commit}},
      {"creation fails", {.create = REGDB_E_CLASSNOTREG}, {L"dat"}, REGDB_E_CLASSNOTREG, {}},
      {"declaration fails: nothing withdrawn", {.declare = fail}, {L"dat"}, fail, {declare}},
      {"obtaining fails", {.obtain = fail}, {L"dat"}, fail, {declare, obtain, remove_call}},
      {"null text refused", {.register_for_extension = {fail}}, {L"dat"}, fail,
       {declare, obtain, for_null, remove_call}},
      {"extension refused", {.register_for_extension = {S_OK, fail}}, {L"dat"}, fail,
       {declare, obtain, for_null, L"RegisterForExtension dat", remove_call}},
      {"second of two refused", {.register_for_extension = {S_OK, S_OK, fail}}, {L"dat", L"txt", L"log"}, fail,
       {declare, obtain, for_null, L"RegisterForExtension dat", L"RegisterForExtension txt", remove_call}},
      {"commit fails", {.commit = fail}, {L"dat"}, fail,
       {declare, obtain, for_null, L"RegisterForExtension dat", commit, remove_call}},
      {"failed withdrawal not looked at", {.commit = fail, .remove = remove_fails}, {L"dat"}, fail,
       {declare, obtain, for_null, L"RegisterForExtension dat", commit, remove_call}},
  };
  for (const registration_case& c : cases) {
    SCOPED_TRACE(c.name);
    com_ptr<recording_registrar> registrar = Prepare(c.answers);
    const HRESULT result =
        RegisterWithHost(component_clsid, L"Vondrel", L"Indexes dat files of 2ch", L"C:\\k.dll,201",
                         static_cast<std::int32_t>(c.extensions.size()), c.extensions.data(),
                         &CreateRecordingRegistrar);
    // Drops the factory's reference, leaving the test's own; a reference that RegisterWithHost
    // failed to release would now show as a count of 2.
    next_registrar.reset();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(registrar->calls, c.calls);
    // Only the test's references remain: the registrar's and the registration's it keeps.
    EXPECT_EQ(registrar->references(), 1u);
    // Empty when creation, declaration or obtaining failed, as no registration was handed out.
    if (registrar->registration) {
      EXPECT_EQ(registrar->registration->references(), 1u);
    }
  }
}

TEST(RegisterWithHostTest, DescribesTheComponentInSixTextsNamesAndValuesAlternating) {
  com_ptr<recording_registrar> registrar = Prepare({});
  const wchar_t* const extensions[] = {L"dat"};
  // The apostrophe and the comma in the icon text check that it arrives unaltered as one element.
  ASSERT_EQ(RegisterWithHost(component_clsid, L"Vondrel", L"Indexes dat files of 2ch", L"C:\\O'Neil\\k.dll,201",
                             1, extensions, &CreateRecordingRegistrar),
            S_OK);
  next_registrar.reset();
  EXPECT_EQ(registrar->info_type, VT_ARRAY | VT_VARIANT);
  EXPECT_EQ(registrar->description_dimensions, 1u);
  EXPECT_EQ(registrar->description_lower_bound, 0);
  const std::vector<std::wstring> expected = {L"Title", L"Vondrel", L"Description", L"Indexes dat files of 2ch",
                                              L"Icon", L"C:\\O'Neil\\k.dll,201"};
  EXPECT_EQ(registrar->description, expected);
}

TEST(RegisterWithHostTest, NullTextsAreRefusedBeforeTheHostIsAsked) {
  const wchar_t* const extensions[] = {L"dat"};
  const wchar_t* const null_extension[] = {nullptr};
  struct argument_case {
    const char* name;
    const wchar_t* title;
    const wchar_t* description;
    const wchar_t* icon;
    std::int32_t count;
    const wchar_t* const* extensions;
  };
  for (const argument_case& c : {argument_case{"title", nullptr, L"d", L"i", 1, extensions},
                                 argument_case{"description", L"t", nullptr, L"i", 1, extensions},
                                 argument_case{"icon", L"t", L"d", nullptr, 1, extensions},
                                 argument_case{"extension list", L"t", L"d", L"i", 1, nullptr},
                                 argument_case{"one extension", L"t", L"d", L"i", 1, null_extension}}) {
    SCOPED_TRACE(c.name);
    com_ptr<recording_registrar> registrar = Prepare({});
    EXPECT_EQ(RegisterWithHost(component_clsid, c.title, c.description, c.icon, c.count, c.extensions,
                               &CreateRecordingRegistrar),
              E_POINTER);
    next_registrar.reset();
    // Prepare set the counter to 0 for this case, so even an attempt to create the registrar would
    // be noticed.
    EXPECT_EQ(creations, 0);
  }
  // A negative count passes no extension, and the list is not read.
  com_ptr<recording_registrar> registrar = Prepare({});
  EXPECT_EQ(RegisterWithHost(component_clsid, L"t", L"d", L"i", -1, nullptr, &CreateRecordingRegistrar), S_OK);
  next_registrar.reset();
  EXPECT_EQ(registrar->calls, (std::vector<std::wstring>{declare, obtain, for_null, commit}));
}

TEST(UnregisterFromHostTest, RemovesTheSameClsidTextAndReturnsTheRemovalsResult) {
  // S_FALSE is among the answers to show that a success code other than S_OK is passed through,
  // not flattened.
  for (const HRESULT answer : {S_OK, S_FALSE, E_FAIL}) {
    com_ptr<recording_registrar> registrar = Prepare({.remove = answer});
    EXPECT_EQ(UnregisterFromHost(component_clsid, &CreateRecordingRegistrar), answer);
    next_registrar.reset();
    EXPECT_EQ(registrar->calls, std::vector<std::wstring>{remove_call});
    EXPECT_EQ(registrar->references(), 1u);
  }
  Prepare({.create = REGDB_E_CLASSNOTREG});
  // Frees the unused registrar; the creation below returns its failure before it would dereference
  // this pointer.
  next_registrar.reset();
  EXPECT_EQ(UnregisterFromHost(component_clsid, &CreateRecordingRegistrar), REGDB_E_CLASSNOTREG);
}

}  // namespace
}  // namespace kelvra
