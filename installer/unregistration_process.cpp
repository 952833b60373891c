// kelvra-server-entry.exe's process-wide objects for unregistering the component without its
// DLL: the server's module object and an object map whose one entry has CIndexKelvra's registry
// update, as the DLL has them (server/process_instance.cpp), so UnregisterModule applies the
// same scripts, read from this program's own copies (server/registration_resources.rc). The
// program creates no class: the entry has no instance creator. Order as in the DLL: the COM
// module first, then the module object.
#include "class_object.h"
#include "com_module.h"
#include "index_kelvra_registry.h"
#include "module.h"
#include "object_map.h"
#include "sampleLib.h"

namespace kelvra {
namespace {

constinit ObjectMapEntry object_map[] = {
    creatable_class_entry(&CLSID_IndexKelvra, &update_index_kelvra_registry, nullptr),
};

com_module process_com_module{object_map};
CGoogleDesktopComponentKelvraModule process_module;

}  // namespace
}  // namespace kelvra
