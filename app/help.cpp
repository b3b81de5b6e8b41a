#include "creditsdialog.h"
#include "helptexts.h"
#include "lcl/widgets/dialogs.h"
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

void TfTourelix::mHelpCreditsClick()
{
    // Window-modal and closed by the user; the window owns it until then.
    auto *dialog = new TfCredits(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
