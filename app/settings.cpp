// The "Options" menu and "Quitter": check marks first, then the effect.
#include "tourelix.h"

#include "hints.h"
#include "lcl/widgets/controls.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

void TfTourelix::mSettingsPlayers1Click()
{
    check(mSettingsPlayers1, {mSettingsPlayers1, mSettingsPlayers2});
    edName2->setEnabled(false);
    edScore2->setEnabled(false);
    iPlayers = 1;
    mFileNew->trigger();
}

void TfTourelix::mSettingsPlayers2Click()
{
    check(mSettingsPlayers2, {mSettingsPlayers1, mSettingsPlayers2});
    edName2->setEnabled(true);
    edScore2->setEnabled(true);
    iPlayers = 2;
    mFileNew->trigger();
}

void TfTourelix::chooseRegion(QAction *item, RegionId id)
{
    check(item, {mSettingsRegionLU, mSettingsRegionBNL, mSettingsRegionF1, mSettingsRegionF2, mSettingsRegionAll});
    sNewRegion = region(id).key;
    showHint(*this, shownHint);
}

void TfTourelix::mSettingsRegionLUClick()
{
    chooseRegion(mSettingsRegionLU, RegionId::Luxembourg);
}
void TfTourelix::mSettingsRegionBNLClick()
{
    chooseRegion(mSettingsRegionBNL, RegionId::Benelux);
}
void TfTourelix::mSettingsRegionF1Click()
{
    chooseRegion(mSettingsRegionF1, RegionId::France1);
}
void TfTourelix::mSettingsRegionF2Click()
{
    chooseRegion(mSettingsRegionF2, RegionId::France2);
}
void TfTourelix::mSettingsRegionAllClick()
{
    chooseRegion(mSettingsRegionAll, RegionId::All);
}

void TfTourelix::chooseAnswers(QAction *item, qint32 count)
{
    check(item, {mSettingsAnswers5, mSettingsAnswers10, mSettingsAnswers20});
    iNewAnswers = count;
    showHint(*this, shownHint);
}

void TfTourelix::mSettingsAnswers5Click()
{
    chooseAnswers(mSettingsAnswers5, 5);
}
void TfTourelix::mSettingsAnswers10Click()
{
    chooseAnswers(mSettingsAnswers10, 10);
}
void TfTourelix::mSettingsAnswers20Click()
{
    chooseAnswers(mSettingsAnswers20, 20);
}

void TfTourelix::mOptionsNoAnswerClick()
{
    mOptionsNoAnswer->setChecked(!mOptionsNoAnswer->isChecked());
    bNewNoAnswer = mOptionsNoAnswer->isChecked();
    rbAnswer6->setVisible(bNewNoAnswer);
    showHint(*this, shownHint);
}

void TfTourelix::chooseInterval(QAction *item, int msec)
{
    check(item, {mSettingsSlideshow1, mSettingsSlideshow2, mSettingsSlideshow3, mSettingsSlideshow4});
    Lcl::setInterval(tiRQ, msec);
}

void TfTourelix::mSettingsSlideshow1Click()
{
    chooseInterval(mSettingsSlideshow1, 1000);
}
void TfTourelix::mSettingsSlideshow2Click()
{
    chooseInterval(mSettingsSlideshow2, 1500);
}
void TfTourelix::mSettingsSlideshow3Click()
{
    chooseInterval(mSettingsSlideshow3, 2000);
}
void TfTourelix::mSettingsSlideshow4Click()
{
    chooseInterval(mSettingsSlideshow4, 3000);
}

void TfTourelix::mFileExitClick()
{
    close();
}
