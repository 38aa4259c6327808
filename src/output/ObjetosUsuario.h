#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace tarvik {

class SClientDataSet;
class TCustomRemoteServer;

// The server's date and time (BuscarFechaServidor) through a connection.
QDateTime FechaServidor(TCustomRemoteServer* connection);

// The highest value of a number column for a program, plus one; 1 when the program
// has none. The statement carries the program as parameter FORCWOR or FORDREP.
int SiguienteNumero(SClientDataSet& temporal, const QString& sql, const QString& parameter,
                    const QString& programa);

// Appends one row to dataSet (open, on its provider) and applies it at once. The number
// comes from siguiente; when the server refuses the row and another user took that
// number meanwhile, the row is appended again with the next free number, so the save
// goes through. fill sets the row's values for the number given. Any other refusal
// throws EDatabaseError with the server's message and leaves nothing pending.
int AgregarConNumeroLibre(SClientDataSet& dataSet, const std::function<int()>& siguiente,
                          const std::function<void(int numero)>& fill);

// The caption of a saved entry in the tools menu: "&", the number, a blank, the name.
QString CaptionObjetoUsuario(int numero, const QString& nombre);

} // namespace tarvik
