/* freexl's configure result for mingw-w64: only the version it reports. */
#define VERSION "1.0.6"
