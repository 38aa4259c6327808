#include "TQNotas.h"

#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "platform/ui/BitmapResources.h"

#include <QPainter>

namespace tarvik {

namespace {

// A sheet of paper; with notes, written on and pinned.
QPixmap paintNote(bool written, int images) {
    QPixmap glyph(25 * images, 25);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    for (int image = 0; image < images; ++image) {
        const int x = image * 25;
        const bool disabled = image == 1;
        p.setPen(disabled ? QColor(160, 160, 160) : QColor(90, 70, 0));
        p.setBrush(disabled ? QColor(230, 230, 230) : QColor(255, 244, 160));
        p.drawRect(x + 4, 3, 16, 19);
        if (written) {
            p.setPen(disabled ? QColor(160, 160, 160) : QColor(0, 0, 128));
            for (int line = 0; line < 4; ++line) {
                p.drawLine(x + 7, 8 + line * 3, x + 17, 8 + line * 3);
            }
            p.setBrush(disabled ? QColor(180, 180, 180) : QColor(200, 0, 0));
            p.drawEllipse(QPoint(x + 12, 4), 2, 2);
        }
    }
    return glyph;
}

} // namespace

void registerNotesGlyphs() {
    if (!hasBitmapResource(QStringLiteral("NOTAS"))) {
        registerBitmapResource(QStringLiteral("NOTAS"), [] { return paintNote(false, 2); });
    }
    if (!hasBitmapResource(QStringLiteral("NOTASB"))) {
        registerBitmapResource(QStringLiteral("NOTASB"), [] { return paintNote(true, 2); });
    }
}

TQNotas::TQNotas(QWidget* parent) : TSpeedButton(parent) {
    registerNotesGlyphs();
    setGlyph(LoadBitmapResource(QStringLiteral("NOTAS")));
    setNumGlyphs(2);
    setFixedSize(28, 28);
    setFlat(true);
}

void TQNotas::setServidor(SDCOMConnection* server) {
    if (m_servidor != server) {
        m_servidor = server;
    }
}

bool TQNotas::ExistenNotas() {
    return existenNotas(m_servidor.data(), m_usuario, m_forma, QString(), QString());
}

void TQNotas::MostrarGlyph(bool existen) {
    m_showsNotes = existen;
    setGlyph(LoadBitmapResource(existen ? QStringLiteral("NOTASB") : QStringLiteral("NOTAS")));
    update();
}

bool TQNotas::existenNotas(SDCOMConnection* server, const QString& user, const QString& form,
                           const QString& field, const QString& key) {
    QStringList lines{QStringLiteral("SELECT COUNT(FOR_NOTA) AS EXISTE"),
                      QStringLiteral("FROM GN_NOTAS"),
                      QStringLiteral("WHERE (UPPER(FOR_NOTA) LIKE :P_FOR_NOTA"),
                      QStringLiteral("AND  UPPER(USU_NOTA) LIKE :P_USU_NOTA")};
    const bool recordLevel = !field.trimmed().isEmpty();
    if (recordLevel) {
        lines << QStringLiteral("AND UPPER(CAM_NOTA) LIKE UPPER(:P_CAM_NOTA)")
              << QStringLiteral("AND UPPER(CON_CAMP) LIKE :P_CON_CAMP)")
              << QStringLiteral("OR (TIP_ALER LIKE 'G'")
              << QStringLiteral("AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA")
              << QStringLiteral("AND UPPER(CAM_NOTA) LIKE :P_CAM_NOTA")
              << QStringLiteral("AND UPPER(CON_CAMP) LIKE :P_CON_CAMP)");
    } else {
        lines << QStringLiteral("AND CAM_NOTA IS NULL)") << QStringLiteral("OR (TIP_ALER LIKE 'G'")
              << QStringLiteral("AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA")
              << QStringLiteral("AND CAM_NOTA IS NULL)");
    }
    SClientDataSet count;
    count.setProviderName(QStringLiteral("DtsPExiste"));
    count.setRemoteServer(server);
    count.SetCommandText(lines.join(QLatin1String("\r\n")));
    count.Params().ParamByName(QStringLiteral("P_FOR_NOTA")).setAsString(form.toUpper());
    count.Params().ParamByName(QStringLiteral("P_USU_NOTA")).setAsString(user.toUpper());
    if (recordLevel) {
        count.Params().ParamByName(QStringLiteral("P_CAM_NOTA")).setAsString(field.toUpper());
        count.Params().ParamByName(QStringLiteral("P_CON_CAMP")).setAsString(key.toUpper());
    }
    count.Open();
    const bool existen =
        !count.IsEmpty() && count.FieldByName(QStringLiteral("EXISTE"))->AsInteger() > 0;
    count.Close();
    return existen;
}

} // namespace tarvik
