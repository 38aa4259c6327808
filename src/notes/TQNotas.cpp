/*
 * Draws the two pictures of the button and keeps the one shown in step with the answer about filed
 * notes. The constructor registers the pictures before it loads one. Setting a dataset chains
 * handlers onto its scroll and post events; these lead to revisarRegistro, which turns the key
 * field into text and asks a short-lived TFrmNotas. A click takes the other route, through Click,
 * which opens the notes and then asks again. Both routes end in MostrarGlyph and read the same
 * form, user, field and server members, so those have to be set before the dataset moves.
 */
#include "TQNotas.h"

#include "FrmNotas.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"

#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "platform/ui/BitmapResources.h"

#include <QPainter>
#include <memory>

namespace tarvik {

namespace {

// A sheet of paper with a folded corner and faint rules; with notes, written on and
// pinned; without, a pencil ready to write the first one.
QPixmap paintNote(bool written, int images) {
    // The images lie side by side in cells of 25 pixels: with two, the pixmap is 50 wide, the
    // normal picture starts at x = 0 and the disabled one at x = 25.
    QPixmap glyph(25 * images, 25);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    for (int image = 0; image < images; ++image) {
        const int x = image * 25;
        const bool disabled = image == 1;
        const QColor edge = disabled ? QColor(160, 160, 160) : QColor(90, 70, 0);
        p.setPen(edge);
        p.setBrush(disabled ? QColor(230, 230, 230) : QColor(255, 244, 160));
        // With antialiasing on, the half coordinates centre the one-pixel outline on whole pixels
        // instead of smearing it over two.
        const QPointF sheet[] = {
            {x + 4.5, 3.5}, {x + 15.5, 3.5}, {x + 20.5, 8.5}, {x + 20.5, 22.5}, {x + 4.5, 22.5}};
        p.drawPolygon(sheet, 5);
        p.setBrush(disabled ? QColor(200, 200, 200) : QColor(225, 205, 110));
        const QPointF fold[] = {{x + 15.5, 3.5}, {x + 15.5, 8.5}, {x + 20.5, 8.5}};
        p.drawPolygon(fold, 3);
        p.setPen(written ? (disabled ? QColor(150, 150, 150) : QColor(0, 0, 128))
                         : (disabled ? QColor(205, 205, 205) : QColor(205, 185, 100)));
        // The rules fall at y = 11.5, 14.5, 17.5 and 20.5, below the fold and above the bottom
        // edge at 22.5.
        for (int line = 0; line < 4; ++line) {
            p.drawLine(QPointF(x + 7, 11.5 + line * 3), QPointF(x + 18, 11.5 + line * 3));
        }
        if (written) {
            p.setPen(edge);
            p.setBrush(disabled ? QColor(180, 180, 180) : QColor(200, 0, 0));
            p.drawEllipse(QPointF(x + 10, 5.5), 2, 2);
        } else {
            QPen pencil(disabled ? QColor(150, 150, 150) : QColor(40, 90, 170), 2.5);
            pencil.setCapStyle(Qt::FlatCap);
            p.setPen(pencil);
            p.drawLine(QPointF(x + 11, 19), QPointF(x + 19, 11));
            p.setPen(QPen(disabled ? QColor(120, 120, 120) : QColor(30, 30, 30), 1.5));
            p.drawLine(QPointF(x + 9.5, 20.5), QPointF(x + 11, 19));
        }
    }
    return glyph;
}

} // namespace

void registerNotesGlyphs() {
    // A picture already registered under the name is kept, so each new button can call this again
    // without replacing anything.
    if (!hasBitmapResource(QStringLiteral("NOTAS"))) {
        registerBitmapResource(QStringLiteral("NOTAS"), [] { return paintNote(false, 2); });
    }
    if (!hasBitmapResource(QStringLiteral("NOTASB"))) {
        registerBitmapResource(QStringLiteral("NOTASB"), [] { return paintNote(true, 2); });
    }
}

struct TQNotas::Hooks {
    QPointer<TDataSet> dataSet;
    EventHook<TDataSet*> afterScroll;
    EventHook<TDataSet*> afterPost;
    // The hooked events are members of the dataset. If it has been destroyed first, the hooks are
    // released here, before their own destructors run and could reach into it.
    ~Hooks() {
        if (!dataSet) {
            afterScroll.release();
            afterPost.release();
        }
    }
};

TQNotas::TQNotas(QWidget* parent) : TSpeedButton(parent) {
    registerNotesGlyphs();
    setGlyph(LoadBitmapResource(QStringLiteral("NOTAS")));
    // Has to match the two images paintNote puts into each pixmap.
    setNumGlyphs(2);
    setFixedSize(28, 28);
    setFlat(true);
    // Removes the connections from clicked to this same object, which leaves the lambda below as
    // the one path from a click to Click. Exceptions from Click, such as the one for a missing
    // dataset, are thrown inside guarded.
    disconnect(this, &QToolButton::clicked, this, nullptr);
    connect(this, &QToolButton::clicked, this,
            [this] { Application::instance().guarded([this] { Click(); }, this); });
}

// Defined here because m_hooks holds unique_ptr<Hooks>, and Hooks is a complete type only in this
// source.
TQNotas::~TQNotas() = default;

void TQNotas::setServidor(SDCOMConnection* server) {
    if (m_servidor != server) {
        m_servidor = server;
    }
}

void TQNotas::setDataSet(TDataSet* dataSet) {
    // Setting the current dataset again must not hook it a second time, or each scroll would ask
    // twice.
    if (m_dataSet == dataSet) {
        return;
    }
    m_dataSet = dataSet;
    if (!dataSet) {
        return;
    }
    auto hooks = std::make_unique<Hooks>();
    hooks->dataSet = dataSet;
    // The earlier handler runs first, so the key is read after anything it changes. The dataset
    // passed on is the one that fired, which need not be the current m_dataSet.
    const auto hook = [this](const EventHook<TDataSet*>::Previous& previous, TDataSet* d) {
        if (previous) {
            previous(d);
        }
        revisarRegistro(d);
    };
    hooks->afterScroll.hook(dataSet->AfterScroll, hook);
    hooks->afterPost.hook(dataSet->AfterPost, hook);
    m_hooks.push_back(std::move(hooks));
}

QString TQNotas::textoClave(const TField* field) {
    // Integers go through QString::number, so the key has no grouping or display format: 1500
    // gives "1500". Types not named here give an empty text.
    switch (field->DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
        return field->AsString();
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return QString::number(field->AsInteger());
    case TFieldType::ftFloat:
    case TFieldType::ftDateTime:
        return field->AsString();
    default:
        return QString();
    }
}

void TQNotas::revisarRegistro(TDataSet* dataSet) {
    // With its controls disabled the dataset is walked by code (an export, a merge), not
    // shown to the user: asking the server about every row it passes would cost a round
    // trip per row for a glyph nobody sees.
    if (dataSet->ControlsDisabled()) {
        return;
    }
    const TField* field = dataSet->FieldByName(m_campo);
    if (field->IsNull()) {
        return;
    }
    const QString clave = textoClave(field);
    auto notas = std::make_unique<TFrmNotas>(parentWidget());
    MostrarGlyph(notas->PExistenNotas(parent(), m_servidor.data(), m_usuario, m_forma, m_campo,
                                      clave, clave));
}

bool TQNotas::ExistenNotas() {
    auto notas = std::make_unique<TFrmNotas>(parentWidget());
    return notas->PExistenNotas(parent(), m_servidor.data(), m_usuario, m_forma, QString(),
                                QString(), QString());
}

void TQNotas::Click() {
    TSpeedButton::Click();
    auto notas = std::make_unique<TFrmNotas>(parentWidget());
    // Without a field the notes belong to the form, and no dataset is needed. With one, the key
    // comes from the current record.
    if (m_campo.isEmpty()) {
        notas->PGenerarNotas(parent(), m_servidor.data(), m_usuario, m_forma, m_tituloForma,
                             QString(), QString(), QString());
        MostrarGlyph(notas->PExistenNotas(parent(), m_servidor.data(), m_usuario, m_forma,
                                          QString(), QString(), QString()));
        return;
    }
    if (!m_dataSet) {
        throw Exception(QStringLiteral("La propiedad DataSet no ha sido asiganda."));
    }
    const TField* field = m_dataSet->FieldByName(m_campo);
    const QString titulo = field->DisplayLabel();
    // A record without a key value still opens the dialog, with the field and its label but an
    // empty key.
    if (field->IsNull()) {
        notas->PGenerarNotas(parent(), m_servidor.data(), m_usuario, m_forma, m_tituloForma,
                             m_campo, titulo, QString());
        MostrarGlyph(notas->PExistenNotas(parent(), m_servidor.data(), m_usuario, m_forma, m_campo,
                                          QString(), QString()));
        return;
    }
    const QString clave = textoClave(field);
    notas->PGenerarNotas(parent(), m_servidor.data(), m_usuario, m_forma, m_tituloForma, m_campo,
                         titulo, clave);
    // Asked only after PGenerarNotas returns, so the picture reflects what was filed or removed
    // meanwhile.
    MostrarGlyph(notas->PExistenNotas(parent(), m_servidor.data(), m_usuario, m_forma, m_campo,
                                      clave, clave));
}

void TQNotas::MostrarGlyph(bool existen) {
    m_showsNotes = existen;
    setGlyph(LoadBitmapResource(existen ? QStringLiteral("NOTASB") : QStringLiteral("NOTAS")));
    update();
}

} // namespace tarvik
