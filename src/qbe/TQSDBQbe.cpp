#include "TQSDBQbe.h"

#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/BitmapResources.h"

#include <QPainter>

namespace tarvik {

namespace {

// Two 25 x 25 images side by side: a magnifier over a table, normal and disabled.
QPixmap paintQbeGlyph() {
    QPixmap glyph(50, 25);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    for (int image = 0; image < 2; ++image) {
        const int x = image * 25;
        const QColor ink = image == 0 ? QColor(0, 0, 128) : QColor(160, 160, 160);
        p.setPen(QPen(ink, 1));
        for (int row = 0; row < 4; ++row) {
            p.drawLine(x + 3, 5 + row * 4, x + 15, 5 + row * 4);
        }
        p.setPen(QPen(ink, 2));
        p.drawEllipse(QPoint(x + 13, 11), 6, 6);
        p.drawLine(x + 17, 15, x + 22, 21);
    }
    return glyph;
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == QChar(0);
}

} // namespace

TQSDBQbe::TQSDBQbe(QWidget* parent) : TSpeedButton(parent) {
    if (!hasBitmapResource(QStringLiteral("QBE"))) {
        registerBitmapResource(QStringLiteral("QBE"), paintQbeGlyph);
    }
    setFixedSize(28, 28);
    setFlat(true);
    setGlyph(LoadBitmapResource(QStringLiteral("QBE")));
    setNumGlyphs(2);
    setHint(QStringLiteral("Query By Example"));
}

void TQSDBQbe::Inicializar(bool Auditor) {
    FAuditor = Auditor;
    FExJoin = false;
    FExAlias = false;
    if (!m_refrescar) {
        AnalizarSQL();
    }
    const auto* client = qobject_cast<const TClientDataSet*>(m_dataset.data());
    FSQLOrig.Clear();
    FSQLOrig.Add(client ? client->CommandText() : QString());
    FInicializo = true;
}

void TQSDBQbe::AnalizarSQL() {
    GStTabEmpr.clear();
    const auto* client = qobject_cast<const TClientDataSet*>(m_dataset.data());
    const QString text = client ? client->CommandText() : QString();
    const qsizetype from = text.indexOf(QLatin1String("FROM"), 0, Qt::CaseInsensitive);
    QString s = from >= 0 ? text.mid(from) : text;
    const qsizetype where = s.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
    if (where >= 0) {
        s.truncate(where);
    }
    FBoBiEmple = s.contains(QLatin1String("BI_EMPLE"));
    FBoNmContr = s.contains(QLatin1String("NM_CONTR"), Qt::CaseInsensitive);
    if (s.contains(u',')) {
        FExJoin = true;
    }

    // The last word before the first comma: the first table's alias, or its name.
    bool keyword = true;
    bool inWord = false;
    bool seenWord = false;
    for (const QChar c : s) {
        if (c == u',') {
            break;
        }
        if (keyword) {
            keyword = !isBlank(c);
            continue;
        }
        if (isBlank(c)) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (seenWord) {
                FExAlias = true;
                GStTabEmpr.clear();
            }
            inWord = true;
            seenWord = true;
        }
        GStTabEmpr += c;
    }

    if (!FExJoin) {
        return;
    }
    // One entry per select-list item: the item's last word (its alias when it has one).
    const QString t = from >= 0 ? text.left(from) : text;
    FCampos.Clear();
    QString word;
    inWord = false;
    keyword = true;
    const auto keep = [this](const QString& kept) {
        if (!kept.contains(QLatin1String("DISTINCT"), Qt::CaseInsensitive)) {
            FCampos.Add(kept);
        }
    };
    for (const QChar c : t) {
        if (keyword) {
            keyword = !isBlank(c);
            continue;
        }
        if (c == u',') {
            keep(word);
            word.clear();
            inWord = false;
        } else if (isBlank(c)) {
            inWord = false;
        } else {
            if (!inWord) {
                word.clear();
                inWord = true;
            }
            word += c;
        }
    }
    keep(word);
}

void TQSDBQbe::Qquery(const QString& pStConsulta) {
    if (!m_dataset) {
        return;
    }
    m_dataset->Close();
    auto* client = qobject_cast<TClientDataSet*>(m_dataset.data());
    if (!client) {
        return;
    }
    client->SetCommandText(QString());
    client->SetCommandText(FSQLOrig.Text());
    if (m_refrescar) {
        AnalizarSQL();
    }
    const QString company = FCodEmpr.trimmed();
    if (!company.isEmpty() && company != u"0") {
        const QString connective = Tag() == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        const QString column = FExAlias || FExJoin ? GStTabEmpr + QStringLiteral(".COD_EMPR")
                                                   : QStringLiteral("COD_EMPR");
        const QString restriction =
            (connective + column + QStringLiteral(" = ") + FCodEmpr).toUpper();
        client->SetCommandText(client->CommandText().trimmed() + restriction);
    }
    if (OnSetupParametros) {
        OnSetupParametros();
    }
    client->SetCommandText(client->CommandText().trimmed() + pStConsulta);
    try {
        client->Open();
    } catch (const EDatabaseError& e) {
        FMensajeError =
            e.message() + QStringLiteral("\rCriterio de Busqueda :\r") + client->CommandText();
        client->Close();
        throw Exception(FMensajeError);
    }
}

} // namespace tarvik
