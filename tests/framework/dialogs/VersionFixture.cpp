/*
 * Builds a small shared library carrying NUL-separated name=value version entries, with
 * FileVersion given twice, plus one exported C function returning 7.
 */
#include "platform/core/VersionResource.h"

TARVIK_VERSION_RESOURCE("Translation=0C0A04E4\0"
                        "CompanyName=Norvexa Ingeniería Ltda.\0"
                        "FileDescription=Biblioteca de prueba\0"
                        "FileVersion=3.2.1.7\0"
                        "OriginalFileName=libtarvik_version_fixture.so\0"
                        "ProductName=TarviK\0"
                        "FileVersion=9.9.9.9\0")

extern "C" __attribute__((visibility("default"))) int tarvik_version_fixture() {
    return 7;
}
