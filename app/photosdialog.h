#pragma once

#include "wikimedia/wikimedia.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class PhotoWork;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
struct FolderState;

// "Photos des châteaux": what the folder played holds, castle by castle, and the photo tools on it
// (download, import, check), run by `command` (tourelix-photos) in a child process while the quiz goes on.
// It changes nothing of the quiz; photos it writes show at the next question or slide.
class TfPhotos : public QDialog
{
    Q_OBJECT

public:
    TfPhotos(const QString &folder, const Wikimedia::Services &services, const QString &command,
             QWidget *parent = nullptr);

    // Reads the folder again, in the child, and shows it when read; the report of the last run stays.
    // Nothing is read while a run goes on: it reads the folder when it ends.
    void refresh();
    // What the folder holds, in the summary and the table.
    void showState(const FolderState &state);
    // A run, or a reading of the folder, goes on.
    bool isWorking() const;
    // "Télécharger les photos réelles" now, or once the folder is read; nothing while a run goes on.
    void fetchWhenReady();

    QLabel *stFolder, *stSummary;
    QTableWidget *sgCastles;
    QPlainTextEdit *meReport;
    QLabel *stCurrent, *stTimeLeft;
    QProgressBar *pbPhotos;
    QPushButton *btCancel;
    QPushButton *btFetch, *btImport, *btCheck, *btOpenFolder, *btClose;

    void btFetchClick();
    void btImportClick();
    void btCheckClick();
    void btOpenFolderClick();
    void btCancelClick();

signals:
    // A run has ended and the folder has been read again.
    void workEnded();

protected:
    // Closing asks the run to stop; it ends on its own, between two steps.
    void reject() override;

private:
    void createWidgets();
    void createTable();
    void createButtons();
    void createLayout();
    void connectWork();
    QPushButton *addButton(const char *name, const QString &caption, void (TfPhotos::*handler)());
    void importFrom(const QString &source);
    void begin(const QString &title);
    void run(const QStringList &arguments);
    void progressed(qint64 number, qint64 total, const QString &current, qint64 msLeft);
    void ended();
    void showWorking(bool working);
    void fillTable(const FolderState &state);

    QString m_folder;
    Wikimedia::Services m_services;
    PhotoWork *m_work;
    QPointer<QPushButton> m_started; // had the focus when the run began
    bool m_run = false;              // the work is a run, not only a reading of the folder
    bool m_fetchPending = false;     // a download waits for the reading of the folder
};
