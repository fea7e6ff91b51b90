/* Dialog templates: the binary records and a reader that turns a template into plain data. */
#pragma once
#include "windef.h"

#pragma pack(push, 2)
/* Head of a plain dialog template; menu, class, title and font follow as variable fields. */
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;

/* Head of one control of a plain template, DWORD-aligned; class, text and creation data
 * follow. */
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE, *PDLGITEMTEMPLATEA, *LPDLGITEMTEMPLATEA;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18, "template records");

#include <string>
#include <vector>

namespace qx {

/* A control of a dialog template. Texts are UTF-8. */
struct DialogItemTemplate {
    DWORD helpId = 0; /* extended templates only */
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; /* dialog units */
    /* The id as stored: 16 bits in a plain template (-1 reads 0xFFFF), 32 in an extended one. */
    DWORD id = 0;
    /* The window class: the predefined atoms 0x80..0x85 give "Button", "Edit", "Static",
     * "ListBox", "ScrollBar", "ComboBox" with classAtom set; another atom gives "#<n>";
     * a class given by name leaves classAtom 0. */
    std::string className;
    WORD classAtom = 0;
    /* The text, or an ordinal (a resource id, for instance an icon of a static) when
     * textIsOrdinal. */
    std::string text;
    bool textIsOrdinal = false;
    WORD textOrdinal = 0;
    std::vector<BYTE> creationData;
};

/* A whole dialog template. Texts are UTF-8. */
struct DialogTemplate {
    bool extended = false; /* DIALOGEX layout */
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; /* dialog units */
    /* Menu and window class: empty text and ordinal 0 when absent. */
    std::string menuName;
    WORD menuOrdinal = 0;
    std::string className;
    WORD classAtom = 0;
    std::string title;
    /* The font, present when the style holds DS_SETFONT (0x40). A plain template gives no
     * weight, italic or charset: they read FW_NORMAL (400), false and DEFAULT_CHARSET (1). */
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    bool italic = false;
    BYTE charset = 0;
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

/* Reads the plain or extended dialog template `data`/`size` into `out`. Returns false, with
 * `out` reset, when the template is truncated or a field runs past `size`; nothing beyond
 * `size` is read. */
QX_EXPORT bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out);

} // namespace qx
#endif
