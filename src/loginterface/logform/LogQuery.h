#pragma once

#include <QString>

namespace tarvik {

// The statement of the document-interface log: every column of GN_REXAN the form
// shows, the document identifier read as text.
inline QString logQueryText() {
    return QStringLiteral(
        "SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, CAS_CONT, ADJ_GUID, RMT_LOGE, COD_RETO, "
        "MEN_RETO, RAD_DOCU, EXP_DOCU, CAST(IDE_DOCU as varchar(30)) IDE_DOCU, IDE_UPFL, "
        "TIP_DOCU, SER_ZELN, SUB_ZELN, DEP_ZELN, CON_ZELN, PAI_ZELN, DTO_ZELN, MPI_ZELN, "
        "COD_USUA, NOM_FILE, FEC_TRAN FROM GN_REXAN");
}

} // namespace tarvik
