// Applying a script when memory runs out at any allocation: the result is a failure, never an
// escaped exception, and the registry is as it was (nothing written, or rolled back). The
// program's operator new is replaced so that, once armed, every allocation from the n-th on
// fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "apply_registry_script.h"
#include "component_registry_scripts.h"
#include "memory_registry.h"
#include "registry_contents.h"

namespace {

bool allocation_armed = false;
std::size_t allocations_left = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (allocation_armed) {
    if (allocations_left == 0) throw std::bad_alloc();
    --allocations_left;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kelvra {
namespace {

using testing_support::sorted;

TEST(RegistrarAllocationTest, RunningOutOfMemoryAnywhereFailsCleanly) {
  const registry_replacements replacements = testing_support::component_replacements();
  for (const std::u16string_view script : {testing_support::appid_script, testing_support::class_script}) {
    for (const script_mode mode : {script_mode::registration, script_mode::unregistration}) {
      bool succeeded = false;
      for (std::size_t allowed = 0; !succeeded; ++allowed) {
        SCOPED_TRACE(allowed);
        memory_registry reg;
        reg.add_value(u"CLSID\\{00000000-0000-0000-0000-000000000001}", u"", u"other");
        reg.add_value(u"AppID\\{00000000-0000-0000-0000-000000000002}", u"", u"other");
        const std::vector<std::string> before = sorted(reg.contents());

        allocations_left = allowed;
        allocation_armed = true;
        const script_result result = apply_registry_script(reg, script, replacements, mode);
        allocation_armed = false;

        succeeded = result.succeeded();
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

}  // namespace
}  // namespace kelvra
