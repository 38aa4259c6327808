// Entry points of the master form's tools: the program panel, the notes picture, and
// the menus and controls that the grid tools and the date filter build.
#include "FormaMaestro.h"

#include "data/SClientDataSet.h"
#include "framework/SessionState.h"
#include "framework/dialogs/Ayuda.h"
#include "framework/dialogs/DlgDependInfo.h"
#include "framework/dialogs/DlgZentflags.h"
#include "framework/dialogs/FrmGnAcerc.h"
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

void TfrmFormaMaestro::MostrarDependencias(QObject*) {
    MostrarLibreriasVinculadas(this);
}

void TfrmFormaMaestro::Ayuda1Click() {
    Ayuda::Ayuda1Click(*CdsTemporal, session().gStPrograma);
}

void TfrmFormaMaestro::ImgTarviKClick() {
    const SessionState& s = session();
    MostrarAcercaDe(this, NotasTarvik->TituloForma(), s.gStPrograma, s.gStParamFecha,
                    s.gStParamVersion, gStSvrDate, gStSvrVersion);
}

void TfrmFormaMaestro::AcercadeTarviK1Click() {
    ImgTarviKClick();
}

void TfrmFormaMaestro::MnuIGnZentfClick() {
    MostrarZentflags(this, DCOMCnction, session().gSlCodVari);
}

} // namespace tarvik
