#include "mapwindow.h"

#include "castlecard.h"
#include "castlesmodel.h"
#include "catalogue/photopath.h"
#include "itemviews.h"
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
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Writers replace a file in a few steps (a temporary file, then a rename): the window reads once they are done.
constexpr int SettleMsec = 300;

// A button that Return does not press from elsewhere in the window (it is no default), but does once it has
// the focus, as Space does: a player who tabs to it expects either key to work.
class FocusedReturnButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & ~Qt::KeypadModifier)) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

TfMap::TfMap(const QString &folder, RegionId region, const TCastles &castles, QWidget *parent)
    : QDialog(parent), m_folder(folder), m_region(region), m_castles(castles)
{
    setObjectName(QStringLiteral("fMap"));
    setWindowTitle(QStringLiteral("Carte des châteaux"));
    createWidgets();
    createLayout();
    connectSignals();
    createWatcher();
    load();
    lbCastles->setFocus();
}

void TfMap::createWidgets()
{
    stHint = new QLabel(this);
    stHint->setObjectName(QStringLiteral("stHint"));
    stHint->setTextFormat(Qt::PlainText);
    stHint->setWordWrap(true);
    btDownload = new QPushButton(QStringLiteral("Télécharger les photos réelles"), this);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    stProblems = new QLabel(this);
    stProblems->setObjectName(QStringLiteral("stProblems"));
    stProblems->setTextFormat(Qt::PlainText);
    stProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The list and the map show one model and share its selection: the current row is the castle chosen.
    m_model = new CastlesModel(this);
    lbCastles = new CastleListView(this);
    lbCastles->setObjectName(QStringLiteral("lbCastles"));
    lbCastles->setAccessibleName(QStringLiteral("Châteaux"));
    lbCastles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbCastles->setModel(m_model);
    lbCastles->setMinimumWidth(220);
    mvMap = new MapView(this);
    mvMap->setObjectName(QStringLiteral("mvMap"));
    mvMap->setRegion(m_region);
    mvMap->setModel(m_model);
    mvMap->setSelectionModel(lbCastles->selectionModel());
    btShowAll = showAllButton(mvMap, this);
    fcCard = new CastleCardView(CastleCardView::Style::Full, this);
    // The borders' licence asks for their source to be named where they are shown.
    stMapCredit = new QLabel(QStringLiteral("Carte : © les contributeurs d'OpenStreetMap"), this);
    stMapCredit->setObjectName(QStringLiteral("stMapCredit"));
    stMapCredit->setTextFormat(Qt::PlainText);
    btPlace = new FocusedReturnButton(QStringLiteral("Placer les châteaux"), this);
    btPlace->setObjectName(QStringLiteral("btPlace"));
    btPlace->setAutoDefault(false);
    pnPlacing = new PlacingPane(mvMap, m_folder, m_cards, m_credits, this);
}

void TfMap::createLayout()
{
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
    skSide = new QStackedWidget(this);
    skSide->setObjectName(QStringLiteral("skSide"));
    skSide->addWidget(cardScroll);
    skSide->addWidget(pnPlacing);
    skSide->setFixedWidth(340 + cardScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    auto *side = new QVBoxLayout;
    side->addWidget(btPlace);
    side->addWidget(skSide, 1);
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
}

void TfMap::connectSignals()
{
    connect(btDownload, &QPushButton::clicked, this, &TfMap::downloadRequested);
    // Chosen in the list, on the map or by the quiz alike.
    connect(lbCastles->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Lcl::runGuarded([this] { showCurrent(); }); });
    connect(btPlace, &QPushButton::clicked, this, [this] { Lcl::runGuarded([this] { startPlacing(); }); });
    connect(pnPlacing, &PlacingPane::left, this, [this] { Lcl::runGuarded([this] { endPlacing(); }); });
}

// A download from the photos dialog or a run of tourelix-photos in a terminal writes the cards while the window is
// open: the folder is watched for the file's arrival, the file for a change in place.
void TfMap::createWatcher()
{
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
}

void TfMap::load()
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
    fillModel();
}

void TfMap::showRegion(RegionId region, const TCastles &castles)
{
    m_region = region;
    m_castles = castles;
    // A round on the map goes on over the region it began on; the new one shows as it ends.
    if (skSide->currentWidget() == pnPlacing)
        return;
    mvMap->setRegion(region);
    fillModel();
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
        load();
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

void TfMap::fillModel()
{
    const QByteArray current = m_model->name(lbCastles->currentIndex().row());
    m_model->setCastles(m_castles, m_cards, m_credits, m_folder);
    fcCard->clear();
    showHint();
    showCastle(current);
}

void TfMap::showHint()
{
    const int placed = m_model->placedCount(), listed = m_model->rowCount();
    stHint->clear();
    if (placed == 0)
        stHint->setText(QStringLiteral("Aucun château de cette liste n'a encore sa place sur la carte : « Télécharger "
                                       "les photos réelles » (ce bouton, ou « Fichier › Photos des châteaux… ») fait "
                                       "venir la fiche de chaque château, avec sa place et sa photo."));
    else if (placed < listed)
        stHint->setText(QStringLiteral("%1 châteaux sur %2 ont leur place sur la carte.").arg(placed).arg(listed));
    stHint->setVisible(!stHint->text().isEmpty());
    // The map is empty until the cards come: the download is offered right here.
    btDownload->setVisible(placed == 0);
    btPlace->setEnabled(placed > 0 && skSide->currentWidget() != pnPlacing);
    btPlace->setToolTip(placed == 0 ? QStringLiteral("Aucun château de cette liste n'a encore sa place sur la carte.")
                                    : QStringLiteral("Chaque château de la carte, un à la fois : où se trouve-t-il ?"));
}

void TfMap::showCastle(const QByteArray &name)
{
    // A round on the map is played apart from the quiz: choosing a castle would show where it is.
    if (skSide->currentWidget() == pnPlacing)
        return;
    if (const int row = m_model->rowOf(name); row >= 0)
        chooseRow(row);
}

void TfMap::chooseRow(int row)
{
    lbCastles->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void TfMap::showCurrent()
{
    const QModelIndex current = lbCastles->currentIndex();
    if (!current.isValid()) {
        fcCard->clear();
        return;
    }
    const int row = current.row();
    fcCard->showCastle(m_model->name(row), m_model->card(row), m_model->credit(row),
                       current.data(CastlesModel::PhotoPathRole).toString());
}

void TfMap::startPlacing()
{
    QList<MapGame::Target> targets;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const QVariant place = m_model->index(row, 0).data(Map::PlaceRole); place.isValid())
            targets.append({m_model->name(row), place.value<GeoPoint>()});
    const QStringList players = m_playerNames ? m_playerNames() : QStringList();
    // Asked on the whole region, as it shows at first; what the list and the card would give away is put aside.
    lbCastles->setEnabled(false);
    btPlace->setEnabled(false);
    skSide->setCurrentWidget(pnPlacing);
    pnPlacing->startRound(targets, players.isEmpty() ? QStringList{QStringLiteral("Joueur 1")} : players,
                          MapGame::regionSpan(mvMap->frame()));
}

void TfMap::endPlacing()
{
    skSide->setCurrentIndex(0);
    lbCastles->setEnabled(true);
    btPlace->setEnabled(m_model->placedCount() > 0);
    // What changed during the round shows now.
    if (mvMap->region() != m_region) {
        mvMap->setRegion(m_region);
        fillModel();
    }
    filesChanged();
    showCurrent();
    lbCastles->setFocus();
}
