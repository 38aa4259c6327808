/*
 * Routes a late-bound call, given as a method name and a list of arguments, to the matching typed
 * virtual method. A table of names and argument counts is checked first, and the branches that
 * follow rely on that check when they index the list.
 */
#include "AppServerContract.h"

#include <array>

namespace tarvik::appserver {

namespace {
struct Method {
    const char* name;
    int argumentCount;
};
// The counts must cover the highest index that invoke() reads for that method, since they are its
// only guard against reading past the end of args.
constexpr std::array kMethods{
    Method{"ProgramLogin", 3},        Method{"Set_Appserver", 2}, Method{"AsignaEmpresa", 1},
    Method{"BuscarFechaServidor", 0}, Method{"EjecutarSQL", 3},   Method{"Generic", 2},
    Method{"ActualizarSalidas", 1},
};
} // namespace

// Arguments are passed as references into args, so what a method writes into them, such as data
// and msg of ProgramLogin, reaches the caller through the same list.
QVariant AppServerContract::invoke(const QString& method, QVariantList& args) {
    const Method* found = nullptr;
    for (const Method& m : kMethods) {
        if (method.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) {
            found = &m;
        }
    }
    if (found == nullptr) {
        throw EServerError({QStringLiteral("Método desconocido: %1").arg(method), {}, {}});
    }
    // Extra arguments are accepted and ignored. EjecutarSQL called with two is refused with
    // "espera 3 ... recibió 2".
    if (args.size() < found->argumentCount) {
        throw EServerError({QStringLiteral("El método %1 espera %2 argumentos y recibió %3")
                                .arg(QLatin1String(found->name))
                                .arg(found->argumentCount)
                                .arg(args.size()),
                            {},
                            {}});
    }
    // Uses the table's spelling and not the caller's, so "ejecutarsql" still matches the exact
    // comparisons below.
    const QLatin1String name(found->name);
    if (name == QLatin1String("ProgramLogin")) {
        return ProgramLogin(args[0], args[1], args[2]);
    }
    if (name == QLatin1String("Set_Appserver")) {
        Set_Appserver(args[0], args[1]);
        return {};
    }
    if (name == QLatin1String("AsignaEmpresa")) {
        AsignaEmpresa(args[0]);
        return {};
    }
    if (name == QLatin1String("BuscarFechaServidor")) {
        return BuscarFechaServidor();
    }
    if (name == QLatin1String("EjecutarSQL")) {
        return EjecutarSQL(args[0], args[1], args[2]);
    }
    if (name == QLatin1String("Generic")) {
        return Generic(args[0], args[1]);
    }
    // The last table entry has no test of its own. A method added to the table needs a branch
    // above, or it would end up here.
    ActualizarSalidas(args[0]);
    return {};
}

} // namespace tarvik::appserver
