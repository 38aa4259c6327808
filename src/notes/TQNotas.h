#pragma once

#include "data/SDCOMConnection.h"
#include "platform/core/Event.h"
#include "platform/db/DataSet.h"
#include "platform/ui/SpeedButton.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace tarvik {

// The notes button of a form. Its picture tells whether notes are filed for the
// form (Campo empty) or for the current record of a dataset (keyed by Campo); its
// click opens the notes of the one or the other.
class TQNotas : public TSpeedButton {
    Q_OBJECT

public:
    explicit TQNotas(QWidget* parent = nullptr);
    ~TQNotas() override;

    TDataSet* DataSet() const { return m_dataSet.data(); }
    // Chains the button's scroll and post hooks after the dataset's own handlers. The
    // hooks on a dataset set before stay there.
    void setDataSet(TDataSet* dataSet);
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

    // Whether notes are filed for the form: the user's own and every generic note of
    // the form. Server errors reach the caller. The picture is left alone.
    bool ExistenNotas();
    // Shows the picture of a form with notes ("NOTASB") or without ("NOTAS").
    void MostrarGlyph(bool existen);
    bool showsNotes() const { return m_showsNotes; }

    // The inherited click (OnClick), then the notes of the form or of the current
    // record in their dialog; afterwards the picture follows what is filed.
    void Click();

    // The key value of the current record as text, by the type of the field.
    static QString textoClave(const TField* field);

private:
    void revisarRegistro(TDataSet* dataSet);

    QString m_tituloForma;
    QString m_forma;
    QString m_campo;
    QString m_usuario;
    QPointer<SDCOMConnection> m_servidor;
    QPointer<TDataSet> m_dataSet;
    struct Hooks;
    std::vector<std::unique_ptr<Hooks>> m_hooks;
    bool m_showsNotes = false;
};

// Registers the pictures of the notes buttons when they are not yet known.
void registerNotesGlyphs();

} // namespace tarvik
