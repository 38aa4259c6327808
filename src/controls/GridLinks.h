#pragma once

#include <QString>

namespace tarvik {

class TField;

// Column links of the striped grid: the condition that selects the current record,
// and the web-link parameter, which travels scrambled as a run of decimal digits.

// Added to every character code so that each becomes a three-digit number; the pages
// that read the parameter use the same value.
inline constexpr int kLinkScrambleOffset = 100;
// What the grid leaves in the host's parameter library before opening a web link.
inline const QString kLinkHostIdentity = QStringLiteral("Tarvik Velmira Ver 1.00");

// Characters whose code does not fit three digits with the offset travel as "?".
QString ScrambleParam(const QString& text);
// Throws EConvertError for a digit group that is not a number. Surplus digits are
// ignored; the text ends before its first "~".
QString UnscrambleParam(const QString& digits);

// "AND UPPER(NAME) = UPPER ('value')" for a text field, "AND NAME=value" for a
// number; empty for an empty value. Values are written as SQL literals (quotes
// doubled, numbers in invariant form), so no value can change the condition's shape.
QString LinkCondition(const TField* field, const QString& fieldName, const QString& value);

// The web link with its parameter rewritten for the company and the condition.
// Throws Exception when the link has no "Q=" parameter, EConvertError for a
// damaged parameter and the string list's index error when it has fewer than three
// parts.
QString BuildWebLink(const QString& link, const QString& condition, qint16 company);

} // namespace tarvik
