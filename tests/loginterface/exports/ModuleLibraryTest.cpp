// The built module, loaded by file name and driven through its exports the way a
// host drives it.
#include "loginterface/exports/QGnRexanExports.h"
#include "loginterface/exports/StringLayouts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <set>

using namespace tarvik;

namespace {

// The module is looked for in the lib folder beside the test program's own folder, so the result
// does not depend on the working directory. The file name is a string macro set by the build.
QString modulePath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/" TARVIK_QGNREXAN_FILE));
}

// The complete export list, compared as a set so that order is irrelevant. A new export must be
// added here as well.
const std::set<std::string> kExports{"QVeLoadDll",        "QVeLoadDllW",       "QVeUnLoadDll",
                                     "CambiarAltura",     "CambiarTamano",     "CambiarTamanoW",
                                     "getServerGuidNet",  "getServerNameNet",  "getServerPublicT",
                                     "getServerGuidNetW", "getServerNameNetW", "getServerPublicTW",
                                     "PFormCreate"};

// Holds one dlopen reference for a test's duration. Pointers obtained through entry, and constants
// the module hands out, must not be used after it is destroyed.
class Module {
public:
    Module() {
        // RTLD_NOW resolves the module's undefined functions at once, so a missing one fails here
        // and not in the middle of a call. RTLD_LOCAL keeps its symbols from serving libraries
        // loaded later.
        m_handle = dlopen(QFile::encodeName(modulePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            ADD_FAILURE() << dlerror();
        }
    }
    ~Module() {
        if (m_handle) {
            dlclose(m_handle);
        }
    }
    // A copy would release the same handle twice.
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The name and the function type must belong together: the cast is unchecked, and a wrong type
    // means a call with the wrong arguments.
    template <typename Function>
    Function entry(const char* name) const {
        void* address = m_handle ? dlsym(m_handle, name) : nullptr;
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<Function>(address);
    }

private:
    void* m_handle = nullptr;
};

// Answers the message boxes the module shows while a call runs, keeping their texts.
// The module's exception handler shows a real box; it is closed as soon as the event
// loop it runs in turns.
class MessageBoxCloser {
public:
    MessageBoxCloser() {
        // A zero-interval timer fires on each turn of whichever event loop is running, including
        // the nested one of a modal box. It therefore works while the test itself is blocked
        // inside the module's call.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts << box->text();
                // Rejecting ends the box's own loop, which lets the module's call return. The text
                // is saved first, and modal widgets that are not message boxes are left alone.
                box->reject();
            }
        });
        m_timer.start(0);
    }
    const QStringList& texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

QString zeroTerminated(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

// The pointer leads into the QString's own buffer, so the string must stay alive and unchanged
// until the call returns. The callers pass named strings for that reason.
const char16_t* u16(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

TEST(ModuleLibrary, ExportsExactlyTheThirteenEntryFunctions) {
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), modulePath()});
    // The wait has no time limit; the assertion fails if nm could not be run.
    ASSERT_TRUE(nm.waitForFinished(-1));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();
    std::set<std::string> defined;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // nm prints address, type and name for a defined symbol. The empty piece after the last
        // newline has one field and is skipped. T marks a global symbol in the code section, so an
        // exported variable would be reported here.
        if (fields.size() == 3) {
            EXPECT_EQ(fields[1], "T") << fields[2].constData();
            defined.insert(fields[2].toStdString());
        }
    }
    EXPECT_EQ(defined, kExports);
}

TEST(ModuleLibrary, ServerIdentityIsAnsweredBeforeAndAfterLoading) {
    Module module;
    struct Identity {
        const char* counted;
        const char* wide;
        QString text;
    };
    const std::vector<Identity> identities{
        {"getServerGuidNet", "getServerGuidNetW",
         QStringLiteral("{907B211F-16A9-4557-B3AA-A2F27DB79C17}")},
        {"getServerNameNet", "getServerNameNetW", QStringLiteral("QGnRexanBD.QGnRexan")},
        {"getServerPublicT", "getServerPublicTW", QStringLiteral("7b19d2e6c0f5a4d1")},
    };
    // Asks for one identity in both string forms and returns the wide pointer, so the caller can
    // compare addresses and not just texts. It gives null when the counted form produced nothing,
    // as the header could not be read then.
    auto check = [&](const Identity& id) -> const char16_t* {
        SCOPED_TRACE(id.counted);
        TCountedString counted = nullptr;
        module.entry<TGetServerIdentity>(id.counted)(&counted);
        if (!counted) {
            ADD_FAILURE() << "no result";
            return nullptr;
        }
        const auto header = CountedString::header(counted);
        EXPECT_EQ(header->codePage, 1200);
        EXPECT_EQ(header->elementSize, 2);
        EXPECT_EQ(header->referenceCount, -1);
        EXPECT_EQ(header->length, id.text.size());
        EXPECT_EQ(CountedString::read(counted), id.text);
        const char16_t* wide = nullptr;
        module.entry<TGetServerIdentityW>(id.wide)(&wide);
        EXPECT_EQ(zeroTerminated(wide), id.text);
        return wide;
    };
    std::vector<const char16_t*> before;
    for (const Identity& id : identities) {
        before.push_back(check(id));
    }

    // Empty OleStrings still give valid pointers, so this load differs from passing null. The
    // user, in fifth place, is the one value with text.
    const OleString empty{QString()};
    const OleString user{QStringLiteral("ADMIN")};
    module.entry<TQVeLoadDll>("QVeLoadDll")(empty.data(), empty.data(), empty.data(), empty.data(),
                                            user.data(), empty.data(), empty.data(), empty.data(),
                                            empty.data());
    for (std::size_t i = 0; i < identities.size(); ++i) {
        // The same constant, living as long as the library.
        EXPECT_EQ(check(identities[i]), before[i]);
    }
    module.entry<TQVeUnLoadDll>("QVeUnLoadDll")();
}

TEST(ModuleLibrary, SessionValuesWithoutUserTypeAreReportedNotThrownIntoTheHost) {
    Module module;
    MessageBoxCloser boxes;
    // Parameter lines of every shape the splitting knows, in both string forms; the
    // permission strings carry no user-type letter, so every session start is refused.
    const QStringList lines{QStringLiteral("alpha \"b c\" delta"), QStringLiteral("x \""),
                            QStringLiteral("   "), QString(),
                            QString(40000, u'a') + QStringLiteral(" \"fin")};
    for (const QString& line : lines) {
        // These locals own the buffers passed below and must live until the call returns.
        const OleString p{QStringLiteral("p")};
        const OleString filtro{line};
        const OleString version{QStringLiteral("3.1;12/01/2021;x")};
        module.entry<TQVeLoadDll>("QVeLoadDll")(p.data(), p.data(), p.data(), p.data(), p.data(),
                                                p.data(), p.data(), filtro.data(), version.data());
        // The unload between loads is essential: a second load on a living form would be ignored,
        // and no second message would appear.
        module.entry<TQVeUnLoadDll>("QVeUnLoadDll")();

        const QString w = QStringLiteral("w");
        // The wide entry takes zero-terminated UTF-16, and its last argument shows that a null
        // version is accepted.
        module.entry<TQVeLoadDllW>("QVeLoadDllW")(u16(w), u16(w), u16(w), u16(w), u16(w), u16(w),
                                                  u16(w), u16(line), nullptr);
        module.entry<TQVeUnLoadDll>("QVeUnLoadDll")();
    }
    // Five lines loaded in two string forms give ten boxes with the same text. The exact list also
    // shows that the quotes, blanks and the 40000-character line caused no message of their own.
    EXPECT_EQ(boxes.texts(),
              QStringList(2 * lines.size(), QStringLiteral("Tipo de Usuario Invalido")));
    // A window that is not of this process: the bare master form stands on its own, and
    // its refused session start is reported the same way.
    EXPECT_NE(module.entry<TPFormCreate>("PFormCreate")(42), nullptr);
    module.entry<TQVeUnLoadDll>("QVeUnLoadDll")();
    // A second unload has nothing left to do.
    module.entry<TQVeUnLoadDll>("QVeUnLoadDll")();
    // The eleventh box comes from PFormCreate; the two unloads add none.
    EXPECT_EQ(boxes.texts().size(), 2 * lines.size() + 1);
}

// Nothing has been loaded, so there is no form to size. The calls must return quietly, and valid
// numbers must not raise a box either.
TEST(ModuleLibrary, SizeFunctionsNeverFailTheHost) {
    Module module;
    module.entry<TCambiarTamano>("CambiarTamano")(600, 800);
    module.entry<TCambiarAltura>("CambiarAltura")(600);
    // CambiarTamanoW takes length-prefixed counted strings, unlike QVeLoadDllW, which takes
    // zero-terminated ones.
    const CountedString alto{QStringLiteral("600")};
    const CountedString ancho{QStringLiteral("800")};
    MessageBoxCloser boxes;
    module.entry<TCambiarTamanoW>("CambiarTamanoW")(alto.data(), ancho.data());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The texts are converted even though no form is loaded, so bad input is reported regardless. Each
// call stops at its first bad value and shows one box: the first fails on the height, the second
// on the width, where null reads as empty text.
TEST(ModuleLibrary, NonNumericSizeIsReportedNotThrownIntoTheHost) {
    Module module;
    const CountedString alto{QStringLiteral("seiscientos")};
    const CountedString ancho{QStringLiteral("800")};
    MessageBoxCloser boxes;
    module.entry<TCambiarTamanoW>("CambiarTamanoW")(alto.data(), ancho.data());
    module.entry<TCambiarTamanoW>("CambiarTamanoW")(ancho.data(), nullptr);
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("'seiscientos' no es un valor entero válido"),
                           QStringLiteral("'' no es un valor entero válido")}));
}
