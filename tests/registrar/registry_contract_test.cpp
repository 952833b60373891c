// The platform's registry rules that the interpreter relies on, checked on the in-memory
// registry and, on Windows, on the real registry under a private key: both must answer the
// same sequence of operations alike.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "memory_registry.h"
#ifdef _WIN32
#include "private_registry_key.h"
#include "win32_registry.h"
#endif

namespace kelvra {
namespace {

// One implementation to run the checks against. with_registry takes the checks as a callback
// instead of handing out a registry, so that setup and cleanup enclose them and the registry lives
// just for the call.
struct registry_under_test {
  const char* name;
  std::function<void(const std::function<void(registry&)>&)> with_registry;
};

std::vector<registry_under_test> registries() {
  std::vector<registry_under_test> all;
  all.push_back({"memory", [](const std::function<void(registry&)>& body) {
                   memory_registry reg;
                   body(reg);
                   // Counted after the body has returned, when its scoped keys are gone, so a
                   // handle left open by the checks shows up here.
                   EXPECT_EQ(reg.open_key_count(), 0u);
                 }});
#ifdef _WIN32
  all.push_back({"win32", [](const std::function<void(registry&)>& body) {
                   // Declared before the registry that uses its handle, so it is destroyed after
                   // it and the key tree is removed last.
                   testing_support::private_registry_key root(L"Contract");
                   // A failed ASSERT returns from this lambda alone: the body is skipped and the
                   // test is marked as failed, but the loop over the registries goes on.
                   ASSERT_NE(root.get(), nullptr);
                   win32_registry reg(root.get());
                   body(reg);
                 }});
#endif
  return all;
}

// One long sequence in which later steps depend on the state left by earlier ones, so a step
// cannot be moved or removed on its own.
TEST(registry_contract, keys_values_and_subkeys_behave_as_the_platforms_do) {
  for (const registry_under_test& under_test : registries()) {
    SCOPED_TRACE(under_test.name);
    under_test.with_registry([](registry& reg) {
      registry_key* const root = reg.root();
      scoped_registry_key a(reg);
      scoped_registry_key b(reg);
      EXPECT_EQ(reg.open_key(root, u"A", a.put()), win32_error::file_not_found);
      EXPECT_EQ(a.get(), nullptr);
      ASSERT_EQ(reg.create_key(root, u"A", a.put()), win32_error::success);
      ASSERT_EQ(reg.create_key(a.get(), u"Sub", b.put()), win32_error::success);
      b.reset();
      // Names match without regard to case; creating an existing key opens it.
      ASSERT_EQ(reg.open_key(root, u"a", b.put()), win32_error::success);
      ASSERT_EQ(reg.create_key(a.get(), u"SUB", b.put()), win32_error::success);
      // Sub is deleted further down, and the in-memory registry answers key_in_use for a key that
      // still has an open handle.
      b.reset();

      // A key with subkeys is not deleted.
      EXPECT_NE(reg.delete_key(root, u"A"), win32_error::success);

      // An empty name addresses the key's default value. This one is not deleted again, so A still
      // holds a value when A itself is deleted at the end.
      EXPECT_EQ(reg.set_string_value(a.get(), u"", u"default"), win32_error::success);
      EXPECT_EQ(reg.set_string_value(a.get(), u"V", u"one"), win32_error::success);
      // This overwrites V instead of adding a second value. If both existed, deleting "V" would
      // leave "v" behind and the second delete would succeed.
      EXPECT_EQ(reg.set_string_value(a.get(), u"v", u"two"), win32_error::success);
      EXPECT_EQ(reg.delete_value(a.get(), u"V"), win32_error::success);
      EXPECT_EQ(reg.delete_value(a.get(), u"v"), win32_error::file_not_found);

      // Starts at a value the key cannot have, so the 1 expected below must have been written by
      // the call.
      std::uint32_t count = 99;
      EXPECT_EQ(reg.count_subkeys(a.get(), count), win32_error::success);
      EXPECT_EQ(count, 1u);
      std::u16string name;
      // Indexes start at 0, and the first one past the end gives no_more_items. The name comes
      // back in the spelling it was created with, "Sub", although "SUB" was used to open it later.
      EXPECT_EQ(reg.enum_subkey(a.get(), 0, name), win32_error::success);
      EXPECT_TRUE(name == u"Sub");
      EXPECT_EQ(reg.enum_subkey(a.get(), 1, name), win32_error::no_more_items);

      EXPECT_EQ(reg.delete_key(a.get(), u"sub"), win32_error::success);
      EXPECT_EQ(reg.delete_key(a.get(), u"Sub"), win32_error::file_not_found);
      EXPECT_EQ(reg.count_subkeys(a.get(), count), win32_error::success);
      EXPECT_EQ(count, 0u);
      EXPECT_EQ(reg.enum_subkey(a.get(), 0, name), win32_error::no_more_items);
      a.reset();
      // A key is deleted with its values.
      EXPECT_EQ(reg.delete_key(root, u"A"), win32_error::success);
      EXPECT_EQ(reg.open_key(root, u"A", a.put()), win32_error::file_not_found);
    });
  }
}

TEST(registry_contract, in_memory_faults_fail_the_chosen_operation_and_change_nothing) {
  memory_registry reg;
  // Creates the missing parent as well: A can be opened below and has its own line in the final
  // contents.
  reg.add_key(u"A\\B");
  scoped_registry_key key(reg);
  scoped_registry_key other(reg);

  // Counts operations from here: the open is the first and passes, creating C is the second and is
  // refused, and creating D is the third and passes. The fault thus strikes once and does not
  // linger.
  reg.fail_operation(2, win32_error::access_denied);
  EXPECT_EQ(reg.open_key(reg.root(), u"A", key.put()), win32_error::success);
  EXPECT_EQ(reg.create_key(key.get(), u"C", other.put()), win32_error::access_denied);
  EXPECT_EQ(reg.create_key(reg.root(), u"D", other.put()), win32_error::success);
  key.reset();
  other.reset();

  // These faults are chosen by operation and full path, again without regard to case: "a\b"
  // catches deleting B through a handle to A.
  reg.fail_on(registry_operation::delete_key, u"a\\b", win32_error::access_denied);
  reg.fail_on(registry_operation::set_string_value, u"A", win32_error::outofmemory);
  ASSERT_EQ(reg.open_key(reg.root(), u"A", key.put()), win32_error::success);
  EXPECT_EQ(reg.delete_key(key.get(), u"B"), win32_error::access_denied);
  EXPECT_EQ(reg.set_string_value(key.get(), u"V", u"x"), win32_error::outofmemory);
  // The same operation on another key is not affected by the fault set for A. The value written
  // here is the " : V = x" line expected at the end, whose path is empty because it belongs to the
  // root.
  EXPECT_EQ(reg.set_string_value(reg.root(), u"V", u"x"), win32_error::success);

  // The interpreter closes every key before deleting it; the in-memory registry holds it to that.
  scoped_registry_key inner(reg);
  // Without this the delete of B would still meet the injected access_denied, and key_in_use could
  // not be observed.
  reg.clear_faults();
  ASSERT_EQ(reg.open_key(key.get(), u"B", inner.put()), win32_error::success);
  EXPECT_EQ(reg.delete_key(key.get(), u"B"), memory_registry::key_in_use);
  inner.reset();
  key.reset();
  // Shows that failed operations left no trace: C is absent, A has no value V, and A\B has
  // survived both refused deletes. The contents are compared unsorted, so their order counts here.
  EXPECT_EQ(reg.contents(), (std::vector<std::string>{" : V = x", "A", "A\\B", "D"}));
  EXPECT_EQ(reg.open_key_count(), 0u);
}

}  // namespace
}  // namespace kelvra
