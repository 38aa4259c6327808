"""A standard SOAP client (zeep) calling the development services from their WSDLs.

usage: zeep_peer.py DOCUMENT_WSDL TRANSLATION_WSDL CASE
Prints one JSON object: what zeep made of the reply, or the fault it raised.
"""
import base64
import json
import sys

import zeep
import zeep.exceptions

SEARCH_KEY = {"RADICADO": "12345678901", "EXPEDIENTE": "E-1", "IDENTIFICADOR": "D-1"}
UNKNOWN_KEY = {"RADICADO": "1", "EXPEDIENTE": "nada", "IDENTIFICADOR": "nada"}


def record(value):
    return {"CODIGO_SALIDA": value.CODIGO_SALIDA, "DESCRIPCION_SALIDA": value.DESCRIPCION_SALIDA}


def main():
    document_wsdl, translation_wsdl, case = sys.argv[1:4]
    documents = zeep.Client(document_wsdl)
    translation = zeep.Client(translation_wsdl)
    try:
        if case == "IsServiceOnline":
            result = record(documents.service.IsServiceOnline())
        elif case == "GetFileUploadByKey":
            value = documents.service.GetFileUploadByKey(_soapheaders=SEARCH_KEY)
            result = {"type": type(value).__name__, "base64": base64.b64encode(value).decode()}
        elif case == "GetFileUploadByKeyUnknown":
            result = {"value": documents.service.GetFileUploadByKey(_soapheaders=UNKNOWN_KEY)}
        elif case == "GetFileNameByKey":
            result = record(documents.service.GetFileNameByKey(_soapheaders=SEARCH_KEY))
        elif case == "GetFileNameByKeyUnknown":
            result = record(documents.service.GetFileNameByKey(_soapheaders=UNKNOWN_KEY))
        elif case == "GetInterfaceInstalledOnServer":
            value = documents.service.GetInterfaceInstalledOnServer()
            result = {"type": type(value).__name__, "value": value}
        elif case == "LoadInIntegrationServer":
            value = documents.service.LoadInIntegrationServer(
                P_ObjectFileSOAP=b"\x00\x01subido", _soapheaders={"RADICADO": "42", "GUID": "G-1"}
            )
            result = record(value)
        elif case.startswith("GetEspecificactionByLenguage:"):
            language = case.split(":", 1)[1]
            value = translation.service.GetEspecificactionByLenguage(
                LangId=language, ProgramId="QGnRexan"
            )
            result = {"Especification": value.Especification, "ExitCode": value.ExitCode}
        else:
            raise SystemExit("unknown case " + case)
    except zeep.exceptions.Fault as fault:
        result = {"fault": fault.message}
    print(json.dumps(result))


if __name__ == "__main__":
    main()
