#include "tourelix.h"

#include "accessibility.h"
#include "imageview.h"
#include "keyboard.h"
#include "lcl/widgets/controls.h"
#include "lcl/widgets/dialogs.h"
#include "picture/fit.h"
#include "placement.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

constexpr int FontHeight = 17;
constexpr int ClientWidth = 760;
constexpr int ClientHeight = 482;
constexpr int ComboItemHeight = 23;

// Gives the drop-down list its fixed item height.
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ComboItemHeight};
    }
};

// One family everywhere, so that texts measure the same on every desktop; the bold captions are
// semi-condensed, or the longest region caption would not fit its label.
QFont fontOfHeight(const QFont &base, bool bold = false)
{
    QFont font = base;
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    font.setPixelSize(FontHeight);
    font.setBold(bold);
    if (bold)
        font.setStretch(QFont::SemiCondensed);
    return font;
}

template<typename T> T *place(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *control = new T(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

} // namespace

TfTourelix::TfTourelix(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fTourelix"));
    setWindowTitle(QStringLiteral("Quiz de châteaux et de forteresses"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(fontOfHeight(font()));
    createControls();
    createMenu();
    m_keyboard = installKeyboardPlay(*this);
    nameControlsForAccessibility(*this);
    move(121, 107);
    resize(ClientWidth, ClientHeight + mMenu->sizeHint().height());
}

void TfTourelix::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // At a large scale on a small screen the fixed place can leave part of the window off the
    // screen; the frame is known once the window is about to show.
    const QScreen *where = QGuiApplication::screenAt(frameGeometry().topLeft());
    if (!where)
        where = screen();
    if (where)
        move(placeWhole(frameGeometry(), where->availableGeometry()));
}

TfTourelix::~TfTourelix() = default;

void TfTourelix::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    imCastle = place<ImageView>(client, "imCastle", 10, 10, PhotoFrame.width(), PhotoFrame.height());

    const auto edit = [client](const char *name, int left, int top, int width) {
        auto *control = place<QLineEdit>(client, name, left, top, width, 31);
        control->setFont(fontOfHeight(control->font()));
        control->setFocusPolicy(Qt::ClickFocus);
        return control;
    };
    const auto scoreEdit = [&edit](const char *name, int top) {
        auto *control = edit(name, 664, top, 88);
        control->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        control->setReadOnly(true);
        return control;
    };
    edName1 = edit("edName1", 424, 56, 228);
    edName1->setText(QStringLiteral("Joueur 1"));
    Lcl::setColor(edName1, Lcl::clAqua);
    edScore1 = scoreEdit("edScore1", 56);
    edName2 = edit("edName2", 424, 96, 228);
    edName2->setText(QStringLiteral("Joueur 2"));
    edName2->setEnabled(false);
    edScore2 = scoreEdit("edScore2", 96);
    edScore2->setEnabled(false);

    cobAnswers = place<QComboBox>(client, "cobAnswers", 10, 328, 334, 31);
    cobAnswers->setFont(fontOfHeight(cobAnswers->font()));
    cobAnswers->setEditable(false);
    cobAnswers->setItemDelegate(new FixedHeightDelegate(cobAnswers));

    btStart = place<QPushButton>(client, "btStart", 658, 448, 94, 31);
    btStart->setText(QStringLiteral("Départ"));
    btStart->setAutoDefault(false);

    edAnswer = edit("edAnswer", 424, 152, 328);
    edAnswer->setReadOnly(true);
    edAnswer2 = edit("edAnswer2", 424, 192, 328);
    edAnswer2->setReadOnly(true);

    const auto staticText = [client](const char *name, int top, const QString &caption) {
        auto *control = place<QLabel>(client, name, 424, top, 328, 21);
        control->setFont(fontOfHeight(control->font(), true));
        control->setTextFormat(Qt::PlainText);
        control->setText(caption);
        return control;
    };
    stQuiz = staticText("stQuiz", 10, QStringLiteral("QUIZ"));
    stSlide = staticText("stSlide", 247, QStringLiteral("Diaporama"));
    edSlide = edit("edSlide", 424, 279, 328);
    edSlide->setReadOnly(true);

    btPause = place<QPushButton>(client, "btPause", 552, 448, 94, 31);
    btPause->setText(QStringLiteral("Pause"));
    btPause->setAutoDefault(false);
    btPause->setFocusPolicy(Qt::ClickFocus);
    btPause->hide();

    const auto radio = [client](const char *name, int left, int top, int number) {
        auto *control = place<QRadioButton>(client, name, left, top, 108, 27);
        setAnswerCaption(control, answerButtonCaption(number));
        return control;
    };
    rbAnswer1 = radio("rbAnswer1", 10, 328, 1);
    rbAnswer4 = radio("rbAnswer4", 378, 328, 4);
    rbAnswer2 = radio("rbAnswer2", 10, 368, 2);
    rbAnswer5 = radio("rbAnswer5", 378, 368, 5);
    rbAnswer3 = radio("rbAnswer3", 10, 408, 3);
    rbAnswer6 = radio("rbAnswer6", 378, 408, 6);

    rbAnswers = {rbAnswer1, rbAnswer2, rbAnswer3, rbAnswer4, rbAnswer5, rbAnswer6};

    tiRQ = new QTimer(this);
    tiRQ->setObjectName(QStringLiteral("tiRQ"));
    tiRQ->setTimerType(Qt::PreciseTimer);
    tiRQ->setInterval(1500);

    setTabOrder(btStart, cobAnswers);
    setTabOrder(cobAnswers, rbAnswer1);
    setTabOrder(rbAnswer1, rbAnswer4);
    setTabOrder(rbAnswer4, rbAnswer2);
    setTabOrder(rbAnswer2, rbAnswer5);
    setTabOrder(rbAnswer5, rbAnswer3);
    setTabOrder(rbAnswer3, rbAnswer6);
    btStart->setFocus();

    connect(btStart, &QPushButton::clicked, this, [this] { Lcl::runGuarded([this] { btStartClick(); }); });
    connect(btPause, &QPushButton::clicked, this, [this] { Lcl::runGuarded([this] { btPauseClick(); }); });
    connect(tiRQ, &QTimer::timeout, this, [this] { Lcl::runGuarded([this] { tiVQTimer(); }); });
}

QAction *TfTourelix::addCheckItem(QMenu *menu, const char *name, const QString &caption, void (TfTourelix::*handler)(),
                                  bool checked)
{
    QAction *item = addItem(menu, name, caption, handler);
    item->setCheckable(true);
    item->setChecked(checked);
    return item;
}

QAction *TfTourelix::addItem(QMenu *menu, const char *name, const QString &caption, void (TfTourelix::*handler)())
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    Lcl::onClick(item, [this, handler] { (this->*handler)(); });
    return item;
}

void TfTourelix::createMenu()
{
    mMenu = menuBar();
    mMenu->setObjectName(QStringLiteral("mMenu"));
    const auto submenu = [this](QWidget *parent, const char *name, const QString &caption) {
        auto *menu = new QMenu(caption, parent);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        if (auto *bar = qobject_cast<QMenuBar *>(parent))
            bar->addMenu(menu);
        else
            static_cast<QMenu *>(parent)->addMenu(menu);
        return menu;
    };

    // The menus' "&" marks are Alt+letter keys, not shown as such.
    mFile = submenu(mMenu, "mFile", QStringLiteral("&Fichier"));
    mFileNew = addItem(mFile, "mFileNew", QStringLiteral("Nouveau quiz"), &TfTourelix::mFileNewClick);
    mFileSlideshow = addItem(mFile, "mFileSlideshow", QStringLiteral("Diaporama"), &TfTourelix::mFileSlideshowClick);
    // The items added to the original three stand apart, before "Quitter", which ends the menu as in any program.
    mFile->addSeparator()->setObjectName(QStringLiteral("mFileSeparator1"));
    mFileReview = addItem(mFile, "mFileReview", QStringLiteral("Bilan du quiz"), &TfTourelix::mFileReviewClick);
    mFilePhotos = addItem(mFile, "mFilePhotos", QStringLiteral("Photos des châteaux…"), &TfTourelix::mFilePhotosClick);
    mFileMap = addItem(mFile, "mFileMap", QStringLiteral("Carte des châteaux"), &TfTourelix::mFileMapClick);
    mFile->addSeparator()->setObjectName(QStringLiteral("mFileSeparator2"));
    mFileExit = addItem(mFile, "mFileExit", QStringLiteral("Quitter"), &TfTourelix::mFileExitClick);

    mSettings = submenu(mMenu, "mSettings", QStringLiteral("&Options"));
    mSettingsPlayers = submenu(mSettings, "mSettingsPlayers", QStringLiteral("Nombre de joueurs"));
    mSettingsPlayers1 = addCheckItem(mSettingsPlayers, "mSettingsPlayers1", QStringLiteral("1 joueur"),
                                     &TfTourelix::mSettingsPlayers1Click, true);
    mSettingsPlayers2 = addCheckItem(mSettingsPlayers, "mSettingsPlayers2", QStringLiteral("2 joueurs"),
                                     &TfTourelix::mSettingsPlayers2Click, false);

    mSettingsRegion = submenu(mSettings, "mSettingsRegion", QStringLiteral("Pays/Région"));
    const auto regionItem = [this](const char *name, RegionId id, void (TfTourelix::*handler)()) {
        return addCheckItem(mSettingsRegion, name, QString::fromUtf8(region(id).menuCaption), handler,
                            id == RegionId::Luxembourg);
    };
    mSettingsRegionLU = regionItem("mSettingsRegionLU", RegionId::Luxembourg, &TfTourelix::mSettingsRegionLUClick);
    mSettingsRegionBNL = regionItem("mSettingsRegionBNL", RegionId::Benelux, &TfTourelix::mSettingsRegionBNLClick);
    mSettingsRegionF1 = regionItem("mSettingsRegionF1", RegionId::France1, &TfTourelix::mSettingsRegionF1Click);
    mSettingsRegionF2 = regionItem("mSettingsRegionF2", RegionId::France2, &TfTourelix::mSettingsRegionF2Click);
    mSettingsRegionAll = regionItem("mSettingsRegionAll", RegionId::All, &TfTourelix::mSettingsRegionAllClick);

    mSettingsAnswers = submenu(mSettings, "mSettingsAnswers", QStringLiteral("Réponses proposées"));
    mSettingsAnswers5 = addCheckItem(mSettingsAnswers, "mSettingsAnswers5", QStringLiteral("  5 réponses"),
                                     &TfTourelix::mSettingsAnswers5Click, true);
    mSettingsAnswers10 = addCheckItem(mSettingsAnswers, "mSettingsAnswers10", QStringLiteral("10 réponses"),
                                      &TfTourelix::mSettingsAnswers10Click, false);
    mSettingsAnswers20 = addCheckItem(mSettingsAnswers, "mSettingsAnswers20", QStringLiteral("20 réponses"),
                                      &TfTourelix::mSettingsAnswers20Click, false);

    mOptionsNoAnswer = addCheckItem(mSettings, "mOptionsNoAnswer", QStringLiteral("Activer \"0 réponse correcte\""),
                                    &TfTourelix::mOptionsNoAnswerClick, true);
    MenuItem1 = mSettings->addSeparator();
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));

    mSettingsSlideshow = submenu(mSettings, "mSettingsSlideshow", QStringLiteral("Interval diaporama"));
    mSettingsSlideshow1 = addCheckItem(mSettingsSlideshow, "mSettingsSlideshow1", QStringLiteral("1,0 sec"),
                                       &TfTourelix::mSettingsSlideshow1Click, false);
    mSettingsSlideshow2 = addCheckItem(mSettingsSlideshow, "mSettingsSlideshow2", QStringLiteral("1,5 sec"),
                                       &TfTourelix::mSettingsSlideshow2Click, true);
    mSettingsSlideshow3 = addCheckItem(mSettingsSlideshow, "mSettingsSlideshow3", QStringLiteral("2,0 sec"),
                                       &TfTourelix::mSettingsSlideshow3Click, false);
    mSettingsSlideshow4 = addCheckItem(mSettingsSlideshow, "mSettingsSlideshow4", QStringLiteral("3,0 sec"),
                                       &TfTourelix::mSettingsSlideshow4Click, false);

    mHelp = submenu(mMenu, "mHelp", QStringLiteral("&Aide"));
    mHelpHelp = addItem(mHelp, "mHelpHelp", QStringLiteral("Aide programme"), &TfTourelix::mHelpHelpClick);
    mHelpAbout = addItem(mHelp, "mHelpAbout", QStringLiteral("Info programme"), &TfTourelix::mHelpAboutClick);
    mHelpPhotos = addItem(mHelp, "mHelpPhotos", QStringLiteral("Info données/photos"), &TfTourelix::mHelpPhotosClick);
    mHelpCredits = addItem(mHelp, "mHelpCredits", QStringLiteral("Crédits des photos"), &TfTourelix::mHelpCreditsClick);

    // Shown beside the items; none of them fires from a name field (see keyboard.cpp).
    mFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mFileSlideshow->setShortcut(QKeySequence(Qt::Key_F5));
    mFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mHelpHelp->setShortcut(QKeySequence(Qt::Key_F1));
}

void TfTourelix::check(QAction *item, std::initializer_list<QAction *> group)
{
    for (QAction *sibling : group)
        sibling->setChecked(sibling == item);
}

TCastles &TfTourelix::regionList(RegionId region)
{
    switch (region) {
    case RegionId::Luxembourg:
        return aCastlesLU;
    case RegionId::Benelux:
        return aCastlesBNL;
    case RegionId::France1:
        return aCastlesF1;
    case RegionId::France2:
        return aCastlesF2;
    case RegionId::All:
        break;
    }
    return aCastlesAll;
}
