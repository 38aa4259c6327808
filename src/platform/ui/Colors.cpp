/*
 * Converts colour numbers to and from Qt colours and to and from text. A number whose high byte is
 * 0xFF is an index into a fixed theme; otherwise the low three bytes are blue, green and red from
 * high to low. Both text directions scan the same name table, so what ColorToString() writes,
 * StringToColor() reads back to the same number.
 */
#include "Colors.h"

#include <array>

namespace tarvik {

namespace {

struct NamedColor {
    TColor color;
    const char* name;
};

// A colour constant missing from this table is still written and read, but as a number.
constexpr std::array kNamedColors{
    NamedColor{clBlack, "clBlack"},
    NamedColor{clMaroon, "clMaroon"},
    NamedColor{clGreen, "clGreen"},
    NamedColor{clOlive, "clOlive"},
    NamedColor{clNavy, "clNavy"},
    NamedColor{clPurple, "clPurple"},
    NamedColor{clTeal, "clTeal"},
    NamedColor{clGray, "clGray"},
    NamedColor{clSilver, "clSilver"},
    NamedColor{clRed, "clRed"},
    NamedColor{clLime, "clLime"},
    NamedColor{clYellow, "clYellow"},
    NamedColor{clBlue, "clBlue"},
    NamedColor{clFuchsia, "clFuchsia"},
    NamedColor{clAqua, "clAqua"},
    NamedColor{clWhite, "clWhite"},
    NamedColor{clScrollBar, "clScrollBar"},
    NamedColor{clBackground, "clBackground"},
    NamedColor{clActiveCaption, "clActiveCaption"},
    NamedColor{clInactiveCaption, "clInactiveCaption"},
    NamedColor{clMenu, "clMenu"},
    NamedColor{clWindow, "clWindow"},
    NamedColor{clWindowFrame, "clWindowFrame"},
    NamedColor{clMenuText, "clMenuText"},
    NamedColor{clWindowText, "clWindowText"},
    NamedColor{clCaptionText, "clCaptionText"},
    NamedColor{clHighlight, "clHighlight"},
    NamedColor{clHighlightText, "clHighlightText"},
    NamedColor{clBtnFace, "clBtnFace"},
    NamedColor{clBtnShadow, "clBtnShadow"},
    NamedColor{clGrayText, "clGrayText"},
    NamedColor{clBtnText, "clBtnText"},
    NamedColor{clInfoText, "clInfoText"},
    NamedColor{clInfoBk, "clInfoBk"},
};

// The classic light desktop theme.
QColor systemColor(int index) {
    // The index is the low byte of a system colour: clWindow carries 5 and gives white. Indices
    // without a case, such as 10, give black.
    switch (index) {
    case 0:
        return {200, 200, 200};
    case 1:
        return {0, 0, 0};
    case 2:
        return {153, 180, 209};
    case 3:
        return {191, 205, 219};
    case 4:
        return {240, 240, 240};
    case 5:
        return {255, 255, 255};
    case 6:
        return {100, 100, 100};
    case 7:
    case 8:
    case 9:
    case 18:
    case 23:
        return {0, 0, 0};
    case 13:
        return {0, 120, 215};
    case 14:
        return {255, 255, 255};
    case 15:
        return {240, 240, 240};
    case 16:
        return {160, 160, 160};
    case 17:
        return {109, 109, 109};
    case 24:
        return {255, 255, 225};
    default:
        return {0, 0, 0};
    }
}

} // namespace

QColor toQColor(TColor color) {
    if ((color & clSystemColor) == clSystemColor) {
        return systemColor(color & 0xFF);
    }
    // Red sits in the lowest byte: 0x00FF8000 has red 0, green 128 and blue 255.
    return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

TColor fromQColor(const QColor& color) {
    // The high byte of the result is zero, so a system colour does not survive the round trip:
    // clWindow comes back as clWhite.
    return rgbColor(color.red(), color.green(), color.blue());
}

QString ColorToString(TColor color) {
    for (const NamedColor& named : kNamedColors) {
        if (named.color == color) {
            return QString::fromLatin1(named.name);
        }
    }
    // The unsigned cast keeps a system index without a name at eight digits, for example
    // "$FF00000A".
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> StringToColor(const QString& text) {
    const QString trimmed = text.trimmed();
    for (const NamedColor& named : kNamedColors) {
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
            return named.color;
        }
    }
    bool ok = false;
    qint64 value = 0;
    if (trimmed.startsWith(QLatin1Char('$'))) {
        value = trimmed.mid(1).toLongLong(&ok, 16);
    } else {
        value = trimmed.toLongLong(&ok, 10);
    }
    // The range covers the signed and the unsigned spelling of the same 32 bits: "-16777211" and
    // "$FF000005" both read as clWindow. Empty text fails the conversion and ends here too.
    if (!ok || value < INT32_MIN || value > qint64(UINT32_MAX)) {
        return std::nullopt;
    }
    return TColor(quint32(value));
}

} // namespace tarvik
