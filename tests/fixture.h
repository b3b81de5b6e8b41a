#pragma once

#include "lcl/widgets/dialogs.h"
#include "photos/console.h"

#include <QAction>
#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QPushButton;
class QTimer;
class TfTourelix;

// The two English lines that end every error box, after the message.
inline const QString PressLines =
    QStringLiteral("\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
// The verdicts shown after "Réponse".
inline const QString CorrectText = QStringLiteral("Cette réponse est correcte!");
inline const QString WrongText = QStringLiteral("Cette réponse est fausse!");
// The answer buttons, top to bottom in the left column, then the right one.
inline const QStringList RadioNames{QStringLiteral("rbAnswer1"), QStringLiteral("rbAnswer2"),
                                    QStringLiteral("rbAnswer3"), QStringLiteral("rbAnswer4"),
                                    QStringLiteral("rbAnswer5"), QStringLiteral("rbAnswer6")};

// Ends the test program when what it watches has not finished within a minute, since a call that hangs
// cannot be failed from the thread it holds. Only a hang is a failure: a slow or busy machine is not.
class Watchdog
{
public:
    explicit Watchdog(QString what);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    QString m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// A fresh working directory for one test, made current for its lifetime.
class WorkDir
{
public:
    WorkDir();
    ~WorkDir();

    QString path() const { return m_dir.path(); }
    // Writes castles.txt (raw bytes, nothing added).
    void writeCatalogue(const QByteArray &bytes) const;
    // Writes a castles.txt with one line per name: "LUX B <name>" and the like from `lines` as given.
    void writeLines(const QList<QByteArray> &lines) const;
    // Writes ./pics/<name>.jpg, a JPEG of the given size filled with `color`.
    void writePhoto(const QByteArray &name, QSize size = {40, 30}, QColor color = Qt::darkGreen) const;
    // Writes every entry's photo of the catalogue lines given (names from the 7th character).
    void writePhotos(const QList<QByteArray> &lines) const;
    void writeFile(const QString &relativePath, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Records every box instead of showing it, and answers it with `answer` (OK unless changed).
class BoxRecorder
{
public:
    BoxRecorder();
    ~BoxRecorder();

    QList<Lcl::Box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // Called while a box is "open", for tests that act during it.
    std::function<void(const Lcl::Box &)> whileOpen;

    QStringList titles() const;
    void clear() { boxes.clear(); }
};

// A main window created in the current directory, FormCreate run through the guarded entry, as at start-up.
std::unique_ptr<TfTourelix> createForm();

// Catalogue lines "<code> <flag> <name>" for n castles called "<prefix> 1" ... "<prefix> n".
QList<QByteArray> numberedLines(const QByteArray &code, char flag, const QByteArray &prefix, int n);
// n Luxembourg castles "Burg 1" ... "Burg n", in the Benelux list too.
QList<QByteArray> luxembourgLines(int n);

// A control or menu item of the window by its name; a missing one ends the run, as no check could go on.
template<typename T> T *find(const QObject &form, QAnyStringView name)
{
    T *object = form.findChild<T *>(name.toString());
    if (!object)
        qFatal("no %s called %s", T::staticMetaObject.className(), qPrintable(name.toString()));
    return object;
}
template<typename T> T *find(const QObject *form, QAnyStringView name)
{
    return find<T>(*form, name);
}

// Clicks a menu item, as the user does.
inline void trigger(const QObject &form, QAnyStringView item)
{
    find<QAction>(form, item)->trigger();
}
inline void trigger(const QObject *form, QAnyStringView item)
{
    trigger(*form, item);
}

// Clicks a button of the window: with the mouse, as the user does, once the window is shown;
// through QAbstractButton::click() while it is not.
void click(const QObject &form, QAnyStringView button);
inline void click(const QObject *form, QAnyStringView button)
{
    click(*form, button);
}

QPushButton *startButton(const QObject &form);

// Clicks the answer button that holds the expected answer (`right`) or another one; returns the
// answer chosen. No such button on offer ends the run.
QByteArray answer(const TfTourelix &form, bool right);

// Hands the first modal box that opens to `answer`, from the event loop, as a user meets it.
void answerModalBox(QTimer &poll, const std::function<void(QMessageBox &)> &answer);

// What a label, field, button or drop-down list of the window shows.
QString text(const QObject &form, QAnyStringView control);

// Every file under `folder` (hidden ones, pipes and sockets too), relative to it, sorted.
QStringList filesUnder(const QString &folder);

// Makes at `path` a file of `kind`, what a folder may hold in place of a file, and whatever it leads to beside it:
// "regular" (holding "contents"), "link" (to such a file), "dangling" (a link to nothing), "folder", "link to folder",
// "fifo" (a named pipe), "link to fifo", "zero" (a link to /dev/zero), "loop" (a link to a link back to it) or
// "missing" (nothing). False when it could not, or for any other kind.
bool makeFileOfKind(QStringView kind, const QString &path);
// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// Every file under `folder`, by path relative to it, with its bytes.
QMap<QString, QByteArray> contentsOf(const QString &folder);

// The first line of `text` (lines end at a line feed or a carriage return) where a right-to-left letter or
// a bidirectional control stands outside an isolate (U+2066 to U+2069), and so may reorder the line
// around it; empty when there is none.
QString lineReorderedOutsideIsolate(const QString &text);

// What `tourelix-photos <arguments>` returned and printed, run in this process as its main() does;
// the lines it printed, empty ones left out.
struct CommandRun
{
    int code = -1;
    QStringList out, err;
};
CommandRun runCommand(const QStringList &arguments);

// A front end as the window is one: it keeps what it is told, asks to stop once `stopAfter` steps have
// begun (never when negative), and may say that the report is read in the window.
class ScriptedConsole final : public Console
{
public:
    QStringList out, err;
    QList<ProgressStep> steps;
    qsizetype stopAfter = -1;
    bool window = false;

    void line(const QString &text) override { out += text.split(u'\n'); }
    void error(const QString &text) override { err += text.split(u'\n'); }
    void progress(const ProgressStep &step) override { steps.append(step); }
    bool stopRequested() const override { return stopAfter >= 0 && steps.size() >= stopAfter; }
    bool inWindow() const override { return window; }
};

struct RigOptions
{
    bool shown = true;        // shown, and waited for until exposed
    bool paddingPhoto = true; // "./pics/.jpg", the photo of the nameless entries that pad a region's list
};

// A window over a catalogue in its own working directory, every box recorded. Each photo has its own
// width, so the picture shown tells which photo was loaded. Without a padding photo, a nameless entry
// asked shows as an error box.
class Rig
{
public:
    explicit Rig(const QList<QByteArray> &lines, RigOptions options = {});
    Rig() = default;

    // Creates the window (shown unless the options say otherwise).
    void open();
    void addPhoto(const QByteArray &name);
    // Moves the whole pics/ folder away (or back), so that every photo is missing.
    void hidePhotos(bool hidden) const;
    QString photo(const QString &name) const;
    int shownWidth() const;
    QStringList boxTexts(const QString &title) const;

    RigOptions options;
    QList<QByteArray> lines; // of the catalogue written
    WorkDir dir;
    BoxRecorder recorder;
    std::unique_ptr<TfTourelix> form;
    QHash<QByteArray, int> widths;
    bool exposed = false;
};
