/*
 * Sets up the surroundings in which tests drive the module library: a demo environment, a
 * recording document opener on PATH, an error presenter and, with the network option, a separate
 * server process. The constructor builds these in order and marks the object ready only at its
 * end; load() then opens the module in the host window and checks that its log form is shown.
 * Errors arrive through a callback, opened documents through text files that the opener script
 * writes. The destructor takes the parts down again, starting with the window.
 */
#include "ShippedModule.h"

#include "loginterface/exports/ModuleLifecycle.h"
#include "platform/core/Exception.h"
#include "platform/core/HostLibraries.h"
#include "platform/core/Registry.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvik::test {

namespace {

// Loaded once: the module keeps process-wide state of its own that outlives an unload, as
// it does inside the host.
const ModuleLibrary& sharedLibrary() {
    // Never deleted, so no destructor runs at exit. If the constructor throws, the static stays
    // uninitialised and the next call tries again.
    static const ModuleLibrary* library = new ModuleLibrary(ModuleLibrary::defaultPath());
    return *library;
}

bool writeText(const QString& path, const QString& text, bool append = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate))) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return false;
    }
    file.write(text.toUtf8());
    return true;
}

// A file that does not exist yet reads as no lines, so callers can poll before the first document
// is opened. The newline that ends the file adds no empty entry.
QStringList lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The environment variables are read in the initializers, before the body builds the demo
// environment and changes PATH. Each early return leaves m_ready unset, and load() then refuses to
// run.
ShippedModule::ShippedModule(ShippedModuleOptions options)
    : m_options(std::move(options)), m_home(qgetenv("TARVIK_HOME")),
      m_registry(qgetenv("TARVIK_REGISTRY")), m_path(qgetenv("PATH")) {
    // An engine that is not available is no failure here: the reason is kept and nothing else is
    // built.
    m_unavailable = appserver::testing::unavailableReason(m_options.engine);
    if (!m_unavailable.isEmpty()) {
        return;
    }
    try {
        if (m_options.engine == TestEngine::Postgresql) {
            // The database comes first because the demo environment is built from its settings;
            // the destructor releases them in the opposite order.
            m_pg = std::make_unique<appserver::testing::TestDatabase>(m_options.engine);
            m_demo = std::make_unique<DemoEnvironment>(m_pg->settings(), m_options.rows,
                                                       m_options.services);
        } else {
            m_demo = std::make_unique<DemoEnvironment>(m_options.rows, m_options.services);
        }
        m_library = &sharedLibrary();
    } catch (const Exception& e) {
        ADD_FAILURE() << "the demo environment did not start: " << e.message().toStdString();
        return;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the demo environment did not start: " << e.what();
        return;
    }
    // The desktop's opener, recording what it is asked to open and keeping a copy.
    const QString bin = productFolder() + QStringLiteral("/escritorio");
    QDir().mkpath(bin + QStringLiteral("/abiertos"));
    const QString opener = bin + QStringLiteral("/xdg-open");
    // The script notes each target in abiertos.txt; an existing file is also copied, and the path
    // of the copy goes to copias.txt. Opening /tmp/a.pdf thus adds /tmp/a.pdf to the first list
    // and abiertos/a.pdf, under the script's folder, to the second. The target is written last, so
    // once it can be read the copying step is over.
    writeText(opener,
              QStringLiteral("#!/bin/sh\n"
                             "if [ -f \"$1\" ]; then cp \"$1\" \"%1/abiertos/\" 2>/dev/null; "
                             "printf '%s\\n' \"%1/abiertos/$(basename \"$1\")\" >> "
                             "\"%1/copias.txt\"; fi\n"
                             "printf '%s\\n' \"$1\" >> \"%1/abiertos.txt\"\n")
                  .arg(bin));
    // A PATH search only runs files with execute permission.
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // In front of the old PATH, this xdg-open is found before the system's; the rest must stay,
    // since the script itself needs cp and basename.
    qputenv("PATH", bin.toUtf8() + ':' + m_path);
    // The module's errors go to the host's error library; the host shows them, the test
    // hears of them.
    try {
        m_errorLibrary = std::make_unique<HostLibrary>(QStringLiteral(TARVIK_QVEERROR_FILE));
        // The second argument comes back as the context of showError(), so this object must not
        // move or go away while it is registered.
        m_errorLibrary->entry<std::remove_pointer_t<TSetErrorPresenter>>("SetErrorPresenter")(
            &ShippedModule::showError, this);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the host's error library did not load: " << e.what();
        return;
    }
    if (m_options.network) {
        // The class of the remote server, registered on this computer as the host's set-up
        // registers it.
        registerServerClass(QString::fromUtf16(ServerIdentity::kServerName),
                            QString::fromUtf16(ServerIdentity::kServerGUID));
        startServe();
        // startServe() returns nothing: a port still at zero is the sign that it failed, and it
        // has already reported why.
        if (m_servePort == 0) {
            return;
        }
    }
    m_window = std::make_unique<HostWindow>(*m_library);
    // The host window shows the module's errors in a box; the test hears of them instead,
    // so that none waits for a user outside an answered run.
    m_errorLibrary->entry<std::remove_pointer_t<TSetErrorPresenter>>("SetErrorPresenter")(
        &ShippedModule::showError, this);
    m_ready = true;
}

// Also runs after a constructor that returned early, hence the null checks. The window goes first,
// while the error presenter, the server and the database are still there. The presenter is cleared
// because it holds a pointer to this object, and the server is stopped before the demo environment
// and the database are released.
ShippedModule::~ShippedModule() {
    if (m_window) {
        m_window->unload();
        m_window.reset();
        QApplication::processEvents();
    }
    m_db.reset();
    if (m_errorLibrary) {
        m_errorLibrary->entry<std::remove_pointer_t<TSetErrorPresenter>>("SetErrorPresenter")(
            nullptr, nullptr);
        m_errorLibrary.reset();
    }
    if (m_serve && m_serve->state() != QProcess::NotRunning) {
        m_serve->terminate();
        // The server has ten seconds to end by itself before it is killed.
        if (!m_serve->waitForFinished(10000)) {
            m_serve->kill();
            m_serve->waitForFinished(5000);
        }
    }
    m_serve.reset();
    m_demo.reset();
    m_pg.reset();
    qputenv("TARVIK_HOME", m_home);
    qputenv("TARVIK_REGISTRY", m_registry);
    qputenv("PATH", m_path);
}

// A static function, as the library takes a plain function pointer; the object is found through
// the context. Each error is recorded, and fails the test only when none is expected.
void ShippedModule::showError(void* context, std::uintptr_t, const char16_t* title,
                              const char16_t* kind, const char16_t* message) {
    auto* self = static_cast<ShippedModule*>(context);
    // Title A, kind B and message C become "A [B] C".
    const QString line =
        QStringLiteral("%1 [%2] %3")
            .arg(QString::fromUtf16(title), QString::fromUtf16(kind), QString::fromUtf16(message));
    self->m_errors << line;
    if (!self->m_expectErrors) {
        ADD_FAILURE() << "the module showed an error: " << line.toStdString();
    }
}

bool ShippedModule::required() const {
    return appserver::testing::isRequired(m_options.engine);
}

// Starts the server on a copy of the product's settings with a [Server] section added. Port=0
// names no fixed port; the real one is read from the server's output and then appended to the
// product's own settings file. The copy is made before that, so it does not hold the [AppServer]
// section added here.
void ShippedModule::startServe() {
    const QString settings = productFolder() + QStringLiteral("/serve.ini");
    QFile source(productFolder() + QStringLiteral("/tarvik-appserver.ini"));
    if (!source.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no server settings in the product folder";
        return;
    }
    const QString database = QString::fromUtf8(source.readAll());
    source.close();
    if (!writeText(settings, database + QStringLiteral("\n[Server]\nListen=127.0.0.1\nPort=0\n"))) {
        return;
    }
    m_serve = std::make_unique<QProcess>();
    m_serve->setProgram(QStringLiteral(TARVIK_APPSERVER_PROGRAM));
    m_serve->setArguments({QStringLiteral("serve"), settings});
    // With both streams merged, the failure text below also shows what the server wrote to its
    // error stream.
    m_serve->setProcessChannelMode(QProcess::MergedChannels);
    m_serve->start();
    if (!m_serve->waitForStarted(10000)) {
        ADD_FAILURE() << "tarvik-appserver serve did not start: "
                      << m_serve->errorString().toStdString();
        return;
    }
    // From "Escuchando en host:40123" this captures 40123.
    static const QRegularExpression listening(QStringLiteral("Escuchando en [^:]+:(\\d+)"));
    QString seen;
    QElapsedTimer clock;
    clock.start();
    // Ends when the port is found, after about a minute, or as soon as the server is no longer
    // running.
    while (clock.elapsed() < 60000 && m_serve->state() == QProcess::Running) {
        if (m_serve->canReadLine() || m_serve->waitForReadyRead(500)) {
            // Output is gathered over several reads, because the text before the port may arrive
            // in an earlier piece.
            seen += QString::fromLocal8Bit(m_serve->readAll());
            const auto match = listening.match(seen);
            if (match.hasMatch()) {
                m_servePort = quint16(match.captured(1).toUInt());
                break;
            }
        }
    }
    if (m_servePort == 0) {
        ADD_FAILURE() << "tarvik-appserver serve did not listen: " << seen.toStdString();
        return;
    }
    // The module reaches it as the [AppServer] section of its settings file says.
    writeText(productFolder() + QStringLiteral("/tarvik-appserver.ini"),
              QStringLiteral("\n[AppServer]\nPort=%1\n").arg(m_servePort), true);
}

// The nine values go by position, so unused ones stay as empty strings rather than being left out.
std::array<QString, 9> ShippedModule::sessionValues(const QString& user) const {
    return {QString(),
            m_options.network ? QStringLiteral("DCOM") : QStringLiteral("LOCAL"),
            QString(),
            m_options.network ? QStringLiteral("127.0.0.1") : QString(),
            user,
            password(user),
            m_options.permissions,
            QString(),
            QStringLiteral("1.0;") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))};
}

// True only when the window loads, is exposed and shows the log form, with no box and no error
// seen. A box by itself gives false without a recorded failure, so callers must check the result.
// The error list is not emptied here: errors noted earlier count too.
bool ShippedModule::load(const QString& user) {
    if (!m_ready) {
        ADD_FAILURE() << "the module's environment is not ready";
        return false;
    }
    bool loaded = false;
    UserAtDialogs nobody;
    nobody.run([&] { loaded = m_window->load(sessionValues(user)); });
    if (!loaded) {
        ADD_FAILURE() << "QVeLoadDllW gave no window";
        return false;
    }
    m_window->resize(1100, 760);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get(), 10000)) {
        ADD_FAILURE() << "the host window was not shown";
        return false;
    }
    QWidget* form = logForm();
    QString why;
    if (!form || !isShown(form, &why)) {
        ADD_FAILURE() << "the log form is not shown: " << why.toStdString();
        return false;
    }
    return nobody.boxTexts().isEmpty() && m_errors.isEmpty();
}

void ShippedModule::unload() {
    if (m_window) {
        UserAtDialogs nobody;
        nobody.run([this] { m_window->unload(); });
    }
}

// Needs the window and the library, which are not checked here, so the constructor must have
// reached its end.
QObject* ShippedModule::createMasterForm() {
    QObject* created = nullptr;
    UserAtDialogs nobody;
    nobody.run([&] { created = m_library->PFormCreate(m_window->centralWidget()->winId()); });
    if (!created) {
        ADD_FAILURE() << "PFormCreate gave no form";
    }
    return created;
}

void ShippedModule::resizeHost(int width, int height) {
    m_window->resize(width, height);
    // A window system may apply a new size later, so this waits up to two seconds for it; running
    // out of time is not reported.
    waitUntil([&] { return m_window->size() == QSize(width, height); }, 2000);
    QApplication::processEvents();
}

// Fails the test and gives null both when nothing is embedded and when the form has another name,
// which the message then shows.
QWidget* ShippedModule::logForm() const {
    QWidget* form = m_window ? m_window->embedded() : nullptr;
    if (!form || form->objectName() != u"FrmGnRexan") {
        ADD_FAILURE() << "the host window holds no log form \"FrmGnRexan\""
                      << (form ? " but \"" + form->objectName().toStdString() + '"'
                               : std::string());
        return nullptr;
    }
    return form;
}

QString ShippedModule::productFolder() const {
    return m_demo ? m_demo->productFolder() : QString();
}

QString ShippedModule::password(const QString& user) const {
    return m_demo ? m_demo->password(user) : QString();
}

// The connection is opened on first use and kept, so the reference holds until the destructor
// closes it.
IndependentDb& ShippedModule::db() {
    if (!m_db) {
        m_db = std::make_unique<IndependentDb>(database());
    }
    return *m_db;
}

QStringList ShippedModule::openedDocuments() const {
    return lines(productFolder() + QStringLiteral("/escritorio/abiertos.txt"));
}

// Lists only targets that were existing files, so it can be shorter than openedDocuments().
QStringList ShippedModule::openedCopies() const {
    return lines(productFolder() + QStringLiteral("/escritorio/copias.txt"));
}

// Counts all the lines noted so far, not just new ones: after one opening, wait for 2 to see the
// next.
bool ShippedModule::waitForOpened(int count, int timeoutMs) const {
    return waitUntil([&] { return openedDocuments().size() >= count; }, timeoutMs);
}

} // namespace tarvik::test
