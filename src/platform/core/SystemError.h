#pragma once

#include <QString>

namespace tarvik {

// What a failed system call means for the user, in Spanish and in lower case, to be
// put after a colon: "no queda espacio en el disco". The system's own text for the
// reasons users rarely meet.
QString SystemErrorText(int error);

} // namespace tarvik
