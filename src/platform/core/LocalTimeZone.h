#pragma once

namespace tarvik {

// With TZ unset the C library checks the time-zone file on every local-time
// conversion, one file-system look-up per date-time value a dataset decodes or a
// report formats. Naming the same file the library would read, ":/etc/localtime",
// gives the same zone (Qt reads that value as the system zone too) and has it read
// once. A TZ already set is left as it stands. Call it at start-up, before any thread
// reads the environment.
void pinLocalTimeZone();

} // namespace tarvik
