#pragma once

#include "data/SDCOMConnection.h"
#include "platform/ui/SpeedButton.h"

#include <QPointer>

namespace tarvik {

// The notes button of a form. Its picture tells whether notes are filed for the
// form (Campo empty) or for the current record of a dataset (keyed by Campo).
class TQNotas : public TSpeedButton {
    Q_OBJECT

public:
    explicit TQNotas(QWidget* parent = nullptr);

    QString TituloForma() const { return m_tituloForma; }
    void setTituloForma(const QString& title) { m_tituloForma = title; }
    // The form name notes are filed under.
    QString Forma() const { return m_forma; }
    void setForma(const QString& form) { m_forma = form; }
    QString Campo() const { return m_campo; }
    void setCampo(const QString& field) { m_campo = field; }
    QString Usuario() const { return m_usuario; }
    void setUsuario(const QString& user) { m_usuario = user; }
    SDCOMConnection* Servidor() const { return m_servidor.data(); }
    void setServidor(SDCOMConnection* server);

    // Whether notes are filed for the form: the user's own and every general note of
    // the form. Server errors reach the caller. The picture is left alone.
    bool ExistenNotas();
    // Shows the picture of a form with notes ("NOTASB") or without ("NOTAS").
    void MostrarGlyph(bool existen);
    bool showsNotes() const { return m_showsNotes; }

    // The existence count for a form, or for one record when the field name is set.
    static bool existenNotas(SDCOMConnection* server, const QString& user, const QString& form,
                             const QString& field, const QString& key);

private:
    QString m_tituloForma;
    QString m_forma;
    QString m_campo;
    QString m_usuario;
    QPointer<SDCOMConnection> m_servidor;
    bool m_showsNotes = false;
};

// Registers the pictures of the notes buttons when they are not yet known.
void registerNotesGlyphs();

} // namespace tarvik
