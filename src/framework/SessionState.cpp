/*
 * Splits permission strings into a company, one type letter and nine flags. AsignarTipoUsuario has
 * to run first, because it stores the position at which ValidarPermisos reads; GuardarPermisos
 * then keeps five of the flags returned. Callers of session() share one object, built on the first
 * call.
 */
#include "SessionState.h"

#include "platform/core/Exception.h"

namespace tarvik {

PermissionFlags PermissionFlags::noneGranted() {
    const QString n = QStringLiteral("N");
    return {n, n, n, n, n, n, n, n, n};
}

SessionState& session() {
    static SessionState instance;
    return instance;
}

void SessionState::AsignarTipoUsuario(const QString& permisos) {
    qsizetype at = -1;
    // The order of the letters decides, not their place: in "1A2C" the C wins, and the company is
    // "1A2".
    for (const QChar letter : {u'C', u'D', u'A'}) {
        at = permisos.indexOf(letter);
        if (at >= 0) {
            break;
        }
    }
    if (at < 0) {
        throw Exception(QStringLiteral("Tipo de Usuario Invalido"));
    }
    // Stored counting from one, so that 0 means not located yet: "12D" gives position 3 and
    // company "12".
    gSmPosTipo = qint16(at + 1);
    gStEmpresa = permisos.left(at);
    gStEmpresaInicial = gStEmpresa;
    gStTipoUsuario = permisos.at(at);
}

PermissionFlags SessionState::ValidarPermisos(const QString& permisos) {
    gBoAuditor = false;
    const qsizetype typeAt = gSmPosTipo - 1;
    const QString type = typeAt >= 0 ? permisos.mid(typeAt, 1) : QString();
    std::array<QString, 9> f;
    for (int i = 0; i < 9; ++i) {
        f[i] = typeAt >= 0 ? permisos.mid(typeAt + 1 + i, 1) : QString();
    }
    const bool allPresent =
        std::all_of(f.begin(), f.end(), [](const QString& s) { return !s.isEmpty(); });
    // Type C needs all nine flags present. Another letter passes with a shorter string, and for D
    // the missing last flags come back empty.
    const bool valid = allPresent || (!type.isEmpty() && type != u"C");
    if (!valid) {
        // The string the server sent cannot be read: nothing may stay granted from an
        // earlier login.
        return PermissionFlags::noneGranted();
    }
    const QString s = QStringLiteral("S");
    const QString n = QStringLiteral("N");
    // An auditor gets query and print only, whatever flags the string carries.
    if (type == u"A") {
        gBoAuditor = true;
        return {n, n, n, s, s, n, n, n, n};
    }
    if (type == u"D") {
        return {s, s, s, s, s, f[5], f[6], f[7], f[8]};
    }
    if (type == u"C") {
        return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
    }
    return PermissionFlags::noneGranted();
}

void SessionState::GuardarPermisos(const PermissionFlags& flags) {
    gStPermBorrar = flags.remove;
    gStPermModificar = flags.edit;
    gStPermInsertar = flags.insert;
    gStPermQbe = flags.query;
    gStPermImprimir = flags.print;
}

} // namespace tarvik
