/*
 * Builds the header's "Log File" group at fixed positions and keeps the text shown after the
 * label's "Reading File : " prefix. The page that reads log files connects these controls and
 * updates the label through setReadingFileData.
 */
#include "gui/LogFileGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace dv {

LogFileGroup::LogFileGroup(QWidget *parent) : QGroupBox(QStringLiteral("Log File"), parent)
{
    ReadingFileLBL = new QLabel(this);
    ReadingFileLBL->setObjectName(QStringLiteral("ReadingFileLBL"));
    ReadingFileLBL->setGeometry(8, 20, 424, 24);
    // Starts with "---", so the label reads "Reading File : ---" until a file is read.
    setReadingFileData(QStringLiteral("---"));

    // The ampersand makes Alt+E the button's shortcut.
    ReadLogFileBTN = new QPushButton(QStringLiteral("R&ead Log File"), this);
    ReadLogFileBTN->setObjectName(QStringLiteral("ReadLogFileBTN"));
    ReadLogFileBTN->setToolTip(QStringLiteral("Download data logger contents"));
    ReadLogFileBTN->setGeometry(8, 52, 140, 28);

    // The three check boxes share one column, 26 pixels apart.
    SuppressWarningsCB = new QCheckBox(QStringLiteral("Suppress Warnings"), this);
    SuppressWarningsCB->setObjectName(QStringLiteral("SuppressWarningsCB"));
    SuppressWarningsCB->setGeometry(170, 52, 260, 22);
    DeleteOnReadCB = new QCheckBox(QStringLiteral("Delete DataFile on Read"), this);
    DeleteOnReadCB->setObjectName(QStringLiteral("DeleteOnReadCB"));
    DeleteOnReadCB->setGeometry(170, 78, 260, 22);
    BackupOnReadCB = new QCheckBox(QStringLiteral("Backup DataFile on Read"), this);
    BackupOnReadCB->setObjectName(QStringLiteral("BackupOnReadCB"));
    BackupOnReadCB->setGeometry(170, 104, 260, 22);
}

void LogFileGroup::setReadingFileData(const QString &text)
{
    // The bare text is kept apart from the label so readingFileData returns it without the prefix.
    readingFileData_ = text;
    ReadingFileLBL->setText(QStringLiteral("Reading File : ") + text);
}

} // namespace dv
