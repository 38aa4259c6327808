/*
 * Writes an amount out in Spanish words with its currency and cents. MontoEnLetras loads the
 * currency words, splits the value into whole part and cents, and sends each number through
 * CargarDigitos and then NumeroEnLetras. Those two communicate through the digits kept in one
 * shared state, so a reading must directly follow its own load and use the count that load
 * returned. The currency words live in the same state and come from the company's row or, when
 * that cannot be read, from an ini file.
 */
#include "MontoEscrito.h"

#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProductFolder.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"

#include <QFile>
#include <QMetaProperty>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {

const QString kMil = QStringLiteral("MIL ");
const QString kMillon = QStringLiteral("MILLON ");
const QString kMillones = QStringLiteral("MILLONES ");
const QString kBillon = QStringLiteral("BILLON ");
const QString kBillones = QStringLiteral("BILLONES ");
const QString kDe = QStringLiteral("DE ");

// Whole numbers up to this many digits are written without an exponent.
constexpr int kMaxDigits = 15;

// Row n - 1 holds the unit, ten and hundred of digit n, so 5 finds CINCO, CINCUENTA and QUINIENTOS
// in row 4. Zero has no row, so a digit must be known to be above zero before it is used as an
// index.
void llenarTablaUnidades(MontoEscritoState& state) {
    state.gArUnidades = {{
        {QStringLiteral("UN"), QStringLiteral("DIEZ"), QStringLiteral("CIEN")},
        {QStringLiteral("DOS"), QStringLiteral("VEINTE"), QStringLiteral("DOSCIENTOS")},
        {QStringLiteral("TRES"), QStringLiteral("TREINTA"), QStringLiteral("TRESCIENTOS")},
        {QStringLiteral("CUATRO"), QStringLiteral("CUARENTA"), QStringLiteral("CUATROCIENTOS")},
        {QStringLiteral("CINCO"), QStringLiteral("CINCUENTA"), QStringLiteral("QUINIENTOS")},
        {QStringLiteral("SEIS"), QStringLiteral("SESENTA"), QStringLiteral("SEISCIENTOS")},
        {QStringLiteral("SIETE"), QStringLiteral("SETENTA"), QStringLiteral("SETECIENTOS")},
        {QStringLiteral("OCHO"), QStringLiteral("OCHENTA"), QStringLiteral("OCHOCIENTOS")},
        {QStringLiteral("NUEVE"), QStringLiteral("NOVENTA"), QStringLiteral("NOVECIENTOS")},
    }};
}

MontoEscritoState makeState() {
    MontoEscritoState state;
    llenarTablaUnidades(state);
    return state;
}

// Sections 0 and 1 both read MONTO, while 2 reads MONTO2.
QString seccionMonto(qint16 seccion) {
    if (seccion == 0 || seccion == 1) {
        return QStringLiteral("MONTO");
    }
    return QStringLiteral("MONTO") + QString::number(seccion);
}

// Reports each obstacle by throwing, a null dataset included, which is what sends
// CargarTextosMonto to the ini file.
void cargarDesdeEmpresa(MontoEscritoState& state, int pCodEmpr, TDataSet* pDataSet) {
    if (!pDataSet) {
        throw Exception(QStringLiteral("DataSet No Asignado"));
    }
    pDataSet->Close();
    const QString sql = QStringLiteral("SELECT UNI_DADE, UNI_DADS, CEN_TAVO, TER_MINA, FOR_CTVO  "
                                       "FROM GN_EMPRE WHERE COD_EMPR = ") +
                        QString::number(pCodEmpr);
    // A client dataset takes the query as command text; other kinds are reached through a property
    // named SQL, looked up at run time.
    if (auto* client = qobject_cast<TClientDataSet*>(pDataSet)) {
        client->SetCommandText(sql);
    } else if (!AsignarSQLPropiedad(pDataSet, QStringLiteral("SQL"), sql)) {
        throw Exception(QStringLiteral("DataSet sin propiedad SQL"));
    }
    pDataSet->Open();
    // Read all five before taking any, so a missing column leaves the words whole.
    const QString unidad =
        LeerCampoMonto(pDataSet, QStringLiteral("UNI_DADE"), QStringLiteral("PESO"));
    const QString unidades =
        LeerCampoMonto(pDataSet, QStringLiteral("UNI_DADS"), QStringLiteral("PESOS"));
    const QString centavos =
        LeerCampoMonto(pDataSet, QStringLiteral("CEN_TAVO"), QStringLiteral("CENTAVOS"));
    const QString terminal =
        LeerCampoMonto(pDataSet, QStringLiteral("TER_MINA"), QStringLiteral("MCTE"));
    const QString formato =
        LeerCampoMonto(pDataSet, QStringLiteral("FOR_CTVO"), QStringLiteral("$U"));
    state.gStUnidad = unidad;
    state.gStUnidades = unidades;
    state.gStCentavos = centavos;
    state.gStTerminal = terminal;
    state.gStFormatoCentavo = formato;
}

// Without the ini file the words already in the state are kept; with it, a missing key gets the
// default given here.
void cargarDesdeTextos(MontoEscritoState& state) {
    const QString path = ProductFolder::textosIni();
    if (!QFile::exists(path)) {
        return;
    }
    const TIniFile ini(path);
    const QString section = seccionMonto(state.gSmSeccionMonto);
    state.gStUnidad = ini.ReadString(section, QStringLiteral("unidad"), QStringLiteral("PESO"));
    state.gStUnidades =
        ini.ReadString(section, QStringLiteral("unidades"), QStringLiteral("PESOS"));
    state.gStCentavos =
        ini.ReadString(section, QStringLiteral("Centavos"), QStringLiteral("CENTAVOS"));
    state.gStTerminal = ini.ReadString(section, QStringLiteral("terminal"), QStringLiteral("MCTE"));
    state.gStFormatoCentavo =
        ini.ReadString(section, QStringLiteral("formato_centavo"), QStringLiteral("$U"));
}

// The words of one group of three digits, each word followed by a blank.
QString grupoEnLetras(const MontoEscritoState& state, int grupo) {
    // 342 splits into 3, 4 and 2.
    const int h = grupo / 100;
    const int t = grupo / 10 % 10;
    const int u = grupo % 10;
    QString words;
    if (h == 1) {
        // Two blanks after CIENTO: the words that follow bring their own.
        words += (t == 0 && u == 0) ? QStringLiteral("CIEN ") : QStringLiteral("CIENTO  ");
    } else if (h > 1) {
        words += state.gArUnidades[std::size_t(h - 1)].lStcentena + u' ';
    }
    // The order of these branches matters: 11 to 19 have words of their own, then round tens are
    // taken out, so that 20 becomes VEINTE before the next branch can turn 21 into VEINTIUN. From
    // 31 on, ten and unit are joined by Y, as in TREINTA Y UN.
    if (t == 1 && u > 0) {
        words += NumeroEspecial(QString::number(10 + u)) + u' ';
    } else if (t > 0 && u == 0) {
        words += state.gArUnidades[std::size_t(t - 1)].lStDecena + u' ';
    } else if (t == 2) {
        words += QStringLiteral("VEINTI") + state.gArUnidades[std::size_t(u - 1)].lStUnidad + u' ';
    } else if (t > 2) {
        words += state.gArUnidades[std::size_t(t - 1)].lStDecena + QStringLiteral(" Y ") +
                 state.gArUnidades[std::size_t(u - 1)].lStUnidad + u' ';
    } else if (u > 0) {
        words += state.gArUnidades[std::size_t(u - 1)].lStUnidad + u' ';
    }
    return words;
}

// printf's long double conversions: QString::number has none.
QString longDoubleText(long double value, const char* format, int precision) {
    // The callers keep within this size, passing either fifteen significant digits or a whole
    // number below 10^15; longer text would be cut.
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, precision, value);
    return QString::fromLatin1(buffer.data());
}

QString enLetras(long double valor) {
    quint16 cantidad = 0;
    CargarDigitos(valor, cantidad);
    return NumeroEnLetras(qint16(cantidad));
}

} // namespace

// Built on first use with the number table filled, so numbers can be written even before any
// currency words are loaded.
MontoEscritoState& montoEscrito() {
    static MontoEscritoState state = makeState();
    return state;
}

void CargarTextosMonto(int pCodEmpr, TDataSet* pDataSet) {
    MontoEscritoState& state = montoEscrito();
    try {
        cargarDesdeEmpresa(state, pCodEmpr, pDataSet);
    } catch (const std::exception&) {
        cargarDesdeTextos(state);
    }
    // Restores the number words on each load, whichever source supplied the currency.
    llenarTablaUnidades(state);
}

// Accepts whole numbers from 0 to just under 10^15. A refused value throws before the state is
// touched, so the earlier digits and the caller's count remain.
void CargarDigitos(long double Valor, quint16& Cantidad) {
    if (!std::isfinite(Valor) || Valor < 0 || Valor != std::trunc(Valor) ||
        Valor >= std::pow(10.0L, kMaxDigits)) {
        throw EConvertError(
            QStringLiteral("'%1' no es un número entero que pueda escribirse en letras")
                .arg(longDoubleText(Valor, "%.*Lg", kMaxDigits).toUpper()));
    }
    const QString digits = longDoubleText(Valor, "%.*Lf", 0);
    MontoEscritoState& state = montoEscrito();
    // Clears what a longer earlier number may have left behind the new digits.
    state.gArDigitos.fill(QChar());
    for (int i = 0; i < digits.size(); ++i) {
        state.gArDigitos[std::size_t(i)] = digits.at(i);
    }
    Cantidad = quint16(digits.size());
}

// Cantidad must be the count from the latest CargarDigitos, as a cleared slot has digit value -1
// and would spoil its group. Zero gives an empty text, so callers have to word it themselves.
QString NumeroEnLetras(qint16 Cantidad) {
    const MontoEscritoState& state = montoEscrito();
    const int length = std::clamp(int(Cantidad), 0, int(state.gArDigitos.size()));
    // Groups of three digits from the right: units, thousands, millions, thousands of
    // millions, billions.
    std::array<int, 5> g{};
    // For 1234567 the first digit is 6 places from the right, hence group 2 with weight 1, and the
    // next is 5 places away, group 1 with weight 100. The groups end as 567, 234 and 1.
    for (int i = 0; i < length; ++i) {
        const int fromRight = length - 1 - i;
        const std::size_t group = std::size_t(fromRight / 3);
        if (group >= g.size()) {
            continue;
        }
        static constexpr std::array<int, 3> weight{1, 10, 100};
        g[group] += state.gArDigitos[std::size_t(i)].digitValue() * weight[fromRight % 3];
    }
    QString words;
    if (g[4] > 0) {
        words += grupoEnLetras(state, g[4]) + ((length == 13 && g[4] == 1) ? kBillon : kBillones);
    }
    if (g[3] > 0) {
        words += grupoEnLetras(state, g[3]) + kMil;
    }
    // Thousands of millions need the word MILLONES even when the millions group is zero:
    // 2000000000 gives DOS MIL MILLONES. The length test keeps the singular for seven-digit
    // numbers, so 1001000000 ends in UN MILLONES.
    if (g[3] > 0 || g[2] > 0) {
        words += grupoEnLetras(state, g[2]) + ((length == 7 && g[2] == 1) ? kMillon : kMillones);
    }
    if (g[1] > 0) {
        words += grupoEnLetras(state, g[1]) + kMil;
    }
    // A number that stops at the millions takes DE before the currency: 1000000 reads UN MILLON DE
    // PESOS, while 1000001 goes without it.
    if (length > 6 && g[1] == 0 && g[0] == 0) {
        words += kDe;
    }
    words += grupoEnLetras(state, g[0]);
    return words;
}

// Gives an empty text outside 11 to 19; grupoEnLetras asks only within that range.
QString NumeroEspecial(const QString& Texto) {
    static const QStringList words{
        QStringLiteral("ONCE"),       QStringLiteral("DOCE"),      QStringLiteral("TRECE"),
        QStringLiteral("CATORCE"),    QStringLiteral("QUINCE"),    QStringLiteral("DIECISEIS"),
        QStringLiteral("DIECISIETE"), QStringLiteral("DIECIOCHO"), QStringLiteral("DIECINUEVE"),
    };
    bool ok = false;
    const int number = Texto.trimmed().toInt(&ok);
    if (!ok || number < 11 || number > 19) {
        return {};
    }
    return words.at(number - 11);
}

// A null value yields the default, but a missing column throws, so that the whole set of words is
// then taken from the ini file.
QString LeerCampoMonto(TDataSet* DataSet, const QString& Campo, const QString& Defecto) {
    TField* field = DataSet ? DataSet->FindField(Campo) : nullptr;
    if (!field) {
        throw Exception(QStringLiteral("Campo No Asignado"));
    }
    return field->IsNull() ? Defecto : field->AsString();
}

// Matches the property name without regard to case and writes the first writable match that holds
// a string or a string list, the latter split at line ends. False means that none was found or the
// write was refused.
bool AsignarSQLPropiedad(TDataSet* DataSet, const QString& Propiedad, const QString& Texto) {
    if (!DataSet) {
        return false;
    }
    const QMetaObject* meta = DataSet->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        QMetaProperty property = meta->property(i);
        if (QString::compare(QString::fromLatin1(property.name()), Propiedad,
                             Qt::CaseInsensitive) != 0 ||
            !property.isWritable()) {
            continue;
        }
        if (property.metaType().id() == QMetaType::QStringList) {
            return property.write(DataSet, Texto.split(QStringLiteral("\n")));
        }
        if (property.metaType().id() == QMetaType::QString) {
            return property.write(DataSet, Texto);
        }
    }
    return false;
}

// With the default words, 1234.56 becomes UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA Y
// SEIS CENTAVOS, then MCTE and the asterisks. A whole part of 10^15 or more throws from
// CargarDigitos.
QString MontoEnLetras(long double Valor) {
    if (!std::isfinite(Valor)) {
        throw EConvertError(QStringLiteral("'%1' no es un importe que pueda escribirse en letras")
                                .arg(longDoubleText(Valor, "%.*Lg", kMaxDigits).toUpper()));
    }
    // The null dataset leads straight to the ini file, whose words replace those loaded earlier
    // for a company.
    CargarTextosMonto(0, nullptr);
    const MontoEscritoState& state = montoEscrito();
    // Zero returns here because NumeroEnLetras has no word for it; this text carries no closing
    // asterisks.
    if (Valor == 0) {
        return QStringLiteral("CERO ") + state.gStUnidades + u' ' + state.gStTerminal;
    }
    QString signo;
    // The sign becomes a word and is dropped from the value, since CargarDigitos refuses
    // negatives.
    if (Valor < 0) {
        signo = QStringLiteral("MENOS ");
        Valor = -Valor;
    }
    // Extended precision, so the cents of amounts up to the fifteen-digit limit stay
    // exact. Exact halves go to the even neighbour (the default rounding mode); 0.999
    // gives 100 cents and the whole part stays as it is.
    const long double entero = std::trunc(Valor);
    const long double centavos = std::nearbyint((Valor - entero) * 100);
    const QString palabrasEntero = entero > 0 ? enLetras(entero) : QString();
    QString parteCentavos;
    // Cents that round to zero leave this part out altogether, as with 5.004.
    if (centavos > 0) {
        const QString digitos = longDoubleText(centavos, "%.*Lf", 0);
        const QString& formato = state.gStFormatoCentavo;
        // Exactly $U asks for the cents in words. Any other format has its first U replaced by the
        // figures, so U/100 with 56 cents gives 56/100, and a format without U is ignored in
        // favour of the bare figures.
        if (formato == QStringLiteral("$U")) {
            parteCentavos = QStringLiteral("CON ") + enLetras(centavos) + state.gStCentavos + u' ';
        } else if (const qsizetype at = formato.indexOf(u'U'); at >= 0) {
            QString texto = formato;
            texto.replace(at, 1, digitos);
            parteCentavos = QStringLiteral("CON ") + texto + u' ' + state.gStCentavos + u' ';
        } else {
            parteCentavos = QStringLiteral("CON ") + digitos + u' ' + state.gStCentavos + u' ';
        }
    }
    return signo + palabrasEntero + state.gStUnidades + u' ' + parteCentavos + u' ' +
           state.gStTerminal + QStringLiteral(" *****");
}

} // namespace tarvik
