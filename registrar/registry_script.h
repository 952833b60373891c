#pragma once
// A parsed registry script: top-level blocks under HKCR, each a list of keys; a key holds its
// optional default value and, in script order, its named values and subkeys.
#include <string>
#include <vector>

namespace kelvra {

enum class script_entry_kind { key, value };

enum class key_marker {
  none,
  no_remove,     // "NoRemove": never deleted when unregistering
  force_remove,  // "ForceRemove": deleted with everything beneath before registering
};

struct script_entry {
  script_entry_kind kind = script_entry_kind::key;
  std::u16string name;  // the key's name, or the value's ("val NAME")
  std::u16string text;  // the value's text, or the key's default value when it has one
  // Keys only:
  key_marker marker = key_marker::none;
  bool has_default_value = false;
  std::vector<script_entry> entries;
};

struct registry_script {
  // Each block is everything inside one "HKCR { ... }".
  std::vector<std::vector<script_entry>> blocks;
};

}  // namespace kelvra
