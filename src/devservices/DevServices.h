#pragma once

#include <QString>
#include <memory>

namespace tarvik::devservices {

struct DevServicesConfig {
    QString documentsFolder;
    QString dictionariesFolder;
    int documentPort = 52057;    // 0: any free port
    int translationPort = 54310; // 0: any free port
};

// Both development services on loopback, each on its own HTTP server and thread.
class DevServices {
public:
    explicit DevServices(DevServicesConfig config);
    ~DevServices();
    DevServices(const DevServices&) = delete;
    DevServices& operator=(const DevServices&) = delete;

    // Binds both ports and starts serving; throws std::runtime_error when a port is taken or
    // the documents index cannot be read.
    void start();
    void stop();

    int documentPort() const;
    int translationPort() const;
    QString documentUrl() const;    // endpoint of the document-integration service
    QString translationUrl() const; // endpoint of the translation service

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tarvik::devservices
