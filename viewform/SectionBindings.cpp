// What loading and saving both read from a section's bindings.
#include "SectionBindings.h"

DWORD* BoundVariable(const DWORDBINDING& item) {
    if (item.pdwValue)
        return item.pdwValue;
    if (item.pnCheck)
        return reinterpret_cast<DWORD*>(item.pnCheck);
    return reinterpret_cast<DWORD*>(item.pnAlt);
}

bool HasRights(const CComboBox* pCombo, const SECTIONBINDING& section) {
    return pCombo && section.pdwRights && !section.strRightsName.IsEmpty();
}
