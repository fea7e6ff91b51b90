// Multi-byte string functions over UTF-8 texts.
#include <mbstring.h>

int _mbscmp(const unsigned char* string1, const unsigned char* string2) {
    for (;; ++string1, ++string2) {
        if (*string1 != *string2 || *string1 == 0)
            return *string1 < *string2 ? -1 : (*string1 > *string2 ? 1 : 0);
    }
}
