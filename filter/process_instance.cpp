// The filter DLL's process-wide state, in the order of definition: the COM module with the
// object map first, then the module object; at unload they go in the reverse order.
#include "class_object.h"
#include "com_module.h"
#include "create_search_filter.h"
#include "dll_module.h"
#include "filter_ids.h"
#include "object_map.h"

namespace kelvra {
namespace {

// DllRegisterServer registers the filter with its persistent handler as one unit, so the entry
// has no registry update.
constinit ObjectMapEntry object_map[] = {
    creatable_class_entry(&CLSID_KelvraSearchFilter, nullptr, &create_search_filter),
};

com_module process_com_module{object_map};
dll_module process_module;

}  // namespace
}  // namespace kelvra
