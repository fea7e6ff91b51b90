// The list of modules that resource lookups of the class library search after the
// application's resource handle.
#pragma once

#include <windows.h>

namespace qx::afx {

// Appends a module to the chain; a module already there is not added twice (its count goes
// up, so that each Add is undone by one Remove).
void AddResourceModule(HINSTANCE hModule);
// Undoes one AddResourceModule; the module leaves the chain when its count reaches 0.
void RemoveResourceModule(HINSTANCE hModule);

} // namespace qx::afx
