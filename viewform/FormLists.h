// Freeing the form's linked lists and the copies its registrations made.
#pragma once

#include "QXViewFormRecords.h"

// Frees every node from pHead on; the pointer is left null.
void FreeNameNodes(NAMENODE*& pHead);
void FreeTemplateVars(TEMPLATEVAR*& pHead);
// Frees the section copies with their item arrays and item-name copies.
void FreeSectionCopies(SECTIONBINDING*& pHead);
