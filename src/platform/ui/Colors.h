#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace tarvik {

// A colour as the forms and the settings files write it: 0x00BBGGRR for a plain
// colour, or one of the system colours below, which carry the high byte 0xFF and
// stand for a fixed look of the desktop theme.
using TColor = qint32;

constexpr TColor rgbColor(int red, int green, int blue) {
    return TColor((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

inline constexpr TColor clBlack = rgbColor(0, 0, 0);
inline constexpr TColor clMaroon = rgbColor(128, 0, 0);
inline constexpr TColor clGreen = rgbColor(0, 128, 0);
inline constexpr TColor clOlive = rgbColor(128, 128, 0);
inline constexpr TColor clNavy = rgbColor(0, 0, 128);
inline constexpr TColor clPurple = rgbColor(128, 0, 128);
inline constexpr TColor clTeal = rgbColor(0, 128, 128);
inline constexpr TColor clGray = rgbColor(128, 128, 128);
inline constexpr TColor clSilver = rgbColor(192, 192, 192);
inline constexpr TColor clRed = rgbColor(255, 0, 0);
inline constexpr TColor clLime = rgbColor(0, 255, 0);
inline constexpr TColor clYellow = rgbColor(255, 255, 0);
inline constexpr TColor clBlue = rgbColor(0, 0, 255);
inline constexpr TColor clFuchsia = rgbColor(255, 0, 255);
inline constexpr TColor clAqua = rgbColor(0, 255, 255);
inline constexpr TColor clWhite = rgbColor(255, 255, 255);

inline constexpr TColor clSystemColor = TColor(0xFF000000);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

// The colour painted for a TColor; system colours have fixed values so that every
// machine (and every screenshot) shows the same.
QColor toQColor(TColor color);
// The plain colour of a QColor (alpha dropped).
TColor fromQColor(const QColor& color);

// "clInfoBk" for a colour with a name, else "$" and eight hexadecimal digits.
QString ColorToString(TColor color);
// Reads both forms back (names without regard to case, "$" hexadecimal, decimal);
// nullopt for anything else.
std::optional<TColor> StringToColor(const QString& text);

} // namespace tarvik
