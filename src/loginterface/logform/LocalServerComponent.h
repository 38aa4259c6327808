#pragma once

#include <QString>

namespace tarvik {

// The local server component a host's module reaches when the protocol is not "DCOM":
// the application server in-process, on the database that the settings file of the
// product folder names (section [Database], see the app server's settings).
QString localServerSettingsFile();
// Registers the component for the server class id of the module; done by the module
// library when it is loaded. With protocol "DCOM" and a computer name the module reaches
// `tarvik-appserver serve` on that computer instead, as the [AppServer] section of the
// same settings file says (port, TLS, trusted certificates, time-outs; the defaults
// without the file or the section).
void registerLocalServerComponent();

} // namespace tarvik
