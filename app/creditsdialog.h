#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextBrowser;

// "Crédits des photos": the author and licence of each photo, from pics/credits.tsv in the working
// directory, with links to the file's page and to the licence. It shows what the file holds and
// nothing of the quiz.
class TfCredits : public QDialog
{
    Q_OBJECT

public:
    explicit TfCredits(QWidget *parent = nullptr);

    QTextBrowser *meCredits;
    QPushButton *btOK;
};

// What the dialog shows for the credits file at `path`, as HTML: a table of the credits, a sentence
// when there are none, or what is wrong with the file. Every field is escaped; only http and https
// addresses become links.
QString creditsHtml(const QString &path);
