#pragma once

// Version data of one of our libraries, kept in its own ELF section so that the
// version reader finds it in the file without loading the library. The text is a
// run of "Name=Value" entries, each ended by "\0", starting with the language and code
// page ("Translation=0c0a04e4"); the names are those of TVersionInfo. Put the macro in
// a source file of the shared library itself (a static library's object only reaches
// the library when something else of it is used):
//
//   TARVIK_VERSION_RESOURCE("Translation=0c0a04e4\0"
//                           "CompanyName=Norvexa\0"
//                           "FileVersion=1.0.0.0\0")
#define TARVIK_VERSION_RESOURCE(text)                                                              \
    extern "C" __attribute__((section(".tarvik_version"), used, visibility("hidden")))             \
    const char tarvik_version_resource[] = text;
