#pragma once

#include "app/hints.h"
#include "app/photosdialog.h"
#include "catalogue/castle.h"
#include "catalogue/regions.h"
#include "quiz/answers.h"
#include "quiz/quizrecord.h"
#include "slideshow/photocache.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class ImageView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTimer;
class TfMap;
class TfReview;

using TBooleans = QList<bool>;

// The main window. It holds the whole quiz state: its settings and counters as fields, and part of
// it in its controls (the start button's caption, the first name field's colour, the sixth answer
// button's visibility), which the handlers read back.
class TfTourelix : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfTourelix(QWidget *parent = nullptr);
    ~TfTourelix() override;

    // Loads the catalogue, sets the defaults and starts a new quiz; may throw (see Lcl::runGuarded).
    void FormCreate();

    // Handlers, as the menu, the buttons and the timer call them.
    void mFileNewClick();
    void mFileSlideshowClick();
    void mFileExitClick();
    void mFileReviewClick();
    void mFilePhotosClick();
    void mFileMapClick();
    // The map window's download, in the photos window; the map read again when a run of that window ends.
    void mapDownloadClick();
    void mapReadFolder();
    void mSettingsPlayers1Click();
    void mSettingsPlayers2Click();
    void mSettingsRegionLUClick();
    void mSettingsRegionBNLClick();
    void mSettingsRegionF1Click();
    void mSettingsRegionF2Click();
    void mSettingsRegionAllClick();
    void mSettingsAnswers5Click();
    void mSettingsAnswers10Click();
    void mSettingsAnswers20Click();
    void mOptionsNoAnswerClick();
    void mSettingsSlideshow1Click();
    void mSettingsSlideshow2Click();
    void mSettingsSlideshow3Click();
    void mSettingsSlideshow4Click();
    void mHelpHelpClick();
    void mHelpAboutClick();
    void mHelpPhotosClick();
    void mHelpCreditsClick();
    void btStartClick();
    void btPauseClick();
    void tiVQTimer();
    // "Rejouer les erreurs" in the review: a new quiz over the castles missed in the one recorded.
    void btReplayClick();

    // Controls (owned by the window).
    ImageView *imCastle;
    QLineEdit *edName1, *edScore1, *edName2, *edScore2;
    QComboBox *cobAnswers;
    QPushButton *btStart;
    QLineEdit *edAnswer, *edAnswer2;
    QLabel *stQuiz, *stSlide;
    QLineEdit *edSlide;
    QPushButton *btPause;
    QRadioButton *rbAnswer1, *rbAnswer4, *rbAnswer2, *rbAnswer5, *rbAnswer3, *rbAnswer6;
    QTimer *tiRQ;

    QMenuBar *mMenu;
    QMenu *mFile, *mSettings, *mSettingsPlayers, *mSettingsRegion, *mSettingsAnswers, *mSettingsSlideshow, *mHelp;
    QAction *mFileNew, *mFileSlideshow, *mFileExit, *mFileReview, *mFilePhotos, *mFileMap;
    QAction *mSettingsPlayers1, *mSettingsPlayers2;
    QAction *mSettingsRegionLU, *mSettingsRegionBNL, *mSettingsRegionF1, *mSettingsRegionF2, *mSettingsRegionAll;
    QAction *mSettingsAnswers5, *mSettingsAnswers10, *mSettingsAnswers20;
    QAction *mOptionsNoAnswer, *MenuItem1;
    QAction *mSettingsSlideshow1, *mSettingsSlideshow2, *mSettingsSlideshow3, *mSettingsSlideshow4;
    QAction *mHelpHelp, *mHelpAbout, *mHelpPhotos, *mHelpCredits;

    // State.
    qint32 iPlayers = 0;
    qint32 iAnswers = 0, iNewAnswers = 0;
    QByteArray sRegion, sNewRegion;
    bool bNoAnswer = false, bNewNoAnswer = false;
    Hint shownHint = Hint::None; // the one shown, as showHint() last set it
    qint32 iTotal = 0;
    qint32 iQuestions1 = 0, iQuestions2 = 0;
    qint32 iCorrect1 = 0, iCorrect2 = 0;
    qint32 iCastle = 0;
    QByteArray sAnswer;
    TCastles aCastlesLU, aCastlesBNL, aCastlesF1, aCastlesF2, aCastlesAll;
    TCastles aCastles;
    TBooleans aAsked;
    std::array<QRadioButton *, 6> rbAnswers{};

    AnswerControls answerControls() const { return {rbAnswers, cobAnswers}; }
    // A setting chosen in the menu that waits for "Nouveau quiz".
    bool optionsPending() const
    {
        return sNewRegion != sRegion || iNewAnswers != iAnswers || bNewNoAnswer != bNoAnswer;
    }

    // Where "Photos des châteaux" downloads from (the public services unless the command line says otherwise).
    void setPhotoServices(const Wikimedia::Services &services) { m_photoServices = services; }
    // The tourelix-photos that "Photos des châteaux" runs, when not the one beside the program.
    void setPhotosCommand(const QString &program) { m_photosCommand = program; }
    // The dialog, once opened; kept while a run it started goes on.
    TfPhotos *photosDialog() const { return m_photos; }
    // "Carte des châteaux", while open.
    TfMap *mapWindow() const;

signals:
    // The castle a player may now look up on the map: the one just asked, once answered, or the slide on screen.
    void castleShown(const QByteArray &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void createMenu();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, void (TfTourelix::*handler)());
    // A settings item, which shows a check mark.
    QAction *addCheckItem(QMenu *menu, const char *name, const QString &caption, void (TfTourelix::*handler)(),
                          bool checked);
    void check(QAction *item, std::initializer_list<QAction *> group);
    void chooseRegion(QAction *item, RegionId region);
    void chooseAnswers(QAction *item, qint32 count);
    void chooseInterval(QAction *item, int msec);

    // The list of a region, one of the five fields above.
    TCastles &regionList(RegionId region);
    // Says in a box why `what` cannot start when the catalogue could not be read; false when it was.
    bool refuseForCatalogue(const QString &title, const QString &what);

    // What "Nouveau quiz" does besides applying the settings: the window ready for "Départ".
    void resetQuizWindow();
    // Whether the review may replay the record's mistakes, and if not why, in a sentence.
    QString whyNoReplay() const;
    // A review of the record, not shown yet; it replaces the one open.
    TfReview *openReview();
    // Player 1's or 2's name as the review and the map show it: typed by the players, it must not reorder the
    // line it stands in or widen a window past the screen.
    QString shownPlayerName(int player) const;
    void closeReview();
    // The review that follows the end box of a quiz, on its own.
    void showReviewOfEndedQuiz();

    // Quiz steps behind the start button.
    void putQuestion(bool start);
    void resetScores();
    void judgeAnswer();
    void endQuiz();
    bool canStartQuiz();
    // What the screen reader says as a question comes and as its answer is judged.
    QString questionAnnouncement() const;
    QString verdictAnnouncement(bool firstPlayer, bool goesOn) const;

    // Slideshow steps.
    void stopSlideshow();
    void showSlide(qint32 number);
    void prepareNextSlide();

    QString m_catalogueError;                 // why no quiz can start, when the catalogue could not be read
    RegionId m_region = RegionId::Luxembourg; // the one `sRegion` names, whose list `aCastles` is
    QuizRecord m_record;                      // the questions of the current or last quiz
    // Castles are drawn below this index: the quiz's length, or the whole list when only the
    // unmarked entries of it are to be asked.
    qint32 m_drawRange = 0;
    bool m_placed = false; // placed whole on its screen at the first show
    PhotoCache m_nextSlide;
    Wikimedia::Services m_photoServices;
    QString m_photosCommand;
    QPointer<TfPhotos> m_photos;
    QPointer<TfReview> m_review;
    QPointer<TfMap> m_map;
    // Last, so that it goes first: events sent while the base class tears the controls down must
    // not reach a filter that reads this window's members.
    std::unique_ptr<QObject> m_keyboard;
};
