#include "creditsdialog.h"

#include "lcl/error.h"
#include "lcl/weblink.h"
#include "photos/credits.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString paragraph(const QString &text)
{
    return QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

QString creditsHtml(const QString &path)
{
    PhotoCredits credits;
    QStringList problems;
    try {
        credits = readCreditsFile(path, &problems);
    } catch (const Error &e) {
        return paragraph(e.message());
    }
    // The lines that could not be read are named; the good ones are still shown.
    QString html;
    for (const QString &problem : std::as_const(problems))
        html += paragraph(problem);
    if (credits.isEmpty())
        return html + paragraph(QStringLiteral("Aucun crédit n'est enregistré pour ces photos.")) +
               paragraph(QStringLiteral("« tourelix-photos fetch » note dans pics/credits.tsv l'auteur et la licence "
                                        "de chaque photo libre qu'il télécharge."));

    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\">"
                           "<tr><th align=\"left\">Château</th><th align=\"left\">Auteur</th>"
                           "<th align=\"left\">Licence</th><th align=\"left\">Photo</th></tr>");
    for (const PhotoCredit &credit : credits) {
        const QString author = credit.author.isEmpty() ? QStringLiteral("inconnu") : credit.author;
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(QString::fromUtf8(credit.name).toHtmlEscaped(), author.toHtmlEscaped(),
                         Lcl::linkHtml(credit.licenceUrl, credit.licence),
                         Lcl::linkHtml(credit.filePage, QStringLiteral("page du fichier")));
    }
    return html + QStringLiteral("</table>");
}

TfCredits::TfCredits(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fCredits"));
    setWindowTitle(QStringLiteral("Crédits des photos"));
    resize(680, 420);

    meCredits = new QTextBrowser(this);
    meCredits->setObjectName(QStringLiteral("meCredits"));
    meCredits->setOpenExternalLinks(true);
    meCredits->setHtml(creditsHtml(creditsPath(QStringLiteral("."))));

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(meCredits);
    layout->addLayout(buttons);
}
