// Procedures of system libraries that are looked up when first needed: ones
// that only newer Windows has, and libraries too heavy to load at start.
#pragma once

#include <windows.h>

// `name` from `library`, loaded from the system folder only if it is not
// loaded yet; null when either is missing.
template <typename Procedure>
Procedure system_procedure(const wchar_t* library, const char* name) {
    HMODULE module = GetModuleHandleW(library);
    if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module
               ? reinterpret_cast<Procedure>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}
