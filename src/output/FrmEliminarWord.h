#pragma once

#include "platform/ui/Form.h"

class QPushButton;

namespace tarvik {

class SClientDataSet;
class TCustomRemoteServer;
class TQsListCodigo;

// Chooses saved Word merges of a program to delete; the master form deletes them with
// their files when the user confirmed.
class TFrmEliminarWord : public TForm {
    Q_OBJECT

public:
    TFrmEliminarWord(QWidget* owner, TCustomRemoteServer* connection);

    SClientDataSet* CdsCWord = nullptr;
    TQsListCodigo* QLC = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    bool EliminoPlantilla() const { return m_elimino; }
    // Closed with "&Aceptar" (or a double click), whatever the answer to the question.
    bool accepted() const { return m_accepted; }

    void AceptarClick();
    void CancelarClick();

private:
    bool m_elimino = false;
    bool m_accepted = false;
};

// Fills a merge form's list with the program's definitions: names and numbers.
void LlenarListaCombinaciones(SClientDataSet& cdsCWord, TQsListCodigo& lista,
                              const QString& programa);

// Deletes the merges selected in the list: for each, its template and data file when
// they are regular files inside the allowed folders, then its row (applied at once).
// Returns the files that were left alone because they lie elsewhere.
QStringList EliminarCombinaciones(SClientDataSet& cdsCWord, const TQsListCodigo& lista,
                                  const QStringList& carpetasPermitidas);

} // namespace tarvik
