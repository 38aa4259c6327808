#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>

namespace tarvik {

// The nine permission flags, in the order the permission string carries them. Each is
// "S", "N" or empty (not granted).
struct PermissionFlags {
    QString edit;
    QString insert;
    QString remove;
    QString query;
    QString print;
    QString groupUpdatePerRecord;
    QString groupUpdateByStatement;
    QString groupDeletePerRecord;
    QString groupDeleteByStatement;

    static PermissionFlags noneGranted();
    bool operator==(const PermissionFlags&) const = default;
};

// One shared set of session values for every form of the module, for the whole life
// of the library. The members keep the names the rest of the system knows them by.
struct SessionState {
    // Entry values, written only by the entry functions.
    QString gStParamProtocolo;
    QString gStParamLogin;
    QString gStParamServidor;
    QString gStParamUsuario;
    QString gStParamPassWord;
    QString gStParamPermisos;
    QString gStParamFiltro;
    QStringList gSlParametros;
    QString gStParamVersion;
    QString gStParamFecha;
    QString gStServerGUID;
    QString gStServerName;
    QString gStServerGUIDNet;
    QString gStServerNameNet;
    QString gStPublicKeyToken;

    // Working values, derived by the session start.
    QString gStPrograma;
    QString gStUsuario;
    QString gStUsuarioWindows;
    QString gStPassWord;
    QString gStEmpresa;
    QString gStEmpresaInicial;
    QString gStTipoUsuario;
    qint16 gSmPosTipo = 0;
    bool gBoAuditor = false;
    QString gStPermModificar;
    QString gStPermInsertar;
    QString gStPermBorrar;
    QString gStPermQbe;
    QString gStPermImprimir;
    QString gStIpLocal;
    QStringList gSlCodVari;
    QString gStSqlBase;
    QString gStDirConsultas;
    bool gBoCambioColores = false;
    QVariantList gVaRegistro;

    // Locates the user-type letter in the entry permission string (the first "C",
    // else the first "D", else the first "A") and derives company and type from it.
    // Throws Exception "Tipo de Usuario Invalido" when there is none.
    void AsignarTipoUsuario(const QString& permisos);

    // Parses the login's permission string at the type position found in the entry
    // string. An invalid string grants nothing: every flag comes back "N".
    PermissionFlags ValidarPermisos(const QString& permisos);

    // Keeps the five permission variables the dataset hooks and tools read.
    void GuardarPermisos(const PermissionFlags& flags);

    // Report variables answered by the reports' value handlers.
    QString gStCodUsua() const { return gStUsuario; }
    qint16 gSmCodEmpr() const { return qint16(gStEmpresa.toShort()); }
    QString gStNomProg() const { return gStPrograma; }

    // Library unload: every value back to its initial state.
    void clear() { *this = SessionState(); }
};

// The process-wide session.
SessionState& session();

} // namespace tarvik
