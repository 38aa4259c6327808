/* The C interface of the host libraries the module loads by file name: what each
 * library exports and how its entries are called. Both the libraries and the module
 * include this header.
 *
 * Texts are zero-terminated UTF-16; a null pointer reads as empty text. A window is
 * the native window id, 0 for none. Objects of the module (a remote server, a
 * dataset, an exception) travel as opaque pointers the libraries never look into,
 * together with the texts the libraries need. No entry lets an exception out. */
#ifndef TARVIK_HOST_LIBRARIES_H
#define TARVIK_HOST_LIBRARIES_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#define TARVIK_HOST_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t TarvikWindow;

/* Results of the entries that answer: 0 done. */
#define TARVIK_HOST_OK 0

/* ---- libQVeParams.so: the launch hand-off ------------------------------------
 * The text a launcher leaves for the next program it starts. It is kept in a file
 * of the current user under the product folder, so the launcher and the module
 * need not share a process: the launcher calls SetParams(text), the module reads
 * it with GetParams() and clears it with SetParams(""). */
#define TARVIK_QVEPARAMS_FILE "libQVeParams.so"
/* The text left; the pointer stays valid until the next call into the library. */
TARVIK_HOST_API const char16_t* GetParams(void);
TARVIK_HOST_API void SetParams(const char16_t* text);
typedef const char16_t* (*TGetParams)(void);
typedef void (*TSetParams)(const char16_t* text);

/* ---- libQVeError.so: showing an error ---------------------------------------
 * kind is the letter of the error's kind: "R" out of resources, "D" database,
 * "C" conversion, "X" any other, "G" no exception object (exception null, message
 * empty). reserved is always 0. The error is handed to the presenter installed with
 * SetErrorPresenter, by default written to the standard error output. */
#define TARVIK_QVEERROR_FILE "libQVeError.so"
TARVIK_HOST_API void PGnMostrarError(TarvikWindow window, const char16_t* title,
                                     const char16_t* kind, int32_t reserved, const void* exception,
                                     const char16_t* message);
typedef void (*TPGnMostrarError)(TarvikWindow window, const char16_t* title, const char16_t* kind,
                                 int32_t reserved, const void* exception, const char16_t* message);
/* A presenter shows the error; context is handed back as given. A null presenter
 * restores the standard error output. */
typedef void (*TErrorPresenter)(void* context, TarvikWindow window, const char16_t* title,
                                const char16_t* kind, const char16_t* message);
TARVIK_HOST_API void SetErrorPresenter(TErrorPresenter presenter, void* context);
typedef void (*TSetErrorPresenter)(TErrorPresenter presenter, void* context);

/* ---- libQVeManRepo.so: the report manager -----------------------------------*/
#define TARVIK_QVEMANREPO_FILE "libQVeManRepo.so"
TARVIK_HOST_API int32_t MostrarPantalla(void);
typedef int32_t (*TMostrarPantalla)(void);

/* ---- libQVerGrafica.so: graphs ----------------------------------------------*/
#define TARVIK_QVERGRAFICA_FILE "libQVerGrafica.so"
TARVIK_HOST_API int32_t FGenerarGrafica(TarvikWindow window, void* server, void* dataset,
                                        const char16_t* program, const char16_t* user);
TARVIK_HOST_API int32_t FEditarGraficaDinamica(TarvikWindow window, void* server,
                                               const char16_t* program);
TARVIK_HOST_API int32_t FEliminarGraficaDinamica(TarvikWindow window, void* server,
                                                 const char16_t* program);
TARVIK_HOST_API int32_t FAbrirGraficaDinamica(TarvikWindow window, void* server, int16_t graph,
                                              const char16_t* program, void* dataset);
typedef int32_t (*TFGenerarGrafica)(TarvikWindow, void*, void*, const char16_t*, const char16_t*);
typedef int32_t (*TFEditarGraficaDinamica)(TarvikWindow, void*, const char16_t*);
typedef int32_t (*TFEliminarGraficaDinamica)(TarvikWindow, void*, const char16_t*);
typedef int32_t (*TFAbrirGraficaDinamica)(TarvikWindow, void*, int16_t, const char16_t*, void*);

/* ---- libQVeCorreo.so: mail --------------------------------------------------*/
#define TARVIK_QVECORREO_FILE "libQVeCorreo.so"
TARVIK_HOST_API int32_t FGenerarCorreo(TarvikWindow window, void* server, const char16_t* program,
                                       const char16_t* user, const char16_t* password,
                                       const char16_t* query);
typedef int32_t (*TFGenerarCorreo)(TarvikWindow, void*, const char16_t*, const char16_t*,
                                   const char16_t*, const char16_t*);

/* ---- libQVeNota.so: printing a note -----------------------------------------*/
#define TARVIK_QVENOTA_FILE "libQVeNota.so"
TARVIK_HOST_API int32_t PImprimirNota(TarvikWindow window, void* server, const char16_t* user,
                                      const char16_t* form, const char16_t* field,
                                      const char16_t* key, const char16_t* alias,
                                      const char16_t* query);
typedef int32_t (*TPImprimirNota)(TarvikWindow, void*, const char16_t*, const char16_t*,
                                  const char16_t*, const char16_t*, const char16_t*,
                                  const char16_t*);

/* ---- every library ----------------------------------------------------------
 * A description of the last call the library answered ("" before the first), for
 * whoever needs to see what the module asked for. Passwords and hand-off texts are
 * never part of it.
 * The pointer stays valid until the next call into the library. */
TARVIK_HOST_API const char16_t* TarvikLastCall(void);
typedef const char16_t* (*TTarvikLastCall)(void);

#ifdef __cplusplus
}
#endif

#endif
