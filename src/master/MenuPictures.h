#pragma once

namespace tarvik {

// Registers the pictures of the master form's menu entries ("copiar", "pegar",
// "excel", "sumatoria", ...), 16 by 16 pixels each. Safe to call more than once.
void registerMenuPictures();

} // namespace tarvik
