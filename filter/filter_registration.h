#pragma once
// Registering the search filter where the system's indexer looks for it: the filter's class,
// the persistent handler whose PersistentAddinsRegistered entry for IFilter names that class,
// and ".dat"'s PersistentHandler naming the handler. A handler that ".dat" named before is
// remembered under ours (value replaced_handler_value) and put back by unregistration, which
// removes only what registration wrote.
#include <windows.h>

#include <string_view>

namespace kelvra {

// The value of our persistent-handler key that holds the handler ".dat" named before ours.
inline constexpr wchar_t replaced_handler_value[] = L"ReplacedPersistentHandler";

// Enters the two classes (the filter served by module_path) and makes ".dat" name our handler.
// A failure leaves ".dat" as it was and the classes removed.
HRESULT register_search_filter(std::wstring_view module_path) noexcept;

// Gives ".dat" back the handler it named before, or removes its PersistentHandler when there
// was none (and ".dat" itself when nothing else is left in it), unless ".dat" names another
// handler by now; then removes the two classes.
HRESULT unregister_search_filter() noexcept;

}  // namespace kelvra
