/*
 * Checks how the COM module finds a class in its object map, creates the class object on the first
 * request and gives the same one to later requests. The creators and hooks in the map count their
 * calls in globals, which are reset for each test. Order matters throughout: the COM module is
 * built before the module object and destroyed after it. The last test walks through that life
 * cycle step by step with a fake class object whose references can be counted.
 */
#include "com_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "class_object.h"
#include "com_ptr.h"
#include "counting_unknown.h"
#include "entry_points.h"
#include "dll_module.h"

namespace kelvra {
namespace {

using testing::counting_unknown;

// Two classes of a test object map; the second has no class-object creator.
constexpr CLSID clsid_first = {
    0x1b1a7e01, 0x0c33, 0x4d2e, {0x9a, 0x51, 0x2f, 0x0e, 0x11, 0x6d, 0x77, 0x01}};
// Differs from the first in its last byte alone, so a lookup has to compare the whole CLSID.
constexpr CLSID clsid_second = {
    0x1b1a7e01, 0x0c33, 0x4d2e, {0x9a, 0x51, 0x2f, 0x0e, 0x11, 0x6d, 0x77, 0x02}};
// In no object map here.
constexpr CLSID clsid_unknown = {
    0x1b1a7e01, 0x0c33, 0x4d2e, {0x9a, 0x51, 0x2f, 0x0e, 0x11, 0x6d, 0x77, 0x03}};

// Fills the instance creator's place in the map; these tests ask for class objects and create no
// instances.
HRESULT NoInstances(IUnknown*, REFIID, void** out) noexcept {
  *out = nullptr;
  return E_NOTIMPL;
}

// The class-object creator of the first class: the real one, counted, optionally slowed down so
// that racing requests overlap, and optionally failing.
std::atomic<int> class_object_creations{0};
std::atomic<int> creation_delay_ms{0};
std::atomic<HRESULT> creation_failure{S_OK};

HRESULT CountingCreateClassObject(instance_creator create_instance, REFIID iid,
                                  void** out) noexcept {
  // Counted before the failure check, so failed attempts count as well.
  ++class_object_creations;
  if (creation_delay_ms > 0) Sleep(creation_delay_ms);
  if (FAILED(creation_failure)) {
    *out = nullptr;
    return creation_failure;
  }
  return create_cached_class_object(create_instance, iid, out);
}

// Start/stop hook calls: +1 for each start, +100 for each stop.
std::atomic<int> object_main_calls{0};
void CountObjectMain(bool starting) noexcept { object_main_calls += starting ? 1 : 100; }

// The class without a creator comes first, so finding clsid_first means going past an entry that
// doesn't match. Each test has a fresh map, and no class object is carried over from another.
struct test_object_map {
  ObjectMapEntry entries[2] = {
      {&clsid_second, nullptr, nullptr, &NoInstances, nullptr, 0, nullptr, {}, &CountObjectMain},
      {&clsid_first,
       nullptr,
       &CountingCreateClassObject,
       &NoInstances,
       nullptr,
       0,
       nullptr,
       {},
       &CountObjectMain},
  };
};

void ResetCounters() {
  class_object_creations = 0;
  creation_delay_ms = 0;
  creation_failure = S_OK;
  object_main_calls = 0;
}

// The process state in its load order: COM module first, then the module object.
class com_module_test : public ::testing::Test {
 protected:
  // The body runs after the members are built, so it also wipes the start call that the hooks made
  // while the module object was constructed.
  com_module_test() { ResetCounters(); }

  test_object_map map;
  // Works on the entries of the map above, which must therefore outlive it.
  com_module com{map.entries};
  dll_module module;
};

TEST_F(com_module_test, two_requests_yield_the_same_class_object) {
  com_ptr<IClassFactory> first;
  com_ptr<IClassFactory> second;
  ASSERT_EQ(com.get_class_object(clsid_first, IID_IClassFactory, first.put_void()), S_OK);
  ASSERT_EQ(com.get_class_object(clsid_first, IID_IClassFactory, second.put_void()), S_OK);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(class_object_creations, 1);
  // Two references from outside are alive. The answer turns to S_OK only when both are gone,
  // though the class object itself stays cached.
  EXPECT_EQ(process_can_unload_now(), S_FALSE);
  first.reset();
  EXPECT_EQ(process_can_unload_now(), S_FALSE);
  second.reset();
  EXPECT_EQ(process_can_unload_now(), S_OK);
}

TEST_F(com_module_test, refused_requests_hand_out_nothing) {
  struct request {
    const CLSID* clsid;
    const IID* iid;
    HRESULT expected;
  };
  // A class in the map without a creator gets the same answer as one that isn't there. The third
  // row finds its class and fails on the interface.
  for (const request& r : {
           request{&clsid_unknown, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
           request{&clsid_second, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
           request{&clsid_first, &IID_IDispatch, E_NOINTERFACE},
       }) {
    void* out = &out;
    EXPECT_EQ(com.get_class_object(*r.clsid, *r.iid, &out), r.expected);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(com.get_class_object(clsid_first, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(com_module_test, class_object_asked_for_another_interface_stays_cached) {
  void* out = nullptr;
  ASSERT_EQ(com.get_class_object(clsid_first, IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(process_can_unload_now(), S_OK);
  com_ptr<IUnknown> unknown;
  ASSERT_EQ(com.get_class_object(clsid_first, IID_IUnknown, unknown.put_void()), S_OK);
  // One creation for two requests: the first failed on the interface alone, and its class object
  // was kept for the second.
  EXPECT_EQ(class_object_creations, 1);
}

TEST_F(com_module_test, failed_creation_caches_nothing_and_the_next_request_tries_again) {
  creation_failure = E_OUTOFMEMORY;
  void* out = &out;
  EXPECT_EQ(com.get_class_object(clsid_first, IID_IClassFactory, &out), E_OUTOFMEMORY);
  EXPECT_EQ(out, nullptr);
  creation_failure = S_OK;
  com_ptr<IClassFactory> factory;
  EXPECT_EQ(com.get_class_object(clsid_first, IID_IClassFactory, factory.put_void()), S_OK);
  // The failed attempt and the one that worked. Had the failure been remembered, the second
  // request would have failed too.
  EXPECT_EQ(class_object_creations, 2);
}

TEST_F(com_module_test, threads_racing_for_the_first_request_get_one_class_object) {
  constexpr int thread_count = 8;
  // Keeps the first creation going for 50 ms, long enough for the other threads to ask before it
  // is done.
  creation_delay_ms = 50;
  std::atomic<bool> go{false};
  // Each thread writes to its own element, and the main thread reads them after the joins, so no
  // lock is needed.
  std::vector<IUnknown*> received(thread_count, nullptr);
  std::vector<HRESULT> results(thread_count, E_FAIL);
  std::vector<std::thread> threads;
  threads.reserve(thread_count);
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      results[t] =
          com.get_class_object(clsid_first, IID_IUnknown, reinterpret_cast<void**>(&received[t]));
    });
  }
  // The threads spin until this, so they make their requests at nearly the same moment and not as
  // each is started.
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(class_object_creations, 1);
  for (int t = 0; t < thread_count; ++t) {
    EXPECT_EQ(results[t], S_OK);
    EXPECT_EQ(received[t], received[0]);
  }
  // Eight references to one class object share a single lock.
  EXPECT_EQ(module.GetLockCount(), 1);
  // Each thread got a reference of its own in a raw pointer, so each has to be released by hand.
  for (IUnknown* unknown : received) unknown->Release();
  EXPECT_EQ(module.GetLockCount(), 0);
}

// A class-object creator that hands out one fake object, so a test can watch its count.
counting_unknown* fake_class_object = nullptr;
// Leaves out the real class object, so the counts in the test below are those of the COM module
// and the caller. The pointer above must be set before the first request.
HRESULT FakeCreateClassObject(instance_creator, REFIID iid, void** out) noexcept {
  return fake_class_object->QueryInterface(iid, out);
}

TEST(com_module_lifecycle,
     starts_and_stops_with_the_module_object_and_releases_the_cached_class_object) {
  ResetCounters();
  // Declared outside the inner blocks so that it outlives the COM module and its count can still
  // be read.
  counting_unknown class_object;
  fake_class_object = &class_object;
  ObjectMapEntry entries[1] = {
      {&clsid_first,
       nullptr,
       &FakeCreateClassObject,
       &NoInstances,
       nullptr,
       0,
       nullptr,
       {},
       &CountObjectMain},
  };
  // A value the count can't have, so the check further down fails if the line that sets it is
  // never reached.
  LONG locks_at_module_end = -1;
  {
    com_module com(entries);
    EXPECT_EQ(current_com_module(), &com);
    {
      dll_module module;
      EXPECT_EQ(object_main_calls, 1);
      com_ptr<IUnknown> unknown;
      ASSERT_EQ(get_process_class_object(clsid_first, IID_IUnknown, unknown.put_void()), S_OK);
      // The cached reference and the caller's.
      EXPECT_EQ(class_object.references, 2u);
      unknown.reset();
      // Read while the module object still exists and checked after it is gone.
      locks_at_module_end = module.GetLockCount();
    }
    // One start and one stop: 1 + 100.
    EXPECT_EQ(object_main_calls, 101);
    // The module object is gone before the COM module lets go of the class object.
    EXPECT_EQ(class_object.references, 1u);
  }
  EXPECT_EQ(locks_at_module_end, 0);
  // The COM module's end releases the cached reference, the last one.
  EXPECT_EQ(class_object.references, 0u);
  EXPECT_EQ(current_com_module(), nullptr);

  void* out = &out;
  // With no COM module a request fails, but unloading is still allowed, as nothing is left to hold
  // the process.
  EXPECT_EQ(get_process_class_object(clsid_first, IID_IUnknown, &out), E_UNEXPECTED);
  EXPECT_EQ(process_can_unload_now(), S_OK);
}

}  // namespace
}  // namespace kelvra
