// Entry points of the master form's tools: the program panel, the notes picture, and
// the menus and controls that the grid tools and the date filter build.
#include "FormaMaestro.h"

#include "data/SClientDataSet.h"
#include "framework/SessionState.h"
#include "framework/dialogs/Ayuda.h"
#include "framework/dialogs/DlgDependInfo.h"
#include "framework/dialogs/DlgZentflags.h"
#include "framework/dialogs/FrmGnAcerc.h"
#include "master/MenuPictures.h"
#include "notes/TQNotas.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProductFolder.h"
#include "platform/core/Shell.h"
#include "platform/ui/BitmapResources.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

#include <QPointer>

namespace tarvik {

namespace {
// The calculator started when textos.ini names none.
const QString kCalculadora = QStringLiteral("gnome-calculator");
} // namespace

// Strict conversion: blanks around the number are accepted, but an empty text, other characters or
// a value beyond the int range raise EConvertError. " 12 " gives 12, "12a" fails. The error quotes
// the text as it came in. ObtenerCodigoMenu relies on this to reject captions without a number.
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

namespace {

// The picture is optional; separator entries, whose caption is a single dash, pass none. Callers
// must register the menu pictures before naming one.
TMenuItem* toolEntry(QObject* owner, const char* name, const QString& caption,
                     const char* picture = nullptr) {
    auto* item = new TMenuItem(owner);
    item->setObjectName(QString::fromLatin1(name));
    item->setCaption(caption);
    if (picture) {
        item->setBitmap(LoadBitmapResource(QString::fromLatin1(picture)));
    }
    return item;
}

// An entry that runs what the button runs, with its errors shown as the button's.
void clicksButton(TMenuItem* item, TSpeedButton* button) {
    // Calls the button's Click at the moment of use instead of copying its handler, so a handler
    // given to the button later is the one that runs. The QPointer makes the entry do nothing once
    // the button is gone.
    item->OnClick = [button = QPointer<TSpeedButton>(button)](TMenuItem* sender) {
        if (button) {
            Application::instance().guarded([&button] { button->Click(); }, sender);
        }
    };
}

// "&Insertar", "&Eliminar", "E&ditar" of a reports, graphs or Word submenu; the
// insert entry runs the tool button, the other two are given their handlers by the
// menus built from tables.
void fixedEntries(QObject* owner, TMenuItem* menu, const QString& prefix, TSpeedButton* button) {
    auto* insert = new TMenuItem(owner);
    insert->setObjectName(prefix + QStringLiteral("Insertar"));
    insert->setCaption(QStringLiteral("&Insertar"));
    clicksButton(insert, button);
    auto* remove = new TMenuItem(owner);
    remove->setObjectName(prefix + QStringLiteral("Eliminar"));
    remove->setCaption(QStringLiteral("&Eliminar"));
    auto* edit = new TMenuItem(owner);
    edit->setObjectName(prefix + QStringLiteral("Editar"));
    edit->setCaption(QStringLiteral("E&ditar"));
    // The order is relied on elsewhere: conectarEntradasHerramientas finds delete at index 1 and
    // edit at index 2.
    menu->Add(insert);
    menu->Add(remove);
    menu->Add(edit);
}

} // namespace

void TfrmFormaMaestro::CargarImagenesMenu() {
    // Registration has to come before the first LoadBitmapResource. CrearMenuHerramientas repeats
    // it, so neither method depends on the other having run.
    registerMenuPictures();
    const std::pair<TMenuItem*, const char*> table[] = {
        {Copiar1, "copiar"},
        {Pegar1, "pegar"},
        {Cortar1, "cortar"},
        {QBE1, "tinyqbe"},
        {Tabla1, "lista"},
        {Imprimir3, "presentacion"},
        {PrepararPgina1, "confprint"},
        {Imprimir1, "printer"},
        {Ayuda1, "ayuda"},
    };
    for (const auto& [item, picture] : table) {
        // The items are used without a null test, so the form's menus must exist before this
        // method is called.
        item->setBitmap(LoadBitmapResource(QString::fromLatin1(picture)));
    }
}

void TfrmFormaMaestro::CrearMenuHerramientas() {
    registerMenuPictures();
    TMenuItem* excel =
        toolEntry(this, "MnuHerrExcel", QStringLiteral("&Exportar a Excel"), "excel");
    // The state is copied once, as it is now. The button must therefore have its final state
    // before the menu is built; the same holds for the entries below.
    excel->setEnabled(SpExportaExcel->isEnabled());
    clicksButton(excel, SpExportaExcel);
    Exportar1->Add(excel);
    TMenuItem* access =
        toolEntry(this, "MnuHerrAccess", QStringLiteral("Exportar a MS Acces&s"), "TQAccessExport");
    access->setEnabled(spAccessExport->isEnabled());
    clicksButton(access, spAccessExport);
    Exportar1->Add(access);

    // Mail, reports, graphs and Word get their handlers from the menus built from
    // tables, which also rebuild the three submenus; the entries only keep their place.
    Correo1->Add(toolEntry(this, "MnuHerrCorreo", QStringLiteral("&Correo"), "correo"));
    Correo1->Add(toolEntry(this, "MnuHerrLinea1", QStringLiteral("-")));
    TMenuItem* reports =
        toolEntry(this, "MnuHerrReportes", QStringLiteral("&Reportes"), "reportes");
    reports->setEnabled(SpdBttnReportes->isEnabled());
    fixedEntries(this, reports, QStringLiteral("MnuHerrReportes"), SpdBttnReportes);
    Correo1->Add(reports);
    TMenuItem* graphs = toolEntry(this, "MnuHerrGraficas", QStringLiteral("&Graficas"), "graficas");
    graphs->setEnabled(SpdBttnGraph->isEnabled());
    fixedEntries(this, graphs, QStringLiteral("MnuHerrGraficas"), SpdBttnGraph);
    Correo1->Add(graphs);
    TMenuItem* word =
        toolEntry(this, "MnuHerrWord", QStringLiteral("Combinación con &Word"), "word");
    word->setEnabled(SpBAyuda->isEnabled());
    fixedEntries(this, word, QStringLiteral("MnuHerrWord"), SpBAyuda);
    Correo1->Add(word);
    Correo1->Add(toolEntry(this, "MnuHerrLinea2", QStringLiteral("-")));
    TMenuItem* sum =
        toolEntry(this, "MnuHerrSumatoria", QStringLiteral("&Sumatoria Columna"), "sumatoria");
    sum->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this] { SumatoriaColumna(); }, sender);
    };
    Correo1->Add(sum);
    TMenuItem* calculator =
        toolEntry(this, "MnuHerrCalculadora", QStringLiteral("Calculadora"), "calculadora");
    calculator->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this] { zzz1Click(); }, sender);
    };
    Correo1->Add(calculator);

    // The new calculator entry calls zzz1Click itself, so the old item that led there is hidden to
    // avoid showing the tool twice.
    zzz1->setVisible(false);
    N4->setVisible(false);
    // Must come last, because it looks up the entries and their children by index.
    conectarEntradasHerramientas();
}

// Falls back to the default program in two cases: the key is missing, which ReadString covers, or
// it is there but blank, which the test after trimming covers. A start that fails becomes an
// exception with the shell's message.
void TfrmFormaMaestro::zzz1Click() {
    const QString program =
        TIniFile(ProductFolder::textosIni())
            .ReadString(QStringLiteral("HERRAMIENTAS"), QStringLiteral("Calculadora"), kCalculadora)
            .trimmed();
    const ShellResult result =
        shellService().startProgram({program.isEmpty() ? kCalculadora : program});
    if (!result.ok) {
        throw Exception(result.message);
    }
}

void TfrmFormaMaestro::MostrarDependencias(QObject*) {
    MostrarLibreriasVinculadas(this);
}

void TfrmFormaMaestro::Ayuda1Click() {
    // Lends out CdsTemporal, which the menu loaders and the group log also reopen for themselves.
    // No code may count on its rows surviving a call to one of these methods.
    Ayuda::Ayuda1Click(*CdsTemporal, session().gStPrograma);
}

void TfrmFormaMaestro::ImgTarviKClick() {
    // Hands over the session's date and version together with the gStSvr pair, so both appear in
    // one dialog.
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
