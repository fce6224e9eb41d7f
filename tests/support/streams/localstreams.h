#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Test channels made at run time by scripts/make_test_streams.sh and served
// by a plain HTTP server on 127.0.0.1. Shared by the video tests and the
// zap benchmark.
class LocalStreams
{
public:
    LocalStreams(const QString &scriptPath, int seconds = 10);
    ~LocalStreams();

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }

    // Address of a file in the folder, e.g. url("a/index.m3u8").
    QString url(const QString &name) const;
    // A port on 127.0.0.1 nothing listens on: the connection is refused.
    static QString deadUrl();
    static quint16 freePort();

private:
    bool generate(const QString &scriptPath, int seconds);
    bool serve();

    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
    bool m_ready = false;
    QString m_error;
};
