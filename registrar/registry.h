#pragma once
// The registry as the script interpreter sees it: keys below one root, string values, and the
// handful of operations registration needs. Every operation returns a Win32 error code and
// never throws; running out of memory is win32_error::outofmemory.
#include <cstdint>
#include <string>

#include "registry_error.h"

namespace kelvra {

// An open key. Each implementation gives it its own meaning; the root is never closed.
struct registry_key;

class registry {
 public:
  virtual ~registry() = default;

  // The key the scripts' "HKCR" stands for.
  virtual registry_key* root() noexcept = 0;

  // Opens the existing subkey name of parent (file_not_found when there is none).
  virtual registry_error open_key(registry_key* parent, const std::u16string& name,
                                  registry_key** key) noexcept = 0;
  // Opens the subkey name of parent, creating it when it does not exist.
  virtual registry_error create_key(registry_key* parent, const std::u16string& name,
                                    registry_key** key) noexcept = 0;
  virtual void close_key(registry_key* key) noexcept = 0;

  // Writes a string value; the empty name is the key's default value.
  virtual registry_error set_string_value(registry_key* key, const std::u16string& name,
                                          const std::u16string& value) noexcept = 0;
  // Deletes a value (file_not_found when there is none).
  virtual registry_error delete_value(registry_key* key, const std::u16string& name) noexcept = 0;
  // Deletes the subkey name of parent with its values; it must have no subkeys.
  virtual registry_error delete_key(registry_key* parent, const std::u16string& name) noexcept = 0;

  // The name of the index-th subkey of key (no_more_items past the last).
  virtual registry_error enum_subkey(registry_key* key, std::uint32_t index,
                                     std::u16string& name) noexcept = 0;
  virtual registry_error count_subkeys(registry_key* key, std::uint32_t& count) noexcept = 0;
};

// An open key that is closed when it goes out of scope.
class scoped_registry_key {
 public:
  explicit scoped_registry_key(registry& reg) noexcept : registry_(reg) {}
  scoped_registry_key(const scoped_registry_key&) = delete;
  scoped_registry_key& operator=(const scoped_registry_key&) = delete;
  ~scoped_registry_key() { reset(); }

  void reset() noexcept {
    if (key_ != nullptr) registry_.close_key(key_);
    key_ = nullptr;
  }
  [[nodiscard]] registry_key** put() noexcept {
    reset();
    return &key_;
  }
  registry_key* get() const noexcept { return key_; }

 private:
  registry& registry_;
  registry_key* key_ = nullptr;
};

}  // namespace kelvra
