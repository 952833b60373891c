// CIndexKelvra as CreateComponent makes it, plain and aggregated: its interface map, its
// reference counts and the module lock each object holds.
#include "create_component.h"

#include <gtest/gtest.h>

#include <atomic>

#include "com_ptr.h"
#include "counting_unknown.h"
#include "dll_module.h"
#include "sampleLib.h"

namespace kelvra {
namespace {

// Creates the component straight through CreateComponent, with no DLL loaded, and checks the COM
// identity and lifetime rules it must keep. component_object covers the object standing alone,
// where it counts its own references; aggregated_component creates it inside a recording_outer,
// where the inner IUnknown keeps its own count and the other interfaces pass theirs to the outer
// object. The fixture's module is the shared state: its lock count rises with each living object
// and must return to its earlier value after a release or a failed creation.
constexpr IID iid_unknown_to_map = {
    0x6d5a4c3b, 0x2e1f, 0x4a0b, {0x9c, 0x8d, 0x7e, 0x6f, 0x50, 0x41, 0x32, 0x23}};

class component_object : public ::testing::Test {
 protected:
  com_ptr<IUnknown> Create() {
    com_ptr<IUnknown> object;
    EXPECT_EQ(CreateComponent(nullptr, IID_IUnknown, object.put_void()), S_OK);
    return object;
  }

  // One module per test, so lock counts start afresh. As a base-class member it also outlives the
  // objects held by a derived fixture, whose last release still has to unlock it.
  dll_module module;
};

TEST_F(component_object, identity_answers_IUnknown_IDispatch_and_IIndexKelvra) {
  com_ptr<IIndexKelvra> component;
  ASSERT_EQ(CreateComponent(nullptr, IID_IIndexKelvra, component.put_void()), S_OK);
  const com_ptr<IUnknown> unknown = component.query<IUnknown>();
  const com_ptr<IDispatch> dispatch = component.query<IDispatch>();
  const com_ptr<ISupportErrorInfo> error_info = component.query<ISupportErrorInfo>();
  // IUnknown, IDispatch and IIndexKelvra share one address, while ISupportErrorInfo has its own.
  // COM identity is therefore compared through IUnknown, as the last check does.
  EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(component.get()));
  EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(component.get()));
  ASSERT_TRUE(error_info);
  EXPECT_NE(static_cast<void*>(error_info.get()), static_cast<void*>(component.get()));
  // The error-information table leads back to the same identity.
  EXPECT_EQ(error_info.query<IUnknown>().get(), unknown.get());
}

TEST_F(component_object, unmapped_interface_is_refused_with_null_out) {
  const com_ptr<IUnknown> object = Create();
  for (const IID* iid : {&iid_unknown_to_map, &IID_IClassFactory, &IID_ITypeInfo}) {
    // A non-null start value, so that the null found afterwards must have been written by the
    // failing call.
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(object->QueryInterface(*iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
}

TEST_F(component_object, null_out_references_give_E_POINTER) {
  EXPECT_EQ(CreateComponent(nullptr, IID_IUnknown, nullptr), E_POINTER);
  const com_ptr<IUnknown> object = Create();
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(object->QueryInterface(iid_unknown_to_map, nullptr), E_POINTER);
  // The one lock is held by object; the creation refused for its null out pointer left none
  // behind.
  EXPECT_EQ(module.GetLockCount(), 1);
}

TEST_F(component_object, counts_every_reference_handed_out) {
  com_ptr<IUnknown> object = Create();
  IUnknown* const raw = object.get();
  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);
  com_ptr<ISupportErrorInfo> error_info = object.query<ISupportErrorInfo>();
  com_ptr<IDispatch> dispatch = object.query<IDispatch>();
  // Create gave one reference and the two queries one each, which makes three, so this AddRef
  // returns 4. All interfaces of the plain object share the one count.
  EXPECT_EQ(raw->AddRef(), 4u);
  EXPECT_EQ(raw->Release(), 3u);
  dispatch.reset();
  error_info.reset();
  EXPECT_EQ(module.GetLockCount(), 1);
  // detach gives up ownership, so the count returned by the last Release can be checked without
  // com_ptr releasing a second time.
  EXPECT_EQ(object.detach()->Release(), 0u);
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(component_object, each_object_holds_one_lock_until_its_last_release) {
  com_ptr<IUnknown> first = Create();
  com_ptr<IUnknown> second = Create();
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(module.GetLockCount(), 2);
  first.reset();
  EXPECT_EQ(module.GetLockCount(), 1);
  second.reset();
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(component_object, failed_creation_leaves_the_lock_count_as_it_was) {
  const com_ptr<IUnknown> alive = Create();
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(CreateComponent(nullptr, iid_unknown_to_map, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Only alive's lock remains, so a lock taken for the object that could not answer the interface
  // was given back.
  EXPECT_EQ(module.GetLockCount(), 1);
}

TEST_F(component_object, error_information_is_supported_for_IIndexKelvra_only) {
  // The temporary from Create is released at the end of this statement; the reference in
  // error_info alone keeps the object alive.
  const com_ptr<ISupportErrorInfo> error_info = Create().query<ISupportErrorInfo>();
  ASSERT_TRUE(error_info);
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IID_IIndexKelvra), S_OK);
  for (const IID* iid :
       {&IID_IDispatch, &IID_IUnknown, &IID_ISupportErrorInfo, &iid_unknown_to_map}) {
    EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(*iid), S_FALSE);
  }
}

TEST_F(component_object, GetTypeInfoCount_is_one) {
  const com_ptr<IDispatch> dispatch = Create().query<IDispatch>();
  ASSERT_TRUE(dispatch);
  EXPECT_EQ(dispatch->GetTypeInfoCount(nullptr), E_POINTER);
  UINT count = 7;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(dispatch->GetTypeInfo(0, 0x0409, nullptr), E_POINTER);
}

// An outer object of an aggregate: it records what it is asked and answers its own
// QueryInterface with what the test sets. The test owns it; Release never destroys it.
class recording_outer final : public IUnknown {
 public:
  // The out pointer and the result are set independently, so a test can pair an object with an
  // unusual code and see whether both come through unchanged. The AddRef follows the COM rule that
  // a pointer handed out carries a reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    ++queries;
    last_query = iid;
    if (out != nullptr) *out = answer_object;
    if (answer_object != nullptr) answer_object->AddRef();
    return answer;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return --references; }

  // Starts at 0 instead of 1, so the number is exactly the references the component holds or has
  // passed on through its interfaces.
  std::atomic<ULONG> references{0};
  int queries = 0;
  IID last_query{};
  HRESULT answer = E_NOINTERFACE;
  IUnknown* answer_object = nullptr;
};

class aggregated_component : public component_object {
 protected:
  void SetUp() override {
    // An aggregate must be asked for IUnknown at creation: the outer object needs the inner,
    // non-delegating one to control its lifetime.
    ASSERT_EQ(CreateComponent(&outer, IID_IUnknown, inner.put_void()), S_OK);
    ASSERT_TRUE(inner);
  }

  // Declared before inner and so destroyed after it, which keeps the outer object valid while the
  // aggregate is torn down.
  recording_outer outer;
  com_ptr<IUnknown> inner;  // the aggregate's own IUnknown, as the outer object holds it
};

TEST_F(aggregated_component, own_IUnknown_answers_IUnknown_with_itself) {
  com_ptr<IUnknown> again;
  ASSERT_EQ(inner->QueryInterface(IID_IUnknown, again.put_void()), S_OK);
  EXPECT_EQ(again.get(), inner.get());
  EXPECT_EQ(inner->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(outer.queries, 0);
  EXPECT_EQ(outer.references, 0u);
}

TEST_F(aggregated_component, own_IUnknown_hands_out_the_contained_tables_counted_on_the_outer) {
  com_ptr<IIndexKelvra> component;
  ASSERT_EQ(inner->QueryInterface(IID_IIndexKelvra, component.put_void()), S_OK);
  EXPECT_NE(static_cast<void*>(component.get()), static_cast<void*>(inner.get()));
  com_ptr<IDispatch> dispatch;
  ASSERT_EQ(inner->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
  EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(component.get()));
  com_ptr<ISupportErrorInfo> error_info;
  ASSERT_EQ(inner->QueryInterface(IID_ISupportErrorInfo, error_info.put_void()), S_OK);
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IID_IIndexKelvra), S_OK);
  // One for each of the three interfaces handed out. They are counted on the outer object although
  // the inner IUnknown was the one asked.
  EXPECT_EQ(outer.references, 3u);

  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(inner->QueryInterface(iid_unknown_to_map, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  component.reset();
  dispatch.reset();
  error_info.reset();
  EXPECT_EQ(outer.references, 0u);
  // Still 0 after the unmapped interface too: the inner IUnknown answers from its own map and
  // never turns to the outer object.
  EXPECT_EQ(outer.queries, 0);
}

TEST_F(aggregated_component, contained_tables_send_reference_traffic_to_the_outer) {
  com_ptr<IIndexKelvra> component;
  ASSERT_EQ(inner->QueryInterface(IID_IIndexKelvra, component.put_void()), S_OK);
  IIndexKelvra* const raw = component.get();
  EXPECT_EQ(outer.references, 1u);
  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);

  // The outer object answers, whatever it answers, for every interface asked of the contained
  // tables, IUnknown included.
  testing::counting_unknown answer;
  // S_FALSE is a code a component would hardly choose itself for IUnknown, so receiving it shows
  // that the outer's answer is passed on as it is.
  outer.answer = S_FALSE;
  outer.answer_object = &answer;
  void* out = nullptr;
  EXPECT_EQ(raw->QueryInterface(IID_IUnknown, &out), S_FALSE);
  EXPECT_EQ(out, static_cast<void*>(&answer));
  EXPECT_EQ(outer.queries, 1);
  EXPECT_TRUE(IsEqualIID(outer.last_query, IID_IUnknown));
  outer.answer = E_NOINTERFACE;
  outer.answer_object = nullptr;
  EXPECT_EQ(raw->QueryInterface(IID_ISupportErrorInfo, &out), E_NOINTERFACE);
  EXPECT_EQ(outer.queries, 2);
  EXPECT_TRUE(IsEqualIID(outer.last_query, IID_ISupportErrorInfo));
  // Gives back the reference that came with out; reaching 0 shows that the delegation added none
  // of its own.
  EXPECT_EQ(answer.Release(), 0u);

  com_ptr<ISupportErrorInfo> error_info;
  ASSERT_EQ(inner->QueryInterface(IID_ISupportErrorInfo, error_info.put_void()), S_OK);
  EXPECT_EQ(error_info->QueryInterface(iid_unknown_to_map, &out), E_NOINTERFACE);
  // The count goes from 2 to 3 through this call alone, since error_info was fetched from the
  // inner IUnknown, which asks the outer object nothing.
  EXPECT_EQ(outer.queries, 3);
  EXPECT_TRUE(IsEqualIID(outer.last_query, iid_unknown_to_map));
  EXPECT_EQ(module.GetLockCount(), 1);
}

TEST_F(aggregated_component, last_release_of_own_IUnknown_destroys_and_unlocks_once) {
  EXPECT_EQ(module.GetLockCount(), 1);
  IUnknown* const raw = inner.get();
  // Here the inner object's own count moves, 1 to 2 and back, while the outer's stays at 0. The
  // last Release destroys the aggregate and frees its lock.
  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);
  EXPECT_EQ(inner.detach()->Release(), 0u);
  EXPECT_EQ(module.GetLockCount(), 0);
  EXPECT_EQ(outer.references, 0u);
}

TEST_F(aggregated_component, failed_aggregate_creation_leaves_locks_and_outer_as_they_were) {
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(CreateComponent(&outer, iid_unknown_to_map, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CreateComponent(&outer, IID_IUnknown, nullptr), E_POINTER);
  // The lock belongs to the aggregate made in SetUp. Both failures leave the outer's count at 0,
  // so no reference to it is left over from an object that was never handed out.
  EXPECT_EQ(module.GetLockCount(), 1);
  EXPECT_EQ(outer.references, 0u);
}

}  // namespace
}  // namespace kelvra
