/* freexl includes this on Windows but calls nothing from it. */
#ifndef KORVEL_LOCALCHARSET_SHIM_H
#define KORVEL_LOCALCHARSET_SHIM_H
const char* locale_charset(void);
#endif
