// The utility library's interface: its table of operations and its two exports.
#pragma once

#include <qx/windef.h>
#include <qx/winbase.h>

// Result of every operation that this library keeps for other components and does not serve.
constexpr INT QXUTILS_E_UNUSED = -1;

// Index of SetParameter that selects the language of GetString.
constexpr DWORD QXUTILS_PARAM_LANGUAGE = 0;

// The interface object. Its first word addresses its table of operations; each operation takes
// the object as its hidden first argument. The order of the table is fixed: a component calls
// entries by their place, so no entry may move. The object is released only through
// DeleteQXUtilsIf, never by delete through this type.
class QXUtilsIf {
public:
    // Entries 1 and 2: not served here; answer QXUTILS_E_UNUSED.
    virtual INT Unused1() = 0;
    virtual INT Unused2() = 0;

    // Entry 3. Index QXUTILS_PARAM_LANGUAGE chooses the language of GetString: 1033 English,
    // 1038 Hungarian, anything else the language of the environment (the thread's UI
    // language), falling back to English. Answers 0, or QXUTILS_E_UNUSED for another index.
    virtual INT SetParameter(DWORD dwIndex, DWORD dwValue) = 0;

    // Entries 4 to 8: not served here; answer QXUTILS_E_UNUSED.
    virtual INT Unused4() = 0;
    virtual INT Unused5() = 0;
    virtual INT Unused6() = 0;
    virtual INT Unused7() = 0;
    virtual INT Unused8() = 0;

    // Entry 9. Copies string dwId of the component's string table in the chosen language into
    // pszBuffer, at most cbBuffer - 1 bytes and a terminator, never splitting a character.
    // Answers the bytes copied without the terminator; 0 with the empty text when the string
    // does not exist; -1 and nothing written for a null buffer or size 0.
    virtual INT GetString(DWORD dwId, LPSTR pszBuffer, DWORD cbBuffer) = 0;

    // Entries 10 to 25: not served here; answer QXUTILS_E_UNUSED.
    virtual INT Unused10() = 0;
    virtual INT Unused11() = 0;
    virtual INT Unused12() = 0;
    virtual INT Unused13() = 0;
    virtual INT Unused14() = 0;
    virtual INT Unused15() = 0;
    virtual INT Unused16() = 0;
    virtual INT Unused17() = 0;
    virtual INT Unused18() = 0;
    virtual INT Unused19() = 0;
    virtual INT Unused20() = 0;
    virtual INT Unused21() = 0;
    virtual INT Unused22() = 0;
    virtual INT Unused23() = 0;
    virtual INT Unused24() = 0;
    virtual INT Unused25() = 0;

    // Entry 26. Security attributes that give the current user alone access to a named
    // object; they live as long as the interface object.
    virtual LPSECURITY_ATTRIBUTES GetSecurityAttributes() = 0;

protected:
    ~QXUtilsIf() = default;
};

// "GetQXUtilsIf": creates an interface object serving the string table of the module that
// calls it. dwReserved is not used (callers pass 0). Answers null when memory is exhausted.
typedef QXUtilsIf* (*PFNGETQXUTILSIF)(DWORD dwReserved);
// "DeleteQXUtilsIf": releases an object of GetQXUtilsIf; null is ignored.
typedef void (*PFNDELETEQXUTILSIF)(QXUtilsIf* pIf);
