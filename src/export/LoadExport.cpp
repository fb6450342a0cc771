/*
 * Drives a load export. It takes rows from the database's ExportRows source, feeds each row to a
 * CSV or workbook writer, keeps per-unit load counts and tonnes for the writer's finish(), and
 * reports progress with a chance to cancel. Each entry point reads the first row before creating
 * anything, so an empty scope returns NothingToExport and leaves the target untouched. CSV goes
 * through QSaveFile, so the target changes only on commit, while a workbook is built in a
 * temporary file beside the target and renamed over it. Write failures come out as EInOutError
 * naming the path.
 */
#include "export/LoadExport.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "export/CsvLoadWriter.h"
#include "export/XlsxLoadWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace dv {

namespace {

EInOutError cannotWrite(const QString &path, const QString &why)
{
    // Separators are shown in the platform's form, for example backslashes on Windows.
    return EInOutError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why));
}

// Refuses a target that cannot become a file before any row is written.
void checkTarget(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isDir())
        throw cannotWrite(path, QStringLiteral("a folder of that name is in the way."));
    if (!fi.dir().exists())
        throw cannotWrite(path, QStringLiteral("the folder %1 does not exist.").arg(QDir::toNativeSeparators(fi.absolutePath())));
}

} // namespace

QString LoadExport::nothingMessage(const ExportScope &scope)
{
    switch (scope.kind) {
    case ExportScope::Kind::Download:
        return QStringLiteral("Nothing to export: download %1 holds no loads or does not exist.").arg(scope.download);
    case ExportScope::Kind::DateRange:
        return QStringLiteral("Nothing to export: no loads %1.").arg(scope.describe());
    case ExportScope::Kind::All:
        break;
    }
    return QStringLiteral("Nothing to export: the database holds no loads.");
}

ExportResult LoadExport::pump(ExportRowSource &source, ExportRow &row, LoadSink &sink)
{
    // Keyed by serial bytes, so the list passed to finish() comes out in serial order.
    QMap<QByteArray, UnitTotal> totals;
    // Points at the running unit's entry while consecutive rows share its serial.
    UnitTotal *unit = nullptr;
    ExportResult result;
    // A do-while loop, because the caller has already read the first row into row.
    do {
        sink.add(row);
        // Events come in time order, so runs of one unit are usual: skip the lookup then.
        if (!unit || QByteArrayView(unit->serial) != row.serial) {
            const QByteArray serial = row.serial.toByteArray();
            auto it = totals.find(serial);
            if (it == totals.end())
                it = totals.insert(serial, UnitTotal{serial, row.description.toByteArray(), 0, 0.0});
            unit = &it.value();
        }
        ++unit->loads;
        unit->tonnes += row.load;
        ++result.rows;
        // With a step of 1000, the callback runs at rows 1000, 2000 and so on, and a false answer
        // stops the export there. finish() is then never called, so the sink is left unfinished.
        if (progress_ && result.rows % progressStep() == 0 && !progress_(result.rows)) {
            result.status = ExportResult::Status::Cancelled;
            return result;
        }
    } while (source.next(row));
    std::vector<UnitTotal> list;
    list.reserve(std::size_t(totals.size()));
    for (const UnitTotal &t : totals)
        list.push_back(t);
    sink.finish(list);
    // The final report always carries the full count, and its answer is ignored.
    if (progress_)
        progress_(result.rows);
    return result;
}

ExportResult LoadExport::toCsvStream(const ExportScope &scope, QIODevice &out)
{
    ExportRowSource source = db_.ExportRows(scope);
    ExportRow row;
    if (!source.next(row))
        return {ExportResult::Status::NothingToExport, 0};
    // No byte-order mark on a stream, unlike the CSV file below.
    CsvLoadWriter writer(out, false);
    return pump(source, row, writer);
}

ExportResult LoadExport::toFile(const ExportScope &scope, ExportFormat format, const QString &path)
{
    ExportRowSource source = db_.ExportRows(scope);
    ExportRow row;
    if (!source.next(row))
        return {ExportResult::Status::NothingToExport, 0};
    // Checked only after a first row exists, so an empty scope never reports a bad path.
    checkTarget(path);

    if (format == ExportFormat::Csv) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw cannotWrite(path, file.errorString());
        ExportResult result;
        try {
            CsvLoadWriter writer(file, true);
            result = pump(source, row, writer);
        } catch (const EInOutError &e) {
            file.cancelWriting();
            throw cannotWrite(path, e.message());
        }
        if (result.status == ExportResult::Status::Cancelled) {
            file.cancelWriting();
            return result;
        }
        if (!file.commit())
            throw cannotWrite(path, file.errorString());
        return result;
    }

    // The workbook is assembled under a temporary name in the same folder,
    // then renamed over the target in one step.
    const QFileInfo target(path);
    // A dot-prefixed name in the target's own folder keeps the later rename within one file
    // system; QTemporaryFile replaces XXXXXX with a unique suffix.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw cannotWrite(path, temp.errorString());
    // Closed so that the writer can open the path itself; temp still owns the name and deletes the
    // file when destroyed.
    temp.close();
    ExportResult result;
    try {
        // A rowsPerSheet_ of zero or less falls back to kSheetRows.
        XlsxLoadWriter writer(temp.fileName(), rowsPerSheet_ > 0 ? rowsPerSheet_ : XlsxLoadWriter::kSheetRows);
        result = pump(source, row, writer);
    } catch (const EInOutError &e) {
        throw cannotWrite(path, e.message());
    }
    if (result.status == ExportResult::Status::Cancelled)
        return result; // the temporary file goes with `temp`
    // QTemporaryFile creates the file readable by its owner only; this gives the finished workbook
    // the usual read access for group and others.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    std::error_code ec;
    // Replaces any existing target.
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdString()),
                            std::filesystem::path(target.absoluteFilePath().toStdString()), ec);
    if (ec)
        throw cannotWrite(path, QString::fromLocal8Bit(ec.message()));
    // The file now lives under the target name, so temp must not try to remove it.
    temp.setAutoRemove(false);
    return result;
}

} // namespace dv
