/*
 * Searches an interface map linearly and turns the matching offset into a counted interface
 * pointer.
 */
#include "interface_map.h"

namespace kelvra {

HRESULT query_interface_map(void* object, const interface_entry* map, REFIID iid,
                            void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  const interface_entry* found = nullptr;
  if (InlineIsEqualGUID(iid, IID_IUnknown)) {
    found = map;
  } else {
    for (const interface_entry* entry = map; entry->iid != nullptr; ++entry) {
      if (InlineIsEqualGUID(iid, *entry->iid)) {
        found = entry;
        break;
      }
    }
  }
  // In an empty map, IUnknown selects the terminator itself, so its null iid must be rejected too.
  if (found == nullptr || found->iid == nullptr) return E_NOINTERFACE;
  auto* const table = reinterpret_cast<IUnknown*>(static_cast<char*>(object) + found->offset);
  table->AddRef();
  *out = table;
  return S_OK;
}

}  // namespace kelvra
