/*
 * Checks that a class object takes no module lock for the one reference the object map caches, and
 * exactly one lock for whatever other references exist together. The fixture creates the module
 * and then the cached reference; tests query a class factory from it and compare the module's lock
 * count before and after. CreateInstance calls end in RecordingCreate, which leaves its arguments
 * in the global last_creation for the test to read.
 */
#include "class_object.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "com_ptr.h"
#include "counting_unknown.h"
#include "dll_module.h"

namespace kelvra {
namespace {

using testing::counting_unknown;

// An instance creator that records its arguments and answers with a fixed result.
struct creator_call {
  // Zero after a call shows that the class object refused the request by itself.
  int calls = 0;
  IUnknown* outer = nullptr;
  IID iid{};
  // Set by a test before the call, to see whether the creator's result comes back unchanged.
  HRESULT answer = S_OK;
};
// Global because the creator is passed as a plain function pointer and has no argument to carry a
// test's state.
creator_call last_creation;

// Hands out no object even when it answers S_OK, so tests have nothing to release.
HRESULT RecordingCreate(IUnknown* outer, REFIID iid, void** out) noexcept {
  ++last_creation.calls;
  last_creation.outer = outer;
  last_creation.iid = iid;
  *out = nullptr;
  return last_creation.answer;
}

class class_object_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record outlives each test, so counts from the one before have to be cleared.
    last_creation = {};
    ASSERT_EQ(create_cached_class_object(&RecordingCreate, IID_IUnknown, cached.put_void()), S_OK);
  }

  // Declared before the cached reference and so destroyed after it: the class object is released
  // while the module still exists.
  dll_module module;
  com_ptr<IUnknown> cached;  // the object map's own reference
};

TEST_F(class_object_test, cached_reference_holds_no_lock) {
  ASSERT_TRUE(cached);
  // If the cached reference held a lock, the count could never fall to zero while the map keeps
  // the object.
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(class_object_test, other_references_together_hold_one_lock) {
  // The second reference, and the step from one to two is what takes the lock.
  com_ptr<IClassFactory> factory = cached.query<IClassFactory>();
  ASSERT_TRUE(factory);
  EXPECT_EQ(module.GetLockCount(), 1);
  {
    // Three copies bring the references from two to five without another lock.
    com_ptr<IClassFactory> more[3] = {factory, factory, factory};
    EXPECT_EQ(module.GetLockCount(), 1);
  }
  EXPECT_EQ(module.GetLockCount(), 1);
  factory.reset();
  EXPECT_EQ(module.GetLockCount(), 0);
  // The last reference destroys the object without giving back a lock it does not hold.
  EXPECT_EQ(cached.detach()->Release(), 0u);
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(class_object_test, references_from_many_threads_leave_no_lock) {
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this] {
      // Each pair goes from the cached reference alone to more and back, so the threads keep
      // meeting at the very step where the lock is taken or given back. One lost update would
      // leave the count off zero.
      for (int i = 0; i < 20000; ++i) {
        cached->AddRef();
        cached->Release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(class_object_test, answers_IUnknown_and_IClassFactory_only) {
  com_ptr<IUnknown> unknown;
  EXPECT_EQ(cached->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
  // COM identity: asking for IUnknown must give the same pointer each time.
  EXPECT_EQ(unknown.get(), cached.get());
  unknown.reset();

  for (REFIID other : {IID_IDispatch, IID_IMarshal, IID_IPersist}) {
    // Starts as a non-null pointer, so the check below proves that the failed call cleared it.
    void* out = &out;
    EXPECT_EQ(cached->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(cached->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(class_object_test, CreateInstance_refuses_or_passes_on_to_the_instance_creator) {
  counting_unknown outer;
  struct creation {
    IUnknown* outer;
    const IID* iid;
    HRESULT creator_answer;
    HRESULT expected;
    bool reaches_creator;
  };
  // An outer object is allowed only with IUnknown as the requested interface; the last two rows
  // break that and must be refused before the creator runs. The other rows reach it, and its
  // answer, success or failure, is passed on.
  for (const creation& c : {
           creation{nullptr, &IID_IUnknown, S_OK, S_OK, true},
           creation{nullptr, &IID_IDispatch, S_OK, S_OK, true},
           creation{&outer, &IID_IUnknown, S_OK, S_OK, true},
           creation{nullptr, &IID_IDispatch, E_NOINTERFACE, E_NOINTERFACE, true},
           creation{&outer, &IID_IUnknown, E_OUTOFMEMORY, E_OUTOFMEMORY, true},
           creation{&outer, &IID_IDispatch, S_OK, CLASS_E_NOAGGREGATION, false},
           creation{&outer, &IID_IClassFactory, S_OK, CLASS_E_NOAGGREGATION, false},
       }) {
    last_creation = {};
    last_creation.answer = c.creator_answer;
    com_ptr<IClassFactory> factory = cached.query<IClassFactory>();
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(c.outer, *c.iid, &out), c.expected);
    // Null in the successful rows too, because RecordingCreate sets it so.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(last_creation.calls, c.reaches_creator ? 1 : 0);
    if (c.reaches_creator) {
      EXPECT_EQ(last_creation.outer, c.outer);
      EXPECT_TRUE(IsEqualIID(last_creation.iid, *c.iid));
    }
  }
  // Neither the class object nor the creator may keep a reference to the outer object.
  EXPECT_EQ(outer.references, 0u);
}

TEST_F(class_object_test, CreateInstance_refuses_a_null_out_reference) {
  com_ptr<IClassFactory> factory = cached.query<IClassFactory>();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(last_creation.calls, 0);
}

TEST_F(class_object_test, LockServer_takes_and_gives_back_module_locks) {
  com_ptr<IClassFactory> factory = cached.query<IClassFactory>();
  ASSERT_EQ(module.GetLockCount(), 1);  // the reference held by factory
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // One lock for the factory's reference and one for each of the two LockServer(TRUE) calls.
  EXPECT_EQ(module.GetLockCount(), 3);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(module.GetLockCount(), 2);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.reset();
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(class_object_test, unmatched_LockServer_false_gives_back_no_other_lock) {
  com_ptr<IClassFactory> factory = cached.query<IClassFactory>();
  module.Lock();  // as a live object holds one
  ASSERT_EQ(module.GetLockCount(), 2);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  // Going down to 1 here would take away the lock of the live object, and the module could be
  // unloaded under it.
  EXPECT_EQ(module.GetLockCount(), 2);
  // Once a LockServer(TRUE) is matched, further LockServer(FALSE) calls give back nothing.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(module.GetLockCount(), 2);
  module.Unlock();
  factory.reset();
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST(create_class_object, failed_request_destroys_the_object_and_hands_out_nothing) {
  dll_module module;
  void* out = &out;
  // The object is created first and then asked for the interface. When that fails, its only
  // reference has to go, or it would leak.
  EXPECT_EQ(create_cached_class_object(&RecordingCreate, IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(create_cached_class_object(&RecordingCreate, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(module.GetLockCount(), 0);
}

}  // namespace
}  // namespace kelvra
