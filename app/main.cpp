#include "app/display.h"
#include "app/startfolder.h"
#include "app/tourelix.h"
#include "lcl/translations.h"
#include "lcl/widgets/dialogs.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    Wikimedia::Services services;
    QString platform, display;
    {
        // The bytes themselves: a folder's name need not be UTF-8.
        const QByteArrayList arguments(argv, argv + argc);
        // The help, the version and the folder to play need no display.
        const QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(TOURELIX_VERSION));
        Lcl::installFrenchTranslations(*QCoreApplication::instance());
        const StartOutcome start = prepareStart(arguments, QCoreApplication::applicationDirPath());
        std::fputs(start.output.toUtf8().constData(), stdout);
        std::fputs(start.error.toUtf8().constData(), stderr);
        if (start.exitCode >= 0)
            return start.exitCode;
        services = start.services;
        platform = start.platform;
        display = start.display;
    }
    if (const QString problem = missingDisplay(platform, display); !problem.isEmpty()) {
        std::fprintf(stderr, "tourelix: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication app(argc, argv);
    Lcl::installFrenchTranslations(app);
    // Lets the desktop match the window with its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOURELIX_APP_ID));
    QApplication::setWindowIcon(applicationIcon(QStringLiteral(TOURELIX_APP_ID)));
    TfTourelix fTourelix;
    fTourelix.setPhotoServices(services);
    Lcl::runGuarded([&fTourelix] { fTourelix.FormCreate(); });
    fTourelix.show();
    return app.exec();
}
