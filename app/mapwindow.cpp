#include "mapwindow.h"

#include "castlecard.h"
#include "catalogue/photopath.h"
#include "lcl/error.h"
#include "lcl/widgets/dialogs.h"
#include "map/mapview.h"
#include "mapgame/scoring.h"
#include "placingpane.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Writers replace a file in a few steps (a temporary file, then a rename): the window reads once they are done.
constexpr int SettleMsec = 300;

} // namespace

TfMap::TfMap(const QString &folder, RegionId region, const TCastles &castles, QWidget *parent)
    : QDialog(parent), m_folder(folder), m_region(region), m_castles(castles)
{
    setObjectName(QStringLiteral("fMap"));
    setWindowTitle(QStringLiteral("Carte des châteaux"));

    stHint = new QLabel(this);
    stHint->setObjectName(QStringLiteral("stHint"));
    stHint->setTextFormat(Qt::PlainText);
    stHint->setWordWrap(true);
    btDownload = new QPushButton(QStringLiteral("Télécharger les photos réelles"), this);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    connect(btDownload, &QPushButton::clicked, this, &TfMap::downloadRequested);
    stProblems = new QLabel(this);
    stProblems->setObjectName(QStringLiteral("stProblems"));
    stProblems->setTextFormat(Qt::PlainText);
    stProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbCastles = new QListWidget(this);
    lbCastles->setObjectName(QStringLiteral("lbCastles"));
    lbCastles->setAccessibleName(QStringLiteral("Châteaux"));
    mvMap = new MapView(this);
    mvMap->setObjectName(QStringLiteral("mvMap"));
    mvMap->setRegion(region);
    btShowAll = showAllButton(mvMap, this);
    fcCard = new CastleCardView(CastleCardView::Style::Full, this);
    // The borders' licence asks for their source to be named where they are shown.
    stMapCredit = new QLabel(QStringLiteral("Carte : © les contributeurs d'OpenStreetMap"), this);
    stMapCredit->setObjectName(QStringLiteral("stMapCredit"));
    stMapCredit->setTextFormat(Qt::PlainText);

    connect(lbCastles, &QListWidget::currentRowChanged, this,
            [this](int row) { Lcl::runGuarded([this, row] { chooseRow(row); }); });
    connect(mvMap, &MapView::markChosen, this, [this](int mark) {
        if (const int row = m_rowOfMark.value(mark, -1); row >= 0)
            chooseInList(row);
    });

    lbCastles->setMinimumWidth(220);
    // The card scrolls rather than crowd its photo when the window is low; the links alone take the Tab.
    auto *cardScroll = new QScrollArea(this);
    cardScroll->setObjectName(QStringLiteral("sbCard"));
    cardScroll->setWidget(fcCard);
    cardScroll->setWidgetResizable(true);
    cardScroll->setFrameShape(QFrame::NoFrame);
    cardScroll->setFocusPolicy(Qt::NoFocus);
    cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *mapColumn = new QVBoxLayout;
    mapColumn->addWidget(mvMap, 1);
    auto *underMap = new QHBoxLayout;
    underMap->addWidget(btShowAll);
    underMap->addStretch();
    underMap->addWidget(stMapCredit);
    mapColumn->addLayout(underMap);
    // The round takes the card's place, at its width: the map keeps its place and size.
    btPlace = new QPushButton(QStringLiteral("Placer les châteaux"), this);
    btPlace->setObjectName(QStringLiteral("btPlace"));
    btPlace->setAutoDefault(false);
    pnPlacing = new PlacingPane(mvMap, m_folder, m_cards, m_credits, this);
    skSide = new QStackedWidget(this);
    skSide->setObjectName(QStringLiteral("skSide"));
    skSide->addWidget(cardScroll);
    skSide->addWidget(pnPlacing);
    skSide->setFixedWidth(340 + cardScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    auto *side = new QVBoxLayout;
    side->addWidget(btPlace);
    side->addWidget(skSide, 1);
    connect(btPlace, &QPushButton::clicked, this, [this] { Lcl::runGuarded([this] { startPlacing(); }); });
    connect(pnPlacing, &PlacingPane::left, this, [this] { Lcl::runGuarded([this] { endPlacing(); }); });
    auto *row = new QHBoxLayout;
    row->addWidget(lbCastles);
    row->addLayout(mapColumn, 1);
    row->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    auto *hintRow = new QHBoxLayout;
    hintRow->addWidget(stHint, 1);
    hintRow->addWidget(btDownload, 0, Qt::AlignTop);
    layout->addLayout(hintRow);
    layout->addWidget(stProblems);
    layout->addLayout(row, 1);
    setTabOrder(btPlace, lbCastles);
    setTabOrder(lbCastles, mvMap);
    setTabOrder(mvMap, btShowAll);
    setTabOrder(btShowAll, fcCard->stPhotoCredit);
    setTabOrder(fcCard->stPhotoCredit, fcCard->stIntroduction);
    setTabOrder(fcCard->stIntroduction, fcCard->stIntroductionCredit);
    setTabOrder(fcCard->stIntroductionCredit, fcCard->stArticle);
    resize(QSize(1100, 640).boundedTo(screen()->availableGeometry().size() * 9 / 10));

    // A download from the photos dialog or a run of tourelix-photos in a terminal writes the cards while the
    // window is open: the folder is watched for the file's arrival, the file for a change in place.
    m_watcher = new QFileSystemWatcher(this);
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMsec);
    const auto changed = [this] {
        if (!m_settle->isActive())
            m_settle->start();
    };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_settle, &QTimer::timeout, this, [this] { Lcl::runGuarded([this] { filesChanged(); }); });
    watchFiles();
    readFolder();
    lbCastles->setFocus();
}

void TfMap::readFolder()
{
    // Read now, not at start-up: the files may have changed since the last window.
    m_stamp = filesStamp();
    QStringList problems, creditProblems;
    m_cards = readFolderCards(m_folder, problems);
    m_credits.clear();
    try {
        m_credits = readCreditsFile(creditsPath(m_folder), &creditProblems);
    } catch (const Error &e) {
        creditProblems.append(e.message());
    }
    showProblemLine(stProblems, problems + creditProblems);
    placeCastles();
}

void TfMap::showRegion(RegionId region, const TCastles &castles)
{
    m_region = region;
    m_castles = castles;
    // A round on the map goes on over the region it began on; the new one shows as it ends.
    if (skSide->currentWidget() == pnPlacing)
        return;
    mvMap->setRegion(region);
    placeCastles();
}

void TfMap::watchFiles()
{
    // A file replaced by a rename is a new file: it is watched anew each time.
    QStringList missing;
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &path :
         {m_folder, QDir(m_folder).filePath(QStringLiteral("pics")), cardsPath(m_folder), creditsPath(m_folder)})
        if (!watched.contains(path) && QFileInfo::exists(path))
            missing.append(path);
    if (!missing.isEmpty())
        m_watcher->addPaths(missing);
}

void TfMap::filesChanged()
{
    watchFiles();
    // A round's marks stay as they are: the files are read again as it ends.
    if (skSide->currentWidget() != pnPlacing && filesStamp() != m_stamp) // not only a photo, or a temporary file
        readFolder();
}

QString TfMap::filesStamp() const
{
    QString stamp;
    for (const QString &path : {cardsPath(m_folder), creditsPath(m_folder)}) {
        const QFileInfo file(path);
        stamp += file.exists() ? QStringLiteral("%1 %2 %3;")
                                     .arg(file.size())
                                     .arg(file.lastModified().toMSecsSinceEpoch())
                                     .arg(file.metadataChangeTime().toMSecsSinceEpoch())
                               : QStringLiteral("-;");
    }
    return stamp;
}

void TfMap::placeCastles()
{
    const QByteArray current = m_names.value(lbCastles->currentRow());
    QSignalBlocker quiet(lbCastles);
    lbCastles->clear();
    m_names.clear();
    m_markOfRow.clear();
    m_rowOfMark.clear();
    QList<MapMark> marks;
    QSet<QByteArray> seen;
    for (const TCastle &castle : std::as_const(m_castles)) {
        if (castle.Name.isEmpty() || seen.contains(castle.Name))
            continue;
        seen.insert(castle.Name);
        m_names.append(castle.Name);
        const CastleCard *card = findCard(m_cards, castle.Name);
        // Said after the name as the list or the map chooses the castle.
        const QString description = castleDescription(card);
        auto *item = new QListWidgetItem(QString::fromUtf8(castle.Name), lbCastles);
        item->setData(Qt::AccessibleDescriptionRole, description);
        if (card && card->place) {
            m_markOfRow.append(int(marks.size()));
            m_rowOfMark.append(int(m_names.size() - 1));
            marks.append({QString::fromUtf8(castle.Name), card->place->latitude, card->place->longitude,
                          MarkKind::Plain, description});
        } else {
            m_markOfRow.append(-1);
        }
    }
    mvMap->setMarks(marks);
    fcCard->clear();
    stHint->clear();
    if (marks.isEmpty())
        stHint->setText(QStringLiteral("Aucun château de cette liste n'a encore sa place sur la carte : « Télécharger "
                                       "les photos réelles » (ce bouton, ou « Fichier › Photos des châteaux… ») fait "
                                       "venir la fiche de chaque château, avec sa place et sa photo."));
    else if (marks.size() < m_names.size())
        stHint->setText(
            QStringLiteral("%1 châteaux sur %2 ont leur place sur la carte.").arg(marks.size()).arg(m_names.size()));
    stHint->setVisible(!stHint->text().isEmpty());
    // The map is empty until the cards come: the download is offered right here.
    btDownload->setVisible(marks.isEmpty());
    btPlace->setEnabled(!marks.isEmpty() && skSide->currentWidget() != pnPlacing);
    btPlace->setToolTip(marks.isEmpty()
                            ? QStringLiteral("Aucun château de cette liste n'a encore sa place sur la carte.")
                            : QStringLiteral("Chaque château de la carte, un à la fois : où se trouve-t-il ?"));
    quiet.unblock();
    showCastle(current);
}

void TfMap::showCastle(const QByteArray &name)
{
    // A round on the map is played apart from the quiz: choosing a castle would show where it is.
    if (skSide->currentWidget() == pnPlacing)
        return;
    if (const qsizetype row = m_names.indexOf(name); !name.isEmpty() && row >= 0)
        chooseInList(int(row));
}

void TfMap::chooseInList(int row)
{
    if (lbCastles->hasFocus()) {
        lbCastles->setCurrentRow(row);
        return;
    }
    // Qt's list tells a screen reader that its new item has the focus even when the list has not: the reader would
    // leave the map, or the quiz, for it. Chosen from elsewhere, the row changes without a word.
    {
        const QSignalBlocker quiet(lbCastles->selectionModel());
        lbCastles->setCurrentRow(row);
    }
    lbCastles->scrollToItem(lbCastles->item(row));
    lbCastles->viewport()->update();
    Lcl::runGuarded([this, row] { chooseRow(row); });
}

void TfMap::chooseRow(int row)
{
    if (row < 0 || row >= m_names.size()) {
        fcCard->clear();
        mvMap->setChosen(-1);
        return;
    }
    const QByteArray &name = m_names[row];
    const PhotoCredit *credit = nullptr;
    for (const PhotoCredit &each : std::as_const(m_credits))
        if (each.name == name)
            credit = &each;
    fcCard->showCastle(name, findCard(m_cards, name), credit, photoPath(m_folder, name));
    mvMap->setChosen(m_markOfRow.value(row, -1));
}

void TfMap::startPlacing()
{
    QList<MapGame::Target> targets;
    const QList<MapMark> &marks = mvMap->marks();
    for (int mark = 0; mark < marks.size(); ++mark)
        targets.append({m_names.value(m_rowOfMark.value(mark)), {marks[mark].latitude, marks[mark].longitude}});
    const QStringList players = m_playerNames ? m_playerNames() : QStringList();
    // Asked on the whole region, as it shows at first; what the list and the card would give away is put aside.
    lbCastles->setEnabled(false);
    btPlace->setEnabled(false);
    mvMap->setChosen(-1);
    skSide->setCurrentWidget(pnPlacing);
    pnPlacing->startRound(targets, players.isEmpty() ? QStringList{QStringLiteral("Joueur 1")} : players,
                          MapGame::regionSpan(mvMap->frame()));
}

void TfMap::endPlacing()
{
    skSide->setCurrentIndex(0);
    lbCastles->setEnabled(true);
    btPlace->setEnabled(!mvMap->marks().isEmpty());
    // What changed during the round shows now.
    if (mvMap->region() != m_region) {
        mvMap->setRegion(m_region);
        placeCastles();
    }
    filesChanged();
    chooseRow(lbCastles->currentRow());
    lbCastles->setFocus();
}
