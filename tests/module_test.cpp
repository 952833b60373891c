/*
 * Checks the life of the process module: who current_module() names, how locks are counted, when
 * termination callbacks run, and what the module supplies to registry scripts and COM callers.
 * Each test builds a module on its own stack, and current_module() is null again once that scope
 * closes. The callbacks run as the module is destroyed, so tests about them end its scope before
 * they read the record.
 */
#include "module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "kelvra_ids.h"
#include "registry_replacements.h"

namespace kelvra {
namespace {

constexpr int thread_count = 8;

TEST(ModuleTest, IsTheProcessModuleWhileItLives) {
  // Null here also shows that no earlier test in the process left a module behind.
  EXPECT_EQ(current_module(), nullptr);
  {
    CGoogleDesktopComponentKelvraModule module;
    EXPECT_EQ(current_module(), &module);
    EXPECT_TRUE(module.initialised());
  }
  EXPECT_EQ(current_module(), nullptr);
}

TEST(ModuleTest, LockAndUnlockReturnTheNewCount) {
  CGoogleDesktopComponentKelvraModule module;
  EXPECT_EQ(module.GetLockCount(), 0);
  EXPECT_EQ(module.Lock(), 1);
  EXPECT_EQ(module.Lock(), 2);
  EXPECT_EQ(module.GetLockCount(), 2);
  EXPECT_EQ(module.Unlock(), 1);
  EXPECT_EQ(module.Unlock(), 0);
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST(ModuleTest, LocksFromManyThreadsComeBackToZero) {
  CGoogleDesktopComponentKelvraModule module;
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&module, t] {
      // Half the threads take all their locks first, the other half interleave.
      constexpr int rounds = 20000;
      if (t % 2 == 0) {
        for (int i = 0; i < rounds; ++i) module.Lock();
        for (int i = 0; i < rounds; ++i) module.Unlock();
      } else {
        for (int i = 0; i < rounds; ++i) {
          module.Lock();
          module.Unlock();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The four even threads can hold up to 80000 locks together while the four odd ones add at most
  // one each. A lost update in either direction would leave a count other than zero.
  EXPECT_EQ(module.GetLockCount(), 0);
}

// Records the order in which termination callbacks ran.
struct termination_record {
  std::mutex mutex;
  std::vector<int> ran;
};

struct termination_call {
  termination_record* record;
  int id;
};

void RecordTermination(void* data) {
  auto* call = static_cast<termination_call*>(data);
  std::lock_guard lock(call->record->mutex);
  call->record->ran.push_back(call->id);
}

TEST(ModuleTest, TerminationCallbacksRunOnceInReverseOrderOfAddition) {
  termination_record record;
  // The record and the calls are declared outside the module's scope because its destruction still
  // follows these pointers.
  std::vector<termination_call> calls = {{&record, 1}, {&record, 2}, {&record, 3}};
  {
    CGoogleDesktopComponentKelvraModule module;
    for (termination_call& call : calls) {
      ASSERT_EQ(module.AddTerminationCallback(&RecordTermination, &call), S_OK);
    }
    EXPECT_TRUE(record.ran.empty());
  }
  EXPECT_EQ(record.ran, (std::vector<int>{3, 2, 1}));
}

TEST(ModuleTest, TerminationCallbacksAddedFromManyThreadsEachRunOnce) {
  constexpr int per_thread = 200;
  termination_record record;
  std::vector<termination_call> calls;
  // The vector is filled before an element's address is taken, since growing it later could move
  // the elements and leave the module with stale pointers.
  for (int i = 0; i < thread_count * per_thread; ++i) calls.push_back({&record, i});
  {
    CGoogleDesktopComponentKelvraModule module;
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < per_thread; ++i) {
          // Each thread has its own slice, so thread 2 adds 400 to 599. A failed addition shows up
          // below as a missing id.
          module.AddTerminationCallback(&RecordTermination, &calls[t * per_thread + i]);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  std::vector<int> ran = record.ran;
  // The order between threads is not fixed, so only the set is compared: 0 to 1599, with no gap
  // and no repeat.
  std::sort(ran.begin(), ran.end());
  std::vector<int> expected(calls.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
  EXPECT_EQ(ran, expected);
}

TEST(ModuleTest, CommonReplacementIsTheAppIdInGuidTextForm) {
  CGoogleDesktopComponentKelvraModule module;
  registry_replacements replacements;
  ASSERT_EQ(module.AddCommonReplacements(replacements), S_OK);
  const std::u16string* found = replacements.find(u"appid");
  ASSERT_NE(found, nullptr);
  const std::wstring appid(found->begin(), found->end());
  EXPECT_EQ(appid, KELVRA_APPID_TEXT);

  // The text is a GUID in the form StringFromGUID2 writes: braces and upper-case digits.
  GUID parsed{};
  ASSERT_EQ(CLSIDFromString(appid.c_str(), &parsed), S_OK);
  wchar_t canonical[39] = {};
  // 38 characters, that is 32 digits, 4 hyphens and 2 braces, plus the terminating null that
  // StringFromGUID2 counts too.
  ASSERT_EQ(StringFromGUID2(parsed, canonical, 39), 39);
  EXPECT_EQ(appid, canonical);
}

class ModuleGlobalInterfaceTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(ModuleGlobalInterfaceTableTest, NullOutReferenceIsRefused) {
  CGoogleDesktopComponentKelvraModule module;
  EXPECT_EQ(module.GetGlobalInterfaceTable(nullptr), E_POINTER);
}

TEST_F(ModuleGlobalInterfaceTableTest, HandsOutTheOneCachedTableWithAReferenceAdded) {
  CGoogleDesktopComponentKelvraModule module;
  IGlobalInterfaceTable* first = nullptr;
  IGlobalInterfaceTable* second = nullptr;
  ASSERT_EQ(module.GetGlobalInterfaceTable(&first), S_OK);
  ASSERT_EQ(module.GetGlobalInterfaceTable(&second), S_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // Each call added a reference of its own, so both are released, though the pointers are equal.
  first->Release();
  second->Release();
}

}  // namespace
}  // namespace kelvra
