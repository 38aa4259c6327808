#pragma once

#include <QString>
#include <array>

namespace tarvik {

class TDataSet;

// Units, tens and hundreds word of one digit.
struct rStUnidades {
    QString lStUnidad;
    QString lStDecena;
    QString lStcentena;
};

// The words an amount is written with. They live for the whole life of the library
// and are reloaded by every MontoEnLetras; until a load succeeds they hold the
// defaults, so an amount never comes out without its currency words.
struct MontoEscritoState {
    QString gStUnidad = QStringLiteral("PESO");
    QString gStUnidades = QStringLiteral("PESOS");
    QString gStCentavos = QStringLiteral("CENTAVOS");
    QString gStTerminal = QStringLiteral("MCTE");
    // "$U": the cents in words; a text with "U": the text with its first "U" replaced
    // by the cents in digits; any other text: the cents in digits.
    QString gStFormatoCentavo = QStringLiteral("$U");
    std::array<rStUnidades, 9> gArUnidades;
    // Decimal digits of the whole number being worded, most significant first.
    std::array<QChar, 16> gArDigitos{};
    // The textos.ini section the words come from: 0 and 1 read "MONTO", any other n
    // reads "MONTO<n>", so a caller can keep the words of each company apart.
    qint16 gSmSeccionMonto = 0;
};

MontoEscritoState& montoEscrito();

// The amount in Spanish capitals followed by the currency words, as cheques and
// vouchers print it ("UN MIL QUINIENTOS PESOS CON CINCUENTA CENTAVOS  MCTE *****").
// Throws EConvertError for whole parts of 10^15 and more, NaN and infinities.
QString MontoEnLetras(long double Valor);

// Loads the currency words of company pCodEmpr from GN_EMPRE through pDataSet; on any
// failure (no dataset among them) from textos.ini, and when that file is missing the
// words stay as they were. Fills the word table in every case.
void CargarTextosMonto(int pCodEmpr, TDataSet* pDataSet);
// The decimal digits of the whole number Valor into gArDigitos; Cantidad their count.
// Throws EConvertError when Valor is negative, not whole or has more than 15 digits.
void CargarDigitos(long double Valor, quint16& Cantidad);
// The words of the number in the first Cantidad digits of gArDigitos.
QString NumeroEnLetras(qint16 Cantidad);
// The word of a two-digit text from "11" to "19"; empty for any other text.
QString NumeroEspecial(const QString& Texto);
// The field's text, or Defecto when it is null; throws Exception "Campo No Asignado"
// when the dataset has no such field.
QString LeerCampoMonto(TDataSet* DataSet, const QString& Campo, const QString& Defecto);
// Sets the text of the dataset's text or text-list property of that name (compared
// without regard to case); false when it has none.
bool AsignarSQLPropiedad(TDataSet* DataSet, const QString& Propiedad, const QString& Texto);

} // namespace tarvik
