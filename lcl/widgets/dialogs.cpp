/*
 * Sends every message box through show(), which either hands a Box to the installed handler or
 * runs a modal QMessageBox. runGuarded() turns an exception into showErrorBox(), which simply
 * returns unless the answer is Abort. The two handlers are the only state kept between calls.
 */
#include "dialogs.h"

#include "lcl/error.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>

#include <cstdlib>

namespace Lcl {

namespace {

BoxHandler &boxHandler()
{
    // Built on first use, so it can be set even while other files' static objects are being
    // initialised.
    static BoxHandler handler;
    return handler;
}

std::function<void()> &abortHandler()
{
    static std::function<void()> handler;
    return handler;
}

QMessageBox::StandardButton show(const Box &box)
{
    if (boxHandler())
        return boxHandler()(box);
    // With no active window the parent is null and the box stands alone. Plain text keeps markup
    // in a message from being rendered.
    QMessageBox dialog(box.icon, box.title, box.text, box.buttons, QApplication::activeWindow());
    dialog.setTextFormat(Qt::PlainText);
    // Qt would translate these; the boxes name them so whatever language Qt speaks.
    for (const auto &[button, text] : {std::pair{QMessageBox::Ok, "OK"}, std::pair{QMessageBox::Abort, "Abort"}})
        if (QAbstractButton *shown = dialog.button(button))
            shown->setText(QLatin1String(text));
    // Qt would make Abort, the rejecting button, answer Escape and the window's close button: a
    // reflex would end the program. Only a click on Abort may.
    if (box.buttons.testFlag(QMessageBox::Ok))
        dialog.setEscapeButton(QMessageBox::Ok);
    return static_cast<QMessageBox::StandardButton>(dialog.exec());
}

QString programName()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QStringLiteral("tourelix") : QFileInfo(path).completeBaseName();
}

} // namespace

void setBoxHandler(BoxHandler handler)
{
    boxHandler() = std::move(handler);
}

void setAbortHandler(std::function<void()> handler)
{
    abortHandler() = std::move(handler);
}

void MessageDlg(const QString &title, const QString &text)
{
    show({QMessageBox::Information, title, text, QMessageBox::Ok});
}

void MessageDlgLater(QObject *context, const QString &title, const QString &text)
{
    // The strings are captured by value because the caller is gone when the box opens. If
    // `context` is destroyed first, Qt drops the queued call and no box appears.
    QMetaObject::invokeMethod(
        context, [title, text] { MessageDlg(title, text); }, Qt::QueuedConnection);
}

QString errorBoxText(const QString &message)
{
    QString text = message;
    if (!text.endsWith(u'.'))
        text += u'.';
    return text + QStringLiteral("\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
}

void showErrorBox(const QString &message)
{
    const Box box{QMessageBox::Critical, programName(), errorBoxText(message), QMessageBox::Ok | QMessageBox::Abort};
    // Any answer other than Abort means going on, including NoButton from a box handler.
    if (show(box) != QMessageBox::Abort)
        return;
    // _Exit runs no destructors and no atexit functions, so nothing is saved or flushed on the way
    // out. An installed handler may return, and then so does this function.
    if (abortHandler())
        abortHandler()();
    else
        std::_Exit(EXIT_FAILURE);
}

void runGuarded(const std::function<void()> &handler)
{
    // The first matching clause wins, so the specific Error stands before the general one. An
    // empty `handler` throws std::bad_function_call and is reported as well.
    try {
        handler();
    } catch (const Error &e) {
        showErrorBox(e.message());
    } catch (const std::exception &e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Erreur inconnue"));
    }
}

} // namespace Lcl
