/* The piece of iconv that freexl uses, for mingw-w64, which has no iconv: a
   converter from one of the code pages freexl names ("CP936", "UTF-16LE",
   "ASCII", "MacRoman") to "UTF-8", on MultiByteToWideChar and
   WideCharToMultiByte. */
#ifndef KORVEL_ICONV_SHIM_H
#define KORVEL_ICONV_SHIM_H
#include <stddef.h>

typedef void* iconv_t;

iconv_t iconv_open(const char* to, const char* from);
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t cd);

#endif
