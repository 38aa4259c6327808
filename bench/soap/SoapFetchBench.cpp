// Fetching a 50 MB document over SOAP from the development service, against a bare HTTP
// download of the same bytes, both served from this process in the same run.
// Targets: time ratio at most 2, peak memory at most 3 times the document's size.
//   bench_soap_fetch [megabytes]

#include "devservices/DevServices.h"
#include "loginterface/docservices/MTOMClientLibrary.h"
#include "support/ProcessMemory.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

constexpr int kRounds = 3;
// Set by main before any measuring, then the size every fetch is checked against. It is a whole
// number of megabytes, so filling it in 4-byte words leaves no tail.
qsizetype documentSize = 50 * 1024 * 1024;

// The start values lose to the first round: any time is below 1e300, and a peak counts once it is
// above 0.
struct Run {
    double seconds = 1e300;
    double peakBytes = 0;
};

// Best time of the rounds; peak resident memory above the level before each round.
Run measure(const std::function<qsizetype()>& fetch) {
    Run run;
    for (int i = 0; i < kRounds; ++i) {
        // The peak is reset before the level is read; otherwise an earlier round's high mark would
        // be counted again.
        tarvik::bench::resetPeakResident();
        const long before = tarvik::bench::statusKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        const qsizetype got = fetch();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // The fetched bytes are already freed here, but VmHWM still holds the highest level
        // reached during the fetch.
        const long peak = tarvik::bench::statusKb("VmHWM:");
        // A failed or short download would look fast, so a wrong size ends the whole run.
        if (got != documentSize) {
            std::fprintf(stderr, "fetched %lld bytes instead of %lld\n",
                         static_cast<long long>(got), static_cast<long long>(documentSize));
            std::exit(1);
        }
        run.seconds = std::min(run.seconds, took.count());
        run.peakBytes = std::max(run.peakBytes, (peak - before) * 1024.0);
    }
    return run;
}

// Write callback for curl, which takes any return value other than the number of bytes offered as
// an error and aborts the transfer.
size_t append(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        // Widened before multiplying: 3000 MB is 3145728000 bytes, too many for a 32-bit int.
        documentSize = qsizetype(std::max(1, std::atoi(argv[1]))) * 1024 * 1024;
    }
    QTemporaryDir folder;
    {
        // The inner block frees this copy and closes both files before the servers read them, so
        // the document does not sit in memory while peaks are measured.
        QByteArray bytes(documentSize, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run.
        QRandomGenerator(1).fillRange(reinterpret_cast<quint32*>(bytes.data()), documentSize / 4);
        QFile file(folder.filePath(QStringLiteral("documento.pdf")));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        QFile index(folder.filePath(QStringLiteral("index.json")));
        index.open(QIODevice::WriteOnly);
        // The three keys must equal those the SOAP client asks for below: 1, E and D.
        index.write(R"({"documentos": [{"radicado": "1", "expediente": "E",
                        "identificador": "D", "archivo": "documento.pdf"}]})");
    }
    const QString path = folder.filePath(QStringLiteral("documento.pdf"));

    tarvik::devservices::DevServices services({folder.path(), folder.path(), 0, 0});
    services.start();

    // The baseline server streams the file as it stands.
    httplib::Server bare;
    bare.Get("/documento", [&path](const httplib::Request&, httplib::Response& res) {
        // Shared because the content provider runs after this handler has returned and still needs
        // the open file.
        auto file = std::make_shared<QFile>(path);
        file->open(QIODevice::ReadOnly);
        res.set_content_provider(
            static_cast<size_t>(file->size()), "application/octet-stream",
            [file](size_t offset, size_t length, httplib::DataSink& sink) {
                file->seek(static_cast<qint64>(offset));
                // Sends at most 64 KB per call and is called again for the rest. The server shares
                // the measured process, so reading the file whole would raise the baseline's peak.
                const QByteArray piece =
                    file->read(std::min<qint64>(static_cast<qint64>(length), 64 * 1024));
                return sink.write(piece.constData(), static_cast<size_t>(piece.size()));
            });
    });
    // Binding happens before the thread starts, so the port is known when the address is built.
    const int barePort = bare.bind_to_any_port("127.0.0.1");
    std::thread bareThread([&bare] { bare.listen_after_bind(); });
    // Waits until the server accepts requests, so the first round cannot arrive too early.
    while (!bare.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string bareUrl = "http://127.0.0.1:" + std::to_string(barePort) + "/documento";

    const Run baseline = measure([&bareUrl] {
        QByteArray body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, bareUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        // The result is not looked at here; a failed transfer shows up as a wrong size in measure.
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        return body.size();
    });
    const Run soap = measure([&services] {
        // A new client each round, like the new curl handle above, so both sides pay for their
        // setup every time.
        tarvik::THTTPrioZelnaClientObject client;
        client.URL = services.documentUrl();
        client.SKEY.Radicado = 1;
        client.SKEY.Expediente = QStringLiteral("E");
        client.SKEY.Identificador = QStringLiteral("D");
        return client.GetFileUploadByKey().size();
    });

    // Stopping makes the listening call return; without it the join would wait forever.
    bare.stop();
    bareThread.join();
    services.stop();

    const double mb = 1024.0 * 1024.0;
    const double timeRatio = soap.seconds / baseline.seconds;
    // Measured against the document, not the baseline: a 120 MB peak for 50 MB gives 2.40.
    const double memoryRatio = soap.peakBytes / static_cast<double>(documentSize);
    std::printf("document: %.0f MB\n", documentSize / mb);
    std::printf("bare HTTP download: %.3f s, peak %.1f MB\n", baseline.seconds,
                baseline.peakBytes / mb);
    std::printf("GetFileUploadByKey: %.3f s, peak %.1f MB\n", soap.seconds, soap.peakBytes / mb);
    std::printf("time ratio: %.2f (target <= 2)\n", timeRatio);
    std::printf("peak memory: %.2f x document (target <= 3)\n", memoryRatio);
    return 0;
}
