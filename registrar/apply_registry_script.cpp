#include "apply_registry_script.h"

#include <new>
#include <string>

#include "expand_replacements.h"
#include "parse_registry_script.h"

namespace kelvra {
namespace {

const std::u16string default_value_name;

// Deletes the key name of parent with all its subkeys and values; file_not_found when it does
// not exist.
registry_error delete_key_tree(registry& reg, registry_key* parent,
                               const std::u16string& name) noexcept {
  scoped_registry_key key(reg);
  RETURN_IF_REGISTRAR_FAILED(reg.open_key(parent, name, key.put()));
  std::u16string subkey;
  for (;;) {
    // Always the first subkey: each pass deletes the one before. One that was listed but
    // cannot be found is an error here, or the loop would meet it again.
    const registry_error listed = reg.enum_subkey(key.get(), 0, subkey);
    if (listed == win32_error::no_more_items) break;
    RETURN_IF_REGISTRAR_FAILED(listed);
    RETURN_IF_REGISTRAR_FAILED(delete_key_tree(reg, key.get(), subkey));
  }
  key.reset();
  return reg.delete_key(parent, name);
}

registry_error register_key(registry& reg, registry_key* parent,
                            const script_entry& entry) noexcept {
  if (entry.marker == key_marker::force_remove) {
    const registry_error removed = delete_key_tree(reg, parent, entry.name);
    if (removed != win32_error::file_not_found) RETURN_IF_REGISTRAR_FAILED(removed);
  }
  scoped_registry_key key(reg);
  registry_error opened = reg.open_key(parent, entry.name, key.put());
  if (opened == win32_error::file_not_found) opened = reg.create_key(parent, entry.name, key.put());
  RETURN_IF_REGISTRAR_FAILED(opened);
  if (entry.has_default_value) {
    RETURN_IF_REGISTRAR_FAILED(reg.set_string_value(key.get(), default_value_name, entry.text));
  }
  for (const script_entry& inner : entry.entries) {
    RETURN_IF_REGISTRAR_FAILED(inner.kind == script_entry_kind::value
                                   ? reg.set_string_value(key.get(), inner.name, inner.text)
                                   : register_key(reg, key.get(), inner));
  }
  return win32_error::success;
}

registry_error unregister_key(registry& reg, registry_key* parent,
                              const script_entry& entry) noexcept {
  scoped_registry_key key(reg);
  const registry_error opened = reg.open_key(parent, entry.name, key.put());
  if (opened == win32_error::file_not_found) return win32_error::success;
  RETURN_IF_REGISTRAR_FAILED(opened);
  for (const script_entry& inner : entry.entries) {
    if (inner.kind == script_entry_kind::value) {
      const registry_error deleted = reg.delete_value(key.get(), inner.name);
      if (deleted != win32_error::file_not_found) RETURN_IF_REGISTRAR_FAILED(deleted);
    } else {
      RETURN_IF_REGISTRAR_FAILED(unregister_key(reg, key.get(), inner));
    }
  }
  if (entry.marker == key_marker::no_remove) return win32_error::success;
  std::uint32_t subkeys = 0;
  RETURN_IF_REGISTRAR_FAILED(reg.count_subkeys(key.get(), subkeys));
  if (subkeys != 0) return win32_error::success;
  key.reset();
  const registry_error deleted = reg.delete_key(parent, entry.name);
  return deleted == win32_error::file_not_found ? win32_error::success : deleted;
}

registry_error unregister_block(registry& reg, const std::vector<script_entry>& block) noexcept {
  for (const script_entry& entry : block)
    RETURN_IF_REGISTRAR_FAILED(unregister_key(reg, reg.root(), entry));
  return win32_error::success;
}

registry_error register_block(registry& reg, const std::vector<script_entry>& block) noexcept {
  for (const script_entry& entry : block) {
    const registry_error failed = register_key(reg, reg.root(), entry);
    if (failed != win32_error::success) {
      // The rollback's own failure is not reported: the registration's is the one that matters.
      static_cast<void>(unregister_block(reg, block));
      return failed;
    }
  }
  return win32_error::success;
}

}  // namespace

script_result run_registry_script(registry& reg, const registry_script& script,
                                  script_mode mode) noexcept {
  for (const std::vector<script_entry>& block : script.blocks) {
    const registry_error error = mode == script_mode::registration ? register_block(reg, block)
                                                                   : unregister_block(reg, block);
    if (error != win32_error::success) return {script_fault::registry, error, 0};
  }
  return {};
}

script_result apply_registry_script(registry& reg, std::u16string_view text,
                                    const registry_replacements& replacements,
                                    script_mode mode) noexcept {
  registry_script script;
  {
    std::u16string expanded;
    const script_result expansion = expand_replacements(text, replacements, expanded);
    if (!expansion.succeeded()) return expansion;
    const script_result parsing = parse_registry_script(expanded, script);
    if (!parsing.succeeded()) return parsing;
  }
  return run_registry_script(reg, script, mode);
}

}  // namespace kelvra
