/*
 * Holds the fixed table of providers and answers look-ups in it by name, along with the link
 * between a program and its main table. The list is built once, on first use, and read through a
 * const reference afterwards.
 */
#include "Providers.h"

namespace tarvik::appserver {

namespace {
// Each entry gives name, table and default command in that order. A table may serve several
// providers, as GN_NOTAS does, so it does not identify one.
QList<ProviderDef> buildProviders() {
    return {
        {QStringLiteral("DtsPTemporal"), {}, {}},
        {QStringLiteral("DtsGnEmpre"), QStringLiteral("GN_EMPRE"),
         QStringLiteral("SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR "
                        "FROM GN_EMPRE WHERE COD_EMPR = :PSM_COD_EMPR")},
        {QStringLiteral("SPrvdrGnRexan"), QStringLiteral("GN_REXAN"),
         QStringLiteral("SELECT * FROM GN_REXAN")},
        {QStringLiteral("SPrvdrGnWebse"), QStringLiteral("GN_WEBSE"),
         QStringLiteral("SELECT * FROM GN_WEBSE WHERE COD_EMPR = :P_COD_EMPR "
                        "AND TIP_SERV = :P_TIP_SERV")},
        {QStringLiteral("DtsPCWord"), QStringLiteral("GN_CWORD"), {}},
        {QStringLiteral("DtsPDRepo"), QStringLiteral("GN_DREPO"), {}},
        {QStringLiteral("DtsPGnNotas"), QStringLiteral("GN_NOTAS"), {}},
        {QStringLiteral("DtsPExiste"), QStringLiteral("GN_NOTAS"), {}},
        {QStringLiteral("DtsPGnUsuar"), QStringLiteral("GN_USUAR"),
         QStringLiteral("SELECT COD_USUA, NOM_USUA FROM GN_USUAR")},
        {QStringLiteral("DtsPGnNfile"), QStringLiteral("GN_NFILE"), {}},
        {QStringLiteral("DtsPGnConot"), QStringLiteral("GN_CONOT"), {}},
        {QStringLiteral("DtsPExpExcel"), {}, {}},
    };
}
} // namespace

const QList<ProviderDef>& providers() {
    static const QList<ProviderDef> list = buildProviders();
    return list;
}

// The pointer leads into the static list, which is not modified after it is built, so callers may
// keep it. Blanks around the requested name are ignored.
const ProviderDef* findProvider(const QString& name) {
    for (const ProviderDef& p : providers()) {
        if (p.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            return &p;
        }
    }
    return nullptr;
}

// The reverse of programOfMainTable(): a program added to one must be added to the other, or the
// two directions disagree.
QString mainTableOf(const QString& program) {
    if (program.trimmed().compare(QLatin1String("QGnRexan"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("GN_REXAN");
    }
    return {};
}

QString programOfMainTable(const QString& table) {
    if (table.trimmed().compare(QLatin1String("GN_REXAN"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("QGnRexan");
    }
    return {};
}

QStringList providerNames() {
    QStringList names;
    for (const ProviderDef& p : providers()) {
        names.append(p.name);
    }
    return names;
}

} // namespace tarvik::appserver
