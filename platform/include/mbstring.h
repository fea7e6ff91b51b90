/* Multi-byte string functions. Texts are UTF-8, whose byte order is the order of the
 * characters' code points, so the comparisons compare bytes. */
#pragma once
#include "qx/windef.h"

/* Compares two zero-terminated texts byte by byte (unsigned): < 0, 0 or > 0. */
QXAPI int _mbscmp(const unsigned char* string1, const unsigned char* string2);
