// Entry points of the master form's tools: the program panel, the notes picture, and
// the menus and controls that the grid tools and the date filter build.
#include "FormaMaestro.h"

#include "framework/SessionState.h"
#include "notes/TQNotas.h"
#include "platform/core/Exception.h"
#include "platform/ui/Panels.h"

namespace tarvik {

int TfrmFormaMaestro::toInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(text));
    }
    return value;
}

void TfrmFormaMaestro::MostrarPrograma() {
    pnlPrograma->setCaption(session().gStPrograma);
}

void TfrmFormaMaestro::ActualizarGlyphNotas() {
    NotasTarvik->MostrarGlyph(NotasTarvik->ExistenNotas());
}

// The tools built from tables start here; until they exist the form keeps the menus
// of its own.
void TfrmFormaMaestro::CargarImagenesMenu() {}
void TfrmFormaMaestro::CrearMenuHerramientas() {}
void TfrmFormaMaestro::CrearMenuColumnas() {}
void TfrmFormaMaestro::CrearFiltroFechas() {}
void TfrmFormaMaestro::GuardarColoresGrilla() {}
void TfrmFormaMaestro::MostrarDependencias(QObject*) {}

} // namespace tarvik
