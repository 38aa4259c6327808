// Exports one C function with an unmangled name that returns a constant.
extern "C" __attribute__((visibility("default"))) int tarvik_noversion_fixture() {
    return 8;
}
