/* The network provider: the network form of a path on a mounted network file system. */
#pragma once
#include "windef.h"

/* Information levels of WNetGetUniversalNameA. */
#define UNIVERSAL_NAME_INFO_LEVEL 0x00000001
#define REMOTE_NAME_INFO_LEVEL 0x00000002

typedef struct _UNIVERSAL_NAME_INFOA {
    LPSTR lpUniversalName; /* points into the caller's buffer, behind this record */
} UNIVERSAL_NAME_INFOA, *LPUNIVERSAL_NAME_INFOA;

/* The universal form "\\server\share\rest" of lpLocalPath when it lies on a mounted network
 * file system (NFS: "server:/export" gives share "export" with its slashes as backslashes;
 * CIFS/SMB: "//server/share"). The record and the text go into lpBuffer of *lpBufferSize bytes.
 * NO_ERROR; ERROR_NOT_CONNECTED the path is on a local file system; ERROR_MORE_DATA the buffer
 * is too small (*lpBufferSize then holds the size needed); ERROR_INVALID_LEVEL a level other
 * than UNIVERSAL_NAME_INFO_LEVEL; ERROR_INVALID_PARAMETER a null or empty argument;
 * ERROR_NO_NETWORK the mount table cannot be read. Also set as the last error. */
QXAPI DWORD WINAPI WNetGetUniversalNameA(LPCSTR lpLocalPath, DWORD dwInfoLevel, LPVOID lpBuffer,
                                         LPDWORD lpBufferSize);
