// The registry-script interpreter on arbitrary text, over the in-memory registry. The first byte
// chooses a registry operation to fail; the rest is the script, one byte to one UTF-16 unit.
// Checked: nothing crashes or leaks a key; a malformed script writes nothing in either mode;
// unregistering a script that registered leaves no key it created except the "NoRemove" ones
// and the keys above them; a registration that fails leaves what its unregistration would; and
// unregistering on an empty registry changes nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "apply_registry_script.h"
#include "expand_replacements.h"
#include "memory_registry.h"
#include "parse_registry_script.h"

namespace {

using namespace kelvra;

// A broken promise: says which one, then aborts so the fuzzer keeps the input.
#define require(condition)                                                                \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "registry_script_fuzz: %s (line %d)\n", #condition, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

std::u16string folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = fold_registry_case(c);
  return out;
}

void collect_no_remove(const std::vector<script_entry>& entries, const std::u16string& parent,
                       std::set<std::u16string>& paths) {
  for (const script_entry& entry : entries) {
    if (entry.kind != script_entry_kind::key) continue;
    const std::u16string path =
        parent.empty() ? folded(entry.name) : parent + u"\\" + folded(entry.name);
    if (entry.marker == key_marker::no_remove) paths.insert(path);
    collect_no_remove(entry.entries, path, paths);
  }
}

// Every key below the root, as folded paths, read through the registry interface itself.
void collect_keys(registry& reg, registry_key* key, const std::u16string& path,
                  std::vector<std::u16string>& keys) {
  std::u16string name;
  for (std::uint32_t index = 0; reg.enum_subkey(key, index, name) == win32_error::success;
       ++index) {
    const std::u16string subpath = path.empty() ? folded(name) : path + u"\\" + folded(name);
    keys.push_back(subpath);
    scoped_registry_key subkey(reg);
    require(reg.open_key(key, name, subkey.put()) == win32_error::success);
    collect_keys(reg, subkey.get(), subpath, keys);
  }
}

// What remains is a "NoRemove" key of the script or lies above one that remains.
void require_only_kept_keys(memory_registry& reg, const std::set<std::u16string>& no_remove) {
  std::vector<std::u16string> keys;
  collect_keys(reg, reg.root(), std::u16string(), keys);
  const std::set<std::u16string> remaining(keys.begin(), keys.end());
  for (const std::u16string& key : remaining) {
    if (no_remove.count(key) != 0) continue;
    const std::u16string below = key + u"\\";
    const auto next = remaining.lower_bound(below);
    require(next != remaining.end() && next->compare(0, below.size(), below) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t fail_at = data[0];
  const std::u16string text(data + 1, data + size);

  registry_replacements replacements;
  require(replacements.add(u"APPID", u"{D19CA06C-7679-4049-A8A7-1534D3DAD717}") ==
          win32_error::success);
  require(replacements.add(u"Module", u"C:\\it''s\\GoogleDesktopComponentKelvra.dll") ==
          win32_error::success);

  registry_script script;
  std::u16string expanded;
  script_result parsed = expand_replacements(text, replacements, expanded);
  if (parsed.succeeded()) parsed = parse_registry_script(expanded, script);

  memory_registry reg;
  const script_result registered =
      apply_registry_script(reg, text, replacements, script_mode::registration);
  require(reg.open_key_count() == 0);
  require(registered.fault == parsed.fault && registered.line == parsed.line);
  if (!parsed.succeeded()) {
    require(registered.error == win32_error::invalid_data);
    require(reg.contents().empty());
    memory_registry untouched;
    untouched.add_key(u"A");
    const script_result unregistered =
        apply_registry_script(untouched, text, replacements, script_mode::unregistration);
    require(unregistered.fault == parsed.fault);
    require(untouched.contents() == std::vector<std::string>{"A"});
    return 0;
  }

  std::set<std::u16string> no_remove;
  for (const std::vector<script_entry>& block : script.blocks)
    collect_no_remove(block, std::u16string(), no_remove);

  require(apply_registry_script(reg, text, replacements, script_mode::unregistration).succeeded());
  require(reg.open_key_count() == 0);
  require_only_kept_keys(reg, no_remove);

  memory_registry empty;
  require(run_registry_script(empty, script, script_mode::unregistration).succeeded());
  require(empty.contents().empty());

  if (fail_at != 0) {
    memory_registry failing;
    constexpr registry_error injected = 1450;
    failing.fail_operation(fail_at, injected);
    const script_result result = run_registry_script(failing, script, script_mode::registration);
    require(failing.open_key_count() == 0);
    if (!result.succeeded()) {
      require(result.fault == script_fault::registry && result.error == injected);
      // Blocks before the failing one stay registered; with one block the rollback is all.
      if (script.blocks.size() > 1) {
        require(run_registry_script(failing, script, script_mode::unregistration).succeeded());
      }
      require_only_kept_keys(failing, no_remove);
    }
  }
  return 0;
}
