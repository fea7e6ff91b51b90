// The SQL that gives a shared store its two roles: one that may only read (for services that
// consume settings) and one that may read and write (for consoles).
#pragma once

extern const char* const kRolesScript;
