/* The entry functions of libQGnRexan.so, as a host declares them. There is one
 * calling convention, the platform's C convention.
 *
 * String arguments and results keep their layouts (see StringLayouts.h): OLE wide
 * strings for QVeLoadDll, zero-terminated UTF-16 for QVeLoadDllW and the out
 * pointers of the *W identity functions, counted strings for CambiarTamanoW and the
 * results of the identity functions without W. The identity texts are constants of
 * the library: the caller frees nothing. A window is the native window id.
 * No entry lets an exception out; failures go to the module's exception handler. */
#ifndef TARVIK_QGNREXAN_EXPORTS_H
#define TARVIK_QGNREXAN_EXPORTS_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#define TARVIK_QGNREXAN_FILE "libQGnRexan.so"

#ifdef __cplusplus
extern "C" {
#endif

typedef const char16_t* TOleString;     /* first character; byte length before it */
typedef const char16_t* TCountedString; /* first character; 12-byte header before it */

#define TARVIK_MODULE_API __attribute__((visibility("default")))

TARVIK_MODULE_API uintptr_t QVeLoadDll(TOleString p1, TOleString p2, TOleString p3, TOleString p4,
                                       TOleString p5, TOleString p6, TOleString p7, TOleString p8,
                                       TOleString p9);
TARVIK_MODULE_API uintptr_t QVeLoadDllW(const char16_t* p1, const char16_t* p2, const char16_t* p3,
                                        const char16_t* p4, const char16_t* p5, const char16_t* p6,
                                        const char16_t* p7, const char16_t* p8, const char16_t* p9);
TARVIK_MODULE_API void QVeUnLoadDll(void);
TARVIK_MODULE_API void CambiarAltura(int32_t Alto);
TARVIK_MODULE_API void CambiarTamano(int32_t Alto, int32_t Ancho);
TARVIK_MODULE_API void CambiarTamanoW(TCountedString Alto, TCountedString Ancho);
/* The result is written to *result, the caller's string variable. */
TARVIK_MODULE_API void getServerGuidNet(TCountedString* result);
TARVIK_MODULE_API void getServerNameNet(TCountedString* result);
TARVIK_MODULE_API void getServerPublicT(TCountedString* result);
TARVIK_MODULE_API void getServerGuidNetW(const char16_t** text);
TARVIK_MODULE_API void getServerNameNetW(const char16_t** text);
TARVIK_MODULE_API void getServerPublicTW(const char16_t** text);
/* The new master form, owned by the module's application object; null when the
 * module has none to create. */
TARVIK_MODULE_API void* PFormCreate(uintptr_t AHandle);

typedef uintptr_t (*TQVeLoadDll)(TOleString, TOleString, TOleString, TOleString, TOleString,
                                 TOleString, TOleString, TOleString, TOleString);
typedef uintptr_t (*TQVeLoadDllW)(const char16_t*, const char16_t*, const char16_t*,
                                  const char16_t*, const char16_t*, const char16_t*,
                                  const char16_t*, const char16_t*, const char16_t*);
typedef void (*TQVeUnLoadDll)(void);
typedef void (*TCambiarAltura)(int32_t);
typedef void (*TCambiarTamano)(int32_t, int32_t);
typedef void (*TCambiarTamanoW)(TCountedString, TCountedString);
typedef void (*TGetServerIdentity)(TCountedString*);
typedef void (*TGetServerIdentityW)(const char16_t**);
typedef void* (*TPFormCreate)(uintptr_t);

#ifdef __cplusplus
}
#endif

#endif
