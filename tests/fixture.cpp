#include "fixture.h"

#include "app/tourelix.h"
#include "picture/imageview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

WorkDir::WorkDir() : m_previous(QDir::currentPath())
{
    QVERIFY2(m_dir.isValid(), "no temporary directory");
    QDir::setCurrent(m_dir.path());
}

WorkDir::~WorkDir()
{
    QDir::setCurrent(m_previous);
}

void WorkDir::writeFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString full = m_dir.filePath(relativePath);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(full));
    file.write(bytes);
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
    const QString full = m_dir.filePath(QStringLiteral("pics/") + QFile::decodeName(name) + QStringLiteral(".jpg"));
    QDir().mkpath(QFileInfo(full).path());
    QVERIFY2(image.save(full, "jpeg"), qPrintable(full));
}

void WorkDir::writePhotos(const QList<QByteArray> &lines) const
{
    for (const QByteArray &line : lines)
        if (line.size() > 6)
            writePhoto(line.mid(6));
}

BoxRecorder::BoxRecorder()
{
    Lcl::setBoxHandler([this](const Lcl::Box &box) {
        boxes.append(box);
        if (whileOpen)
            whileOpen(box);
        return answer;
    });
}

BoxRecorder::~BoxRecorder()
{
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
    for (int i = 1; i <= n; ++i)
        lines.append(code + ' ' + flag + ' ' + prefix + ' ' + QByteArray::number(i));
    return lines;
}

Rig::Rig(const QList<QByteArray> &lines)
{
    dir.writeLines(lines);
    for (const QByteArray &line : lines)
        addPhoto(line.mid(6));
    addPhoto({}); // padding entries have no name: "./pics/.jpg"
    open();
}

void Rig::open()
{
    form = createForm();
    form->show();
}

void Rig::addPhoto(const QByteArray &name)
{
    if (widths.contains(name))
        return;
    const int width = 40 + int(widths.size());
    widths.insert(name, width);
    dir.writePhoto(name, {width, 30});
}

void Rig::hidePhotos(bool hidden) const
{
    QDir here(dir.path());
    QVERIFY(hidden ? here.rename("pics", "pics.hidden") : here.rename("pics.hidden", "pics"));
}

QString Rig::photo(const QString &name) const
{
    return dir.path() + QStringLiteral("/pics/") + name + QStringLiteral(".jpg");
}

int Rig::shownWidth() const
{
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
