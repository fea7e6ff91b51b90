/* Resources: registration of a module's compiled resources, lookup, strings by language. */
#pragma once
#include "windef.h"
#include "winerror.h"

/* Resource types. */
#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_FONTDIR MAKEINTRESOURCEA(7)
#define RT_FONT MAKEINTRESOURCEA(8)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEA(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)
#define RT_DLGINCLUDE MAKEINTRESOURCEA(17)
#define RT_PLUGPLAY MAKEINTRESOURCEA(19)
#define RT_VXD MAKEINTRESOURCEA(20)
#define RT_ANICURSOR MAKEINTRESOURCEA(21)
#define RT_ANIICON MAKEINTRESOURCEA(22)
#define RT_HTML MAKEINTRESOURCEA(23)
#define RT_MANIFEST MAKEINTRESOURCEA(24)

#ifndef SUBLANG_ENGLISH_US
#define SUBLANG_ENGLISH_US 0x01
#endif

/* The functions below report the ERROR_* codes of winerror.h. */

/* Registers the compiled resource file (.res format) `data`/`size` as the resources of
 * `hModule`, the base address of the module's image. The bytes are not copied: they must stay
 * valid until qxUnregisterResources, as a module's embedded data does while it is loaded.
 * The whole file is checked first; a truncated or malformed one is refused as a whole.
 * Returns TRUE, or FALSE with ERROR_INVALID_PARAMETER (no module or data), ERROR_INVALID_DATA
 * (malformed file) or ERROR_ALREADY_EXISTS (the module already has resources). */
QXAPI BOOL WINAPI qxRegisterResources(HMODULE hModule, const void* data, DWORD size);

/* Forgets the resources of `hModule`; handles found in them become invalid. A module without
 * resources is ignored. */
QXAPI void WINAPI qxUnregisterResources(HMODULE hModule);

/* Finds resource `lpName` of type `lpType` (ordinals from MAKEINTRESOURCE, names as text,
 * "#123" as ordinal 123, names compared without regard to ASCII case) in `hModule`, or in the
 * executable when it is NULL. Any address inside a module stands for that module. Among the
 * resource's languages it takes the thread's UI language, then one of the same primary
 * language, then neutral, then English (US), then the first one stored.
 * Returns the resource's handle, or NULL with ERROR_RESOURCE_DATA_NOT_FOUND (the module has no
 * resources), ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND. */
QXAPI HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);

/* As FindResourceA, but for language `wLanguage` exactly; a neutral language (0) chooses as
 * FindResourceA does. A missing language gives NULL with ERROR_RESOURCE_LANG_NOT_FOUND. */
QXAPI HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);

/* The data of a found resource, valid while its module stays registered. Returns NULL with
 * ERROR_INVALID_HANDLE when `hResInfo` is not a live handle of the module. */
QXAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);

/* The address of loaded resource data: `hResData` itself. */
QXAPI LPVOID WINAPI LockResource(HGLOBAL hResData);

/* The size in bytes of a found resource, or 0 with ERROR_INVALID_HANDLE. */
QXAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);

/* Resource data needs no freeing; always returns FALSE. */
QXAPI BOOL WINAPI FreeResource(HGLOBAL hResData);

/* Copies string `uID` of `hInstance` (NULL: the executable) as UTF-8 into `lpBuffer`, at most
 * `cchBufferMax` - 1 bytes and a terminating zero; a truncated copy ends on a whole character.
 * The language is the thread's UI language, then English (US), then any language that has
 * the string. Returns the number of bytes copied without the zero; 0 when the string is
 * missing or empty (the buffer then holds ""), with ERROR_RESOURCE_NAME_NOT_FOUND or
 * ERROR_RESOURCE_TYPE_NOT_FOUND; 0 with ERROR_INVALID_PARAMETER when there is no buffer. */
QXAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

/* As LoadStringA, but language `lang` first, then English (US), then any language. */
QXAPI int WINAPI qxLoadStringLangA(HINSTANCE hInstance, UINT uID, LANGID lang, LPSTR lpBuffer,
                                   int cchBufferMax);

/* Sets the calling thread's UI language; 0 restores the process default, which follows the
 * locale environment (LC_ALL, LC_MESSAGES, LANG: "hu" gives Hungarian 0x040E, anything else
 * English 0x0409). Returns the language now in effect. */
QXAPI LANGID WINAPI SetThreadUILanguage(LANGID LangId);

/* The calling thread's UI language. */
QXAPI LANGID WINAPI GetThreadUILanguage(void);
