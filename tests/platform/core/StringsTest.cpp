/*
 * Checks TStringList as a list of lines, as text, as comma text, as name=value pairs and as a
 * file. Tables of cases run the text forms, with comma text tested in both directions. Other tests
 * cover lookups, index limits and OnChange, whose firing depends on a count of nested BeginUpdate
 * and EndUpdate calls. That count and the handler belong to one list and don't travel with its
 * lines.
 */
#include "platform/core/Strings.h"

#include "platform/core/Exception.h"
#include "support/QtPrinters.h"
#include "support/TempProductFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace Qt::StringLiterals;

TEST(TStringList, TextReadsEveryLineBreakStyle) {
    struct Case {
        QString text;
        QStringList lines;
    };
    // \r\n is one break but \n\r is two, which puts an empty line between a and b. A final break
    // closes the last line without adding another: "\n" is one empty line, while empty text is
    // none.
    const Case cases[] = {
        {u"a\r\nb\r\n"_s, {u"a"_s, u"b"_s}},
        {u"a\nb"_s, {u"a"_s, u"b"_s}},
        {u"a\rb\r"_s, {u"a"_s, u"b"_s}},
        {u"a\r\n\r\nb"_s, {u"a"_s, QString(), u"b"_s}},
        {u"\n"_s, {QString()}},
        {QString(), {}},
        {u"a\n\rb"_s, {u"a"_s, QString(), u"b"_s}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.setText(c.text);
        EXPECT_EQ(list.lines(), c.lines) << c.text.toStdString();
    }
}

TEST(TStringList, TextEndsEveryLineWithCrLf) {
    TStringList list(QStringList{u"10.0.0.1"_s, u"192.168.1.5"_s});
    EXPECT_EQ(list.Text(), u"10.0.0.1\r\n192.168.1.5\r\n");
    EXPECT_EQ(TStringList().Text(), QString());
}

TEST(TStringList, CommaTextRoundTripsAndQuotesWhereNeeded) {
    struct Case {
        QStringList lines;
        QString comma;
    };
    // Blanks, commas and quotes force quoting, and inner quotes are doubled. A list with one empty
    // line has to be written as "", because empty text would read back as no lines at all.
    const Case cases[] = {
        {{u"a"_s, u"b"_s}, u"a,b"_s},
        {{u"dos palabras"_s, u"x"_s}, u"\"dos palabras\",x"_s},
        {{u"con,coma"_s}, u"\"con,coma\""_s},
        {{u"di \"hola\""_s}, u"\"di \"\"hola\"\"\""_s},
        {{QString()}, u"\"\""_s},
        {{u"a"_s, QString(), u"b"_s}, u"a,,b"_s},
    };
    for (const Case& c : cases) {
        TStringList list(c.lines);
        EXPECT_EQ(list.CommaText(), c.comma);
        TStringList back;
        back.setCommaText(c.comma);
        EXPECT_EQ(back.lines(), c.lines) << c.comma.toStdString();
    }
}

TEST(TStringList, CommaTextSplitsAtUnquotedBlanks) {
    TStringList list;
    // Blanks outside quotes separate entries just as commas do, but those next to a comma add
    // none. The comma at the end does add an empty fifth entry.
    list.setCommaText(u"  uno dos, \"tres cuatro\" ,cinco,"_s);
    EXPECT_EQ(list.lines(),
              (QStringList{u"uno"_s, u"dos"_s, u"tres cuatro"_s, u"cinco"_s, QString()}));
}

TEST(TStringList, LookupsIgnoreCaseUnlessAsked) {
    TStringList list(QStringList{u"Alfa"_s, u"BETA=2"_s, u"gamma=x=y"_s});
    EXPECT_EQ(list.IndexOf(u"alfa"_s), 0);
    EXPECT_EQ(list.IndexOf(u"delta"_s), -1);
    EXPECT_EQ(list.Values(u"beta"_s), u"2");
    EXPECT_EQ(list.Values(u"GAMMA"_s), u"x=y");
    EXPECT_EQ(list.Names(2), u"gamma");
    // "Alfa" has no '=', so it is not a name and has no value.
    EXPECT_EQ(list.Values(u"alfa"_s), QString());
    list.setCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(u"alfa"_s), -1);
    EXPECT_EQ(list.Values(u"beta"_s), QString());
}

TEST(TStringList, SettingValuesReplacesAppendsAndRemoves) {
    TStringList list(QStringList{u"a=1"_s, u"b=2"_s});
    // The matching line stays in place but takes the new spelling, a=1 becoming A=9. An unknown
    // name is appended, and an empty value removes its line.
    list.setValues(u"A"_s, u"9"_s);
    list.setValues(u"c"_s, u"3"_s);
    list.setValues(u"b"_s, QString());
    EXPECT_EQ(list.lines(), (QStringList{u"A=9"_s, u"c=3"_s}));
}

TEST(TStringList, OutOfRangeIndexThrowsInSpanish) {
    TStringList list(QStringList{u"a"_s});
    try {
        list.Delete(3);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"Índice de lista fuera de los límites (3)");
    }
    // Insert accepts an index equal to the number of lines, which appends. With one line, 1 is
    // valid and 2 throws.
    EXPECT_THROW(list.Insert(2, u"x"_s), Exception);
    list.Insert(1, u"b"_s);
    EXPECT_EQ(list.lines(), (QStringList{u"a"_s, u"b"_s}));
}

TEST(TStringList, OnChangeFiresOncePerOutermostUpdate) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };

    list.Add(u"a"_s);
    EXPECT_EQ(changes, 1);

    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(u"b"_s);
    list.setText(u"x\ny"_s);
    // The count drops from 2 to 1, so the changes stay pending. The EndUpdate after Delete brings
    // it to 0 and fires once for all three edits.
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);

    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_EQ(changes, 2) << "an update without changes does not fire";

    list.Assign(list.lines());
    EXPECT_EQ(changes, 2) << "assigning the same lines is no change";

    // One EndUpdate too many leaves the count at 0. A negative count would upset the next
    // BeginUpdate.
    list.EndUpdate();
    EXPECT_EQ(list.updateCount(), 0);
}

TEST(TStringList, CopyTakesTheLinesButNotTheHandler) {
    TStringList source(QStringList{u"a"_s});
    int sourceChanges = 0;
    source.OnChange = [&] { ++sourceChanges; };
    TStringList target;
    int targetChanges = 0;
    target.OnChange = [&] { ++targetChanges; };
    target = source;
    target.Add(u"b"_s);
    EXPECT_EQ(target.lines(), (QStringList{u"a"_s, u"b"_s}));
    // The assignment fires the target's own handler once and Add fires it again, which makes 2.
    EXPECT_EQ(targetChanges, 2);
    EXPECT_EQ(sourceChanges, 0);
}

TEST(TStringList, FilesAreUtf8WithLatin1Fallback) {
    test::TempProductFolder folder;
    const QString utf8 = folder.file(u"lista.txt"_s);
    TStringList list(QStringList{u"Añadir"_s, u"Éxito"_s});
    list.SaveToFile(utf8);
    QFile written(utf8);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("A\xC3\xB1"
                                            "adir\r\n\xC3\x89xito\r\n"));

    TStringList back;
    back.LoadFromFile(utf8);
    EXPECT_EQ(back, list);

    // \xF1 followed by 'a' is invalid UTF-8, so the loader falls back to Latin-1.
    const QString latin1 = folder.writeFile(u"viejo.txt"_s, QByteArray("A\xF1"
                                                                       "adir\r\n"));
    back.LoadFromFile(latin1);
    EXPECT_EQ(back.lines(), QStringList{u"Añadir"_s});

    try {
        back.LoadFromFile(folder.path() + u"/no-existe.txt"_s);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(u"No se puede abrir el archivo \"")) << e.what();
    }
}
