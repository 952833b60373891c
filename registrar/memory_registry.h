#pragma once
// A registry in memory, with the platform's rules that the interpreter relies on: names
// compared without regard to case, a key deleted only when it has no subkeys. It is stricter
// in one point: a key is not deleted while a handle to it is open (the interpreter closes every
// key before deleting it). Faults can be injected: the n-th operation from now, or every
// operation of one kind on one key, returns a chosen error and changes nothing.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "registry.h"
#include "registry_name.h"

namespace kelvra {

enum class registry_operation {
  open_key,
  create_key,
  set_string_value,
  delete_value,
  delete_key,
  enum_subkey,
  count_subkeys,
};

class memory_registry final : public registry {
 public:
  // Refusal of deleting a key that is open (ERROR_BUSY).
  static constexpr registry_error key_in_use = 170;

  memory_registry();
  ~memory_registry() override;
  memory_registry(const memory_registry&) = delete;
  memory_registry& operator=(const memory_registry&) = delete;

  registry_key* root() noexcept override;
  registry_error open_key(registry_key* parent, const std::u16string& name,
                          registry_key** key) noexcept override;
  registry_error create_key(registry_key* parent, const std::u16string& name,
                            registry_key** key) noexcept override;
  void close_key(registry_key* key) noexcept override;
  registry_error set_string_value(registry_key* key, const std::u16string& name,
                                  const std::u16string& value) noexcept override;
  registry_error delete_value(registry_key* key, const std::u16string& name) noexcept override;
  registry_error delete_key(registry_key* parent, const std::u16string& name) noexcept override;
  registry_error enum_subkey(registry_key* key, std::uint32_t index,
                             std::u16string& name) noexcept override;
  registry_error count_subkeys(registry_key* key, std::uint32_t& count) noexcept override;

  // Faults. Operations are counted from construction; n = 1 is the next one.
  void fail_operation(std::size_t n, registry_error error) noexcept;
  // Every operation of this kind on the key at path ("A\B" below the root; for open, create and
  // delete the key operated on, not its parent).
  void fail_on(registry_operation operation, std::u16string_view path, registry_error error);
  void clear_faults() noexcept;
  std::size_t operation_count() const noexcept { return operations_; }

  // Setting up and reading back; neither counted nor failed.
  void add_key(std::u16string_view path);  // with any missing parents
  void add_value(std::u16string_view path, std::u16string_view name, std::u16string_view value);
  void remove_key(std::u16string_view path);  // with everything beneath it
  void remove_value(std::u16string_view path, std::u16string_view name);
  // One line per key ("A\B") and per value ("A\B : name = text", "@" for the default value),
  // keys in order of their names, each key's values after it. Non-ASCII units as \uXXXX.
  std::vector<std::string> contents() const;
  std::size_t open_key_count() const noexcept { return open_keys_; }

 private:
  struct node {
    node* parent = nullptr;
    std::u16string name;
    std::map<std::u16string, std::unique_ptr<node>, registry_name_less> subkeys;
    std::map<std::u16string, std::u16string, registry_name_less> values;
    std::size_t open_handles = 0;
  };
  struct key_fault {
    registry_operation operation;
    std::u16string path;
    registry_error error;
  };

  static node* as_node(registry_key* key) noexcept { return reinterpret_cast<node*>(key); }
  registry_key* hand_out(node* n) noexcept;
  // The injected fault for this operation on the key at parent\name (name null: parent itself).
  registry_error injected(registry_operation operation, const node* parent,
                          const std::u16string* name) noexcept;
  // The key at path; missing keys on the way are created when create is set, else null.
  node* find_path(std::u16string_view path, bool create);

  node root_;
  std::size_t operations_ = 0;
  std::size_t fail_at_ = 0;  // 0: no numbered fault
  registry_error fail_at_error_ = win32_error::success;
  std::vector<key_fault> key_faults_;
  std::size_t open_keys_ = 0;
};

}  // namespace kelvra
