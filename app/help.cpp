#include "helptexts.h"
#include "lcl/dialogs.h"
#include "tourelix.h"

void TfTourelix::mHelpHelpClick()
{
    Lcl::MessageDlg(HelpTexts::helpTitle(), HelpTexts::help());
}

void TfTourelix::mHelpAboutClick()
{
    Lcl::MessageDlg(HelpTexts::infoTitle(), HelpTexts::about());
}

void TfTourelix::mHelpPhotosClick()
{
    Lcl::MessageDlg(HelpTexts::infoTitle(), HelpTexts::dataOrigin());
}
