/*
 * Checks the machine queries, the product folder paths and the Windows path helpers. Figures that
 * differ from one machine to the next are checked by shape or range, while path rules are compared
 * as exact text. Two tests change environment variables of the whole process, so they note the old
 * value first and put it back at the end.
 */
#include "platform/core/SystemInfo.h"

#include "platform/core/ProductFolder.h"
#include "platform/core/WindowsPath.h"
#include "support/QtPrinters.h"
#include "support/TempProductFolder.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace Qt::StringLiterals;

namespace {

bool isDottedQuad(const QString& text) {
    static const QRegularExpression quad(u"^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"_s);
    const auto match = quad.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    // Group 0 is the whole match, so the four numbers start at 1.
    for (int i = 1; i <= 4; ++i) {
        if (match.captured(i).toInt() > 255) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(SystemInfo, LocalAddressesAreDottedQuads) {
    for (const QString& address : SystemInfo::localIPv4Addresses()) {
        EXPECT_TRUE(isDottedQuad(address)) << address.toStdString();
    }
    EXPECT_EQ(SystemInfo::ipv4AddressesOf(u"localhost"_s), QStringList{u"127.0.0.1"_s})
        << "loopback stays when there is nothing else";
    // The .invalid domain is reserved, so this name belongs to no real host. A failed lookup has
    // to give an empty list.
    EXPECT_TRUE(SystemInfo::ipv4AddressesOf(u"nadie.invalid"_s).isEmpty());
    EXPECT_TRUE(SystemInfo::ipv4AddressesOf(QString()).isEmpty());
}

TEST(SystemInfo, ComputerNameComesFromTheEnvironmentFirst) {
    const QByteArray previous = qgetenv("COMPUTERNAME");
    // An unset variable also reads as an empty array, so whether it was set is kept apart;
    // otherwise the restore could create it.
    const bool wasSet = qEnvironmentVariableIsSet("COMPUTERNAME");
    qputenv("COMPUTERNAME", "PC-NOMINA-01");
    EXPECT_EQ(SystemInfo::computerName(), u"PC-NOMINA-01");
    qunsetenv("COMPUTERNAME");
    EXPECT_FALSE(SystemInfo::computerName().isEmpty());
    if (wasSet) {
        qputenv("COMPUTERNAME", previous);
    }
}

TEST(SystemInfo, ProcessAndMachineFigures) {
    EXPECT_FALSE(SystemInfo::userName().isEmpty());
    EXPECT_LE(SystemInfo::userName().size(), 255);
    EXPECT_TRUE(QDir(SystemInfo::tempFolder()).exists());
    const auto memory = SystemInfo::physicalMemory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(*memory, 0u);
    const auto load = SystemInfo::memoryLoad();
    ASSERT_TRUE(load.has_value());
    EXPECT_GE(*load, 0);
    EXPECT_LE(*load, 100);
    EXPECT_TRUE(SystemInfo::freeDiskSpace(SystemInfo::tempFolder()).has_value());
}

TEST(ProductFolder, FollowsTarvikHomeAndMapsWindowsSubPaths) {
    {
        // The inner block destroys the temporary folder before TARVIK_HOME is read below.
        test::TempProductFolder folder;
        EXPECT_EQ(ProductFolder::path(), folder.path());
        EXPECT_EQ(ProductFolder::textosIni(), folder.path() + u"/Version/textos.ini"_s);
        EXPECT_EQ(ProductFolder::helpIni(), folder.path() + u"/Version/help.ini"_s);
        EXPECT_EQ(ProductFolder::consultasFolder(), folder.path() + u"/Consultas"_s);
        EXPECT_EQ(ProductFolder::subPath(u"qdblocal\\errayuda.html"_s),
                  folder.path() + u"/qdblocal/errayuda.html"_s);
    }
    const QByteArray previous = qgetenv("TARVIK_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("TARVIK_HOME");
    qunsetenv("TARVIK_HOME");
    EXPECT_EQ(ProductFolder::path(), QDir::homePath() + u"/.local/share/tarvik"_s);
    if (wasSet) {
        qputenv("TARVIK_HOME", previous);
    }
}

TEST(WindowsPath, SplitsOnBothSeparators) {
    struct Case {
        QString path;
        QString fileName;
    };
    // A path that ends in a separator has an empty file name, not the name of its last folder.
    const Case cases[] = {
        {u"c:\\Tarvik\\Ayudas\\nomina.rtf"_s, u"nomina.rtf"_s},
        {u"/srv/tarvik/Ayudas/nomina.rtf"_s, u"nomina.rtf"_s},
        {u"\\\\servidor\\tarvik/Ayudas\\x.rtf"_s, u"x.rtf"_s},
        {u"solo.txt"_s, u"solo.txt"_s},
        {u"c:\\Tarvik\\"_s, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowsPath::fileName(c.path), c.fileName) << c.path.toStdString();
    }
    EXPECT_EQ(WindowsPath::join(u"/datos/"_s, u"Ayudas\\sub/x.rtf"_s), u"/datos/Ayudas/sub/x.rtf");
    EXPECT_EQ(WindowsPath::join(u"/"_s, u"x"_s), u"/x");
    // Doubled and trailing separators give no empty components.
    EXPECT_EQ(WindowsPath::components(u"c:\\a//b\\"_s), (QStringList{u"c:"_s, u"a"_s, u"b"_s}));
}
