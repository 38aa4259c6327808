"""What a standard SOAP client (zeep) sends for one operation of a WSDL file.

usage: zeep_message.py WSDL OPERATION JSON_ARGUMENTS
Prints the SOAP envelope zeep builds, and on a second line the operation names in order.
"""
import json
import sys

import zeep
from lxml import etree


def main():
    wsdl, operation, arguments = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
    client = zeep.Client(wsdl)
    envelope = client.create_message(client.service, operation, **arguments)
    print(etree.tostring(envelope).decode())
    port = next(iter(next(iter(client.wsdl.services.values())).ports.values()))
    print(",".join(port.binding._operations.keys()))


if __name__ == "__main__":
    main()
