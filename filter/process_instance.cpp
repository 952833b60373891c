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

// The filter needs nothing when the module starts or stops.
void NoObjectMain(bool) noexcept {}

constinit ObjectMapEntry object_map[] = {
    {
        .clsid = &CLSID_KelvraSearchFilter,
        // DllRegisterServer registers the filter with its persistent handler as one unit.
        .update_registry = nullptr,
        .create_class_object = &CreateClassObject,
        .create_instance = &CreateSearchFilter,
        .cached_class_object = nullptr,
        .registration_cookie = 0,
        .description = nullptr,
        .component_categories = {},
        .object_main = &NoObjectMain,
    },
};

com_module process_com_module{object_map};
dll_module process_module;

}  // namespace
}  // namespace kelvra
