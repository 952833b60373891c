// The DLL's process-wide state. Both objects live in this one file so that their order is the
// order of definition: the COM module with the object map first, then the module object, whose
// construction runs the object map's start hooks; at unload they go in the reverse order, the
// module object running its termination callbacks before the COM module releases the cached
// class object.
#include "class_object.h"
#include "com_module.h"
#include "create_component.h"
#include "index_kelvra_registry.h"
#include "module.h"
#include "object_map.h"
#include "sampleLib.h"

namespace kelvra {
namespace {

constinit ObjectMapEntry object_map[] = {
    creatable_class_entry(&CLSID_IndexKelvra, &update_index_kelvra_registry, &CreateComponent),
};

com_module process_com_module{object_map};
CGoogleDesktopComponentKelvraModule process_module;

}  // namespace
}  // namespace kelvra
