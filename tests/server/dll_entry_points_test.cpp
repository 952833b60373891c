// The DLL as COM uses it: loaded by path, its two entry points found by name.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include "com_ptr.h"
#include "counting_unknown.h"
#include "loaded_component_dll.h"
#include "sampleLib.h"

namespace kelvra {
namespace {

constexpr CLSID clsid_other = {
    0x5e4f3b2a, 0x1d0c, 0x4b9a, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}};

// Each test gets the DLL freshly loaded and leaves it unloadable; freeing it runs its
// termination, with the class object cached or not.
class dll_entry_points : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dll.load());
    get_class_object = dll.get_class_object;
    can_unload_now = dll.can_unload_now;
  }
  void TearDown() override { dll.unload(); }

  com_ptr<IClassFactory> ClassFactory() {
    com_ptr<IClassFactory> factory;
    EXPECT_EQ(get_class_object(CLSID_IndexKelvra, IID_IClassFactory, factory.put_void()), S_OK);
    return factory;
  }

  testing_support::loaded_component_dll dll;
  testing_support::loaded_component_dll::get_class_object_fn get_class_object = nullptr;
  testing_support::loaded_component_dll::can_unload_now_fn can_unload_now = nullptr;
};

TEST_F(dll_entry_points, unloadable_with_the_class_object_cached_and_unreferenced) {
  EXPECT_EQ(can_unload_now(), S_OK);
  ClassFactory().reset();
  EXPECT_EQ(can_unload_now(), S_OK);
}

TEST_F(dll_entry_points, outside_references_to_the_class_object_keep_it_loaded) {
  com_ptr<IClassFactory> first = ClassFactory();
  com_ptr<IClassFactory> second = ClassFactory();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());
  com_ptr<IUnknown> unknown;
  ASSERT_EQ(get_class_object(CLSID_IndexKelvra, IID_IUnknown, unknown.put_void()), S_OK);
  EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(first.get()));

  EXPECT_EQ(can_unload_now(), S_FALSE);
  first.reset();
  unknown.reset();
  EXPECT_EQ(can_unload_now(), S_FALSE);
  second.reset();
  EXPECT_EQ(can_unload_now(), S_OK);
}

TEST_F(dll_entry_points, LockServer_holds_the_dll_until_every_lock_is_given_back) {
  com_ptr<IClassFactory> factory = ClassFactory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory.reset();
  factory = ClassFactory();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.reset();
  EXPECT_EQ(can_unload_now(), S_FALSE);
  factory = ClassFactory();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.reset();
  EXPECT_EQ(can_unload_now(), S_OK);
}

TEST_F(dll_entry_points, refused_requests_hand_out_nothing) {
  struct request {
    const CLSID* clsid;
    const IID* iid;
    HRESULT expected;
  };
  for (const request& r : {
           request{&CLSID_IndexKelvra, &IID_IDispatch, E_NOINTERFACE},
           request{&CLSID_IndexKelvra, &IID_IIndexKelvra, E_NOINTERFACE},
           request{&clsid_other, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
           request{&IID_IIndexKelvra, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
       }) {
    void* out = &out;
    EXPECT_EQ(get_class_object(*r.clsid, *r.iid, &out), r.expected);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(get_class_object(CLSID_IndexKelvra, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(can_unload_now(), S_OK);
}

TEST_F(dll_entry_points, class_object_refused_for_another_interface_is_cached_all_the_same) {
  void* out = nullptr;
  ASSERT_EQ(get_class_object(CLSID_IndexKelvra, IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(can_unload_now(), S_OK);
  com_ptr<IClassFactory> first = ClassFactory();
  IClassFactory* first_address = first.get();
  first.reset();
  EXPECT_EQ(ClassFactory().get(), first_address);
}

TEST_F(dll_entry_points, CreateInstance_refuses_before_creating) {
  com_ptr<IClassFactory> factory = ClassFactory();
  testing::counting_unknown outer;
  void* out = &out;
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IIndexKelvra, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IIndexKelvra, nullptr), E_POINTER);
  EXPECT_EQ(outer.references, 0u);
}

TEST_F(dll_entry_points, live_component_objects_keep_the_dll_loaded) {
  com_ptr<IClassFactory> factory = ClassFactory();
  com_ptr<IIndexKelvra> plain;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IIndexKelvra, plain.put_void()), S_OK);
  ASSERT_TRUE(plain);
  factory.reset();
  EXPECT_EQ(can_unload_now(), S_FALSE);
  plain.reset();
  EXPECT_EQ(can_unload_now(), S_OK);
}

TEST_F(dll_entry_points, unmatched_LockServer_false_cannot_unload_the_dll_under_a_live_object) {
  com_ptr<IClassFactory> factory = ClassFactory();
  com_ptr<IIndexKelvra> plain;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IIndexKelvra, plain.put_void()), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.reset();
  EXPECT_EQ(can_unload_now(), S_FALSE);
  plain.reset();
  EXPECT_EQ(can_unload_now(), S_OK);
}

TEST_F(dll_entry_points, live_aggregated_component_objects_keep_the_dll_loaded) {
  com_ptr<IClassFactory> factory = ClassFactory();
  testing::counting_unknown outer;
  com_ptr<IUnknown> inner;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.put_void()), S_OK);
  ASSERT_TRUE(inner);
  factory.reset();
  EXPECT_EQ(can_unload_now(), S_FALSE);
  inner.reset();
  EXPECT_EQ(can_unload_now(), S_OK);
  EXPECT_EQ(outer.references, 0u);
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(dll_resources, carries_the_type_library) {
  com_ptr<ITypeLib> library;
  ASSERT_EQ(LoadTypeLib(L"" KELVRA_DLL_PATH, library.put()), S_OK);
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, LIBID_sampleLib));
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  library->ReleaseTLibAttr(attributes);

  com_ptr<ITypeInfo> interface_info;
  EXPECT_EQ(library->GetTypeInfoOfGuid(IID_IIndexKelvra, interface_info.put()), S_OK);
}

}  // namespace
}  // namespace kelvra
