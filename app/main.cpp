#include "app/startup.h"
#include "app/tourelix.h"
#include "lcl/dialogs.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const QString problem = missingDisplay(); !problem.isEmpty()) {
        std::fprintf(stderr, "tourelix: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication app(argc, argv);
    TfTourelix fTourelix;
    Lcl::runGuarded([&fTourelix] { fTourelix.FormCreate(); });
    fTourelix.show();
    return app.exec();
}
