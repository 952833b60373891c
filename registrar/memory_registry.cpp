#include "memory_registry.h"

#include <iterator>

namespace kelvra {
namespace {

// The path of a key below the root, for matching key faults.
template <class Node>
std::u16string path_of(const Node* n) {
  std::u16string path;
  // Climbs from the key to the root and builds the path from its end. For B in A the steps give
  // "B", "\B", "A\B"; A's parent is the root, so no separator goes in front. The root itself gives
  // the empty path.
  for (; n != nullptr && n->parent != nullptr; n = n->parent) {
    path.insert(0, n->name);
    if (n->parent->parent != nullptr) path.insert(0, 1, u'\\');
  }
  return path;
}

void append_readable(std::string& out, std::u16string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(c >> shift) & 0xF]);
    }
  }
}

}  // namespace

memory_registry::memory_registry() = default;
memory_registry::~memory_registry() = default;

// The root is given out uncounted, so it never adds to open_key_count.
registry_key* memory_registry::root() noexcept { return reinterpret_cast<registry_key*>(&root_); }

// Counts each handle twice: on the node, so that delete_key can refuse, and in total, so that keys
// left open show up in open_key_count.
registry_key* memory_registry::hand_out(node* n) noexcept {
  ++n->open_handles;
  ++open_keys_;
  return reinterpret_cast<registry_key*>(n);
}

registry_error memory_registry::injected(registry_operation operation, const node* parent,
                                         const std::u16string* name) noexcept {
  ++operations_;
  if (fail_at_ != 0 && operations_ == fail_at_) return fail_at_error_;
  if (key_faults_.empty()) return win32_error::success;
  return registrar_boundary([&]() -> registry_error {
    std::u16string path = path_of(parent);
    if (name != nullptr) path += (path.empty() ? u"" : u"\\") + *name;
    for (const key_fault& fault : key_faults_) {
      if (fault.operation == operation && registry_names_equal(fault.path, path))
        return fault.error;
    }
    return win32_error::success;
  });
}

registry_error memory_registry::open_key(registry_key* parent, const std::u16string& name,
                                         registry_key** key) noexcept {
  *key = nullptr;
  // The caller's key is already null here, so no failure below leaves it a handle to close.
  node* p = as_node(parent);
  RETURN_IF_REGISTRAR_FAILED(injected(registry_operation::open_key, p, &name));
  const auto found = p->subkeys.find(std::u16string_view(name));
  if (found == p->subkeys.end()) return win32_error::file_not_found;
  *key = hand_out(found->second.get());
  return win32_error::success;
}

registry_error memory_registry::create_key(registry_key* parent, const std::u16string& name,
                                           registry_key** key) noexcept {
  *key = nullptr;
  node* p = as_node(parent);
  RETURN_IF_REGISTRAR_FAILED(injected(registry_operation::create_key, p, &name));
  return registrar_boundary([&]() -> registry_error {
    auto found = p->subkeys.find(std::u16string_view(name));
    if (found == p->subkeys.end()) {
      auto created = std::make_unique<node>();
      created->parent = p;
      // The node keeps the spelling it was created with. Creating "Foo" and then "FOO" opens the
      // same node, still named "Foo".
      created->name = name;
      found = p->subkeys.emplace(name, std::move(created)).first;
    }
    *key = hand_out(found->second.get());
    return win32_error::success;
  });
}

void memory_registry::close_key(registry_key* key) noexcept {
  node* n = as_node(key);
  // The root's handles were never counted, so taking one back would wrap the unsigned counters
  // below zero.
  if (n == &root_) return;
  --n->open_handles;
  --open_keys_;
}

registry_error memory_registry::set_string_value(registry_key* key, const std::u16string& name,
                                                 const std::u16string& value) noexcept {
  node* n = as_node(key);
  RETURN_IF_REGISTRAR_FAILED(injected(registry_operation::set_string_value, n, nullptr));
  return registrar_boundary([&]() -> registry_error {
    const auto found = n->values.find(std::u16string_view(name));
    if (found != n->values.end()) {
      // Only the text changes; the name keeps the spelling of its first writing.
      found->second = value;
    } else {
      n->values.emplace(name, value);
    }
    return win32_error::success;
  });
}

registry_error memory_registry::delete_value(registry_key* key,
                                             const std::u16string& name) noexcept {
  node* n = as_node(key);
  RETURN_IF_REGISTRAR_FAILED(injected(registry_operation::delete_value, n, nullptr));
  const auto found = n->values.find(std::u16string_view(name));
  if (found == n->values.end()) return win32_error::file_not_found;
  n->values.erase(found);
  return win32_error::success;
}

registry_error memory_registry::delete_key(registry_key* parent,
                                           const std::u16string& name) noexcept {
  node* p = as_node(parent);
  RETURN_IF_REGISTRAR_FAILED(injected(registry_operation::delete_key, p, &name));
  const auto found = p->subkeys.find(std::u16string_view(name));
  if (found == p->subkeys.end()) return win32_error::file_not_found;
  // The platform refuses to delete a key that has subkeys.
  if (!found->second->subkeys.empty()) return win32_error::access_denied;
  if (found->second->open_handles != 0) return key_in_use;
  p->subkeys.erase(found);
  return win32_error::success;
}

registry_error memory_registry::enum_subkey(registry_key* key, std::uint32_t index,
                                            std::u16string& name) noexcept {
  node* n = as_node(key);
  RETURN_IF_REGISTRAR_FAILED(injected(registry_operation::enum_subkey, n, nullptr));
  // Indexes follow the map's case-folded order and shift when a subkey is deleted: of A, B and C,
  // once A is gone, index 0 is B. The check also keeps std::advance from running past the end.
  if (index >= n->subkeys.size()) return win32_error::no_more_items;
  auto it = n->subkeys.begin();
  std::advance(it, index);
  return registrar_boundary([&]() -> registry_error {
    name = it->second->name;
    return win32_error::success;
  });
}

registry_error memory_registry::count_subkeys(registry_key* key, std::uint32_t& count) noexcept {
  node* n = as_node(key);
  RETURN_IF_REGISTRAR_FAILED(injected(registry_operation::count_subkeys, n, nullptr));
  count = static_cast<std::uint32_t>(n->subkeys.size());
  return win32_error::success;
}

void memory_registry::fail_operation(std::size_t n, registry_error error) noexcept {
  // Turns the relative n into an absolute count: after 5 operations, n = 1 stores 6, the number
  // the next call reaches in injected. Zero cancels the numbered fault.
  fail_at_ = n == 0 ? 0 : operations_ + n;
  fail_at_error_ = error;
}

void memory_registry::fail_on(registry_operation operation, std::u16string_view path,
                              registry_error error) {
  key_faults_.push_back({operation, std::u16string(path), error});
}

void memory_registry::clear_faults() noexcept {
  // The operation count goes on, so operation_count still covers everything since construction.
  fail_at_ = 0;
  key_faults_.clear();
}

// Takes one name off the front per round: "A\B" visits A, then B, and the path is then empty. An
// empty path is the root.
memory_registry::node* memory_registry::find_path(std::u16string_view path, bool create) {
  node* n = &root_;
  while (!path.empty()) {
    const std::size_t slash = path.find(u'\\');
    const std::u16string_view name = path.substr(0, slash);
    auto found = n->subkeys.find(name);
    if (found == n->subkeys.end()) {
      if (!create) return nullptr;
      auto created = std::make_unique<node>();
      created->parent = n;
      created->name = name;
      found = n->subkeys.emplace(std::u16string(name), std::move(created)).first;
    }
    n = found->second.get();
    path = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
  }
  return n;
}

void memory_registry::add_key(std::u16string_view path) { find_path(path, true); }

void memory_registry::add_value(std::u16string_view path, std::u16string_view name,
                                std::u16string_view value) {
  find_path(path, true)->values.insert_or_assign(std::u16string(name), std::u16string(value));
}

void memory_registry::remove_key(std::u16string_view path) {
  if (node* n = find_path(path, false); n != nullptr && n != &root_) {
    node* parent = n->parent;
    // Erasing the parent's entry destroys the node and its whole subtree. Open handles are not
    // consulted, so none to the key or beneath it may be used or closed afterwards.
    parent->subkeys.erase(parent->subkeys.find(std::u16string_view(n->name)));
  }
}

void memory_registry::remove_value(std::u16string_view path, std::u16string_view name) {
  if (node* n = find_path(path, false)) {
    if (const auto found = n->values.find(name); found != n->values.end()) n->values.erase(found);
  }
}

std::vector<std::string> memory_registry::contents() const {
  std::vector<std::string> lines;
  // A lambda cannot name itself, so the walk receives itself as an argument in order to recurse.
  // The root gets no line of its own, and its values appear with an empty path before the colon.
  auto walk = [&lines](auto& self, const node& n, const std::string& path) -> void {
    for (const auto& [name, value] : n.values) {
      std::string line = path + " : ";
      append_readable(line, name.empty() ? std::u16string_view(u"@") : std::u16string_view(name));
      line += " = ";
      append_readable(line, value);
      lines.push_back(std::move(line));
    }
    for (const auto& [name, subkey] : n.subkeys) {
      std::string subpath = path.empty() ? std::string() : path + "\\";
      append_readable(subpath, subkey->name);
      lines.push_back(subpath);
      self(self, *subkey, subpath);
    }
  };
  walk(walk, root_, std::string());
  return lines;
}

}  // namespace kelvra
