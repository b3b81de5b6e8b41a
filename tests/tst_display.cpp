// Without a display the program must say so in one line rather than let Qt abort.
#include "app/display.h"

#include <QTest>

class TestDisplay : public QObject
{
    Q_OBJECT

private slots:
    void missingDisplay_data()
    {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("options"); // Qt's -platform and -display on the command line
        const QStringList none(2);
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << true << none;
        QTest::newRow("platform chosen") << QByteArray("offscreen") << QByteArray() << QByteArray() << false << none;
        QTest::newRow("wayland") << QByteArray() << QByteArray() << QByteArray("wayland-0") << false << none;
        QTest::newRow("local display without server")
            << QByteArray() << QByteArray(":4242") << QByteArray() << true << none;
        QTest::newRow("local screen without server")
            << QByteArray() << QByteArray("unix:4242.0") << QByteArray() << true << none;
        QTest::newRow("remote display") << QByteArray() << QByteArray("castle.example:0") << QByteArray() << false
                                        << none;
        QTest::newRow("-platform") << QByteArray() << QByteArray() << QByteArray() << false
                                   << QStringList{"offscreen", ""};
        QTest::newRow("-display without server, over a good one")
            << QByteArray() << QByteArray("castle.example:0") << QByteArray() << true << QStringList{"", ":4242"};
        QTest::newRow("-display over one without server")
            << QByteArray() << QByteArray(":4242") << QByteArray() << false << QStringList{"", "castle.example:0"};
    }
    void missingDisplay()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(bool, refused);
        QFETCH(QStringList, options);
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
        set("QT_QPA_PLATFORM", platform);
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
        const QString message = ::missingDisplay(options[0], options[1]);
        set("QT_QPA_PLATFORM", saved[0]);
        set("DISPLAY", saved[1]);
        set("WAYLAND_DISPLAY", saved[2]);

        QCOMPARE(!message.isEmpty(), refused);
        QVERIFY(!message.contains(u'\n'));
        const QString shown = options[1].isEmpty() ? QString::fromLatin1(display) : options[1];
        if (!shown.isEmpty() && refused)
            QVERIFY2(message.contains(shown), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestDisplay)
#include "tst_display.moc"
