#include "photosdialog.h"

#include "lcl/error.h"
#include "lcl/widgets/dialogs.h"
#include "photos/folderstate.h"
#include "photowork.h"
#include "wikimedia/duration.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// A caption without its mnemonic mark, as a screen reader should say it.
QString spoken(QString caption)
{
    return caption.remove(u'&');
}

} // namespace

TfPhotos::TfPhotos(const QString &folder, const Wikimedia::Services &services, const QString &command, QWidget *parent)
    : QDialog(parent), m_folder(QDir(folder).absolutePath()), m_services(services), m_work(new PhotoWork(command, this))
{
    setObjectName(QStringLiteral("fPhotos"));
    setWindowTitle(QStringLiteral("Photos des châteaux"));
    // Within the screen, whatever its scaling.
    const QSize available = (parent ? parent->screen() : screen())->availableSize() * 9 / 10;
    resize(QSize(820, 600).boundedTo(available));

    // Created in the order the Tab key goes through them.
    createWidgets();
    createButtons();
    createLayout();
    connectWork();
    showWorking(false);
    refresh();
}

void TfPhotos::createWidgets()
{
    stFolder = new QLabel(this);
    stFolder->setObjectName(QStringLiteral("stFolder"));
    stFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stFolder->setText(QStringLiteral("Dossier joué : %1").arg(Lcl::isolatedName(QDir::toNativeSeparators(m_folder))));
    stSummary = new QLabel(this);
    stSummary->setObjectName(QStringLiteral("stSummary"));
    stSummary->setWordWrap(true);

    createTable();

    meReport = new QPlainTextEdit(this);
    meReport->setObjectName(QStringLiteral("meReport"));
    meReport->setAccessibleName(QStringLiteral("Compte rendu"));
    meReport->setReadOnly(true);
    meReport->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    meReport->hide();

    stCurrent = new QLabel(this);
    stCurrent->setObjectName(QStringLiteral("stCurrent"));
    pbPhotos = new QProgressBar(this);
    pbPhotos->setObjectName(QStringLiteral("pbPhotos"));
    pbPhotos->setAccessibleName(QStringLiteral("Progression"));
    stTimeLeft = new QLabel(this);
    stTimeLeft->setObjectName(QStringLiteral("stTimeLeft"));

    // Names come from the catalogue and the file system: shown as they are, never as markup.
    for (QLabel *label : {stFolder, stSummary, stCurrent, stTimeLeft})
        label->setTextFormat(Qt::PlainText);
}

void TfPhotos::createTable()
{
    sgCastles = new QTableWidget(0, 6, this);
    sgCastles->setObjectName(QStringLiteral("sgCastles"));
    sgCastles->setAccessibleName(QStringLiteral("Châteaux et leurs photos"));
    sgCastles->setHorizontalHeaderLabels({QStringLiteral("Château"), QStringLiteral("Région"), QStringLiteral("Photo"),
                                          QStringLiteral("Auteur"), QStringLiteral("Licence"),
                                          QStringLiteral("Fiche")});
    sgCastles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCastles->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgCastles->verticalHeader()->hide();
    sgCastles->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    sgCastles->horizontalHeader()->setStretchLastSection(true);
}

void TfPhotos::createButtons()
{
    btCancel = addButton("btCancel", QStringLiteral("&Annuler"), &TfPhotos::btCancelClick);
    btFetch = addButton("btFetch", QStringLiteral("&Télécharger les photos réelles"), &TfPhotos::btFetchClick);
    btImport = addButton("btImport", QStringLiteral("&Importer mes photos…"), &TfPhotos::btImportClick);
    btCheck = addButton("btCheck", QStringLiteral("&Vérifier le dossier"), &TfPhotos::btCheckClick);
    btOpenFolder = addButton("btOpenFolder", QStringLiteral("&Ouvrir le dossier"), &TfPhotos::btOpenFolderClick);
    btClose = addButton("btClose", QStringLiteral("&Fermer"), nullptr);
    connect(btClose, &QPushButton::clicked, this, &TfPhotos::reject);
}

void TfPhotos::createLayout()
{
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(stCurrent, 2);
    progressRow->addWidget(pbPhotos, 2);
    progressRow->addWidget(stTimeLeft, 1);
    progressRow->addWidget(btCancel);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btFetch, btImport, btCheck, btOpenFolder})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stFolder);
    layout->addWidget(stSummary);
    layout->addWidget(sgCastles, 3);
    layout->addWidget(meReport, 2);
    layout->addLayout(progressRow);
    layout->addLayout(buttons);
}

void TfPhotos::connectWork()
{
    connect(m_work, &PhotoWork::line, meReport, &QPlainTextEdit::appendPlainText);
    connect(m_work, &PhotoWork::error, meReport, &QPlainTextEdit::appendPlainText);
    connect(m_work, &PhotoWork::progressed, this, &TfPhotos::progressed);
    connect(m_work, &PhotoWork::folderRead, this, &TfPhotos::showState);
    // A wait (a busy service) takes the place of the time left: one line, whatever the number of tries.
    connect(m_work, &PhotoWork::status, this, [this](const QString &text) {
        if (!m_work->isStopping())
            stTimeLeft->setText(text);
    });
    connect(m_work, &PhotoWork::finished, this, &TfPhotos::ended);
}

QPushButton *TfPhotos::addButton(const char *name, const QString &caption, void (TfPhotos::*handler)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(spoken(caption));
    if (handler)
        connect(button, &QPushButton::clicked, this,
                [this, handler] { Lcl::runGuarded([this, handler] { (this->*handler)(); }); });
    return button;
}

bool TfPhotos::isWorking() const
{
    return m_work->isRunning();
}

void TfPhotos::fetchWhenReady()
{
    if (!isWorking())
        btFetchClick();
    else if (!m_run)
        m_fetchPending = true;
}

void TfPhotos::refresh()
{
    if (isWorking())
        return;
    // A file whose read blocks (a stalled network mount) must not freeze the window: read in the child.
    if (sgCastles->rowCount() == 0)
        stSummary->setText(QStringLiteral("Lecture du dossier…"));
    m_work->start({}, m_folder);
    showWorking(false);
}

void TfPhotos::showState(const FolderState &state)
{
    stSummary->setText(folderSummary(state));
    fillTable(state);
}

void TfPhotos::fillTable(const FolderState &state)
{
    sgCastles->setRowCount(state.castles.size());
    for (qsizetype row = 0; row < state.castles.size(); ++row) {
        const CastlePhoto &castle = state.castles[row];
        const QStringList cells{QString::fromUtf8(castle.name),
                                castle.regions,
                                originText(castle.origin),
                                castle.author,
                                castle.licence,
                                cardText(castle)};
        for (int column = 0; column < cells.size(); ++column)
            sgCastles->setItem(int(row), column, new QTableWidgetItem(cells[column]));
    }
    // Once, after the rows: fitted as each cell arrives, the columns would be measured over every row each
    // time. The last column takes what is left.
    for (int column = 0; column + 1 < sgCastles->columnCount(); ++column)
        sgCastles->resizeColumnToContents(column);
}

void TfPhotos::btFetchClick()
{
    begin(QStringLiteral("Téléchargement des photos réelles"));
    const auto address = [](const QUrl &url) { return url.toString(QUrl::FullyEncoded); };
    run({QStringLiteral("fetch"), QStringLiteral("--wikidata-api"), address(m_services.wikidataApi),
         QStringLiteral("--commons-api"), address(m_services.commonsApi), QStringLiteral("--wikipedia-api"),
         address(m_services.wikipediaApi), QStringLiteral("--"), m_folder});
}

void TfPhotos::btImportClick()
{
    // Opened without a loop of its own: the quiz and the runs go on while it is open.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto *picker = new QFileDialog(this, QStringLiteral("Dossier de vos photos"),
                                   QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    picker->setObjectName(QStringLiteral("odPhotos"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::Directory);
    picker->setOption(QFileDialog::ShowDirsOnly);
    connect(picker, &QFileDialog::fileSelected, this,
            [this](const QString &source) { Lcl::runGuarded([this, source] { importFrom(source); }); });
    picker->open();
}

void TfPhotos::importFrom(const QString &source)
{
    if (isWorking() || source.isEmpty())
        return;
    begin(QStringLiteral("Importation de vos photos"));
    run({QStringLiteral("import"), QStringLiteral("--"), source, m_folder});
}

void TfPhotos::btCheckClick()
{
    begin(QStringLiteral("Vérification du dossier"));
    run({QStringLiteral("check"), QStringLiteral("--"), m_folder});
}

void TfPhotos::run(const QStringList &arguments)
{
    m_work->start(arguments, m_folder);
}

void TfPhotos::btOpenFolderClick()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder))) {
        meReport->show();
        meReport->appendPlainText(QStringLiteral("Aucun gestionnaire de fichiers n'a pu ouvrir « %1 ».")
                                      .arg(QDir::toNativeSeparators(m_folder)));
    }
}

void TfPhotos::btCancelClick()
{
    m_work->requestStop();
    btCancel->setEnabled(false);
    stTimeLeft->setText(QStringLiteral("arrêt après l'étape en cours…"));
}

void TfPhotos::reject()
{
    if (isWorking())
        btCancelClick();
    QDialog::reject();
}

void TfPhotos::begin(const QString &title)
{
    meReport->clear();
    meReport->show();
    m_started = qobject_cast<QPushButton *>(focusWidget());
    stCurrent->setText(title + u'…');
    stTimeLeft->clear();
    pbPhotos->setRange(0, 0); // busy until the first step tells the count
    m_run = true;
    showWorking(true);
}

void TfPhotos::progressed(qint64 number, qint64 total, const QString &current, qint64 msLeft)
{
    pbPhotos->setRange(0, int(total));
    pbPhotos->setValue(int(number - 1));
    stCurrent->setText(QStringLiteral("%1/%2 %3").arg(number).arg(total).arg(Lcl::shownName(current)));
    if (!m_work->isStopping())
        stTimeLeft->setText(msLeft < 0 ? QString() : QStringLiteral("%1 restantes").arg(durationText(msLeft)));
}

void TfPhotos::ended()
{
    // The folder, read again in the child, is already shown.
    showWorking(false);
    if (!std::exchange(m_run, false)) {
        if (std::exchange(m_fetchPending, false))
            btFetchClick();
        return;
    }
    // Disabled during the run, the button lost the focus to the next one.
    if (m_started && m_started->isEnabled())
        m_started->setFocus();
    emit workEnded();
}

void TfPhotos::showWorking(bool working)
{
    for (QWidget *control : std::initializer_list<QWidget *>{stCurrent, pbPhotos, stTimeLeft, btCancel})
        control->setVisible(working);
    btCancel->setEnabled(working);
    // No run starts while the folder is read either.
    for (QPushButton *button : {btFetch, btImport, btCheck})
        button->setEnabled(!working && !isWorking());
}
