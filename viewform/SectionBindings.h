// What loading and saving both read from a section's bindings.
#pragma once

#include <afxwin.h>

#include "QXViewFormRecords.h"

// The variable of a number binding: the first of pdwValue, pnCheck and pnAlt that is set, or
// null (then the binding's edit, if any, shows the number). A check-box state is an int of the
// same size and bits.
DWORD* BoundVariable(const DWORDBINDING& item);

// Whether the section has rights: a rights combo box, a rights variable and the item's name.
bool HasRights(const CComboBox* pCombo, const SECTIONBINDING& section);
