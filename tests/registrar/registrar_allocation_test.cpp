// Applying a script when memory runs out at any allocation: the result is a failure, never an
// escaped exception, and the registry is as it was (nothing written, or rolled back). Once
// armed, every allocation from the n-th on fails (failing_allocations.h); the second test also
// fails the n-th alone, over a registry that already holds the component's entries.
#include <gtest/gtest.h>

#include "apply_registry_script.h"
#include "component_registry_scripts.h"
#include "failing_allocations.h"
#include "memory_registry.h"
#include "registry_contents.h"

namespace kelvra {
namespace {

using testing_support::sorted;

TEST(registrar_allocation, running_out_of_memory_anywhere_fails_cleanly) {
  const registry_replacements replacements = testing_support::component_replacements();
  for (const std::u16string_view script :
       {testing_support::appid_script, testing_support::class_script}) {
    for (const script_mode mode : {script_mode::registration, script_mode::unregistration}) {
      bool succeeded = false;
      for (std::size_t allowed = 0; !succeeded; ++allowed) {
        SCOPED_TRACE(allowed);
        memory_registry reg;
        reg.add_value(u"CLSID\\{00000000-0000-0000-0000-000000000001}", u"", u"other");
        reg.add_value(u"AppID\\{00000000-0000-0000-0000-000000000002}", u"", u"other");
        const std::vector<std::string> before = sorted(reg.contents());

        bool failed = false;
        script_result result;
        {
          const testing_support::nth_allocation_fails on_this_thread(allowed + 1, true);
          result = apply_registry_script(reg, script, replacements, mode);
          failed = on_this_thread.failed();
        }

        succeeded = result.succeeded();
        EXPECT_EQ(succeeded, !failed);
        if (!succeeded) {
          EXPECT_EQ(result.hresult(), static_cast<std::int32_t>(0x8007000Eu));  // E_OUTOFMEMORY
          EXPECT_EQ(sorted(reg.contents()), before);
          EXPECT_EQ(reg.open_key_count(), 0u);
        }
        ASSERT_LT(allowed, 10000u);
      }
    }
  }
}

// Over a registry that already holds both scripts' entries: unregistering, or registering them
// again, with the n-th allocation failing alone or with every later one. A failed
// unregistration has removed nothing; a failed registration has left the entries as they were
// or, where its rollback ran, as an unregistration of that script leaves them; a success leaves
// what it always leaves.
TEST(registrar_allocation, running_out_of_memory_over_a_registered_component_leaves_no_half_of_it) {
  const registry_replacements replacements = testing_support::component_replacements();
  const auto registered_registry = [&](memory_registry& reg) {
    for (const std::u16string_view script :
         {testing_support::appid_script, testing_support::class_script}) {
      ASSERT_TRUE(
          apply_registry_script(reg, script, replacements, script_mode::registration).succeeded());
    }
  };
  for (const std::u16string_view script :
       {testing_support::appid_script, testing_support::class_script}) {
    for (const script_mode mode : {script_mode::registration, script_mode::unregistration}) {
      memory_registry expected_after;
      registered_registry(expected_after);
      ASSERT_TRUE(apply_registry_script(expected_after, script, replacements, mode).succeeded());
      memory_registry rolled_back;
      registered_registry(rolled_back);
      ASSERT_TRUE(
          apply_registry_script(rolled_back, script, replacements, script_mode::unregistration)
              .succeeded());
      for (const bool later_ones_fail : {false, true}) {
        bool succeeded = false;
        for (std::size_t failing = 1; !succeeded; ++failing) {
          SCOPED_TRACE(failing);
          SCOPED_TRACE(later_ones_fail ? "from the n-th on" : "the n-th alone");
          memory_registry reg;
          registered_registry(reg);
          const std::vector<std::string> before = sorted(reg.contents());

          bool failed = false;
          script_result result;
          {
            const testing_support::nth_allocation_fails on_this_thread(failing, later_ones_fail);
            result = apply_registry_script(reg, script, replacements, mode);
            failed = on_this_thread.failed();
          }

          succeeded = result.succeeded();
          EXPECT_EQ(reg.open_key_count(), 0u);
          if (succeeded) {
            EXPECT_EQ(sorted(reg.contents()), sorted(expected_after.contents()));
          } else {
            EXPECT_TRUE(failed);
            EXPECT_EQ(result.hresult(), static_cast<std::int32_t>(0x8007000Eu));  // E_OUTOFMEMORY
            const std::vector<std::string> after = sorted(reg.contents());
            if (mode == script_mode::unregistration) {
              EXPECT_EQ(after, before) << "a failed unregistration removed entries";
            } else {
              EXPECT_TRUE(after == before || after == sorted(rolled_back.contents()))
                  << "half a registration left";
            }
          }
          ASSERT_LT(failing, 10000u);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvra
