/*
 * Builds the about box and shows it modally with the texts its caller hands in. The constructor
 * lays out the fixed captions and leaves the value labels blank; PGn_Acercade only stores the
 * texts, and FormShow, reached through OnShow, copies them into the labels together with fresh
 * memory and disk figures. MostrarAcercaDe drives the sequence: create, store the texts, show,
 * destroy, reset the cursor. Texts stored while the box is already up stay unseen until FormShow
 * runs again.
 */
#include "FrmGnAcerc.h"

#include "ModalForm.h"
#include "platform/core/Application.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/SystemInfo.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panels.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace tarvik {

namespace {

// Digits in groups of three with the thousands separator of the format settings.
QString grouped(quint64 value) {
    QString digits = QString::number(value);
    // Works from the right so that an insertion never shifts a position still to be visited:
    // 1234567 is cut at 4 and then at 1, giving 1,234,567 with a comma as separator. With three
    // digits or fewer the loop does not run.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, FormatSettings().ThousandSeparator);
    }
    return digits;
}

// Draws the banner in code, so the box needs no image resource. The gradient fill covers the whole
// pixmap first because a new QPixmap starts with undefined contents.
QPixmap banner() {
    QPixmap picture(420, 64);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, picture.width(), 0);
    gradient.setColorAt(0, QColor(0x1f, 0x3b, 0x63));
    gradient.setColorAt(1, QColor(0x7d, 0xa4, 0xcf));
    painter.fillRect(picture.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xcb, 0xdb, 0xea), 3));
    painter.drawEllipse(QRectF(14, 10, 44, 44));
    painter.drawLine(QPointF(26, 22), QPointF(46, 22));
    painter.drawLine(QPointF(36, 22), QPointF(36, 44));
    QFont title(QStringLiteral("Sans Serif"), 20, QFont::Bold);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(72, 0, 340, 64), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("TarviK  YXM"));
    return picture;
}

// Called without a caption, it makes an empty value label for FormShow to fill. The parent owns
// the label, so nothing here deletes it.
TLabel* label(QWidget* parent, const char* name, const QString& caption = {}) {
    auto* created = new TLabel(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setCaption(caption);
    return created;
}

} // namespace

TFrmGnAcerc::TFrmGnAcerc(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("FrmGnAcerc"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setBorderStyle(TFormBorderStyle::bsDialog);
    setCaption(QStringLiteral("Acerca de TARVIK YXM"));

    Panel2 = new TPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(banner());
    auto* bannerLayout = new QVBoxLayout(Panel2);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    bannerLayout->addWidget(Image1);

    Label2 = label(this, "Label2",
                   QStringLiteral("Advertencia: este programa está protegido por las leyes de "
                                  "derechos de autor. La reproducción o distribución no "
                                  "autorizada de este programa, o de cualquier parte de él, "
                                  "puede dar lugar a sanciones civiles y penales."));
    Label2->setWordWrap(true);

    Label3 = label(this, "Label3", QStringLiteral("Título:"));
    LblCaption = label(this, "LblCaption");
    Label4 = label(this, "Label4", QStringLiteral("Nombre del Archivo:"));
    lblArchivo = label(this, "lblArchivo");
    Label5 = label(this, "Label5", QStringLiteral("Fecha Archivo Cliente:"));
    LblFechaCliente = label(this, "LblFechaCliente");
    Label6 = label(this, "Label6", QStringLiteral("Fecha Archivo Servidor:"));
    LblFechaServidor = label(this, "LblFechaServidor");
    Label7 = label(this, "Label7", QStringLiteral("Versión Cliente:"));
    nVersionCliente = label(this, "nVersionCliente");
    Label8 = label(this, "Label8", QStringLiteral("Versión Servidor:"));
    nVersionServidor = label(this, "nVersionServidor");
    Label9 = label(this, "Label9", QStringLiteral("Memoria:"));
    lblLibre = label(this, "lblLibre");
    LblTotal = label(this, "LblTotal", QStringLiteral("Memoria Sistema"));
    LblMemoriaTotal = label(this, "LblMemoriaTotal");
    LblUsada = label(this, "LblUsada", QStringLiteral("Memoria Usada"));
    LblMemoriaUsada = label(this, "LblMemoriaUsada");
    LblCprght = label(this, "LblCprght",
                      QStringLiteral("Copyright © Norvexa Ingeniería Ltda. Todos los derechos "
                                     "reservados."));
    Label1 =
        label(this, "Label1", QStringLiteral("TarviK es una marca de Norvexa Ingeniería Ltda."));

    OkButton = new QPushButton(QStringLiteral("&Cerrar"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this,
            [this] { Application::instance().guarded([this] { OKButtonClick(); }, this); });

    auto* values = new QGridLayout;
    // Each pair becomes one grid row, in this order, with the caption in column 0 and the value in
    // column 1. A new caption and value must be added here as well, or the layout will not place
    // them.
    const std::pair<TLabel*, TLabel*> rows[] = {
        {Label3, LblCaption},       {Label4, lblArchivo},        {Label5, LblFechaCliente},
        {Label6, LblFechaServidor}, {Label7, nVersionCliente},   {Label8, nVersionServidor},
        {Label9, lblLibre},         {LblTotal, LblMemoriaTotal}, {LblUsada, LblMemoriaUsada},
    };
    int row = 0;
    for (const auto& [caption, value] : rows) {
        values->addWidget(caption, row, 0);
        values->addWidget(value, row, 1);
        ++row;
    }
    values->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel2);
    layout->addWidget(Label2);
    layout->addLayout(values);
    layout->addWidget(LblCprght);
    layout->addWidget(Label1);
    layout->addWidget(OkButton, 0, Qt::AlignRight);
    // The dialog follows its size hint and cannot be resized by hand, so it adapts when FormShow
    // puts longer texts into the value labels.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OnShow is set, and all the controls exist, before DoCreate is called; keep that call last.
    OnShow = [this](TForm*) { FormShow(); };
    DoCreate();
}

void TFrmGnAcerc::PGn_Acercade(const QString& pApplicationName, const QString& pFileName,
                               const QString& pFechaCliente, const QString& pVersionCliente,
                               const QString& pFechaServidor, const QString& pVersionServidor) {
    FApplicationName = pApplicationName;
    FFileName = pFileName;
    FFechaCliente = pFechaCliente;
    FVersionCliente = pVersionCliente;
    FFechaServidor = pFechaServidor;
    FVersionServidor = pVersionServidor;
}

// Without a "-" the whole text comes back trimmed, and a text ending in "-" gives an empty title.
// "TARVIK - Ventas - Clientes" gives "Clientes".
QString TFrmGnAcerc::TituloModulo(const QString& applicationName) {
    return applicationName.section(u'-', -1).trimmed();
}

// Reads the system figures at each call, so a later showing is up to date. A figure that cannot be
// obtained leaves its label blank instead of showing zero. Sizes arrive in bytes and integer
// division drops the remainder: 8589934592 bytes of memory become 8388608 KB before grouping.
void TFrmGnAcerc::FormShow() {
    const std::optional<quint64> total = SystemInfo::physicalMemory();
    LblMemoriaTotal->setCaption(total ? grouped(*total / 1024) + QStringLiteral(" KB") : QString());
    const std::optional<int> load = SystemInfo::memoryLoad();
    LblMemoriaUsada->setCaption(load ? QStringLiteral("%1 %").arg(*load) : QString());
    // An empty file name means that the caller named no program: the path of the running
    // executable is shown in lower case and LblCaption is left as it was, blank in a new box.
    // Otherwise the file name appears exactly as given.
    if (FFileName.isEmpty()) {
        lblArchivo->setCaption(QCoreApplication::applicationFilePath().toLower());
    } else {
        LblCaption->setCaption(TituloModulo(FApplicationName));
        lblArchivo->setCaption(FFileName);
    }
    LblFechaCliente->setCaption(FFechaCliente);
    LblFechaServidor->setCaption(FFechaServidor);
    nVersionCliente->setCaption(FVersionCliente);
    nVersionServidor->setCaption(FVersionServidor);
    // Measures the drive of the current directory, which need not be the one holding the
    // executable.
    const std::optional<quint64> free = SystemInfo::freeDiskSpace(QDir::currentPath());
    lblLibre->setCaption(free ? grouped(*free / 1024 / 1024) + QStringLiteral(" MB libres")
                              : QString());
}

// Closing hides the form, and that hide event is what ends the wait inside ShowModal.
void TFrmGnAcerc::OKButtonClick() {
    close();
}

void MostrarAcercaDe(QWidget* owner, const QString& tituloForma, const QString& programa,
                     const QString& fechaCliente, const QString& versionCliente,
                     const QString& fechaServidor, const QString& versionServidor) {
    {
        // The inner block ends the box's life before the cursor is reset below.
        auto box = std::make_unique<TFrmGnAcerc>(owner);
        box->PGn_Acercade(tituloForma, programa, fechaCliente, versionCliente, fechaServidor,
                          versionServidor);
        ShowModal(*box);
        // Called while the form is still a complete object; the unique_ptr deletes it at the
        // closing brace.
        box->DoDestroy();
    }
    Application::instance().setCursor(Cursor::Default);
}

} // namespace tarvik
