/* See iconv.h. A converter is the source code page's number; every call
   converts the whole input or fails with EILSEQ/E2BIG and consumes nothing. */
#include "iconv.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#define UTF16LE_PAGE 1200

static unsigned codePageOf(const char* name) {
    if (strcmp(name, "UTF-16LE") == 0) return UTF16LE_PAGE;
    if (strcmp(name, "ASCII") == 0) return 20127;
    if (strcmp(name, "MacRoman") == 0) return 10000;
    if (strncmp(name, "CP", 2) == 0 && name[2] >= '0' && name[2] <= '9')
        return (unsigned)strtoul(name + 2, NULL, 10);
    return 0;
}

iconv_t iconv_open(const char* to, const char* from) {
    unsigned page = codePageOf(from);
    if (strcmp(to, "UTF-8") != 0 || page == 0 ||
        (page != UTF16LE_PAGE && !IsValidCodePage(page))) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    return (iconv_t)(uintptr_t)page;
}

int iconv_close(iconv_t cd) {
    (void)cd;
    return 0;
}

size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    unsigned page = (unsigned)(uintptr_t)cd;
    if (!in || !*in || *inLeft == 0) return 0; /* no shift state to reset */
    if (*inLeft > INT32_MAX / 2) {
        errno = E2BIG;
        return (size_t)-1;
    }
    int wideCount;
    wchar_t* wide;
    if (page == UTF16LE_PAGE) {
        if (*inLeft % 2) {
            errno = EINVAL;
            return (size_t)-1;
        }
        wideCount = (int)(*inLeft / 2);
        wide = malloc((size_t)wideCount * sizeof(wchar_t) + 1);
        if (!wide) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        memcpy(wide, *in, *inLeft);
    } else {
        wideCount = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, *in, (int)*inLeft, NULL, 0);
        if (wideCount <= 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        wide = malloc((size_t)wideCount * sizeof(wchar_t));
        if (!wide) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, *in, (int)*inLeft, wide, wideCount);
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, wideCount, NULL, 0, NULL, NULL);
    if (bytes <= 0) {
        free(wide);
        errno = EILSEQ;
        return (size_t)-1;
    }
    if ((size_t)bytes > *outLeft) {
        free(wide);
        errno = E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, 0, wide, wideCount, *out, bytes, NULL, NULL);
    free(wide);
    *in += *inLeft;
    *inLeft = 0;
    *out += bytes;
    *outLeft -= (size_t)bytes;
    return 0;
}

const char* locale_charset(void) {
    return "UTF-8";
}
