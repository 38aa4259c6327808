#pragma once

// The process's memory as the kernel counts it, for the benchmarks' peak and growth
// figures.

#include <fstream>
#include <string>

namespace tarvik::bench {

// The value in kB of a line of the process's status ("VmRSS:", "VmHWM:"); 0 when
// the line is missing.
inline long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(std::string(key).size()));
        }
    }
    return 0;
}

// Starts a new peak: VmHWM drops to the current resident size.
inline void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace tarvik::bench
