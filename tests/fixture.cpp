/*
 * Builds the surroundings that tests of the castle window need, and drives that window by the
 * names of its controls. Rig ties the parts together: its WorkDir makes a temporary folder
 * current, the catalogue and photos are written there, and then createForm makes the window while
 * BoxRecorder takes in its boxes. The current directory and the box handler are shared state, so
 * two Rigs must not overlap. The remaining helpers make unusual files, compare folder contents,
 * check text direction and run the photos command within the test process.
 */
#include "fixture.h"

#include "app/imageview.h"
#include "app/tourelix.h"
#include "command/command.h"
#include "command/terminalconsole.h"
#include "lcl/widgets/controls.h"
#include "photos/console.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <chrono>

#include <sys/stat.h>

namespace {

// Fails the test running, or ends the run outside a test (the benchmarks share these helpers).
bool check(bool ok, const char *failure, const QString &what)
{
    if (ok)
        return true;
    const QByteArray message = QByteArray(failure) + ": " + what.toLocal8Bit();
    // Outside a test function there is nothing to mark as failed, hence the abort. Inside one, the
    // failure is recorded and false returned, so callers must be ready to carry on.
    if (!QTest::currentTestFunction())
        qFatal("%s", message.constData());
    QTest::qFail(message.constData(), __FILE__, __LINE__);
    return false;
}

} // namespace

Watchdog::Watchdog(QString what) : m_what(std::move(what))
{
    // Started in the body, once the mutex, condition and flag it uses have been constructed.
    m_thread = std::thread([this] {
        constexpr std::chrono::seconds limit(60);
        std::unique_lock lock(m_mutex);
        // The predicate ignores spurious wake-ups, and returns at once if the flag was set before
        // this thread began to wait. A false result means the limit passed with the flag still
        // unset.
        if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
            qFatal("%s: still running after %lld s", qPrintable(m_what), qlonglong(limit.count()));
    });
}

Watchdog::~Watchdog()
{
    {
        // Setting the flag under the lock keeps the notification from falling between the waiter's
        // check and its sleep. The lock must be released before the join, since the waiter needs
        // it to return.
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_one();
    m_thread.join();
}

WorkDir::WorkDir() : m_previous(QDir::currentPath())
{
    if (check(m_dir.isValid(), "no temporary directory", m_dir.errorString()))
        QDir::setCurrent(m_dir.path());
}

WorkDir::~WorkDir()
{
    // Runs before the member m_dir is destroyed, so the process has left the temporary folder by
    // the time it is removed.
    QDir::setCurrent(m_previous);
}

void WorkDir::writeFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString full = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    // A short write counts as a failure too, not only a file that cannot be opened.
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(), "cannot write",
          full);
}

void WorkDir::writeCatalogue(const QByteArray &bytes) const
{
    writeFile(QStringLiteral("castles.txt"), bytes);
}

void WorkDir::writeLines(const QList<QByteArray> &lines) const
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    writeCatalogue(bytes);
}

void WorkDir::writePhoto(const QByteArray &name, QSize size, QColor color) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    // The name arrives as raw bytes, as in the catalogue, and is decoded the way Qt decodes file
    // names. An empty name gives "pics/.jpg".
    const QString full = m_dir.filePath(QStringLiteral("pics/") + QFile::decodeName(name) + QStringLiteral(".jpg"));
    QDir().mkpath(QFileInfo(full).path());
    check(image.save(full, "jpeg"), "cannot write", full);
}

void WorkDir::writePhotos(const QList<QByteArray> &lines) const
{
    for (const QByteArray &line : lines)
        if (line.size() > 6)
            writePhoto(line.mid(6));
}

BoxRecorder::BoxRecorder()
{
    // The handler keeps a pointer to this recorder, which must therefore outlive its use. The box
    // is stored before whileOpen runs, so the callback finds it in `boxes`, and `answer` is read
    // afterwards, so the callback can still choose the reply to this very box.
    Lcl::setBoxHandler([this](const Lcl::Box &box) {
        boxes.append(box);
        if (whileOpen)
            whileOpen(box);
        return answer;
    });
}

BoxRecorder::~BoxRecorder()
{
    // Clears the handler without putting back an earlier one, so recorders cannot be nested.
    Lcl::setBoxHandler({});
}

QStringList BoxRecorder::titles() const
{
    QStringList result;
    for (const Lcl::Box &box : boxes)
        result.append(box.title);
    return result;
}

std::unique_ptr<TfTourelix> createForm()
{
    auto form = std::make_unique<TfTourelix>();
    Lcl::runGuarded([&form] { form->FormCreate(); });
    return form;
}

QList<QByteArray> numberedLines(const QByteArray &code, char flag, const QByteArray &prefix, int n)
{
    QList<QByteArray> lines;
    // Numbers start at 1, and an n of zero or less gives an empty list.
    for (int i = 1; i <= n; ++i)
        lines.append(code + ' ' + flag + ' ' + prefix + ' ' + QByteArray::number(i));
    return lines;
}

QList<QByteArray> luxembourgLines(int n)
{
    return numberedLines("LUX", 'B', "Burg", n);
}

void click(const QObject &form, QAnyStringView button)
{
    auto *target = find<QPushButton>(form, button);
    if (target->window()->isVisible())
        QTest::mouseClick(target, Qt::LeftButton);
    else
        target->click();
}

QPushButton *startButton(const QObject &form)
{
    return find<QPushButton>(form, "btStart");
}

QByteArray answer(const TfTourelix &form, bool right)
{
    for (QRadioButton *button : form.rbAnswers) {
        const QByteArray caption = Lcl::caption(button);
        // Captions carry a leading space before the answer, removed again on return. Comparing the
        // match with `right` serves both cases: true takes the matching button, false the first
        // one that differs. isHidden() is used because isVisible() would be false for every button
        // while the window itself is not shown.
        if (!button->isHidden() && (caption == " " + form.sAnswer) == right) {
            button->click();
            return caption.mid(1);
        }
    }
    qFatal("no %s answer on offer", right ? "right" : "wrong");
}

void answerModalBox(QTimer &poll, const std::function<void(QMessageBox &)> &answer)
{
    poll.setInterval(10);
    // Start this before the call that opens the box: a modal box blocks its caller, but its own
    // event loop keeps the timer firing. Each call adds a connection to `poll`, so use a fresh
    // timer for each box.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped first, so that an answer that runs the event loop is not called again by the
        // next tick.
        poll.stop();
        answer(*box);
    });
    poll.start();
}

QString text(const QObject &form, QAnyStringView control)
{
    const auto *widget = find<QWidget>(form, control);
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    qFatal("%s shows no text", qPrintable(control.toString()));
}

bool makeFileOfKind(QStringView kind, const QString &path)
{
    const auto writeRegular = [](const QString &at) {
        QFile file(at);
        return file.open(QIODevice::WriteOnly) && file.write("contents") == 8;
    };
    const auto makeFifo = [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
    // Targets relative to the link's folder, so that a link made in the current folder leads where it says.
    const QString beside = QFileInfo(path).fileName();
    if (kind == u"regular")
        return writeRegular(path);
    // The target is made before the link, and a failure there leaves no link behind.
    if (kind == u"link")
        return writeRegular(path + QStringLiteral(".file")) && QFile::link(beside + QStringLiteral(".file"), path);
    if (kind == u"dangling")
        return QFile::link(beside + QStringLiteral(".nowhere"), path);
    if (kind == u"folder")
        return QDir().mkdir(path);
    if (kind == u"link to folder")
        return QDir().mkdir(path + QStringLiteral(".folder")) && QFile::link(beside + QStringLiteral(".folder"), path);
    if (kind == u"fifo")
        return makeFifo(path);
    if (kind == u"link to fifo")
        return makeFifo(path + QStringLiteral(".pipe")) && QFile::link(beside + QStringLiteral(".pipe"), path);
    if (kind == u"zero")
        return QFile::link(QStringLiteral("/dev/zero"), path);
    // Each link names the other, so following either never reaches a file. The first can be made
    // while its target does not exist yet.
    if (kind == u"loop")
        return QFile::link(beside + QStringLiteral(".other"), path) &&
               QFile::link(beside, path + QStringLiteral(".other"));
    // "missing" succeeds by creating nothing; an unknown kind ends here as false.
    return kind == u"missing";
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    // QDir::System brings in pipes, sockets and dangling links. Links to folders are not followed,
    // so a link back to a parent cannot make the walk endless.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(dir.relativeFilePath(it.next()));
    // The iterator promises no order; sorting makes two listings comparable.
    files.sort();
    return files;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    // Each file is opened and read to its end, so the folder must hold no pipe without a writer
    // and no link to /dev/zero.
    for (const QString &file : filesUnder(folder))
        contents.insert(file, fileBytes(folder + u'/' + file));
    return contents;
}

QString lineReorderedOutsideIsolate(const QString &text)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\r\\n]")));
    for (const QString &line : lines) {
        // Counts the isolates open at this point, afresh on each line. With an isolate opened, a
        // Hebrew letter, the isolate closed and a second Hebrew letter, the count goes 1, 1, 0, 0:
        // the first letter passes, the second returns the line.
        int isolates = 0;
        // Whole code points, because right-to-left letters beyond U+FFFF would otherwise appear as
        // two surrogates.
        for (const uint c : line.toUcs4()) {
            switch (QChar::direction(c)) {
            case QChar::DirLRI:
            case QChar::DirRLI:
            case QChar::DirFSI:
                ++isolates;
                break;
            case QChar::DirPDI:
                // A closing mark without an opening one must not take the count below zero, or the
                // next isolate would seem not to be open.
                isolates = qMax(0, isolates - 1);
                break;
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirPDF:
                if (isolates == 0)
                    return line;
                break;
            default:
                break;
            }
        }
    }
    return {};
}

CommandRun runCommand(const QStringList &arguments)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    TerminalConsole console(outStream, errStream, false);
    CommandRun run;
    run.code = runPhotosCommand(QStringList{QStringLiteral("tourelix-photos")} + arguments, console);
    run.out = out.split(u'\n', Qt::SkipEmptyParts);
    run.err = err.split(u'\n', Qt::SkipEmptyParts);
    return run;
}

Rig::Rig(const QList<QByteArray> &catalogue, RigOptions chosen) : options(chosen), lines(catalogue)
{
    // The folder is already current here, as `dir` is a member. Catalogue and photos come before
    // open(), so the window finds them when it is created.
    dir.writeLines(lines);
    for (const QByteArray &line : lines)
        addPhoto(line.mid(6));
    if (options.paddingPhoto)
        addPhoto({}); // padding entries have no name: "./pics/.jpg"
    open();
}

void Rig::open()
{
    form = createForm();
    if (!options.shown)
        return;
    form->show();
    // The result is kept, not checked, so a test that depends on a window on screen should look at
    // `exposed` itself.
    exposed = QTest::qWaitForWindowExposed(form.get());
}

void Rig::addPhoto(const QByteArray &name)
{
    if (widths.contains(name))
        return;
    // The first photo is 40 pixels wide, the second 41, the third 42. A repeated name keeps its
    // first width, so widths stay unique.
    const int width = 40 + int(widths.size());
    widths.insert(name, width);
    dir.writePhoto(name, {width, 30});
}

void Rig::hidePhotos(bool hidden) const
{
    QDir here(dir.path());
    // On failure QVERIFY leaves only this function, and the calling test goes on. Calls must
    // alternate: hiding twice fails, as pics/ is already gone.
    QVERIFY(hidden ? here.rename("pics", "pics.hidden") : here.rename("pics.hidden", "pics"));
}

QString Rig::photo(const QString &name) const
{
    return dir.path() + QStringLiteral("/pics/") + name + QStringLiteral(".jpg");
}

int Rig::shownWidth() const
{
    // The full size of the picture, to be compared with the entry in `widths` for the expected
    // name.
    return form->imCastle->picture().fullSize.width();
}

QStringList Rig::boxTexts(const QString &title) const
{
    QStringList texts;
    for (const Lcl::Box &box : recorder.boxes)
        if (box.title == title)
            texts.append(box.text);
    return texts;
}
