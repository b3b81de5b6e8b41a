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
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << true;
        QTest::newRow("platform chosen") << QByteArray("offscreen") << QByteArray() << QByteArray() << false;
        QTest::newRow("wayland") << QByteArray() << QByteArray() << QByteArray("wayland-0") << false;
        QTest::newRow("local display without server") << QByteArray() << QByteArray(":4242") << QByteArray() << true;
        QTest::newRow("local screen without server")
            << QByteArray() << QByteArray("unix:4242.0") << QByteArray() << true;
        QTest::newRow("remote display") << QByteArray() << QByteArray("castle.example:0") << QByteArray() << false;
    }
    void missingDisplay()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(bool, refused);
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
        const QString message = ::missingDisplay();
        set("QT_QPA_PLATFORM", saved[0]);
        set("DISPLAY", saved[1]);
        set("WAYLAND_DISPLAY", saved[2]);

        QCOMPARE(!message.isEmpty(), refused);
        QVERIFY(!message.contains(u'\n'));
        if (!display.isEmpty() && refused)
            QVERIFY2(message.contains(QString::fromLatin1(display)), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestDisplay)
#include "tst_display.moc"
