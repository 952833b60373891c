/*
 * Checks the answer given to the loader from a table of reasons and flag values, then checks that
 * the real flag stays clear once both module objects have started.
 */
#include "load_callback.h"

#include <gtest/gtest.h>

#include "com_module.h"
#include "dll_module.h"

namespace kelvra {
namespace {

TEST(LoadCallbackTest, RefusesOnlyAProcessAttachAfterAFailedStart) {
  struct load_call {
    DWORD reason;
    bool init_failed;
    BOOL answer;
  };
  // Windows heeds the answer only for DLL_PROCESS_ATTACH, where FALSE fails the load; so a set
  // flag expects FALSE there but TRUE on detach and thread calls.
  for (const load_call& c : {
           load_call{DLL_PROCESS_ATTACH, true, FALSE},
           load_call{DLL_PROCESS_ATTACH, false, TRUE},
           load_call{DLL_PROCESS_DETACH, true, TRUE},
           load_call{DLL_PROCESS_DETACH, false, TRUE},
           load_call{DLL_THREAD_ATTACH, true, TRUE},
           load_call{DLL_THREAD_DETACH, true, TRUE},
           load_call{DLL_THREAD_ATTACH, false, TRUE},
       }) {
    // BOOL is an int, so this compares exact values: a nonzero answer other than 1 fails.
    EXPECT_EQ(load_callback_answer(c.reason, c.init_failed), c.answer)
        << "reason " << c.reason << ", init_failed " << c.init_failed;
  }
}

TEST(LoadCallbackTest, ASuccessfulStartLeavesTheFlagClear) {
  // Declared before module, so it is destroyed after it.
  com_module com({});
  dll_module module;
  EXPECT_TRUE(com.initialised());
  EXPECT_TRUE(module.initialised());
  EXPECT_FALSE(init_failed());
}

}  // namespace
}  // namespace kelvra
