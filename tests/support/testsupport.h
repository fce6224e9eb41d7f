#pragma once

#include "platform/messagebox.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <QTemporaryDir>
#include <functional>

namespace testsupport {

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

// Runs the event loop for ms milliseconds.
void pump(int ms);

// Collects every message the program shows while it lives and answers OK.
class MessageCatcher
{
public:
    MessageCatcher();
    ~MessageCatcher();
    QList<MessageBox::Message> messages;
    QStringList texts() const;
};

// A fresh working folder; the process changes into it while the object lives.
class WorkDir
{
public:
    WorkDir();
    ~WorkDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// The default sink's volume in percent as pactl reports it; -1 when unknown.
int pactlPercent();
void pactlSetPercent(int percent);

// Settings, data and caches in folders of the test process's own, so that
// nothing leaks into the viewer's or into other tests. Call before anything
// reads them (Qt keeps the settings folder once it has looked it up).
bool isolateUserFolders();

// What Qt shows for text in a place that reads markup when the text looks
// like markup (tool tips; labels unless set to plain text), and every
// resource (picture, file) it would load for it.
QString shownByQt(const QString &text, Qt::TextFormat format, QStringList *asked);

QString sourceDir();
QString binaryDir();

} // namespace testsupport
