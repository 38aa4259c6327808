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

// The files a deletion left in place, by reason; mensaje() tells the user which and why.
struct ArchivosConservados {
    QStringList fueraDeCarpeta;
    QStringList enUso; // "path (name of the merge that still uses it)"
    bool isEmpty() const { return fueraDeCarpeta.isEmpty() && enUso.isEmpty(); }
    QString mensaje() const;
};

// Deletes the merges selected in the list: for each, its template and data file when
// they are regular files inside the allowed folders that no merge left in the table
// names, then its row (applied at once).
ArchivosConservados EliminarCombinaciones(SClientDataSet& cdsCWord, const TQsListCodigo& lista,
                                          const QStringList& carpetasPermitidas);

} // namespace tarvik
