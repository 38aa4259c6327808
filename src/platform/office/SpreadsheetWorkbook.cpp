/*
 * Writes xlsx files through libxlsxwriter, turning its error codes into exceptions with Spanish
 * text. The constructor makes the library's workbook, AddSheet hands out sheets that write into
 * it, and Close produces the file and then checks its end on disk. Sheets and formats point to
 * objects the library's workbook owns, and workbook_close frees them. So sheets, cells and formats
 * all come before Close, and none may be used after it.
 */
#include "SpreadsheetWorkbook.h"

#include "platform/core/Exception.h"
#include "platform/core/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <xlsxwriter.h>

namespace tarvik {

namespace {

QString errorText(lxw_error error) {
    switch (error) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("Un texto supera los 32767 caracteres que admite una celda.");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("La hoja admite como máximo %1 filas y %2 columnas.")
            .arg(LXW_ROW_MAX)
            .arg(LXW_COL_MAX);
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("No se pudo escribir el libro de Excel.");
    // Other codes get the library's own text, which is in English.
    default:
        return QString::fromUtf8(lxw_strerror(error));
    }
}

// The end-of-central-directory record of a zip archive: its signature within the last
// 22 bytes plus the longest comment.
bool endsWithDirectory(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22) {
        return false;
    }
    // The record has 22 bytes and its comment at most 65535, so the last 65557 bytes are enough; a
    // shorter file is read whole.
    const qint64 tail = std::min<qint64>(file.size(), 22 + 0xffff);
    file.seek(file.size() - tail);
    const QByteArray end = file.read(tail);
    // Searched from the back, as the same four bytes can also occur earlier inside packed data. A
    // record with fewer than 22 bytes left after its start is cut short and does not count.
    const qsizetype at = end.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    return at >= 0 && end.size() - at >= 22;
}

} // namespace

// Takes an int so that the header can do without the library's enum; the cast brings it back.
void SpreadsheetSheet::check(int error) const {
    if (error != LXW_NO_ERROR) {
        throw Exception(errorText(lxw_error(error)));
    }
}

void SpreadsheetSheet::WriteText(int row, int col, const QString& text, lxw_format* format) {
    // The casts make -1 a huge unsigned value, 65535 for a column, which the library refuses as
    // out of range; check then throws.
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(),
                                 format));
}

void SpreadsheetSheet::WriteNumber(int row, int col, double value, lxw_format* format) {
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format));
}

void SpreadsheetSheet::WriteBoolean(int row, int col, bool value, lxw_format* format) {
    check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(col), value ? 1 : 0, format));
}

void SpreadsheetSheet::WriteDateTime(int row, int col, const QDate& date, const QTime& time,
                                     lxw_format* format) {
    // Parts that are not valid stay zero, and the library takes year 0 as a time without a date:
    // 18:00 alone is stored as 0.75. Milliseconds go into the seconds, so 15 s and 250 ms become
    // 15.25.
    lxw_datetime value{};
    if (date.isValid()) {
        value.year = date.year();
        value.month = date.month();
        value.day = date.day();
    }
    if (time.isValid()) {
        value.hour = time.hour();
        value.min = time.minute();
        value.sec = time.second() + time.msec() / 1000.0;
    }
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(col), &value, format));
}

void SpreadsheetSheet::WriteBlank(int row, int col, lxw_format* format) {
    // A blank cell exists only to carry a format, so without one nothing is written.
    if (format) {
        check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), format));
    }
}

void SpreadsheetSheet::SetColumnWidth(int col, double width) {
    check(worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr));
}

SpreadsheetWorkbook::SpreadsheetWorkbook(const QString& fileName, bool constantMemory)
    : m_tmpdir(QFile::encodeName(QFileInfo(fileName).absolutePath())), m_fileName(fileName) {
    // The folder name is held in m_tmpdir, a member, so the pointer put into the options stays
    // valid beyond this constructor.
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // The row files of constant-memory mode go beside the workbook, not to a shared
    // temporary folder.
    options.tmpdir = m_tmpdir.data();
    // Lets the archive and its parts grow past 4 GB, the limit of the plain zip format.
    options.use_zip64 = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (!m_workbook) {
        throw Exception(QStringLiteral("No se pudo crear el libro de Excel %1.")
                            .arg(QDir::toNativeSeparators(fileName)));
    }
}

SpreadsheetWorkbook::~SpreadsheetWorkbook() {
    // Reached only when Close was not called, for instance after an exception during the export.
    // workbook_close is still needed to free the library's memory, and it writes the file as well.
    if (m_workbook) {
        workbook_close(m_workbook);
    }
}

SpreadsheetSheet& SpreadsheetWorkbook::AddSheet(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    // Checked before adding, so that a refused name gets its own message and a null from
    // workbook_add_worksheet is left for other failures.
    if (name.isEmpty() ||
        workbook_validate_sheet_name(m_workbook, utf8.constData()) != LXW_NO_ERROR) {
        throw Exception(
            QStringLiteral("El nombre de hoja \"%1\" no es válido para Excel.").arg(name));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, utf8.constData());
    if (!sheet) {
        throw Exception(QStringLiteral("No se pudo agregar la hoja \"%1\".").arg(name));
    }
    // Each sheet is allocated on its own, so references handed out earlier survive the vector's
    // growth. The constructor is private, which rules out make_unique.
    m_sheets.push_back(std::unique_ptr<SpreadsheetSheet>(new SpreadsheetSheet(sheet, name)));
    return *m_sheets.back();
}

lxw_format* SpreadsheetWorkbook::NumberFormat(const QString& code) {
    if (code.isEmpty()) {
        return nullptr;
    }
    // One format per distinct code: ten thousand cells shown as "0.00" share a single format in
    // the workbook.
    auto found = m_formats.find(code);
    if (found != m_formats.end()) {
        return found.value();
    }
    lxw_format* format = workbook_add_format(m_workbook);
    format_set_num_format(format, code.toUtf8().constData());
    m_formats.insert(code, format);
    return format;
}

lxw_format* SpreadsheetWorkbook::BoldFormat() {
    if (!m_bold) {
        m_bold = workbook_add_format(m_workbook);
        format_set_bold(m_bold);
    }
    return m_bold;
}

void SpreadsheetWorkbook::Close(const std::function<void()>& whileWriting) {
    lxw_workbook* workbook = m_workbook;
    // Cleared before anything can throw, because workbook_close frees the workbook even when it
    // fails and the destructor must not close it again.
    m_workbook = nullptr;
    // The rows of constant-memory mode go through a stream whose failed writes the
    // library does not report: a full disk would leave the sheet cut short.
    for (const auto& sheet : m_sheets) {
        // Null for sheets kept in memory, which are skipped. fflush pushes out the buffered rest
        // and ferror recalls writes that failed earlier; those may leave errno at 0 here, so EIO
        // stands in as the reason.
        if (FILE* rows = sheet->m_sheet->optimize_tmpfile) {
            errno = 0;
            if (std::fflush(rows) != 0 || std::ferror(rows) != 0) {
                const int error = errno != 0 ? errno : EIO;
                // Still called on this path, as it is what frees the workbook.
                workbook_close(workbook);
                throw Exception(
                    QStringLiteral("No se pudo escribir el libro de Excel %1: %2.")
                        .arg(QDir::toNativeSeparators(m_fileName), SystemErrorText(error)));
            }
        }
    }
    struct Outcome {
        lxw_error error;
        int systemError;
    };
    // The system's reason is read on the thread that wrote.
    const auto close = [workbook] {
        // Successful calls do not reset errno, so an old value would pass for the reason of this
        // write.
        errno = 0;
        const lxw_error error = workbook_close(workbook);
        return Outcome{error, errno};
    };
    Outcome outcome{};
    if (whileWriting) {
        std::future<Outcome> writing = std::async(std::launch::async, close);
        // Each wait lasts up to 20 ms, so a write of one second gives about fifty calls at most.
        // whileWriting must not touch the workbook, which the other thread is using. If it throws,
        // the future's destructor waits for that thread before the exception goes on.
        while (writing.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            whileWriting();
        }
        outcome = writing.get();
    } else {
        outcome = close();
    }
    // The library does not see every failed write of the archive (a full disk leaves it
    // cut short): a whole archive ends with its end-of-directory record.
    if (outcome.error == LXW_NO_ERROR && !endsWithDirectory(m_fileName)) {
        // From here a cut-off archive is handled like an error the library reported itself.
        outcome.error = LXW_ERROR_ZIP_CLOSE;
        if (outcome.systemError == 0) {
            outcome.systemError = EIO;
        }
    }
    if (outcome.error != LXW_NO_ERROR) {
        const QString reason = outcome.systemError != 0
                                   ? SystemErrorText(outcome.systemError)
                                   : QStringLiteral("no se pudo completar el archivo comprimido");
        throw Exception(QStringLiteral("No se pudo escribir el libro de Excel %1: %2.")
                            .arg(QDir::toNativeSeparators(m_fileName), reason));
    }
}

} // namespace tarvik
