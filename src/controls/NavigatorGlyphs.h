#pragma once

namespace tarvik {

// Registers the navigator's button pictures (DBN_PRIMERO ... DBN_REFRESCAR): each
// 50 by 25 pixels, the normal look and the disabled look side by side. Drawn here,
// at first use.
void registerNavigatorGlyphs();

} // namespace tarvik
