#pragma once
// An object's interface map: a static table of {interface identity, offset of the interface's
// table from the object's start}, searched by one helper for every QueryInterface.
#include <unknwn.h>

#include <cstddef>
#include <cstdint>

namespace kelvra {

struct interface_entry {
  const IID* iid;         // null ends the table
  std::ptrdiff_t offset;  // from the start of the implementing class to the interface
};

// Offset of base class Interface inside Object, for the interface map. A static_cast of a
// pointer to a made-up, suitably aligned address gives the adjustment without an object.
template <class Object, class Interface>
std::ptrdiff_t interface_offset() noexcept {
  constexpr std::uintptr_t probe = 0x1000;
  // The address is never dereferenced: only the cast's adjustment is read.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  Object* const object = reinterpret_cast<Object*>(probe);
  return reinterpret_cast<std::uintptr_t>(static_cast<Interface*>(object)) - probe;
}

// QueryInterface over map for the object starting at object. The first entry also answers
// IUnknown, so it is the object's identity. The reference handed out has been counted.
// E_POINTER for a null out; E_NOINTERFACE (and a null out) when the map has no such entry.
HRESULT query_interface_map(void* object, const interface_entry* map, REFIID iid,
                            void** out) noexcept;

}  // namespace kelvra
