/*
 * Checks the module object's life as the process's current module, its lock count, its termination
 * callbacks, its registry replacements and the global interface table it hands out. Each test
 * builds the module as a local, because destroying it is what clears current_module and runs the
 * callbacks. Whatever a callback touches is therefore declared before the module and outlives it.
 * The threaded tests join their workers while the module is still alive, and only then look at the
 * outcome.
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

TEST(module, is_the_process_module_while_it_lives) {
  // Holds only if no module from an earlier test in the same process is still alive.
  EXPECT_EQ(current_module(), nullptr);
  {
    CGoogleDesktopComponentKelvraModule module;
    EXPECT_EQ(current_module(), &module);
    EXPECT_TRUE(module.initialised());
  }
  EXPECT_EQ(current_module(), nullptr);
}

TEST(module, lock_and_unlock_return_the_new_count) {
  CGoogleDesktopComponentKelvraModule module;
  EXPECT_EQ(module.GetLockCount(), 0);
  EXPECT_EQ(module.Lock(), 1);
  EXPECT_EQ(module.Lock(), 2);
  EXPECT_EQ(module.GetLockCount(), 2);
  EXPECT_EQ(module.Unlock(), 1);
  EXPECT_EQ(module.Unlock(), 0);
  EXPECT_EQ(module.GetLockCount(), 0);
}

TEST(module, locks_from_many_threads_come_back_to_zero) {
  CGoogleDesktopComponentKelvraModule module;
  std::vector<std::thread> threads;
  threads.reserve(thread_count);
  for (int t = 0; t < thread_count; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the threads
    // start.
    threads.emplace_back([&module, t] {
      // Half the threads take all their locks first, the other half interleave.
      constexpr int rounds = 20000;
      // The four even threads can together push the count up to 80000, while each odd one adds at
      // most 1 at a time. All 160000 locks are matched by unlocks, so a single lost update would
      // leave the final count off zero.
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
  EXPECT_EQ(module.GetLockCount(), 0);
}

// Records the order in which termination callbacks ran.
struct termination_record {
  std::mutex mutex;
  std::vector<int> ran;
};

// The module is given only a raw pointer to this, so both the call and its record must stay in
// place until the module is gone.
struct termination_call {
  termination_record* record;
  int id;
};

void RecordTermination(void* data) {
  auto* call = static_cast<termination_call*>(data);
  std::lock_guard lock(call->record->mutex);
  call->record->ran.push_back(call->id);
}

TEST(module, termination_callbacks_run_once_in_reverse_order_of_addition) {
  termination_record record;
  std::vector<termination_call> calls = {{&record, 1}, {&record, 2}, {&record, 3}};
  {
    CGoogleDesktopComponentKelvraModule module;
    for (termination_call& call : calls) {
      ASSERT_EQ(module.AddTerminationCallback(&RecordTermination, &call), S_OK);
    }
    // Adding a callback must not run it; the end of this scope does.
    EXPECT_TRUE(record.ran.empty());
  }
  EXPECT_EQ(record.ran, (std::vector<int>{3, 2, 1}));
}

TEST(module, termination_callbacks_added_from_many_threads_each_run_once) {
  constexpr int per_thread = 200;
  termination_record record;
  std::vector<termination_call> calls;
  calls.reserve(thread_count * per_thread);
  for (int i = 0; i < thread_count * per_thread; ++i) calls.push_back({&record, i});
  {
    CGoogleDesktopComponentKelvraModule module;
    std::vector<std::thread> threads;
    threads.reserve(thread_count);
    for (int t = 0; t < thread_count; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < per_thread; ++i) {
          // Thread t owns the entries from t * 200 to t * 200 + 199, so thread 3 at i = 5 adds
          // entry 605. No entry is added twice.
          module.AddTerminationCallback(&RecordTermination, &calls[t * per_thread + i]);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  std::vector<int> ran = record.ran;
  // The order of addition depends on scheduling, so the ids are sorted and compared with 0 to
  // 1599. A callback lost or run twice would show.
  std::sort(ran.begin(), ran.end());
  std::vector<int> expected(calls.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
  EXPECT_EQ(ran, expected);
}

TEST(module, common_replacement_is_the_app_id_in_guid_text_form) {
  CGoogleDesktopComponentKelvraModule module;
  registry_replacements replacements;
  ASSERT_EQ(module.AddCommonReplacements(replacements), S_OK);
  const std::u16string* found = replacements.find(u"appid");
  ASSERT_NE(found, nullptr);
  // Copying unit by unit is enough, since wchar_t on Windows is 16 bits wide like char16_t.
  const std::wstring appid(found->begin(), found->end());
  EXPECT_EQ(appid, KELVRA_APPID_TEXT);

  // The text is a GUID in the form StringFromGUID2 writes: braces and upper-case digits.
  GUID parsed{};
  ASSERT_EQ(CLSIDFromString(appid.c_str(), &parsed), S_OK);
  wchar_t canonical[39] = {};
  // 38 characters (32 digits, 4 hyphens, 2 braces) and the terminator make 39. Parsing alone would
  // also accept lower-case digits, so the text is written back and compared.
  ASSERT_EQ(StringFromGUID2(parsed, canonical, 39), 39);
  EXPECT_EQ(appid, canonical);
}

class module_global_interface_table : public ::testing::Test {
 protected:
  // S_OK is required, so COM must not already be initialised on this thread; that would give
  // S_FALSE.
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(module_global_interface_table, null_out_reference_is_refused) {
  CGoogleDesktopComponentKelvraModule module;
  EXPECT_EQ(module.GetGlobalInterfaceTable(nullptr), E_POINTER);
}

TEST_F(module_global_interface_table, hands_out_the_one_cached_table_with_a_reference_added) {
  CGoogleDesktopComponentKelvraModule module;
  IGlobalInterfaceTable* first = nullptr;
  IGlobalInterfaceTable* second = nullptr;
  ASSERT_EQ(module.GetGlobalInterfaceTable(&first), S_OK);
  ASSERT_EQ(module.GetGlobalInterfaceTable(&second), S_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // Each call added a reference of its own, so the one shared pointer is released twice.
  first->Release();
  second->Release();
}

}  // namespace
}  // namespace kelvra
