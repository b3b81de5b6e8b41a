#include "helptexts.h"
#include "lcl/dialogs.h"
#include "tourelix.h"

void TfTourelix::mHelpHelpClick()
{
    Lcl::MessageDlg(HelpTexts::boxTitle(true), HelpTexts::help());
}

void TfTourelix::mHelpAboutClick()
{
    Lcl::MessageDlg(HelpTexts::boxTitle(false), HelpTexts::about());
}

void TfTourelix::mHelpPhotosClick()
{
    Lcl::MessageDlg(HelpTexts::boxTitle(false), HelpTexts::dataOrigin());
}
